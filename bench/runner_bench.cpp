// Cost of the runners' frame in the real game scene: movement, animation and
// a skinning bake of each runner's body, as the cutting code will ask for.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/core/clock.h"
#include "engine/core/world.h"
#include "engine/mesh/mesh.h"
#include "engine/mesh/skinned_mesh_renderer.h"
#include "engine/platform/headless_ads.h"
#include "engine/platform/services.h"
#include "engine/store/store.h"
#include "game/race/GameManager.h"
#include "game/race/GameSetup.h"
#include "game/race/Prefs.h"
#include "game/runner/PersScript.h"
#include "game/track/TrackParentScript.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

struct Race {
  std::unique_ptr<eng::Store> store = eng::Store::open_in_memory();
  eng::HeadlessAds ads;
  eng::ServicesScope scope{eng::Services{&ads, nullptr, nullptr, nullptr}};
  eng::ManualClock clock;
  eng::World w;
  GameContent content{w};
  std::vector<PersScript*> runners;

  bool start() {
    SetPrefs(store.get());
    eng::set_clock(&clock);
    std::vector<std::string> errors;
    if (!content.Load(DefaultContentDir(), &errors)) return false;
    w.boot(0);
    for (int i = 0; i < 600 && w.active_scene() != 1; ++i) frame();
    for (int i = 0; i < 60; ++i) {
      frame();
      if (auto* t = TrackParentScript::trackParentScript.get(); t && t->trackIsReady) break;
    }
    GameManager* race = GameManager::gameManager.get();
    if (!race) return false;
    // Everyone runs: the frames measured are race frames, not a waiting start.
    race->gameStarted = true;
    for (PersScript* p : w.find_objects_of_type<PersScript>(true)) {
      p->StartGame(true, 1e6f);
      p->TouchDown();
      runners.push_back(p);
    }
    frame();
    return !runners.empty();
  }
  void frame() {
    w.frame(kFrame);
    clock.advance(kFrame);
  }
  ~Race() {
    eng::set_clock(nullptr);
    SetPrefs(nullptr);
  }
};

void BM_RaceFramePerRunner(benchmark::State& state) {
  Race race;
  if (!race.start()) {
    state.SkipWithError("the game scene did not start");
    return;
  }
  std::vector<eng::SkinnedMeshRenderer*> bodies;
  for (PersScript* p : race.runners)
    if (auto* r = p->object()->get_in_children<eng::SkinnedMeshRenderer>()) bodies.push_back(r);
  eng::Mesh baked;
  int frames = 0;
  for (auto _ : state) {
    race.frame();
    for (auto* b : bodies) b->bake_mesh(baked);
    benchmark::DoNotOptimize(baked.vertices.data());
    // Long runs would reach the end of the track; start again near the start.
    if (++frames % 600 == 0) {
      state.PauseTiming();
      for (PersScript* p : race.runners) p->SetNewOverallDistanceImmediately(0.0f);
      state.ResumeTiming();
    }
  }
  const double per_frame_runners = static_cast<double>(race.runners.size());
  state.counters["runners"] = per_frame_runners;
  state.counters["bodies"] = static_cast<double>(bodies.size());
  state.counters["baked_vertices"] = static_cast<double>(baked.vertices.size());
  state.counters["us_per_runner"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * per_frame_runners * 1e-6,
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RaceFramePerRunner)->Unit(benchmark::kMicrosecond);

}  // namespace
