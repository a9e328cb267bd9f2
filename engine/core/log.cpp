// Log dispatch. One recursive mutex serialises every line across threads and sinks; a line logged
// from inside a sink (same thread, mutex already held) is queued and delivered once the current
// line has reached every sink, so sinks always see whole lines in one order.
#include "engine/core/log.h"

#include <cstdio>
#include <deque>
#include <memory>
#include <mutex>
#include <utility>

#include <fmt/format.h>

namespace eng {

namespace {

struct LogState {
  std::recursive_mutex mutex;
  std::vector<std::pair<int, std::shared_ptr<LogSink>>> sinks;
  int next_id = 1;
  int captures = 0;
  bool to_stderr = true;
  LogLevel stderr_lowest = LogLevel::Warning;
  bool dispatching = false;
  std::deque<LogLine> pending;
};

// Never destroyed: a background thread may still log while statics are torn down at exit.
LogState& state() {
  static LogState* s = new LogState;
  return *s;
}

void write_stderr(LogLevel level, std::string_view text) {
  std::string line = fmt::format("{}: {}\n", log_level_name(level), text);
  std::fwrite(line.data(), 1, line.size(), stderr);
}

void deliver(LogState& s, LogLevel level, std::string_view text) {
  if (level >= s.stderr_lowest && s.to_stderr && s.captures == 0) write_stderr(level, text);
  // A copy of the list, so a sink may add or remove sinks while it runs.
  const auto sinks = s.sinks;
  for (const auto& entry : sinks) (*entry.second)(level, text);
}

}  // namespace

const char* log_level_name(LogLevel level) {
  switch (level) {
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
  }
  return "info";
}

void log(LogLevel level, std::string_view text) {
  LogState& s = state();
  std::lock_guard lock(s.mutex);
  if (s.dispatching) {
    s.pending.push_back({level, std::string(text)});
    return;
  }
  s.dispatching = true;
  try {
    deliver(s, level, text);
    while (!s.pending.empty()) {
      const LogLine next = std::move(s.pending.front());
      s.pending.pop_front();
      deliver(s, next.level, next.text);
    }
  } catch (...) {
    s.pending.clear();
    s.dispatching = false;
    throw;
  }
  s.dispatching = false;
}

int add_log_sink(LogSink sink) {
  LogState& s = state();
  std::lock_guard lock(s.mutex);
  const int id = s.next_id++;
  s.sinks.emplace_back(id, std::make_shared<LogSink>(std::move(sink)));
  return id;
}

void remove_log_sink(int id) {
  LogState& s = state();
  std::lock_guard lock(s.mutex);
  for (auto it = s.sinks.begin(); it != s.sinks.end(); ++it) {
    if (it->first == id) {
      s.sinks.erase(it);
      return;
    }
  }
}

void set_log_to_stderr(bool on) {
  LogState& s = state();
  std::lock_guard lock(s.mutex);
  s.to_stderr = on;
}

void set_stderr_log_level(LogLevel lowest) {
  LogState& s = state();
  std::lock_guard lock(s.mutex);
  s.stderr_lowest = lowest;
}

LogCapture::LogCapture() {
  LogState& s = state();
  std::lock_guard lock(s.mutex);
  ++s.captures;
  // The sink runs under the log mutex, which is also what guards lines_.
  sink_id_ = add_log_sink([this](LogLevel level, std::string_view text) {
    lines_.push_back({level, std::string(text)});
  });
}

LogCapture::~LogCapture() {
  LogState& s = state();
  std::lock_guard lock(s.mutex);
  remove_log_sink(sink_id_);
  --s.captures;
}

std::vector<LogLine> LogCapture::lines() const {
  std::lock_guard lock(state().mutex);
  return lines_;
}

std::vector<std::string> LogCapture::texts() const {
  std::lock_guard lock(state().mutex);
  std::vector<std::string> out;
  out.reserve(lines_.size());
  for (const LogLine& l : lines_) out.push_back(l.text);
  return out;
}

bool LogCapture::contains(std::string_view text) const {
  std::lock_guard lock(state().mutex);
  for (const LogLine& l : lines_) {
    if (l.text == text) return true;
  }
  return false;
}

bool LogCapture::contains(LogLevel level, std::string_view text) const {
  std::lock_guard lock(state().mutex);
  for (const LogLine& l : lines_) {
    if (l.level == level && l.text == text) return true;
  }
  return false;
}

void LogCapture::clear() {
  std::lock_guard lock(state().mutex);
  lines_.clear();
}

std::string format_float(float v) { return fmt::format("{}", v); }

std::string format_double(double v) { return fmt::format("{}", v); }

}  // namespace eng
