// Recording haptics backend; see headless_haptics.h.
#include "engine/platform/backends/headless/headless_haptics.h"

#include "engine/core/trace.h"
#include "engine/platform/trace_float.h"

namespace eng {

// Each call is appended to calls_ and then sent to the trace, so the two tell the same story in
// the same order. Playing does not depend on initialized_: a preset played before initialize() or
// after release() is recorded like any other.
void HeadlessHaptics::initialize() {
  initialized_ = true;
  calls_.push_back({"initialize"});
  trace("haptic", {{"kind", "initialize"}});
}

void HeadlessHaptics::release() {
  initialized_ = false;
  calls_.push_back({"release"});
  trace("haptic", {{"kind", "release"}});
}

void HeadlessHaptics::play(HapticPreset preset) {
  calls_.push_back({haptic_preset_name(preset)});
  trace("haptic", {{"kind", haptic_preset_name(preset)}});
}

void HeadlessHaptics::transient(float intensity, float sharpness) {
  // The record's duration stays at its default of 0, since a transient has none.
  calls_.push_back({"transient", intensity, sharpness});
  trace("haptic", {{"kind", "transient"},
                   {"intensity", trace_float(intensity)},
                   {"sharpness", trace_float(sharpness)}});
}

void HeadlessHaptics::continuous(float intensity, float sharpness, float duration) {
  calls_.push_back({"continuous", intensity, sharpness, duration});
  trace("haptic", {{"kind", "continuous"},
                   {"intensity", trace_float(intensity)},
                   {"sharpness", trace_float(sharpness)},
                   {"duration", trace_float(duration)}});
}

}  // namespace eng
