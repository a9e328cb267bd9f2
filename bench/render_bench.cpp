// Cost of drawing the race: frames per second of the race camera's view (three runners, the
// track, its obstacles and the UI) on this machine's GL (software on a machine without a GPU) at a
// desktop 1280x720 and a phone's 1170x2532, and the CPU cost of building one frame's draw lists
// (the cameras' and the UI's), which every frame pays before any GL call.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/bench_race.h"
#include "engine/core/world.h"
#include "engine/render/draw_list.h"
#include "engine/render/font.h"
#include "engine/render/gl.h"
#include "engine/render/gl_context.h"
#include "engine/render/renderer.h"
#include "engine/render/ui_renderer.h"
#include "game/difficulty/GameStatsManager.h"
#include "game/race/GameManager.h"
#include "game/runner/PersScript.h"
#include "game/track/TrackParentScript.h"

namespace {

constexpr int kLevel = 9;
constexpr eng::FrameTarget kPhone{1170, 2532};

// The race two seconds after the start, the player holding.

void BM_RaceViewFrame(benchmark::State& state) {
  const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
  bench::BenchRace race;
  if (!race.start(kLevel, "Perfect,Perfect", 120)) {
    state.SkipWithError("the race did not start");
    return;
  }
  race.w.input().set_screen_size(width, height);
  std::string why;
  auto context = eng::create_offscreen_context(width, height, &why);
  if (!context || !context->make_current()) {
    state.SkipWithError(("no offscreen GL context: " + why).c_str());
    return;
  }
  eng::FrameRenderer renderer;
  if (!renderer.init(&why)) {
    state.SkipWithError(why.c_str());
    return;
  }
  // The first frame uploads every mesh; frames after it are the steady cost.
  renderer.render(race.w, {width, height});
  glFinish();
  for (auto _ : state) {
    renderer.render(race.w, {width, height});
    // Wait for the GPU (the software rasteriser) so the time is the whole frame's.
    glFinish();
  }
  const eng::RenderStats& stats = renderer.stats();
  state.counters["fps"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  // Every draw call of the frame, the UI's included; ui_draw_calls is the UI's share.
  state.counters["draw_calls"] = stats.draw_calls;
  state.counters["ui_draw_calls"] = stats.ui_draw_calls;
  state.counters["triangles"] = stats.triangles;
  state.SetLabel(context->renderer_name());
}
BENCHMARK(BM_RaceViewFrame)
    ->Args({1280, 720})
    ->Args({1170, 2532})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

struct DrawCounts {
  size_t mesh_draws = 0, colored = 0, ui_draws = 0, ui_quads = 0;
};

DrawCounts count(const eng::FrameDrawList& list, const eng::UiDrawList& ui) {
  DrawCounts n;
  for (const eng::CameraPass& p : list.passes) {
    n.mesh_draws += p.sky.size() + p.opaque.size() + p.transparent.size();
    n.colored += p.lines.size() + p.particles.size() + p.sprites.size() + p.decals.size();
  }
  n.ui_draws = ui.batches.size();
  n.ui_quads = ui.quad_count();
  return n;
}

void report(benchmark::State& state, const DrawCounts& n) {
  state.counters["mesh_draws"] = static_cast<double>(n.mesh_draws);
  state.counters["lines_particles_sprites_decals"] = static_cast<double>(n.colored);
  // One UI draw call per batch.
  state.counters["ui_draws"] = static_cast<double>(n.ui_draws);
  state.counters["ui_quads"] = static_cast<double>(n.ui_quads);
}

// What every frame works out before any GL call: the cameras' lists and the UI's, at the phone's
// size. The fonts are loaded and the glyphs the race shows are in the atlas, as after the first
// frame of a real run.
void BM_BuildRaceDrawLists(benchmark::State& state) {
  bench::BenchRace race;
  if (!race.start(kLevel, "Perfect,Perfect", 120)) {
    state.SkipWithError("the race did not start");
    return;
  }
  race.w.input().set_screen_size(kPhone.width, kPhone.height);
  eng::FontLibrary fonts;
  std::string why;
  if (!fonts.load_system_fonts(&why)) {
    state.SkipWithError(("no fonts: " + why).c_str());
    return;
  }
  eng::FrameDrawList list;
  eng::UiDrawList ui = eng::build_ui_draw_list(race.w, kPhone, fonts);
  for (auto _ : state) {
    eng::build_draw_lists(race.w, kPhone, list);
    ui = eng::build_ui_draw_list(race.w, kPhone, fonts);
    benchmark::DoNotOptimize(list.passes.data());
    benchmark::DoNotOptimize(ui.batches.data());
  }
  report(state, count(list, ui));
}
BENCHMARK(BM_BuildRaceDrawLists)->Unit(benchmark::kMicrosecond);

// The two halves apart.
void BM_BuildRaceCameraLists(benchmark::State& state) {
  bench::BenchRace race;
  if (!race.start(kLevel, "Perfect,Perfect", 120)) {
    state.SkipWithError("the race did not start");
    return;
  }
  eng::FrameDrawList list;
  for (auto _ : state) {
    eng::build_draw_lists(race.w, kPhone, list);
    benchmark::DoNotOptimize(list.passes.data());
  }
  report(state, count(list, {}));
}
BENCHMARK(BM_BuildRaceCameraLists)->Unit(benchmark::kMicrosecond);

void BM_BuildRaceUiList(benchmark::State& state) {
  bench::BenchRace race;
  if (!race.start(kLevel, "Perfect,Perfect", 120)) {
    state.SkipWithError("the race did not start");
    return;
  }
  race.w.input().set_screen_size(kPhone.width, kPhone.height);
  eng::FontLibrary fonts;
  std::string why;
  if (!fonts.load_system_fonts(&why)) {
    state.SkipWithError(("no fonts: " + why).c_str());
    return;
  }
  eng::UiDrawList ui = eng::build_ui_draw_list(race.w, kPhone, fonts);
  for (auto _ : state) {
    ui = eng::build_ui_draw_list(race.w, kPhone, fonts);
    benchmark::DoNotOptimize(ui.batches.data());
  }
  report(state, count({}, ui));
}
BENCHMARK(BM_BuildRaceUiList)->Unit(benchmark::kMicrosecond);

// What a screen's first texts cost before they are in the atlas: a fresh library lays out a
// Latin title, a line of Japanese and a few icons, making each glyph's distance field once.
void BM_FirstTextsOfAScreen(benchmark::State& state) {
  std::string why;
  {
    eng::FontLibrary probe;
    if (!probe.load_system_fonts(&why)) {
      state.SkipWithError(("no fonts: " + why).c_str());
      return;
    }
  }
  const eng::Rect rect{{0.0f, -400.0f}, {1080.0f, 0.0f}};
  size_t glyphs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    eng::FontLibrary fonts;
    fonts.load_system_fonts(&why);
    // Read the font files outside the timing: a real screen has them open already.
    fonts.layout("Display", " ", 10.0f, rect, eng::Alignment::UpperLeft);
    fonts.layout("DejaVuSans", "\u4E00", 10.0f, rect, eng::Alignment::UpperLeft);
    fonts.layout(eng::FontLibrary::kIconFace, " ", 10.0f, rect, eng::Alignment::UpperLeft);
    state.ResumeTiming();
    fonts.layout("Display", "LEVEL COMPLETE 1234567890", 90.0f, rect, eng::Alignment::UpperLeft);
    fonts.layout("DejaVuSans", "長押しで走る、レベルクリア", 60.0f, rect,
                 eng::Alignment::UpperLeft);
    fonts.layout(eng::FontLibrary::kIconFace, "\uE5D5\uE8B8\uEAD5\uE838", 100.0f, rect,
                 eng::Alignment::UpperLeft);
    glyphs = fonts.glyph_count();
  }
  state.counters["glyphs"] = static_cast<double>(glyphs);
}
BENCHMARK(BM_FirstTextsOfAScreen)->Unit(benchmark::kMillisecond);

}  // namespace
