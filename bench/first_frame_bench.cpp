// Cost of the game scene's first frame, the one a player sees right after the loading screen:
// every object of the scene starts, the track of the level is laid and the runners are placed.
// Each iteration boots the game in a fresh child process (so meshes, materials and clips are read
// as on a real launch; the content, the loading scene and its frames are untimed) and times that
// one frame. The frame before it, the loading screen's last, builds the scene; its time is shown
// too.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

#include "bench/bench_race.h"

namespace {

struct Timings {
  double first_us = -1.0;  // negative: the game scene did not come up
  double last_loading_us = 0.0;
};

// In the child: boot, reach the game scene, time its first frame.
Timings Measure(int level) {
  Timings t;
  bench::BenchRace race;
  if (!race.reach_game_scene(level, "Perfect,Perfect", &t.last_loading_us)) return t;
  const auto t0 = std::chrono::steady_clock::now();
  race.frame();
  t.first_us =
      std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
  return t;
}

bool MeasureInChild(int level, Timings& out) {
  int fds[2];
  if (pipe(fds) != 0) return false;
  const pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    close(fds[0]);
    const Timings t = Measure(level);
    const ssize_t n = write(fds[1], &t, sizeof t);
    _exit(n == static_cast<ssize_t>(sizeof t) ? 0 : 1);
  }
  close(fds[1]);
  const ssize_t n = read(fds[0], &out, sizeof out);
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  return n == static_cast<ssize_t>(sizeof out) && WIFEXITED(status) && WEXITSTATUS(status) == 0 &&
         out.first_us >= 0;
}

void BM_FirstGameSceneFrame(benchmark::State& state) {
  const int level = static_cast<int>(state.range(0));
  double loading_us = 0.0;
  double worst_us = 0.0;
  for (auto _ : state) {
    Timings t;
    if (!MeasureInChild(level, t)) {
      state.SkipWithError("the game scene did not come up");
      return;
    }
    state.SetIterationTime(t.first_us * 1e-6);
    loading_us += t.last_loading_us;
    if (t.first_us > worst_us) worst_us = t.first_us;
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["worst_ms"] = worst_us * 1e-3;
  state.counters["last_loading_frame_ms"] = n > 0 ? loading_us / n * 1e-3 : 0.0;
}
// Level 1 is a fresh player's first race; level 9 lays the track with the most obstacles.
BENCHMARK(BM_FirstGameSceneFrame)
    ->Arg(1)
    ->Arg(9)
    ->UseManualTime()
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);

}  // namespace
