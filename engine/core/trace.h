// The run trace: one JSON object per line with the frame, the unscaled time
// since start and the event's kind, for tests and tools. Emitting costs
// nothing when no trace is open.
#pragma once

#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>

namespace eng {

struct TraceField {
  // Floats keep their own kind so they print in their shortest float form.
  using Value = std::variant<int64_t, double, float, bool, std::string>;
  TraceField(std::string_view k, int v) : key(k), value(int64_t{v}) {}
  TraceField(std::string_view k, int64_t v) : key(k), value(v) {}
  TraceField(std::string_view k, uint64_t v) : key(k), value(static_cast<int64_t>(v)) {}
  TraceField(std::string_view k, float v) : key(k), value(v) {}
  TraceField(std::string_view k, double v) : key(k), value(v) {}
  TraceField(std::string_view k, bool v) : key(k), value(v) {}
  TraceField(std::string_view k, const char* v) : key(k), value(std::string(v)) {}
  TraceField(std::string_view k, std::string_view v) : key(k), value(std::string(v)) {}
  TraceField(std::string_view k, const std::string& v) : key(k), value(v) {}
  std::string_view key;
  Value value;
};

class Trace {
 public:
  ~Trace();
  // Opens (truncates) the file; false with the reason in *error on failure. Clears error().
  bool open(const std::string& path, std::string* error);
  // Closes the file; a failure to write its last lines shows in error().
  void close();
  bool is_open() const { return file_ != nullptr; }
  // Empty while every line has reached the file. After the first line that could not be written
  // (a full disk, a device that takes nothing), the reason; the file is closed then and later
  // lines are dropped, so the trace ends at its last whole line.
  const std::string& error() const { return error_; }
  void emit(std::string_view event, std::initializer_list<TraceField> fields);
  // A line already formatted as JSON members ("\"a\":1,\"b\":2"), for callers
  // that build fields in a loop.
  void emit_raw(std::string_view event, std::string_view members);
  void set_listener(void (*fn)(std::string_view event, void* ctx), void* ctx) {
    listener_ = fn;
    listener_ctx_ = ctx;
  }
  // Hands every line, as written to the file but without its newline, to `fn` as well; the trace
  // is then made even with no file open (the browser build passes the lines to its page).
  void set_line_sink(void (*fn)(std::string_view line, void* ctx), void* ctx) {
    line_sink_ = fn;
    line_sink_ctx_ = ctx;
  }

 private:
  void write_line(std::string_view event, const std::string& members);
  void fail(const char* what);
  std::FILE* file_ = nullptr;
  std::string path_;
  std::string error_;
  void (*listener_)(std::string_view, void*) = nullptr;
  void* listener_ctx_ = nullptr;
  void (*line_sink_)(std::string_view, void*) = nullptr;
  void* line_sink_ctx_ = nullptr;
};

// The process-wide trace.
Trace& tracer();
inline void trace(std::string_view event, std::initializer_list<TraceField> fields = {}) {
  tracer().emit(event, fields);
}

// JSON string escaping, shared by the trace and the store dump.
std::string json_quote(std::string_view s);

}  // namespace eng
