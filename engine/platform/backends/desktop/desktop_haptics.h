// Haptics on desktop: the first game controller's rumble, when one is plugged in; otherwise
// nothing. Calls are traced like the headless backend's.
#pragma once

#include <memory>

#include "engine/platform/haptics.h"

namespace eng {

// What a call asks of the controller's two motors: the heavy low-frequency one, the sharp
// high-frequency one (each 0..1), and for how long.
struct Rumble {
  float low = 0.0f;
  float high = 0.0f;
  int milliseconds = 0;
};
Rumble rumble_for(HapticPreset preset);
// Sharpness moves the intensity from the low motor to the high one.
Rumble rumble_for_pulse(float intensity, float sharpness, float duration);

std::unique_ptr<Haptics> make_desktop_haptics();

}  // namespace eng
