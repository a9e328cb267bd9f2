// Delayed work as coroutines. A component starts a routine; the body runs at
// once up to its first co_await, then resumes when its wait is over:
//
//   Routine Door::Open() {
//     co_await wait_seconds(1.0f);   // scaled time
//     co_await next_frame();
//     co_await end_of_frame();
//     co_await Other();             // runs Other() and waits for it
//   }
//
// Write routines as member functions or capture-less lambdas: the frame keeps
// the arguments, not what a lambda captured.
#pragma once

#include <cstdint>
#include <exception>
#include <utility>

#include "engine/core/coro.h"

namespace eng {

class Component;
class Scheduler;
struct RoutineState;

enum class WaitKind { None, Seconds, RealSeconds, NextFrame, EndOfFrame, Routine };

class RoutineHandle {
 public:
  RoutineHandle() = default;
  explicit RoutineHandle(uint64_t id) : id_(id) {}
  uint64_t id() const { return id_; }
  bool valid() const { return id_ != 0; }
  // Still waiting (not finished, stopped or ended with its owner).
  bool running() const;
  explicit operator bool() const { return valid(); }
  void clear() { id_ = 0; }
  friend bool operator==(RoutineHandle a, RoutineHandle b) { return a.id_ == b.id_; }

 private:
  uint64_t id_ = 0;
};

class Routine {
 public:
  struct promise_type {
    RoutineState* state = nullptr;
    Routine get_return_object() {
      return Routine(coro::coroutine_handle<promise_type>::from_promise(*this));
    }
    coro::suspend_always initial_suspend() noexcept { return {}; }
    coro::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { std::terminate(); }
  };
  using Handle = coro::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : handle_(h) {}
  Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      if (handle_) handle_.destroy();
      handle_ = std::exchange(o.handle_, {});
    }
    return *this;
  }
  ~Routine() {
    if (handle_) handle_.destroy();
  }
  Handle release() { return std::exchange(handle_, {}); }
  bool empty() const { return !handle_; }

  // Awaiting a routine starts it under the same owner and waits for its end;
  // it is part of the awaiting routine, so stopping that one stops it too.
  struct Awaiter {
    Routine* routine;
    uint64_t child = 0;
    bool await_ready() { return false; }
    bool await_suspend(Handle h);
    void await_resume() {}
  };
  Awaiter operator co_await() && { return Awaiter{this}; }

 private:
  Handle handle_;
};

// What a suspended routine waits for.
struct Wait {
  WaitKind kind;
  double seconds = 0.0;
  uint64_t routine = 0;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const;
  void await_resume() const noexcept {}
};

// Scaled seconds; never ends while the time scale is 0 (a wait of 0 ends on the next frame).
inline Wait wait_seconds(double s) { return Wait{WaitKind::Seconds, s, 0}; }
// Unscaled seconds: runs on while the time scale is 0.
inline Wait wait_real_seconds(double s) { return Wait{WaitKind::RealSeconds, s, 0}; }
inline Wait next_frame() { return Wait{WaitKind::NextFrame, 0.0, 0}; }
// After every late step and the drawing of this frame.
inline Wait end_of_frame() { return Wait{WaitKind::EndOfFrame, 0.0, 0}; }
// Ends when that routine finishes, is stopped or ends with its owner.
struct WaitRoutine {
  RoutineHandle handle;
  bool await_ready() const noexcept { return !handle.running(); }
  void await_suspend(Routine::Handle h) const;
  void await_resume() const noexcept {}
};
inline WaitRoutine wait_for(RoutineHandle h) { return WaitRoutine{h}; }

}  // namespace eng
