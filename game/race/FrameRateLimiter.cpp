#include "game/race/FrameRateLimiter.h"

#include <chrono>
#include <thread>

#include "engine/core/world.h"

int FrameRateLimiter::SleepMilliseconds(float maxFrames, float frame_seconds) {
  if (maxFrames >= 60.0f) return 0;
  const int ms = static_cast<int>(1000.0f / maxFrames - frame_seconds * 1000.0f);
  return ms > 0 ? ms : 0;
}

void FrameRateLimiter::on_update() {
  if (MaxFrames < 4.0f) MaxFrames = 4.0f;
  // Unscaled frame time: the cap is about real frames, and at time scale 0
  // the scaled time would make it sleep a whole period every frame.
  const int ms = SleepMilliseconds(MaxFrames, world().time().unscaled_delta_time());
  if (ms <= 0) return;
  if (sleeper)
    sleeper(ms);
  else
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}
