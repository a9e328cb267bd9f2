#include "game/settings/HapticManager.h"

#include "engine/core/routine.h"
#include "engine/core/world.h"
#include "engine/platform/haptics.h"
#include "engine/platform/services.h"
#include "game/race/Prefs.h"
#include "game/race/StoredKeys.h"
#include "game/settings/PanelSettings.h"

namespace keys = StoredKeys;

namespace {

eng::Haptics& Package() { return *eng::services().haptics; }

// The ordinary rule: a pulse only with vibration on and the cooldown run out, and each pulse
// sent starts the short cooldown.
template <class Send>
void Ordinary(Send send) {
  if (!HapticManager::VibroEnabled() || HapticManager::_interVibrationTime > 0.0f) return;
  send();
  HapticManager::_interVibrationTime = HapticManager::InterVibrationTime;
}

void Preset(eng::HapticPreset preset) {
  Ordinary([preset] { Package().play(preset); });
}

}  // namespace

void HapticManager::fields(eng::FieldVisitor&) {}

void HapticManager::on_create() {
  // The first manager of a scene counts; one left from an earlier scene has gone with it.
  if (!hapticManager) hapticManager = this;
}

void HapticManager::on_update() {
  if (hapticManager.get() != this) {
    if (hapticManager) return;
    hapticManager = this;
  }
  if (_interVibrationTime > 0.0f) _interVibrationTime -= world().time().delta_time();
}

void HapticManager::Initialize() {
  isInitialized = true;
  HapticSupported = false;
  const eng::Store& store = Prefs();
  if (!store.has_key(cVibroParamName))
    VibroEnabled(HapticSupported);
  else if (keys::GetVibro(store) == 1)
    Package().initialize();  // switched on in an earlier run: the engine starts with this one
  if (!store.has_key(cSoundParamName)) {
    SoundEnabled(true);
    if (PanelSettings* panel = PanelSettings::panelSetting.get()) panel->ShowSoundMark(true);
  }
}

void HapticManager::ResetRun() {
  isInitialized = false;
  _interVibrationTime = 0.0f;
  hapticManager = nullptr;
}

bool HapticManager::SoundEnabled() {
  if (!isInitialized) Initialize();
  return keys::GetSound(Prefs()) == 1;
}

void HapticManager::SoundEnabled(bool on) { keys::SetSound(Prefs(), on ? 1 : 0); }

bool HapticManager::VibroEnabled() {
  if (!isInitialized) Initialize();
  return keys::GetVibro(Prefs()) == 1;
}

void HapticManager::VibroEnabled(bool on) {
  keys::SetVibro(Prefs(), on ? 1 : 0);
  if (on)
    Package().initialize();
  else
    Package().release();
}

void HapticManager::SelectionHapticImpact() { Preset(eng::HapticPreset::Selection); }
void HapticManager::SuccessHapticImpact() { Preset(eng::HapticPreset::Success); }
void HapticManager::FailureHapticImpact() { Preset(eng::HapticPreset::Failure); }
void HapticManager::LightHapticImpact() { Preset(eng::HapticPreset::LightImpact); }
void HapticManager::MediumHapticImpact() { Preset(eng::HapticPreset::MediumImpact); }
void HapticManager::SoftHapticImpact() { Preset(eng::HapticPreset::SoftImpact); }

void HapticManager::HapticImpact(float intensity, float sharpness) {
  Ordinary([=] { Package().transient(intensity, sharpness); });
}

void HapticManager::ContinuousHaptic(float intensity, float sharpness, float duration) {
  Ordinary([=] { Package().continuous(intensity, sharpness, duration); });
}

bool HapticManager::HeavyHapticImpact() {
  if (_interVibrationTime > 0.0f) return false;
  // The longer cooldown starts with vibration off too, so a caller that pairs the pulse with a
  // sound (a hammer blow) keeps the same rhythm either way.
  if (VibroEnabled()) Package().play(eng::HapticPreset::HeavyImpact);
  _interVibrationTime = cHeavyVibrationTime;
  return true;
}

void HapticManager::MediumHapticImpactDelayed(float delayTime) {
  HapticManager* host = hapticManager.get();
  // Without a manager in the scene there is nothing to wait on: the pulse goes now.
  if (!host || !host->object()->active_in_hierarchy()) {
    MediumHapticImpact();
    return;
  }
  host->start_routine(host->MediumHapticImpactAfter(delayTime));
}

eng::Routine HapticManager::MediumHapticImpactAfter(float delayTime) {
  co_await eng::wait_seconds(delayTime);
  MediumHapticImpact();
}
