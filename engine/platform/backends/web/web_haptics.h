// Vibration in the browser: the page's vibration call, where the browser has one (phones). The
// game's own setting decides whether it is called at all. Calls are traced like the headless
// backend's.
#pragma once

#include <memory>

#include "engine/platform/haptics.h"

namespace eng {

// How long the motor runs for a preset, in milliseconds.
int vibration_for(HapticPreset preset);

std::unique_ptr<Haptics> make_web_haptics();

}  // namespace eng
