// The one way the game makes the phone vibrate. Every pulse checks the stored vibration setting
// at the moment it would play and a short global cooldown, then goes to the platform's haptics.
// The sound and vibration flags live here too. The component only counts the cooldown down each
// frame; the operations are class-level, so any code may call them without finding it.
#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/data/fields.h"

class HapticManager : public eng::Component {
  ENG_COMPONENT(HapticManager)
 public:
  static constexpr const char* cVibroParamName = "Vibro";
  static constexpr const char* cSoundParamName = "Sound";
  // No vibration motor this platform can drive with rich patterns.
  static inline bool HapticSupported = false;
  static inline bool isInitialized = false;
  // Cooldown after an ordinary pulse, and what is left of the current one.
  static inline float InterVibrationTime = 0.025f;
  static inline float _interVibrationTime = 0.0f;
  // After a heavy pulse (or a heavy call with vibration off) the cooldown is longer.
  static constexpr float cHeavyVibrationTime = 0.1f;
  // The scene's manager: it counts the cooldown down and hosts the delayed pulses.
  static inline eng::Ref<HapticManager> hapticManager;

  // Once per run, on the first read of a flag or when the settings panel is made: a store
  // without "Vibro" gets vibration off (this platform has no rich haptics), one without "Sound"
  // gets sound on; vibration switched on in an earlier run starts the haptic engine.
  static void Initialize();
  // Forgets the run's state (the initialisation, the cooldown, the manager) as a new start of the
  // game would: for a second run in the same process.
  static void ResetRun();

  // The flags: on when the stored value is 1 (a missing value reads as on).
  static bool SoundEnabled();
  static void SoundEnabled(bool on);
  static bool VibroEnabled();
  static void VibroEnabled(bool on);

  // Ordinary pulses: sent when vibration is on and no cooldown is running; each starts one.
  static void SelectionHapticImpact();
  static void SuccessHapticImpact();
  static void FailureHapticImpact();
  static void LightHapticImpact();
  static void MediumHapticImpact();
  static void SoftHapticImpact();
  static void HapticImpact(float intensity, float sharpness);
  static void ContinuousHaptic(float intensity, float sharpness, float duration);
  // False (and nothing) while a cooldown runs; otherwise a heavy pulse when vibration is on and
  // a cooldown of 0.1 s either way.
  static bool HeavyHapticImpact();
  // MediumHapticImpact after `delayTime` seconds (a routine on the scene's manager).
  static void MediumHapticImpactDelayed(float delayTime);

  void fields(eng::FieldVisitor& v) override;

 protected:
  void on_create() override;
  void on_update() override;

 private:
  eng::Routine MediumHapticImpactAfter(float delayTime);
};
