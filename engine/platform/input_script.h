// Input scripts: the --script file that drives a headless (or windowed) run, one line per event,
//   TIME ACTION [ARGS]
// TIME is seconds of unscaled game time since start ("2.5") or a frame number ("f150"); actions are
// press [x y], release, key NAME down|up, tap x y, click PATH, ad watched|skipped and quit, with x
// and y in 0..1 from the bottom left. The app checks the whole file before the first frame (errors
// name the file and line, and the game exits 2), then calls apply() once per frame before
// World::frame.
//
// A script is plain UTF-8 text. It is read one line at a time, when it is checked and again as its
// lines come due, so a script of any length runs in the same small memory. A byte-order mark at the
// start, a NUL byte, bytes that are not UTF-8 and a line over kMaxScriptLineBytes are errors that
// name the file, the line and (for the bytes) the column.
#pragma once

#include <cstdint>
#include <functional>
#include <istream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/input.h"
#include "engine/platform/backend.h"

namespace eng {

class World;

enum class ScriptAction { Press, Release, Key, Tap, Click, Ad, Quit };

struct ScriptLine {
  int64_t line = 0;       // 1-based line number in the file
  bool by_frame = false;  // TIME was fN
  double time = 0.0;      // seconds, when !by_frame
  uint64_t frame = 0;     // frame number, when by_frame
  ScriptAction action = ScriptAction::Press;
  float x = 0.5f, y = 0.25f;  // press and tap, in 0..1 from the bottom left
  Key key = Key::Count;       // key
  bool down = false;          // key
  std::string path;           // click: the rest of the line, spaces included
  bool watched = false;       // ad
};

// Longer lines are errors (a script line is a time, an action and a few words).
inline constexpr size_t kMaxScriptLineBytes = 4096;
// A script with more bad lines lists this many and counts the rest.
inline constexpr int kMaxScriptErrors = 20;

// Reads a script from a stream one line at a time, keeping only the line at hand: the lines
// must be in time order, so the previous line's time is all it remembers.
class ScriptReader {
 public:
  // `name` stands for the file in messages.
  ScriptReader(std::istream& in, std::string name);

  enum class Result { Line, Bad, End };
  // The next action line (blank lines and # comments are skipped). Bad with "file:line: reason"
  // in *error for a line that is not one; the next call goes on after it.
  Result next(ScriptLine* out, std::string* error);
  // Reading cannot go on (the file is not text); every later call gives End.
  bool stopped() const { return stopped_; }

 private:
  // The next raw line without its '\n'; false at the end. Sets too_long_ for a line that was cut.
  bool read_line();

  std::istream& in_;
  std::string name_;
  std::vector<char> buffer_;
  size_t begin_ = 0, end_ = 0;
  std::string line_;
  bool too_long_ = false;
  int64_t number_ = 0;
  bool stopped_ = false;
  std::optional<double> previous_time_;
  std::string previous_token_;
};

class InputScript {
 public:
  InputScript();
  ~InputScript();
  InputScript(InputScript&&) noexcept;
  InputScript& operator=(InputScript&&) noexcept;

  // Presses the UI control at an object path; false with the reason in *why when it cannot.
  using ClickHandler = std::function<bool(std::string_view path, std::string* why)>;
  // A runtime failure ("script.txt:7: click 'Canvas/Play' failed: no such object").
  using ErrorHandler = std::function<void(const std::string& message)>;

  // Checks a whole file and keeps it open to read its lines as they come due. On failure *error
  // holds one "file:line: reason" line per bad line (the first kMaxScriptErrors, then how many
  // more), and the script has no lines.
  bool load_file(const std::string& path, std::string* error);
  // The same for text (kept as a copy); `name` stands for the file in messages.
  bool parse(std::string_view text, std::string_view name, std::string* error);

  void set_click_handler(ClickHandler handler) { click_ = std::move(handler); }
  // Without a handler runtime errors go to the log as errors.
  void set_error_handler(ErrorHandler handler) { on_error_ = std::move(handler); }

  // Feeds every line whose time has come, in file order, into world.input() (and the click
  // handler, the ads service, the world's quit request). A line is due on the first frame that
  // reaches its time: a seconds line when the unscaled time at the end of the coming frame
  // (world time + coming_dt) is at or past it, an fN line on frame N (the world's frame count
  // after the coming frame). So at 1/60 s "2.5" and "f150" land on the same frame, and "0" or
  // "f0" land on the first. Lines are fed in file order: a line waits for the one before it.
  void apply(World& world, float coming_dt = kHeadlessFrameTime);

  // How many action lines the script has.
  size_t line_count() const { return count_; }
  const std::string& name() const { return name_; }
  // Every line fed and every tap released.
  bool finished() const { return !source_ && pending_releases_.empty(); }
  // A runtime error happened; nothing more is fed.
  bool failed() const { return failed_; }

 private:
  bool check(std::unique_ptr<std::istream> in, std::string* error);
  // The next line to feed into next_, or closes the source at the end.
  void advance();
  void fail(const ScriptLine& line, const std::string& reason);
  void fail(const std::string& message);

  std::string name_;
  size_t count_ = 0;
  // The script being fed; null once every line is fed (or before a script is loaded).
  std::unique_ptr<std::istream> source_;
  std::unique_ptr<ScriptReader> reader_;
  ScriptLine next_;
  std::vector<vec2> pending_releases_;
  ClickHandler click_;
  ErrorHandler on_error_;
  bool failed_ = false;
};

}  // namespace eng
