// The backend for tests, tools and --headless: no window, no device, frames of exactly 1/60 s run
// as fast as the machine allows, so a run with the same seed and script is identical every time.
#pragma once

#include "engine/platform/backend.h"

namespace eng {

// Exactly 1/60 s, the frame time of every headless run.
inline constexpr float kHeadlessFrameTime = 1.0f / 60.0f;

class HeadlessBackend : public Backend {
 public:
  bool open(const BackendConfig& config, std::string* error) override;
  void pump(World& world) override;
  float frame_time() const override { return kHeadlessFrameTime; }
  // Never sleeps.
  void end_frame(World&) override {}
  bool quit_requested() const override { return false; }
  bool has_window() const override { return false; }

  int screen_width() const { return width_; }
  int screen_height() const { return height_; }

 private:
  int width_ = 1080;
  int height_ = 2340;
};

}  // namespace eng
