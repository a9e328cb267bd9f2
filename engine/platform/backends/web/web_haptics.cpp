// The page's vibration call; see web_haptics.h.
#include "engine/platform/backends/web/web_haptics.h"

#include <emscripten/emscripten.h>

#include <algorithm>

#include "engine/platform/backends/headless/headless_haptics.h"

namespace {

// clang-format off
EM_JS(int, holdrun_page_can_vibrate, (), {
  return typeof navigator !== 'undefined' && typeof navigator.vibrate === 'function' ? 1 : 0;
});
EM_JS(void, holdrun_page_vibrate, (int ms), {
  try { navigator.vibrate(ms); } catch (e) {}
});
// clang-format on

}  // namespace

namespace eng {

int vibration_for(HapticPreset preset) {
  switch (preset) {
    case HapticPreset::Selection: return 10;
    case HapticPreset::Success: return 40;
    case HapticPreset::Failure: return 120;
    case HapticPreset::LightImpact: return 15;
    case HapticPreset::MediumImpact: return 25;
    case HapticPreset::HeavyImpact: return 45;
    case HapticPreset::SoftImpact: return 20;
  }
  return 0;
}

namespace {

// Records and traces each call as the headless backend does, then vibrates. A phone's motor has
// no intensity control through the page: a weaker pulse is a shorter one.
class WebHaptics : public HeadlessHaptics {
 public:
  WebHaptics() : can_vibrate_(holdrun_page_can_vibrate() != 0) {}
  bool supported() const override { return can_vibrate_; }
  void play(HapticPreset preset) override {
    HeadlessHaptics::play(preset);
    vibrate(vibration_for(preset));
  }
  void transient(float intensity, float sharpness) override {
    HeadlessHaptics::transient(intensity, sharpness);
    vibrate(static_cast<int>(8.0f + 30.0f * std::clamp(intensity, 0.0f, 1.0f)));
  }
  void continuous(float intensity, float sharpness, float duration) override {
    HeadlessHaptics::continuous(intensity, sharpness, duration);
    if (intensity > 0.0f) vibrate(static_cast<int>(std::clamp(duration, 0.0f, 2.0f) * 1000.0f));
  }

 private:
  void vibrate(int ms) {
    if (can_vibrate_ && ms > 0) holdrun_page_vibrate(ms);
  }
  bool can_vibrate_;
};

}  // namespace

std::unique_ptr<Haptics> make_web_haptics() { return std::make_unique<WebHaptics>(); }

}  // namespace eng
