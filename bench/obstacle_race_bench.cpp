// Cost of one race frame on the shipped track with the most obstacles: three
// runners (the player holding, two bots timing the obstacles), every
// obstacle's loop, its handler and its blades' trigger volumes, and the
// physics step that finds the contacts.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/bench_race.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "game/difficulty/GameStatsManager.h"
#include "game/obstacles/ObstacleStateHandler.h"
#include "game/race/GameManager.h"
#include "game/runner/PersScript.h"
#include "game/track/TrackParentScript.h"

namespace {

// Track 9 carries nine obstacles, the most of the shipped tracks.
constexpr int kLevel = 9;

void BM_RaceFrameWithObstacles(benchmark::State& state) {
  bench::BenchRace race;
  if (!race.start(kLevel, "Perfect,Perfect", 10)) {
    state.SkipWithError("the race did not start");
    return;
  }
  int frames = 0;
  float travelled = 0.0f;
  for (auto _ : state) {
    race.frame();
    // Long runs would reach the finish; start the runners again near the start.
    if (++frames % 900 == 0) {
      state.PauseTiming();
      for (PersScript* p : race.runners) travelled += p->overallDistance;
      for (PersScript* p : race.runners) {
        p->SetNewOverallDistanceImmediately(0.0f);
        p->RecalculateNextObstacle();
        if (p->PlayAsBot) p->RecalculateBotPosition();
      }
      state.ResumeTiming();
    }
  }
  state.counters["runners"] = static_cast<double>(race.runners.size());
  // Shows that the runners really race (units per runner per frame).
  state.counters["distance_per_frame"] =
      frames >= 900 ? travelled / static_cast<float>(race.runners.size()) / static_cast<float>(frames / 900 * 900) : 0.0f;
  int handlers = 0;
  for (ObstacleStateHandler* h : race.w.find_objects_of_type<ObstacleStateHandler>())
    if (!h->NotConfigured) ++handlers;
  state.counters["obstacles"] = handlers;
  state.counters["colliders"] = static_cast<double>(race.w.find_objects_of_type<eng::Collider>().size());
}
BENCHMARK(BM_RaceFrameWithObstacles)->Unit(benchmark::kMicrosecond);

}  // namespace
