// Parsing and feeding of input scripts; see input_script.h.
#include "engine/platform/input_script.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/platform/ads.h"
#include "engine/platform/services.h"

namespace eng {

namespace {

// How much of the file is read at a time.
constexpr size_t kReadChunk = 64 * 1024;

// Frame ends accumulate a float frame time in double; this absorbs that drift so "2.5" is not
// missed by a hair on frame 150.
constexpr double kTimeSlack = 1e-6;

// Splits on runs of spaces and tabs, so no token is ever empty. The tokens are views into `s` and
// must not outlive it; parse_line also relies on this to find where a token sits in the line.
std::vector<std::string_view> split(std::string_view s) {
  std::vector<std::string_view> out;
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    size_t j = i;
    while (j < s.size() && s[j] != ' ' && s[j] != '\t') ++j;
    if (j > i) out.push_back(s.substr(i, j - i));
    i = j;
  }
  return out;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  // '\r' is dropped only at the end, which makes lines ending in "\r\n" read the same as lines
  // ending in "\n".
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

// A plain decimal number (no hex, inf or nan, which strtod would also take).
bool parse_number(std::string_view s, double* out) {
  if (s.empty()) return false;
  bool digit = false;
  for (char c : s) {
    if (c >= '0' && c <= '9')
      digit = true;
    else if (c != '.' && c != '-' && c != '+' && c != 'e' && c != 'E')
      return false;
  }
  if (!digit) return false;
  // strtod needs a terminated string, which a view does not promise, hence the copy.
  const std::string buf(s);
  char* end = nullptr;
  const double v = std::strtod(buf.c_str(), &end);
  // The character filter above lets through shapes such as "1-2"; strtod stops at the '-' and the
  // end check refuses it. "1e400" overflows to infinity and is refused by isfinite.
  if (end != buf.c_str() + buf.size() || !std::isfinite(v)) return false;
  *out = v;
  return true;
}

bool parse_frame(std::string_view s, uint64_t* out) {
  // At most 18 digits may follow the 'f', so the sum below cannot overflow 64 bits. A lone "f" is
  // refused too.
  if (s.size() < 2 || s[0] != 'f' || s.size() > 19) return false;
  uint64_t v = 0;
  for (char c : s.substr(1)) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + static_cast<uint64_t>(c - '0');
  }
  *out = v;
  return true;
}

// Seconds at the end of frame N at the headless frame rate: how fN lines are ordered against
// seconds lines.
double nominal_time(const ScriptLine& l) {
  // f150 counts as 150 / 60 = 2.5 s, so it may stand before or after a "2.5" line. This is only
  // for ordering; apply() compares frame lines with the real frame count.
  return l.by_frame ? static_cast<double>(l.frame) / 60.0 : l.time;
}

// Parses one non-blank, non-comment line; an error reason (without "file:line: ") on failure.
std::string parse_line(std::string_view text, ScriptLine* out) {
  // The caller passes trimmed, non-empty text, so there is at least one token and tok[0] exists.
  const std::vector<std::string_view> tok = split(text);
  const std::string_view t = tok[0];
  if (!t.empty() && t[0] == 'f') {
    if (!parse_frame(t, &out->frame))
      return fmt::format("bad frame '{}' (expected fN, N a whole number)", t);
    out->by_frame = true;
  } else {
    if (!parse_number(t, &out->time))
      return fmt::format("bad time '{}' (expected seconds or fN)", t);
    if (out->time < 0.0) return fmt::format("time {} is negative", t);
  }
  if (tok.size() < 2) return "missing action after the time";
  const std::string_view action = tok[1];
  const size_t nargs = tok.size() - 2;

  // Reads two tokens from index `at` on; callers check nargs first, so both exist. x and y are
  // written only when both are good, and an empty string means success.
  auto coordinates = [&](size_t at) -> std::string {
    double v[2];
    for (int i = 0; i < 2; ++i) {
      const std::string_view a = tok[at + static_cast<size_t>(i)];
      if (!parse_number(a, &v[i])) return fmt::format("bad number '{}'", a);
      if (v[i] < 0.0 || v[i] > 1.0) return fmt::format("coordinate {} is outside 0..1", a);
    }
    out->x = static_cast<float>(v[0]);
    out->y = static_cast<float>(v[1]);
    return {};
  };

  if (action == "press") {
    out->action = ScriptAction::Press;
    // A bare press keeps the default position set in ScriptLine.
    if (nargs == 0) return {};
    if (nargs != 2) return "press takes no arguments or both x and y";
    return coordinates(2);
  }
  if (action == "tap") {
    out->action = ScriptAction::Tap;
    if (nargs != 2) return "tap needs x and y";
    return coordinates(2);
  }
  if (action == "release") {
    out->action = ScriptAction::Release;
    return nargs == 0 ? std::string() : "release takes no arguments";
  }
  if (action == "key") {
    out->action = ScriptAction::Key;
    if (nargs != 2) return "key needs NAME and down or up";
    out->key = key_from_name(tok[2]);
    // Key::Count is the "no such key" answer, so it never reaches the input queue from a script.
    if (out->key == Key::Count) return fmt::format("unknown key '{}'", tok[2]);
    if (tok[3] != "down" && tok[3] != "up")
      return fmt::format("key state must be down or up, not '{}'", tok[3]);
    out->down = tok[3] == "down";
    return {};
  }
  if (action == "click") {
    out->action = ScriptAction::Click;
    // The path is the rest of the line: object names may hold spaces.
    const size_t at = static_cast<size_t>(action.data() - text.data()) + action.size();
    out->path = std::string(trim(text.substr(at)));
    return out->path.empty() ? "click needs a PATH" : std::string();
  }
  if (action == "ad") {
    out->action = ScriptAction::Ad;
    if (nargs != 1 || (tok[2] != "watched" && tok[2] != "skipped"))
      return "ad needs watched or skipped";
    out->watched = tok[2] == "watched";
    return {};
  }
  if (action == "quit") {
    out->action = ScriptAction::Quit;
    return nargs == 0 ? std::string() : "quit takes no arguments";
  }
  return fmt::format("unknown action '{}'", action);
}

// The column of byte `at`, counting characters (UTF-8 lead bytes) from 1.
size_t column_of(std::string_view s, size_t at) {
  size_t column = 1;
  // Continuation bytes have the form 10xxxxxx and are not counted, so a NUL after one two-byte
  // character is reported at column 2, not 3.
  for (size_t i = 0; i < at && i < s.size(); ++i)
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) ++column;
  return column;
}

// Where the first byte that does not belong to well-formed UTF-8 is (overlong forms, surrogates
// and code points past U+10FFFF included); npos when there is none.
size_t invalid_utf8_at(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    // Here n counts the bytes after the lead byte. Only the second byte has a narrowed range: that
    // is enough to shut out overlong forms after E0 and F0, surrogates after ED and values past
    // U+10FFFF after F4.
    size_t n = 0;
    unsigned char lo = 0x80, hi = 0xBF;  // the range of the second byte
    if (c >= 0xC2 && c <= 0xDF) {
      n = 1;
    } else if (c >= 0xE0 && c <= 0xEF) {
      n = 2;
      if (c == 0xE0) lo = 0xA0;
      if (c == 0xED) hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      n = 3;
      if (c == 0xF0) lo = 0x90;
      if (c == 0xF4) hi = 0x8F;
    } else {
      // A stray continuation byte, C0 and C1 (which could only start overlong forms) and F5 and
      // above all end up here.
      return i;
    }
    // The last byte needed is at i + n, so a sequence cut off by the end of the line is reported
    // at its lead byte.
    if (i + n >= s.size()) return i;
    for (size_t k = 1; k <= n; ++k) {
      const auto b = static_cast<unsigned char>(s[i + k]);
      if (k == 1 ? (b < lo || b > hi) : (b & 0xC0) != 0x80) return i;
    }
    i += n + 1;
  }
  return std::string_view::npos;
}

// What is wrong with the bytes of a line, or empty; *stop when the file is not worth reading on.
std::string check_bytes(std::string_view line, bool first, bool too_long, bool* stop) {
  if (first && line.substr(0, 3) == "\xEF\xBB\xBF")
    return "the script starts with a byte-order mark; save it as UTF-8 without one";
  // This has to come before the NUL and UTF-8 checks, which would otherwise report a UTF-16 file
  // in less helpful terms. Reading stops because every further line would be bad as well.
  if (first && (line.substr(0, 2) == "\xFF\xFE" || line.substr(0, 2) == "\xFE\xFF")) {
    *stop = true;
    return "the script is UTF-16 (it starts with a UTF-16 byte-order mark); save it as UTF-8 text";
  }
  // NUL is well-formed UTF-8, so invalid_utf8_at would not report it.
  if (const size_t nul = line.find('\0'); nul != std::string_view::npos)
    return fmt::format("NUL byte at column {} (a script is plain text)", column_of(line, nul));
  // Checked before UTF-8 because a line cut at the limit may end in the middle of a character,
  // which is not the script's mistake.
  if (too_long) return fmt::format("the line is longer than {} bytes", kMaxScriptLineBytes);
  if (const size_t bad = invalid_utf8_at(line); bad != std::string_view::npos)
    return fmt::format("invalid UTF-8 at column {} (a script is UTF-8 text)", column_of(line, bad));
  return {};
}

}  // namespace

ScriptReader::ScriptReader(std::istream& in, std::string name)
    : in_(in), name_(std::move(name)), buffer_(kReadChunk) {}

bool ScriptReader::read_line() {
  line_.clear();
  too_long_ = false;
  bool any = false;
  for (;;) {
    if (begin_ == end_) {
      // A short read at the end of the file sets the stream's fail state but still delivers bytes;
      // those are used up first, and this test then avoids another read.
      if (!in_) break;
      in_.read(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
      begin_ = 0;
      end_ = static_cast<size_t>(in_.gcount());
      if (end_ == 0) break;
    }
    any = true;
    const char* start = buffer_.data() + begin_;
    const auto* newline = static_cast<const char*>(std::memchr(start, '\n', end_ - begin_));
    const size_t n = newline ? static_cast<size_t>(newline - start) : end_ - begin_;
    // Past the limit the rest of the line is skipped, not kept.
    const size_t keep =
        std::min(n, kMaxScriptLineBytes - std::min(line_.size(), kMaxScriptLineBytes));
    // With 4000 bytes already held and 200 more found, 96 are kept and the line is marked as cut.
    // Reading still runs on to the newline, so the next call starts on a fresh line.
    if (keep < n) too_long_ = true;
    line_.append(start, keep);
    begin_ += n;
    if (newline) {
      ++begin_;
      return true;
    }
  }
  // True for a last line without a newline; false when there was nothing left, so a final newline
  // adds no extra empty line.
  return any;
}

ScriptReader::Result ScriptReader::next(ScriptLine* out, std::string* error) {
  for (;;) {
    if (stopped_ || !read_line()) return Result::End;
    // Blank lines and comments count as well, which keeps the numbers in messages equal to those
    // in an editor.
    ++number_;
    std::string reason = check_bytes(line_, number_ == 1, too_long_, &stopped_);
    if (reason.empty()) {
      const std::string_view raw = trim(line_);
      if (raw.empty() || raw[0] == '#') continue;
      ScriptLine line;
      line.line = number_;
      reason = parse_line(raw, &line);
      const std::string_view token = split(raw)[0];
      // Equal times are allowed. A bad line does not become the previous one, so one mistaken time
      // does not make the lines after it look out of order.
      if (reason.empty() && previous_time_ && nominal_time(line) < *previous_time_)
        reason = fmt::format("time {} comes before the previous line's {}", token, previous_token_);
      if (reason.empty()) {
        previous_time_ = nominal_time(line);
        previous_token_ = std::string(token);
        *out = std::move(line);
        return Result::Line;
      }
    }
    if (error) *error = fmt::format("{}:{}: {}", name_, number_, reason);
    return Result::Bad;
  }
}

InputScript::InputScript() = default;
InputScript::~InputScript() = default;
// Moving is sound although the reader holds a reference to the stream: the stream lives on the
// heap and keeps its address when source_ moves.
InputScript::InputScript(InputScript&&) noexcept = default;
InputScript& InputScript::operator=(InputScript&&) noexcept = default;

bool InputScript::load_file(const std::string& path, std::string* error) {
  auto in = std::make_unique<std::ifstream>(path, std::ios::binary);
  if (!*in) {
    name_ = path;
    count_ = 0;
    source_.reset();
    reader_.reset();
    if (error) *error = fmt::format("{}: cannot read the script", path);
    return false;
  }
  name_ = path;
  return check(std::move(in), error);
}

bool InputScript::parse(std::string_view text, std::string_view name, std::string* error) {
  name_ = std::string(name);
  return check(std::make_unique<std::istringstream>(std::string(text)), error);
}

// Takes ownership of the stream and reads it twice. The stream must therefore be able to seek;
// count_, source_ and reader_ are set only after both the check and the rewind succeed.
bool InputScript::check(std::unique_ptr<std::istream> in, std::string* error) {
  reader_.reset();
  source_.reset();
  count_ = 0;
  pending_releases_.clear();
  failed_ = false;

  // First the whole script is checked, keeping nothing but the errors...
  std::string errors;
  int bad = 0;
  size_t count = 0;
  {
    // A separate reader for the check, so its line number and previous time do not carry over to
    // the second pass.
    ScriptReader reader(*in, name_);
    ScriptLine line;
    std::string why;
    for (ScriptReader::Result r; (r = reader.next(&line, &why)) != ScriptReader::Result::End;) {
      if (r == ScriptReader::Result::Line) {
        ++count;
      } else if (++bad <= kMaxScriptErrors) {
        if (!errors.empty()) errors += '\n';
        errors += why;
      }
    }
  }
  if (bad > kMaxScriptErrors)
    errors += fmt::format("\n{}: {} more bad line{}", name_, bad - kMaxScriptErrors,
                          bad - kMaxScriptErrors == 1 ? "" : "s");
  // An I/O error ends the lines just as the end of the file does, so it has to be asked for
  // separately.
  if (in->bad() && errors.empty())
    errors = fmt::format("{}: cannot read the script to its end", name_);
  // ...then it is read again from the start as its lines come due.
  if (errors.empty()) {
    // The first pass leaves the stream at its end with the fail bit set, and seekg does nothing
    // until that is cleared.
    in->clear();
    in->seekg(0);
    if (!*in) errors = fmt::format("{}: cannot read the script again from its start", name_);
  }
  if (!errors.empty()) {
    if (error) *error = errors;
    return false;
  }
  count_ = count;
  source_ = std::move(in);
  reader_ = std::make_unique<ScriptReader>(*source_, name_);
  // Loads the first line, so next_ holds a line waiting to be fed whenever source_ is set.
  advance();
  return true;
}

void InputScript::advance() {
  std::string why;
  switch (reader_->next(&next_, &why)) {
    case ScriptReader::Result::Line: return;
    case ScriptReader::Result::Bad:
      // Only a file changed since it was checked gets here.
      fail(why);
      break;
    case ScriptReader::Result::End: break;
  }
  // The reader refers to the stream, so it goes first. A null source_ is what ends the loop in
  // apply() and lets finished() become true.
  reader_.reset();
  source_.reset();
}

void InputScript::fail(const ScriptLine& line, const std::string& reason) {
  fail(fmt::format("{}:{}: {}", name_, line.line, reason));
}

void InputScript::fail(const std::string& message) {
  // Set before the handler runs; from here on apply() returns at once.
  failed_ = true;
  if (on_error_)
    on_error_(message);
  else
    log_error(message);
}

void InputScript::apply(World& world, float coming_dt) {
  if (failed_) return;
  Input& input = world.input();
  // Last frame's taps let go first: they belong to the frame before anything due now.
  for (const vec2& p : pending_releases_) input.queue_pointer_up(p);
  pending_releases_.clear();

  // The count before the first frame is 0, so that frame is 1 and both f0 and f1 are due on it.
  const uint64_t frame = world.time().frame_count() + 1;
  const double end_time = world.time().unscaled_time() + static_cast<double>(coming_dt);
  const vec2 screen(static_cast<float>(input.screen_width()),
                    static_cast<float>(input.screen_height()));

  while (source_ && !failed_) {
    const ScriptLine& l = next_;
    // On 1/60 s frames, the 150th ends at about 149/60 + 1/60 = 2.5, so "2.5" and "f150" are both
    // due there.
    const bool due = l.by_frame ? l.frame <= frame : l.time <= end_time + kTimeSlack;
    if (!due) break;
    switch (l.action) {
      case ScriptAction::Press: input.queue_pointer_down(vec2(l.x, l.y) * screen); break;
      case ScriptAction::Release: input.queue_pointer_up(); break;
      case ScriptAction::Tap: {
        const vec2 p = vec2(l.x, l.y) * screen;
        input.queue_pointer_down(p);
        // The release waits for the next apply(), so that the game sees the pointer down for a
        // frame. It happens even if this was the last line, since releases are fed before source_
        // is looked at.
        pending_releases_.push_back(p);
        break;
      }
      case ScriptAction::Key: input.queue_key(l.key, l.down); break;
      case ScriptAction::Click: {
        std::string why;
        if (!click_) {
          fail(l, fmt::format("click '{}': nothing handles clicks in this run", l.path));
          return;
        }
        if (!click_(l.path, &why)) {
          fail(l, why.empty() ? fmt::format("click '{}' failed", l.path)
                              : fmt::format("click '{}' failed: {}", l.path, why));
          return;
        }
        break;
      }
      case ScriptAction::Ad:
        // Without an ads service the line is used up with no effect.
        if (Ads* ads = services().ads) ads->queue_scripted_answer(l.watched);
        break;
      case ScriptAction::Quit: world.request_quit(); break;
    }
    // This overwrites next_, which `l` refers to, so it must come after the last use of `l`. Lines
    // that are due in the same frame are still fed after a quit.
    advance();
  }
}

}  // namespace eng
