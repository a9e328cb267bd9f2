/*
 * Turns events into one-line JSON objects for a file, a line sink or both, while a listener
 * receives just the event name. Typed fields and ready-made members meet in write_line, which adds
 * the frame and time. The first write failure closes the file and keeps its reason in error_; the
 * sink and listener carry on.
 */
#include "engine/core/trace.h"

#include <fmt/format.h>

#include <cerrno>
#include <cstring>

#include "engine/core/log.h"
#include "engine/core/world.h"

namespace eng {

Trace& tracer() {
  static Trace t;
  return t;
}

Trace::~Trace() { close(); }

bool Trace::open(const std::string& path, std::string* error) {
  // Runs before error_ is cleared and path_ replaced, so a failure closing the previous file names
  // the old path and does not carry over into the new trace.
  close();
  error_.clear();
  path_ = path;
  file_ = std::fopen(path.c_str(), "wb");
  if (!file_) {
    if (error) *error = "cannot write the trace to " + path + ": " + std::strerror(errno);
    return false;
  }
  // Whole lines reach the file as they are made, so a run that is killed
  // or crashes leaves a trace that ends at its last complete event.
  std::setvbuf(file_, nullptr, _IOLBF, 1 << 16);
  return true;
}

void Trace::close() {
  if (!file_) return;
  std::FILE* f = file_;
  file_ = nullptr;
  // Flushing first brings out errors in still buffered lines while errno can be read; fclose is
  // then checked separately.
  bool ok = std::fflush(f) == 0 && !std::ferror(f);
  std::string why = ok ? "" : std::strerror(errno);
  if (std::fclose(f) != 0 && ok) {
    ok = false;
    why = std::strerror(errno);
  }
  if (!ok && error_.empty()) error_ = "cannot write the trace to " + path_ + ": " + why;
}

// Needs an open file_. The first reason is kept, and clearing file_ makes later lines skip the
// file.
void Trace::fail(const char* what) {
  if (error_.empty()) error_ = "cannot write the trace to " + path_ + ": " + what;
  std::fclose(file_);
  file_ = nullptr;
}

std::string json_quote(std::string_view s) {
  std::string out;
  out.reserve(s.size() + 2);
  out += '"';
  // Unsigned, so bytes of 0x80 and above (UTF-8 text) pass through unchanged instead of comparing
  // as negative and being escaped as control characters.
  for (unsigned char c : s) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20)
          out += fmt::format("\\u{:04x}", c);
        else
          out += static_cast<char>(c);
    }
  }
  out += '"';
  return out;
}

void Trace::emit(std::string_view event, std::initializer_list<TraceField> fields) {
  if (!file_ && !listener_ && !line_sink_) return;
  std::string members;
  for (const TraceField& f : fields) {
    if (!members.empty()) members += ',';
    members += json_quote(f.key);
    members += ':';
    if (auto* i = std::get_if<int64_t>(&f.value))
      members += std::to_string(*i);
    else if (auto* d = std::get_if<double>(&f.value))
      members += format_double(*d);
    else if (auto* fl = std::get_if<float>(&f.value))
      members += format_float(*fl);
    else if (auto* b = std::get_if<bool>(&f.value))
      members += *b ? "true" : "false";
    else
      members += json_quote(std::get<std::string>(f.value));
  }
  write_line(event, members);
}

void Trace::emit_raw(std::string_view event, std::string_view members) {
  if (!file_ && !listener_ && !line_sink_) return;
  write_line(event, std::string(members));
}

void Trace::write_line(std::string_view event, const std::string& members) {
  if (file_ || line_sink_) {
    uint64_t frame = 0;
    double t = 0.0;
    // With no current world, the line carries frame 0 and time 0.
    if (World* w = World::current()) {
      frame = w->time().frame_count();
      t = w->time().unscaled_time();
    }
    // Four decimals are enough to tell frames apart and keep lines short.
    std::string ts = fmt::format("{:.4f}", t);
    while (ts.size() > 1 && ts.back() == '0') ts.pop_back();
    // The loop above stops at the point, so whole-number zeros survive: 10.0000 becomes "10." and
    // then "10", while 1.2500 becomes 1.25.
    if (ts.back() == '.') ts.pop_back();
    std::string line =
        fmt::format("{{\"frame\":{},\"t\":{},\"event\":{}", frame, ts, json_quote(event));
    if (!members.empty()) {
      line += ',';
      line += members;
    }
    line += "}\n";
    if (file_ &&
        (std::fwrite(line.data(), 1, line.size(), file_) != line.size() || std::ferror(file_)))
      fail(std::strerror(errno));
    // The view points into the local line, so a sink must copy whatever it keeps after returning.
    if (line_sink_) line_sink_(std::string_view(line).substr(0, line.size() - 1), line_sink_ctx_);
  }
  if (listener_) listener_(event, listener_ctx_);
}

}  // namespace eng
