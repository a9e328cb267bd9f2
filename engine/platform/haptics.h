// Vibration feedback: presets and raw pulses. The game decides when (its own cooldown and
// settings); the backend only plays. Reached through eng::services().haptics.
#pragma once

namespace eng {

enum class HapticPreset {
  Selection,
  Success,
  Failure,
  LightImpact,
  MediumImpact,
  HeavyImpact,
  SoftImpact
};

// "selection", "success", "failure", "light", "medium", "heavy", "soft": the trace's kinds.
const char* haptic_preset_name(HapticPreset preset);

class Haptics {
 public:
  virtual ~Haptics() = default;
  // Called when the player switches vibration on / off.
  virtual void initialize() = 0;
  virtual void release() = 0;
  // Whether the device has a rich haptic engine; false on desktop, web and headless.
  virtual bool supported() const = 0;
  virtual void play(HapticPreset preset) = 0;
  // Intensity and sharpness in 0..1.
  virtual void transient(float intensity, float sharpness) = 0;
  // Duration in seconds.
  virtual void continuous(float intensity, float sharpness, float duration) = 0;
};

}  // namespace eng
