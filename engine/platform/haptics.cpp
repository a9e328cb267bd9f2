// Names shared by every haptics backend.
#include "engine/platform/haptics.h"

namespace eng {

// Maps each preset to the string literal that the desktop and headless backends trace, so callers
// never free it; a value outside the enum falls back to "selection".
const char* haptic_preset_name(HapticPreset preset) {
  switch (preset) {
    case HapticPreset::Selection: return "selection";
    case HapticPreset::Success: return "success";
    case HapticPreset::Failure: return "failure";
    case HapticPreset::LightImpact: return "light";
    case HapticPreset::MediumImpact: return "medium";
    case HapticPreset::HeavyImpact: return "heavy";
    case HapticPreset::SoftImpact: return "soft";
  }
  return "selection";
}

}  // namespace eng
