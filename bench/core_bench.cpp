// Cost of the frame loop itself: per-frame hooks over many live components,
// and starting and resuming many routines.
#include <benchmark/benchmark.h>

#include "engine/core/world.h"

namespace {

class Counter : public eng::Component {
  ENG_COMPONENT(Counter)
 public:
  int ticks = 0;
  void on_update() override { ++ticks; }
};

class Waiter : public eng::Component {
  ENG_COMPONENT(Waiter)
 public:
  int resumes = 0;
  eng::Routine Loop() {
    for (;;) {
      co_await eng::next_frame();
      ++resumes;
    }
  }
  eng::Routine Once() { co_await eng::next_frame(); }
};

// One frame with N components that each count their update: reported per
// component call.
void BM_FrameWithComponents(benchmark::State& state) {
  eng::World w;
  w.time().set_fixed_delta_time(0.0f);
  const int n = static_cast<int>(state.range(0));
  for (int i = 0; i < n; ++i) w.create_object("c")->add<Counter>();
  w.frame(1.0f / 60.0f);
  for (auto _ : state) w.frame(1.0f / 60.0f);
  state.SetItemsProcessed(state.iterations() * n);
  state.counters["ns_per_call"] =
      benchmark::Counter(static_cast<double>(state.iterations() * n),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FrameWithComponents)->Arg(10000)->Unit(benchmark::kMicrosecond);

// N routines waiting a frame each, resumed every frame: reported per resume.
void BM_ResumeRoutines(benchmark::State& state) {
  eng::World w;
  w.time().set_fixed_delta_time(0.0f);
  const int n = static_cast<int>(state.range(0));
  Waiter* host = w.create_object("host")->add<Waiter>();
  for (int i = 0; i < n; ++i) host->start_routine(host->Loop());
  for (auto _ : state) w.frame(1.0f / 60.0f);
  state.SetItemsProcessed(state.iterations() * n);
  state.counters["ns_per_resume"] =
      benchmark::Counter(static_cast<double>(state.iterations() * n),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ResumeRoutines)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Starting N routines that each wait one frame and end: start + one resume.
void BM_StartAndFinishRoutines(benchmark::State& state) {
  eng::World w;
  w.time().set_fixed_delta_time(0.0f);
  const int n = static_cast<int>(state.range(0));
  Waiter* host = w.create_object("host")->add<Waiter>();
  for (auto _ : state) {
    for (int i = 0; i < n; ++i) host->start_routine(host->Once());
    w.frame(1.0f / 60.0f);
  }
  state.SetItemsProcessed(state.iterations() * n);
  state.counters["ns_per_routine"] =
      benchmark::Counter(static_cast<double>(state.iterations() * n),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_StartAndFinishRoutines)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
