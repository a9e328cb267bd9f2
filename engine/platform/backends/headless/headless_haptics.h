// Haptics for tests and headless runs: nothing vibrates; every call is recorded and traced as
// `haptic` {kind, ...} so scenario tests can check the game's feedback and its cooldowns.
#pragma once

#include <string>
#include <vector>

#include "engine/platform/haptics.h"

namespace eng {

class HeadlessHaptics : public Haptics {
 public:
  struct Call {
    std::string kind;  // a preset's name, "transient", "continuous", "initialize" or "release"
    float intensity = 0.0f;
    float sharpness = 0.0f;
    float duration = 0.0f;
  };

  void initialize() override;
  void release() override;
  bool supported() const override { return false; }
  void play(HapticPreset preset) override;
  void transient(float intensity, float sharpness) override;
  void continuous(float intensity, float sharpness, float duration) override;

  const std::vector<Call>& calls() const { return calls_; }
  bool initialized() const { return initialized_; }
  void clear_calls() { calls_.clear(); }

 private:
  std::vector<Call> calls_;
  bool initialized_ = false;
};

}  // namespace eng
