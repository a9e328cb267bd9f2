// Haptics on desktop: the first game controller's rumble, when one is plugged in; otherwise
// nothing. Calls are traced like the headless backend's.
#pragma once

#include <memory>

#include "engine/platform/haptics.h"

namespace eng {

std::unique_ptr<Haptics> make_desktop_haptics();

}  // namespace eng
