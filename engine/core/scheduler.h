// Keeps every running routine and resumes them at the two points of the frame
// where routines run (after the per-frame hooks, and at the end of the frame).
// Resumption follows start order, so runs are repeatable.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/routine.h"

namespace eng {

struct RoutineState {
  uint64_t id = 0;
  Routine::Handle handle;
  Component* owner = nullptr;
  WaitKind kind = WaitKind::None;
  double seconds = 0.0;
  double elapsed = 0.0;
  uint64_t since_frame = 0;
  uint64_t awaited = 0;
  uint64_t eof_serial = 0;
  // A routine awaited in nested form (co_await Body()) is part of this one:
  // stopping this one stops it too.
  uint64_t nested_child = 0;  // end-of-frame pass count when the wait began
  std::vector<uint64_t> waiters;
  bool running = false;
  bool stop_requested = false;
};

class Scheduler {
 public:
  explicit Scheduler(const uint64_t& frame_counter) : frame_(frame_counter) {}
  ~Scheduler();

  // Runs the body at once up to its first wait.
  RoutineHandle start(Component* owner, Routine routine);
  bool is_running(uint64_t id) const { return states_.count(id) != 0; }
  void stop(uint64_t id);
  // Ends every routine whose owner matches (scene loads, deactivation).
  void stop_if(const std::function<bool(Component*)>& owned_by);
  void stop_all();

  // Frame step: routines waiting for the next frame or for seconds.
  void resume_frame_waits(double scaled_dt, double unscaled_dt);
  // Frame step: routines waiting for the end of the frame.
  void resume_end_of_frame();

  size_t count() const { return states_.size(); }
  RoutineState* state(uint64_t id);
  uint64_t frame() const { return frame_; }
  uint64_t end_of_frame_passes() const { return eof_passes_; }

 private:
  void resume(RoutineState* st);
  void finish(uint64_t id, bool completed);

  const uint64_t& frame_;
  uint64_t next_id_ = 1;
  std::unordered_map<uint64_t, std::unique_ptr<RoutineState>> states_;
  std::vector<uint64_t> order_;
  bool order_dirty_ = false;
  uint64_t eof_passes_ = 0;
};

}  // namespace eng
