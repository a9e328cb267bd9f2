// The log: info, warning and error lines from engine and game code, fanned out to sinks (the trace
// writer, a log file, the developer console) and, from a chosen level up, to stderr. Tests hold a
// LogCapture to assert exact lines. Also the text forms of floats and bools that log lines and
// traces use, so a number prints the same everywhere. Safe to call from background threads.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

enum class LogLevel { Info, Warning, Error };

// "info", "warning" or "error".
const char* log_level_name(LogLevel level);

void log(LogLevel level, std::string_view text);
inline void log_info(std::string_view text) { log(LogLevel::Info, text); }
inline void log_warning(std::string_view text) { log(LogLevel::Warning, text); }
inline void log_error(std::string_view text) { log(LogLevel::Error, text); }

// A sink sees every line, in order, one line at a time (lines from several threads never interleave
// inside a sink). A sink may log itself; that line is delivered after the current one.
using LogSink = std::function<void(LogLevel, std::string_view)>;
// Returns an id for remove_log_sink; ids are never reused.
int add_log_sink(LogSink sink);
void remove_log_sink(int id);

// Lines from `lowest` up go to stderr as "info: text" / "warning: text" / "error: text" unless
// echoing is off or a LogCapture is alive. By default warnings and errors are echoed; the game's
// binary echoes errors only, and every line with --verbose.
void set_log_to_stderr(bool on);
void set_stderr_log_level(LogLevel lowest);

struct LogLine {
  LogLevel level;
  std::string text;

  friend bool operator==(const LogLine&, const LogLine&) = default;
};

// Records every line logged while it is alive. Captures nest: each records the lines of its own
// lifetime. Accessors return copies, so they are safe while other threads still log.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<LogLine> lines() const;
  std::vector<std::string> texts() const;
  // True if some line's text equals text exactly.
  bool contains(std::string_view text) const;
  bool contains(LogLevel level, std::string_view text) const;
  void clear();

 private:
  int sink_id_ = 0;
  std::vector<LogLine> lines_;
};

// Shortest text that reads back to the same value: 1 -> "1", 0.1f -> "0.1", -0.0 -> "-0",
// 1e20f -> "1e+20"; infinities and NaN print as "inf", "-inf", "nan".
std::string format_float(float v);
std::string format_double(double v);
// "True" / "False": the game prints bools capitalised.
inline std::string format_bool(bool b) { return b ? "True" : "False"; }

}  // namespace eng
