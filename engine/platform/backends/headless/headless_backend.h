// The backend for tests, tools and --headless: no window, no device, frames of exactly 1/60 s run
// as fast as the machine allows, so a run with the same seed and script is identical every time.
// It brings its own clock, which moves only with its frames and whose tick count starts at a value
// taken from the run's seed: the game reseeds from the tick count (a bot's pace, a wave's offset),
// so the seed decides those draws too.
#pragma once

#include <cstdint>

#include "engine/core/clock.h"
#include "engine/platform/backend.h"

namespace eng {

class HeadlessBackend : public Backend {
 public:
  explicit HeadlessBackend(std::uint32_t seed = 1);

  bool open(const BackendConfig& config, std::string* error) override;
  void pump(World& world) override;
  float frame_time() const override { return kHeadlessFrameTime; }
  // Never sleeps; moves the clock on by one frame.
  void end_frame(World&) override { clock_.advance(kHeadlessFrameTime); }
  bool quit_requested() const override { return false; }
  bool has_window() const override { return false; }

  int screen_width() const { return width_; }
  int screen_height() const { return height_; }

  // The run's clock; the app installs it with set_clock for as long as the backend lives.
  const ManualClock& clock() const { return clock_; }
  // Where the tick count of a run with this seed starts. Seeds next to each other start far apart,
  // so two seeds never replay each other's reseeds a few milliseconds later.
  static std::uint32_t start_tick_ms(std::uint32_t seed);

 private:
  int width_ = 1080;
  int height_ = 2340;
  ManualClock clock_;
};

}  // namespace eng
