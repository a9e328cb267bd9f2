/*
 * Keeps a process-wide list of thread names under one mutex, and implements the threads that
 * appear in it and an event for waking a waiter. A name enters the list before its thread starts
 * and leaves after the join, so a thread whose body has returned stays listed until then.
 */
#include "engine/core/threads.h"

#include <algorithm>

#if defined(__linux__)
#include <pthread.h>
#endif

namespace eng {

namespace {
std::mutex g_names_mutex;
std::vector<std::string> g_names;

void add_name(const std::string& n) {
  std::lock_guard<std::mutex> lock(g_names_mutex);
  g_names.push_back(n);
}
// Erases one match, so of two threads sharing a name the other stays listed.
void remove_name(const std::string& n) {
  std::lock_guard<std::mutex> lock(g_names_mutex);
  auto it = std::find(g_names.begin(), g_names.end(), n);
  if (it != g_names.end()) g_names.erase(it);
}
}  // namespace

int processor_count() {
  // The standard lets this return 0 when the count is unknown.
  const unsigned n = std::thread::hardware_concurrency();
  return n == 0 ? 1 : static_cast<int>(n);
}

NamedThread::NamedThread(std::string name, std::function<void()> body) : name_(std::move(name)) {
  add_name(name_);
  thread_ = std::thread([n = name_, body = std::move(body)] {
#if defined(__linux__)
    // The OS keeps at most 15 characters.
    pthread_setname_np(pthread_self(), n.substr(0, 15).c_str());
#endif
    body();
  });
}

NamedThread& NamedThread::operator=(NamedThread&& o) noexcept {
  if (this != &o) {
    // Assigning over a joinable std::thread terminates the process, and join() needs the old name_
    // to unlist it.
    join();
    name_ = std::move(o.name_);
    thread_ = std::move(o.thread_);
  }
  return *this;
}

NamedThread::~NamedThread() { join(); }

void NamedThread::join() {
  if (!thread_.joinable()) return;
  thread_.join();
  remove_name(name_);
}

std::vector<std::string> running_thread_names() {
  std::lock_guard<std::mutex> lock(g_names_mutex);
  return g_names;
}

void AutoResetEvent::set() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    signalled_ = true;
  }
  cv_.notify_one();
}

void AutoResetEvent::wait() {
  std::unique_lock<std::mutex> lock(mutex_);
  // The predicate covers spurious wake-ups and a set() that came before the wait.
  cv_.wait(lock, [this] { return signalled_; });
  signalled_ = false;
}

bool AutoResetEvent::wait_for_ms(int milliseconds) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (!cv_.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return signalled_; }))
    return false;
  signalled_ = false;
  return true;
}

}  // namespace eng
