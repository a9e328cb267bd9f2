// Race frames with cuts in them: the player holds through level 3 and the
// bots never let go, so blades cut runners in two, the kept halves crawl on
// and regrow. A whole race is one run; what matters is the worst frame, so
// the counters report the slowest frame's CPU time next to the median and
// the frames in which a cut was built.
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <vector>

#include "bench/bench_race.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "game/race/GameManager.h"
#include "game/runner/PersScript.h"

namespace {

constexpr int kLevel = 3;
constexpr int kFrames = 60 * 40;

double ThreadCpuMicros() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) * 1e6 + static_cast<double>(ts.tv_nsec) / 1e3;
}

// Every cut throws a half with a convex collider of its own.
size_t ThrownHalves(eng::World& w) {
  size_t n = 0;
  for (eng::MeshCollider* c : w.find_objects_of_type<eng::MeshCollider>(true))
    if (c->convex) ++n;
  return n;
}

void BM_RaceFramesWithCuts(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    bench::BenchRace race;
    if (!race.start(kLevel, "NonStop,NonStop", 10)) {
      state.SkipWithError("the race did not start");
      return;
    }
    std::vector<double> frames;
    frames.reserve(kFrames);
    std::vector<double> cutFrames;
    size_t thrown = ThrownHalves(race.w);
    state.ResumeTiming();
    for (int i = 0; i < kFrames; ++i) {
      const double t0 = ThreadCpuMicros();
      race.frame();
      const double us = ThreadCpuMicros() - t0;
      frames.push_back(us);
      state.PauseTiming();
      const size_t now = ThrownHalves(race.w);
      if (now > thrown) cutFrames.push_back(us);
      thrown = now;
      state.ResumeTiming();
    }
    state.PauseTiming();
    std::vector<double> sorted = frames;
    std::sort(sorted.begin(), sorted.end());
    state.counters["max_frame_us"] = sorted.back();
    state.counters["median_frame_us"] = sorted[sorted.size() / 2];
    state.counters["p99_frame_us"] = sorted[sorted.size() * 99 / 100];
    state.counters["cut_frames"] = static_cast<double>(cutFrames.size());
    const size_t worst =
        static_cast<size_t>(std::max_element(frames.begin(), frames.end()) - frames.begin());
    state.counters["worst_frame"] = static_cast<double>(worst);
    state.counters["max_cut_frame_us"] =
        cutFrames.empty() ? 0.0 : *std::max_element(cutFrames.begin(), cutFrames.end());
    state.ResumeTiming();
  }
}
BENCHMARK(BM_RaceFramesWithCuts)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

}  // namespace
