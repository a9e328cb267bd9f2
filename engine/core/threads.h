// The few threading pieces the game uses: the processor count, named
// background threads, a locked FIFO queue and an auto-reset event. Game
// objects are only ever touched on the main thread; these carry work and
// results between it and worker threads.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace eng {

// Logical processors, at least 1.
int processor_count();

// A thread that carries a name (visible to the OS and to running_thread_names)
// and is joined when the object goes.
class NamedThread {
 public:
  NamedThread() = default;
  NamedThread(std::string name, std::function<void()> body);
  NamedThread(NamedThread&&) noexcept = default;
  NamedThread& operator=(NamedThread&&) noexcept;
  ~NamedThread();
  const std::string& name() const { return name_; }
  bool joinable() const { return thread_.joinable(); }
  void join();

 private:
  std::string name_;
  std::thread thread_;
};

// Names of the NamedThreads alive in this process, in start order.
std::vector<std::string> running_thread_names();

// First in, first out, guarded by one mutex.
template <class T>
class LockedQueue {
 public:
  void push(T value) {
    std::lock_guard<std::mutex> lock(mutex_);
    items_.push_back(std::move(value));
  }
  std::optional<T> try_pop() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (items_.empty()) return std::nullopt;
    T v = std::move(items_.front());
    items_.pop_front();
    return v;
  }
  // Takes everything queued so far, oldest first.
  std::vector<T> drain() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<T> out(std::make_move_iterator(items_.begin()),
                       std::make_move_iterator(items_.end()));
    items_.clear();
    return out;
  }
  size_t size() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return items_.size();
  }

 private:
  mutable std::mutex mutex_;
  std::deque<T> items_;
};

// Wakes one waiter per set(); a set() with nobody waiting lets the next
// wait() through at once. The event then resets itself.
class AutoResetEvent {
 public:
  void set();
  void wait();
  // False when the time ran out first.
  bool wait_for_ms(int milliseconds);

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  bool signalled_ = false;
};

}  // namespace eng
