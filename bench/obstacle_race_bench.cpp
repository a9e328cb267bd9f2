// Cost of one race frame on the shipped track with the most obstacles: three
// runners (the player holding, two bots timing the obstacles), every
// obstacle's loop, its handler and its blades' trigger volumes, and the
// physics step that finds the contacts. The player holding through the blades
// is cut now and then, and the thrown halves lie on the track as they do in a
// race; every 900 frames the runners start again and the halves of the last
// stretch are cleared, so the figure is that of a race, whatever the number of
// frames run.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench/bench_race.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "game/difficulty/GameStatsManager.h"
#include "game/obstacles/ObstacleStateHandler.h"
#include "game/race/GameManager.h"
#include "game/runner/PersScript.h"
#include "game/track/TrackParentScript.h"

namespace {

// Track 9 carries nine obstacles and the most colliders of the shipped tracks.
constexpr int kLevel = 9;
constexpr int kStretch = 900;

// The thrown halves of cut runners (loose bodies with a convex hull), which would otherwise pile up
// over a long run.
std::vector<eng::Object*> ThrownHalves(eng::World& w) {
  std::vector<eng::Object*> out;
  for (eng::MeshCollider* c : w.find_objects_of_type<eng::MeshCollider>(true))
    if (c->convex && c->attached_rigidbody()) out.push_back(c->object());
  return out;
}

void BM_RaceFrameWithObstacles(benchmark::State& state) {
  bench::BenchRace race;
  if (!race.start(kLevel, "Perfect,Perfect", 10)) {
    state.SkipWithError("the race did not start");
    return;
  }
  int frames = 0;
  float travelled = 0.0f;
  size_t thrown = 0;
  for (auto _ : state) {
    race.frame();
    // Long runs would reach the finish; start the runners again near the start.
    if (++frames % kStretch == 0) {
      state.PauseTiming();
      const std::vector<eng::Object*> halves = ThrownHalves(race.w);
      thrown += halves.size();
      for (eng::Object* o : halves) race.w.destroy_now(o);
      // A runner cut in two is replaced by its copy: look the runners up again.
      race.runners = race.w.find_objects_of_type<PersScript>();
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
  state.counters["distance_per_frame"] = frames >= kStretch
                                             ? travelled / static_cast<float>(race.runners.size()) /
                                                   static_cast<float>(frames / kStretch * kStretch)
                                             : 0.0f;
  // Halves thrown per stretch of the race.
  state.counters["thrown_per_stretch"] =
      frames >= kStretch ? static_cast<double>(thrown) / (frames / kStretch) : 0.0;
  int handlers = 0;
  for (ObstacleStateHandler* h : race.w.find_objects_of_type<ObstacleStateHandler>())
    if (!h->NotConfigured) ++handlers;
  state.counters["obstacles"] = handlers;
  state.counters["colliders"] =
      static_cast<double>(race.w.find_objects_of_type<eng::Collider>().size());
}
BENCHMARK(BM_RaceFrameWithObstacles)->Unit(benchmark::kMicrosecond);

}  // namespace
