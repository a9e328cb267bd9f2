// Cost of the runners' frame in the real game scene: movement, animation and
// a skinning bake of each runner's body, as the cutting code will ask for.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/bench_race.h"
#include "engine/mesh/mesh.h"
#include "engine/mesh/skinned_mesh_renderer.h"
#include "game/runner/PersScript.h"

namespace {

// Everyone runs all the time (the bots never stop): the frames measured are race frames, not a
// waiting start.
constexpr int kLevel = 1;

void BM_RaceFramePerRunner(benchmark::State& state) {
  bench::BenchRace race;
  if (!race.start(kLevel, "NonStop,NonStop", 1)) {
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
  state.counters["us_per_runner"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * per_frame_runners * 1e-6,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RaceFramePerRunner)->Unit(benchmark::kMicrosecond);

}  // namespace
