// Gamepad rumble; see desktop_haptics.h.
#include "engine/platform/desktop_haptics.h"

#include <SDL.h>

#include <algorithm>

#include "engine/core/trace.h"
#include "engine/platform/trace_float.h"

namespace eng {

namespace {

// Turns haptic calls into two-motor rumble on an SDL game controller. Each preset, pulse and
// sustained effect is traced first, then reduced to a low motor level, a high motor level and a
// length in milliseconds for rumble(), which finds a controller and sends them. Nothing rumbles
// until initialize() has brought up SDL's controller subsystem, nor after release(), which shares
// close() with the destructor. The controller handle and the subsystem flag are the only state.
class DesktopHaptics : public Haptics {
 public:
  ~DesktopHaptics() override { close(); }

  void initialize() override {
    trace("haptic", {{"kind", "initialize"}});
    // SDL counts subsystem starts, so the flag pairs one start with one quit however often this is
    // called. After a failed start it stays false and the next call tries again.
    if (!subsystem_) subsystem_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
  }
  void release() override {
    trace("haptic", {{"kind", "release"}});
    close();
  }
  bool supported() const override { return false; }

  void play(HapticPreset preset) override {
    trace("haptic", {{"kind", haptic_preset_name(preset)}});
    // Low-frequency (heavy) motor, high-frequency (sharp) motor, milliseconds.
    switch (preset) {
      case HapticPreset::Selection: rumble(0.0f, 0.25f, 20); break;
      case HapticPreset::Success: rumble(0.3f, 0.6f, 80); break;
      case HapticPreset::Failure: rumble(0.7f, 0.3f, 150); break;
      case HapticPreset::LightImpact: rumble(0.2f, 0.3f, 30); break;
      case HapticPreset::MediumImpact: rumble(0.45f, 0.45f, 40); break;
      case HapticPreset::HeavyImpact: rumble(0.9f, 0.5f, 60); break;
      case HapticPreset::SoftImpact: rumble(0.35f, 0.1f, 50); break;
    }
  }
  void transient(float intensity, float sharpness) override {
    trace("haptic",
          {{"kind", "transient"}, {"intensity", trace_float(intensity)}, {"sharpness", trace_float(sharpness)}});
    // Sharpness shares the intensity between the motors: 0.8 at sharpness 0.25 gives 0.6 low and
    // 0.2 high.
    rumble(intensity * (1.0f - sharpness), intensity * sharpness, 30);
  }
  void continuous(float intensity, float sharpness, float duration) override {
    trace("haptic", {{"kind", "continuous"},
                     {"intensity", trace_float(intensity)},
                     {"sharpness", trace_float(sharpness)},
                     {"duration", trace_float(duration)}});
    // Seconds become whole milliseconds, 0.25 giving 250; a negative duration becomes 0, which
    // rumble() ignores.
    rumble(intensity * (1.0f - sharpness), intensity * sharpness,
           static_cast<int>(std::max(duration, 0.0f) * 1000.0f));
  }

 private:
  void close() {
    // The controller goes first, while the subsystem it belongs to is still up.
    if (controller_) SDL_GameControllerClose(controller_);
    controller_ = nullptr;
    if (subsystem_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    subsystem_ = false;
  }
  // Opens the first controller on demand, so one plugged in mid-game works too.
  void rumble(float low, float high, int ms) {
    if (!subsystem_ || ms <= 0) return;
    // An unplugged controller's handle is dropped here so that the search below can pick another.
    if (controller_ && !SDL_GameControllerGetAttached(controller_)) {
      SDL_GameControllerClose(controller_);
      controller_ = nullptr;
    }
    if (!controller_)
      for (int i = 0; i < SDL_NumJoysticks() && !controller_; ++i)
        if (SDL_IsGameController(i)) controller_ = SDL_GameControllerOpen(i);
    if (!controller_) return;
    // Clamping comes before the cast because a float outside the Uint16 range has no defined
    // conversion.
    auto level = [](float v) { return static_cast<Uint16>(std::clamp(v, 0.0f, 1.0f) * 65535.0f); };
    SDL_GameControllerRumble(controller_, level(low), level(high), static_cast<Uint32>(ms));
  }

  SDL_GameController* controller_ = nullptr;
  bool subsystem_ = false;
};

}  // namespace

std::unique_ptr<Haptics> make_desktop_haptics() { return std::make_unique<DesktopHaptics>(); }

}  // namespace eng
