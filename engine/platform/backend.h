// The small interface between the app's main loop and whatever runs it: the headless backend for
// tests and tools, the SDL2 window on desktop, the browser later. The app calls, once per frame:
//   backend.pump(world); script.apply(world, backend.frame_time());
//   world.frame(backend.frame_time()); backend.end_frame(world);
// and stops when backend.quit_requested() or world.quit_requested().
#pragma once

#include <string>

namespace eng {

// Exactly 1/60 s, the frame time of every headless run (and of input scripts' fN lines).
inline constexpr float kHeadlessFrameTime = 1.0f / 60.0f;

class World;

struct BackendConfig {
  // The headless backend's virtual screen in pixels (a tall phone).
  int screen_width = 1080;
  int screen_height = 2340;
  // The desktop window's size in window units: portrait 9:19.5 so the layout matches a phone.
  int window_width = 450;
  int window_height = 975;
  std::string title = "Holdrun";
  bool vsync = true;
};

class Backend {
 public:
  virtual ~Backend() = default;
  // False with the reason in *error when the backend cannot run here.
  virtual bool open(const BackendConfig& config, std::string* error) = 0;
  // Feeds this frame's window and input events into world.input(), sets the screen size, and
  // delivers the platform services' pending callbacks (so they reach the game between frames).
  virtual void pump(World& world) = 0;
  // The unscaled frame time in seconds for the frame about to run (valid after pump).
  virtual float frame_time() const = 0;
  // Presents the frame and paces to the world's target frame rate where that means anything.
  virtual void end_frame(World& world) = 0;
  // The window was closed (never for headless).
  virtual bool quit_requested() const = 0;
  virtual bool has_window() const = 0;
};

}  // namespace eng
