// Cost of drawing the race: frames per second of the race camera's view (three runners, the
// track, its obstacles and the UI) on this machine's GL (software on a machine without a GPU) at a
// desktop 1280x720 and a phone's 1170x2532, and the CPU cost of building one frame's draw lists,
// which every frame pays before any GL call.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/bench_race.h"
#include "engine/core/world.h"
#include "engine/render/draw_list.h"
#include "engine/render/gl.h"
#include "engine/render/gl_context.h"
#include "engine/render/renderer.h"
#include "game/difficulty/GameStatsManager.h"
#include "game/race/GameManager.h"
#include "game/runner/PersScript.h"
#include "game/track/TrackParentScript.h"

namespace {

constexpr int kLevel = 9;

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
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["draw_calls"] = renderer.stats().draw_calls;
  state.counters["triangles"] = renderer.stats().triangles;
  state.SetLabel(context->renderer_name());
}
BENCHMARK(BM_RaceViewFrame)->Args({1280, 720})->Args({1170, 2532})->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BuildRaceDrawLists(benchmark::State& state) {
  bench::BenchRace race;
  if (!race.start(kLevel, "Perfect,Perfect", 120)) {
    state.SkipWithError("the race did not start");
    return;
  }
  eng::FrameDrawList list;
  size_t draws = 0;
  for (auto _ : state) {
    eng::build_draw_lists(race.w, {1170, 2532}, list);
    benchmark::DoNotOptimize(list.passes.data());
  }
  for (const eng::CameraPass& p : list.passes) draws += p.sky.size() + p.opaque.size() + p.transparent.size();
  state.counters["mesh_draws"] = static_cast<double>(draws);
}
BENCHMARK(BM_BuildRaceDrawLists)->Unit(benchmark::kMicrosecond);

}  // namespace
