// The browser backend: draws into the page's <canvas id="canvas"> through a WebGL2 context whose
// backing store follows the canvas's CSS size times the device pixel ratio, takes the first
// finger (or the left mouse button) as the pointer and the game's keys from the window, and
// measures the frame time with the browser's clock. While the page is hidden the browser stops
// calling frames; the first frame back does not count the time away, and the sound pauses with the
// page. The ad placeholder on show is drawn by the page as an overlay, which also takes the
// presses meanwhile. Built only for the web (the library defines HOLDRUN_HAS_WEB).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/platform/backend.h"

namespace eng {

class DesktopAds;

class WebBackend : public Backend {
 public:
  WebBackend();
  ~WebBackend() override;
  WebBackend(const WebBackend&) = delete;
  WebBackend& operator=(const WebBackend&) = delete;

  // Refuses when the browser gives no WebGL2 context on the canvas.
  bool open(const BackendConfig& config, std::string* error) override;
  void pump(World& world) override;
  float frame_time() const override;
  void end_frame(World& world) override;
  bool quit_requested() const override { return false; }
  bool has_window() const override { return true; }

  using DrawFrame = std::function<void(World& world, int width, int height)>;
  void set_draw(DrawFrame draw);
  // The placeholder screens shown as the page's overlay; null for none.
  void set_ads(DesktopAds* ads);
  // Closes the placeholder on show (the overlay's close button).
  void close_ad();

  int drawable_width() const;
  int drawable_height() const;
  // Frames per second over the last second of frames drawn.
  float frames_per_second() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace eng
