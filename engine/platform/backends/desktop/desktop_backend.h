// The desktop backend: one resizable SDL2 window with an OpenGL ES 3.0 context, the mouse's left
// button or the first finger as the pointer, the game's keys, and frame pacing to the world's
// target frame rate. Each frame it clears, lets the app's draw hook (the renderer) draw, lays the
// placeholder ad screen on top while one shows, and presents. Built only with HOLDRUN_DESKTOP (the
// library defines HOLDRUN_HAS_DESKTOP for whoever links it). The header keeps SDL out of its
// users.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/platform/backend.h"

namespace eng {

class DesktopAds;

class DesktopBackend : public Backend {
 public:
  DesktopBackend();
  ~DesktopBackend() override;
  DesktopBackend(const DesktopBackend&) = delete;
  DesktopBackend& operator=(const DesktopBackend&) = delete;

  // Refuses when there is no display (no DISPLAY or WAYLAND_DISPLAY, unless SDL_VIDEODRIVER names
  // a driver explicitly, as tests do with "offscreen"), or when SDL, the window or the GLES 3.0
  // context cannot be made.
  bool open(const BackendConfig& config, std::string* error) override;
  // Also makes the context current, sets the viewport to the drawable and clears it.
  void pump(World& world) override;
  float frame_time() const override;
  // Draws (the hook, then any ad screen), swaps, then sleeps out the rest of the frame when the
  // target frame rate is positive.
  void end_frame(World& world) override;
  bool quit_requested() const override;
  bool has_window() const override;

  // The colour pump() clears to; the renderer may switch the clear off and do its own.
  void set_clear_color(float r, float g, float b, float a = 1.0f);
  void set_clear_each_frame(bool on);
  // Called by end_frame with the context current and the viewport on the whole drawable; the app
  // installs the renderer here once the window is open.
  using DrawFrame = std::function<void(World& world, int width, int height)>;
  void set_draw(DrawFrame draw);
  // While `ads` shows a placeholder screen it is drawn over the frame and takes the pointer: a
  // press goes to it, not to the game (the close button or Escape close it early). Null: none.
  void set_ads(DesktopAds* ads);
  // The drawable's size in pixels (the screen size the game sees), as of the last pump.
  int drawable_width() const;
  int drawable_height() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// An opened desktop backend, or null with the reason in *error (the game then says so and runs
// headless).
std::unique_ptr<Backend> make_desktop_backend(const BackendConfig& config, std::string* error);

}  // namespace eng
