// Input scripts: the --script file that drives a headless (or windowed) run, one line per event,
//   TIME ACTION [ARGS]
// TIME is seconds of unscaled game time since start ("2.5") or a frame number ("f150"); actions are
// press [x y], release, key NAME down|up, tap x y, click PATH, ad watched|skipped and quit, with x
// and y in 0..1 from the bottom left. The app parses the file before the first frame (errors name
// the file and line, and the game exits 2), then calls apply() once per frame before World::frame.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/input.h"
#include "engine/platform/backends/headless/headless_backend.h"

namespace eng {

class World;

enum class ScriptAction { Press, Release, Key, Tap, Click, Ad, Quit };

struct ScriptLine {
  int line = 0;           // 1-based line number in the file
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

class InputScript {
 public:
  // Presses the UI control at an object path; false with the reason in *why when it cannot.
  using ClickHandler = std::function<bool(std::string_view path, std::string* why)>;
  // A runtime failure ("script.txt:7: click 'Canvas/Play' failed: no such object").
  using ErrorHandler = std::function<void(const std::string& message)>;

  // Parses a file; on failure *error holds one "file:line: reason" line per bad line, and the
  // script keeps no lines.
  bool load_file(const std::string& path, std::string* error);
  // The same for text; `name` stands for the file in messages.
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

  const std::vector<ScriptLine>& lines() const { return lines_; }
  const std::string& name() const { return name_; }
  // Every line fed and every tap released.
  bool finished() const { return next_ >= lines_.size() && pending_releases_.empty(); }
  // A runtime error happened; nothing more is fed.
  bool failed() const { return failed_; }

 private:
  void fail(const ScriptLine& line, const std::string& reason);

  std::string name_;
  std::vector<ScriptLine> lines_;
  size_t next_ = 0;
  std::vector<vec2> pending_releases_;
  ClickHandler click_;
  ErrorHandler on_error_;
  bool failed_ = false;
};

}  // namespace eng
