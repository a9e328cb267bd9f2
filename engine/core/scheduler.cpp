// Routine bookkeeping. A routine is destroyed only while it is suspended: one
// that is stopped while running (it stopped itself, or deactivated its own
// object) is destroyed when it next suspends.
#include "engine/core/scheduler.h"

#include <algorithm>

#include "engine/core/component.h"
#include "engine/core/world.h"

namespace eng {

namespace {
// Seconds waits compare accumulated frame times; this absorbs the rounding
// of adding 1/60 many times, so 120 frames make exactly 2 seconds.
constexpr double kTimeEpsilon = 1e-6;
}  // namespace

Scheduler::~Scheduler() { stop_all(); }

RoutineState* Scheduler::state(uint64_t id) {
  auto it = states_.find(id);
  return it == states_.end() ? nullptr : it->second.get();
}

RoutineHandle Scheduler::start(Component* owner, Routine routine) {
  Routine::Handle h = routine.release();
  if (!h) return {};
  auto st = std::make_unique<RoutineState>();
  st->id = next_id_++;
  st->handle = h;
  st->owner = owner;
  st->since_frame = frame_;
  h.promise().state = st.get();
  const uint64_t id = st->id;
  if (owner) ++owner->routine_count_;
  RoutineState* raw = st.get();
  states_.emplace(id, std::move(st));
  order_.push_back(id);
  resume(raw);
  return RoutineHandle(id);
}

void Scheduler::resume(RoutineState* st) {
  const uint64_t id = st->id;
  st->kind = WaitKind::None;
  st->running = true;
  st->handle.resume();
  // The body may have started or stopped other routines; st stays valid
  // because a running routine is never destroyed.
  st->running = false;
  if (st->stop_requested)
    finish(id, false);
  else if (st->handle.done())
    finish(id, true);
}

void Scheduler::finish(uint64_t id, bool completed) {
  auto it = states_.find(id);
  if (it == states_.end()) return;
  std::unique_ptr<RoutineState> st = std::move(it->second);
  states_.erase(it);
  order_dirty_ = true;
  if (st->owner) --st->owner->routine_count_;
  st->handle.destroy();
  if (!completed && st->nested_child) stop(st->nested_child);
  // Waiters of a finished routine go on at once; waiters of a stopped one on
  // the next pass, so stopping never runs game code re-entrantly.
  for (uint64_t w : st->waiters) {
    RoutineState* ws = state(w);
    if (!ws || ws->kind != WaitKind::Routine || ws->awaited != id) continue;
    if (completed && !ws->running) {
      resume(ws);
    } else {
      ws->kind = WaitKind::NextFrame;
      ws->since_frame = frame_ == 0 ? 0 : frame_ - 1;
    }
  }
}

void Scheduler::stop(uint64_t id) {
  RoutineState* st = state(id);
  if (!st) return;
  if (st->running)
    st->stop_requested = true;
  else
    finish(id, false);
}

void Scheduler::stop_if(const std::function<bool(Component*)>& owned_by) {
  std::vector<uint64_t> ids;
  for (uint64_t id : order_) {
    RoutineState* st = state(id);
    if (st && owned_by(st->owner)) ids.push_back(id);
  }
  for (uint64_t id : ids) stop(id);
}

void Scheduler::stop_all() {
  std::vector<uint64_t> ids = order_;
  for (uint64_t id : ids) {
    RoutineState* st = state(id);
    if (!st) continue;
    if (st->running) {
      st->stop_requested = true;
      continue;
    }
    finish(id, false);
  }
}

void Scheduler::resume_frame_waits(double scaled_dt, double unscaled_dt) {
  if (order_dirty_) {
    order_.erase(std::remove_if(order_.begin(), order_.end(),
                                [this](uint64_t id) { return !states_.count(id); }),
                 order_.end());
    order_dirty_ = false;
  }
  const std::vector<uint64_t> snapshot = order_;
  for (uint64_t id : snapshot) {
    RoutineState* st = state(id);
    if (!st || st->running || st->since_frame >= frame_) continue;
    bool ready = false;
    switch (st->kind) {
      case WaitKind::NextFrame: ready = true; break;
      case WaitKind::Seconds:
        st->elapsed += scaled_dt;
        ready =
            st->seconds <= 0.0 || (scaled_dt > 0.0 && st->elapsed + kTimeEpsilon >= st->seconds);
        break;
      case WaitKind::RealSeconds:
        st->elapsed += unscaled_dt;
        ready = st->elapsed + kTimeEpsilon >= st->seconds;
        break;
      default: break;
    }
    if (ready) resume(st);
  }
}

void Scheduler::resume_end_of_frame() {
  ++eof_passes_;
  const std::vector<uint64_t> snapshot = order_;
  for (uint64_t id : snapshot) {
    RoutineState* st = state(id);
    // Only waits made before this pass began: a routine that waits for the
    // end of the frame again from here goes on at the next frame's end.
    if (!st || st->running || st->kind != WaitKind::EndOfFrame || st->eof_serial >= eof_passes_)
      continue;
    resume(st);
  }
}

// --- awaiters ------------------------------------------------------------------

void Wait::await_suspend(Routine::Handle h) const {
  RoutineState* st = h.promise().state;
  Scheduler& s = world().scheduler();
  st->kind = kind;
  st->seconds = seconds;
  st->elapsed = 0.0;
  st->since_frame = s.frame();
  st->eof_serial = s.end_of_frame_passes();
}

void WaitRoutine::await_suspend(Routine::Handle h) const {
  RoutineState* st = h.promise().state;
  Scheduler& s = world().scheduler();
  st->kind = WaitKind::Routine;
  st->awaited = handle.id();
  st->since_frame = s.frame();
  if (RoutineState* child = s.state(handle.id())) child->waiters.push_back(st->id);
}

bool Routine::Awaiter::await_suspend(Handle h) {
  RoutineState* st = h.promise().state;
  Scheduler& s = world().scheduler();
  const RoutineHandle c = s.start(st->owner, std::move(*routine));
  child = c.id();
  RoutineState* cs = s.state(child);
  if (!cs) return false;  // it finished without waiting: go straight on
  st->kind = WaitKind::Routine;
  st->awaited = child;
  st->nested_child = child;
  st->since_frame = s.frame();
  cs->waiters.push_back(st->id);
  return true;
}

bool RoutineHandle::running() const {
  return valid() && World::current() && world().scheduler().is_running(id_);
}

}  // namespace eng
