// Parsing and feeding of input scripts; see input_script.h.
#include "engine/platform/input_script.h"

#include <fmt/format.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/platform/ads.h"
#include "engine/platform/services.h"

namespace eng {

namespace {

// Frame ends accumulate a float frame time in double; this absorbs that drift so "2.5" is not
// missed by a hair on frame 150.
constexpr double kTimeSlack = 1e-6;

// Turns script text into a list of timed actions and plays them into the world's input. parse()
// walks the text line by line, has parse_line() fill a ScriptLine from the tokens, checks the time
// order and keeps the list only if no line failed. apply() is meant to run once before each frame:
// it moves the cursor next_ through the list while lines are due, queues their input and stops at
// the first one that is not. It relies on the order parse() has checked. A line that fails while
// running sets failed_, which halts the script until parse() is called again.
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

// Only the back loses '\r': files are read in binary, so a CRLF line still ends in one.
std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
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
  // strtod needs a terminated string, which a string_view does not promise.
  const std::string buf(s);
  char* end = nullptr;
  const double v = std::strtod(buf.c_str(), &end);
  // The character check lets "1-2" through, but strtod stops after the 1 and so fails the end
  // test; "1e999" overflows to infinity and is refused too.
  if (end != buf.c_str() + buf.size() || !std::isfinite(v)) return false;
  *out = v;
  return true;
}

bool parse_frame(std::string_view s, uint64_t* out) {
  // At most 19 characters means 18 digits, which cannot overflow 64 bits.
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
double nominal_time(const ScriptLine& l) { return l.by_frame ? static_cast<double>(l.frame) / 60.0 : l.time; }

// Parses one non-blank, non-comment line; an error reason (without "file:line: ") on failure.
std::string parse_line(std::string_view text, ScriptLine* out) {
  // The caller passes trimmed, non-empty text, so there is a first token.
  const std::vector<std::string_view> tok = split(text);
  const std::string_view t = tok[0];
  if (!t.empty() && t[0] == 'f') {
    if (!parse_frame(t, &out->frame)) return fmt::format("bad frame '{}' (expected fN, N a whole number)", t);
    out->by_frame = true;
  } else {
    if (!parse_number(t, &out->time)) return fmt::format("bad time '{}' (expected seconds or fN)", t);
    if (out->time < 0.0) return fmt::format("time {} is negative", t);
  }
  if (tok.size() < 2) return "missing action after the time";
  const std::string_view action = tok[1];
  const size_t nargs = tok.size() - 2;

  // Reads two tokens from index `at` without a bounds check, so callers must check nargs first.
  // The values are fractions of the screen, which apply() scales to pixels.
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
    // Key::Count stands for a name that matches no key.
    if (out->key == Key::Count) return fmt::format("unknown key '{}'", tok[2]);
    if (tok[3] != "down" && tok[3] != "up") return fmt::format("key state must be down or up, not '{}'", tok[3]);
    out->down = tok[3] == "down";
    return {};
  }
  if (action == "click") {
    out->action = ScriptAction::Click;
    // The path is the rest of the line: object names may hold spaces.
    const size_t at = static_cast<size_t>(action.data() - text.data()) + action.size();
    // The action token is a view into text, so subtracting pointers gives its offset. In "1.5
    // click Main Menu/Play" it starts at 4 and is 5 long, so the path is cut from 9 and trimmed to
    // "Main Menu/Play".
    out->path = std::string(trim(text.substr(at)));
    return out->path.empty() ? "click needs a PATH" : std::string();
  }
  if (action == "ad") {
    out->action = ScriptAction::Ad;
    if (nargs != 1 || (tok[2] != "watched" && tok[2] != "skipped")) return "ad needs watched or skipped";
    out->watched = tok[2] == "watched";
    return {};
  }
  if (action == "quit") {
    out->action = ScriptAction::Quit;
    return nargs == 0 ? std::string() : "quit takes no arguments";
  }
  return fmt::format("unknown action '{}'", action);
}

}  // namespace

bool InputScript::load_file(const std::string& path, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (error) *error = fmt::format("{}: cannot read the script", path);
    lines_.clear();
    name_ = path;
    return false;
  }
  std::ostringstream text;
  text << in.rdbuf();
  return parse(text.str(), path, error);
}

// Reports every bad line at once, one message per row of *error. On failure the script is left
// empty, since lines_ is cleared first and filled only at the end.
bool InputScript::parse(std::string_view text, std::string_view name, std::string* error) {
  name_ = std::string(name);
  lines_.clear();
  next_ = 0;
  pending_releases_.clear();
  failed_ = false;

  std::vector<ScriptLine> parsed;
  std::string errors;
  const ScriptLine* previous = nullptr;
  std::string previous_time;
  int number = 0;
  size_t pos = 0;
  // With <=, text ending in a newline gives one more, empty line, which is skipped. After the last
  // line pos is size + 1 and the loop ends.
  while (pos <= text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view raw = trim(text.substr(pos, end - pos));
    pos = end + 1;
    // Blank and comment lines count too, so messages carry the file's own line numbers.
    ++number;
    if (raw.empty() || raw[0] == '#') continue;

    ScriptLine line;
    line.line = number;
    std::string reason = parse_line(raw, &line);
    const std::string time_token(split(raw)[0]);
    // Seconds and frames may be mixed: after "1.5", f120 (2.0 s) is accepted and f60 (1.0 s)
    // refused. Equal times pass and run in file order.
    if (reason.empty() && previous && nominal_time(line) < nominal_time(*previous))
      reason = fmt::format("time {} comes before the previous line's {}", time_token, previous_time);
    if (!reason.empty()) {
      if (!errors.empty()) errors += '\n';
      errors += fmt::format("{}:{}: {}", name_, number, reason);
      continue;
    }
    parsed.push_back(std::move(line));
    // This points into the vector, which may move its items on the next push_back; it is set again
    // right after each one, before it is next read.
    previous = &parsed.back();
    previous_time = time_token;
  }
  if (!errors.empty()) {
    if (error) *error = errors;
    return false;
  }
  lines_ = std::move(parsed);
  return true;
}

void InputScript::fail(const ScriptLine& line, const std::string& reason) {
  failed_ = true;
  const std::string message = fmt::format("{}:{}: {}", name_, line.line, reason);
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

  // The frame about to run, so f1 is due when frame_count() is still 0.
  const uint64_t frame = world.time().frame_count() + 1;
  // A seconds line is due in the frame whose end reaches it: at 1.0 s with a coming 0.5 s, a line
  // at 1.5 runs now.
  const double end_time = world.time().unscaled_time() + static_cast<double>(coming_dt);
  const vec2 screen(static_cast<float>(input.screen_width()), static_cast<float>(input.screen_height()));

  while (next_ < lines_.size()) {
    const ScriptLine& l = lines_[next_];
    const bool due = l.by_frame ? l.frame <= frame : l.time <= end_time + kTimeSlack;
    if (!due) break;
    // The cursor moves before the action runs, so a line whose click fails is already consumed.
    ++next_;
    switch (l.action) {
      // Fractions scale by the current screen size: x 0.5 on a 1080 wide screen is pixel 540.
      case ScriptAction::Press: input.queue_pointer_down(vec2(l.x, l.y) * screen); break;
      case ScriptAction::Release: input.queue_pointer_up(); break;
      case ScriptAction::Tap: {
        const vec2 p = vec2(l.x, l.y) * screen;
        input.queue_pointer_down(p);
        // The release waits for the next apply(), so the press and the release are queued for
        // different frames.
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
          // The handler may give a reason in `why`; when it leaves it empty, the message names
          // only the path.
          fail(l, why.empty() ? fmt::format("click '{}' failed", l.path)
                              : fmt::format("click '{}' failed: {}", l.path, why));
          return;
        }
        break;
      }
      case ScriptAction::Ad:
        // With no ads service the line is passed over without an error.
        if (Ads* ads = services().ads) ads->queue_scripted_answer(l.watched);
        break;
      case ScriptAction::Quit: world.request_quit(); break;
    }
  }
}

}  // namespace eng
