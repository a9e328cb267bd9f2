// Gamepad rumble; see desktop_haptics.h.
#include "engine/platform/backends/desktop/desktop_haptics.h"

#include <SDL.h>

#include <algorithm>

#include "engine/core/trace.h"
#include "engine/platform/trace_float.h"

namespace eng {

// Turns haptic requests into rumble on a game controller's two motors. Presets map to fixed
// strengths and lengths, pulses are computed, and both end in one private step that finds a
// controller and drives it. Requests are traced first, so they are logged even when nothing can
// rumble. Nothing rumbles before initialize has started SDL's controller subsystem, or after
// release.
Rumble rumble_for(HapticPreset preset) {
  switch (preset) {
    case HapticPreset::Selection: return {0.0f, 0.25f, 20};
    case HapticPreset::Success: return {0.3f, 0.6f, 80};
    case HapticPreset::Failure: return {0.7f, 0.3f, 150};
    case HapticPreset::LightImpact: return {0.2f, 0.3f, 30};
    case HapticPreset::MediumImpact: return {0.45f, 0.45f, 40};
    case HapticPreset::HeavyImpact: return {0.9f, 0.5f, 60};
    case HapticPreset::SoftImpact: return {0.35f, 0.1f, 50};
  }
  return {};
}

Rumble rumble_for_pulse(float intensity, float sharpness, float duration) {
  const float i = std::clamp(intensity, 0.0f, 1.0f);
  const float s = std::clamp(sharpness, 0.0f, 1.0f);
  // Intensity 0.8 with sharpness 0.25 gives low 0.6 and high 0.2. Durations are cut to whole
  // milliseconds, so one under a millisecond becomes 0 and is dropped by rumble().
  return {i * (1.0f - s), i * s, static_cast<int>(std::max(duration, 0.0f) * 1000.0f)};
}

namespace {

class DesktopHaptics : public Haptics {
 public:
  ~DesktopHaptics() override { close(); }

  void initialize() override {
    trace("haptic", {{"kind", "initialize"}});
    // The flag keeps repeated calls to a single subsystem reference; after a failed start, the
    // next call tries again.
    if (!subsystem_) subsystem_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
  }
  void release() override {
    trace("haptic", {{"kind", "release"}});
    close();
  }
  bool supported() const override { return false; }

  void play(HapticPreset preset) override {
    trace("haptic", {{"kind", haptic_preset_name(preset)}});
    rumble(rumble_for(preset));
  }
  void transient(float intensity, float sharpness) override {
    trace("haptic", {{"kind", "transient"},
                     {"intensity", trace_float(intensity)},
                     {"sharpness", trace_float(sharpness)}});
    // A transient is a tap: the length of a light impact.
    rumble(rumble_for_pulse(intensity, sharpness, 0.03f));
  }
  void continuous(float intensity, float sharpness, float duration) override {
    trace("haptic", {{"kind", "continuous"},
                     {"intensity", trace_float(intensity)},
                     {"sharpness", trace_float(sharpness)},
                     {"duration", trace_float(duration)}});
    rumble(rumble_for_pulse(intensity, sharpness, duration));
  }

 private:
  // Resetting both members makes a second call harmless, as when the destructor follows release().
  // The controller goes before its subsystem.
  void close() {
    if (controller_) SDL_GameControllerClose(controller_);
    controller_ = nullptr;
    if (subsystem_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    subsystem_ = false;
  }
  // Opens the first controller on demand, so one plugged in mid-game works too.
  void rumble(const Rumble& r) {
    if (!subsystem_ || r.milliseconds <= 0) return;
    // An unplugged controller leaves a stale handle; dropping it lets the scan below pick another.
    if (controller_ && !SDL_GameControllerGetAttached(controller_)) {
      SDL_GameControllerClose(controller_);
      controller_ = nullptr;
    }
    if (!controller_)
      for (int i = 0; i < SDL_NumJoysticks() && !controller_; ++i)
        if (SDL_IsGameController(i)) controller_ = SDL_GameControllerOpen(i);
    if (!controller_) return;
    // Maps 0..1 onto SDL's 16-bit motor range, rounding down: 0.25 becomes 16383.
    auto level = [](float v) { return static_cast<Uint16>(std::clamp(v, 0.0f, 1.0f) * 65535.0f); };
    // SDL replaces a rumble still running with the new one; they do not add up.
    SDL_GameControllerRumble(controller_, level(r.low), level(r.high),
                             static_cast<Uint32>(r.milliseconds));
  }

  SDL_GameController* controller_ = nullptr;
  bool subsystem_ = false;
};

}  // namespace

std::unique_ptr<Haptics> make_desktop_haptics() { return std::make_unique<DesktopHaptics>(); }

}  // namespace eng
