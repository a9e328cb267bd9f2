// Caps the frame rate below 60 by sleeping the main thread. The default of
// 9999 leaves frames alone.
#pragma once

#include <functional>

#include "engine/core/component.h"
#include "engine/data/fields.h"

class FrameRateLimiter : public eng::Component {
  ENG_COMPONENT(FrameRateLimiter)
 public:
  float MaxFrames = 9999.0f;

  // Sleeps the main thread; tests replace it to see the requested time.
  static inline std::function<void(int milliseconds)> sleeper;

  // Milliseconds to sleep after a frame of `frame_seconds`, 0 for none.
  static int SleepMilliseconds(float maxFrames, float frame_seconds);

  void fields(eng::FieldVisitor& v) override { v.field("MaxFrames", MaxFrames); }

 protected:
  void on_update() override;
};
