/*
 * Keeps the settings panel in step with the stored flags. on_create loads the stored state into
 * the controls and attaches the click handlers, on_start draws the sound mark, and the first
 * update asks the ads service whether the consent button applies. A switch click flips its flag
 * through HapticManager and then redraws its pair of marks from the same value. The gem cheat and
 * the toggle row write to the store directly.
 */
#include "game/settings/PanelSettings.h"

#include <string>

#include "engine/platform/ads.h"
#include "engine/platform/services.h"
#include "game/race/Prefs.h"
#include "game/race/SceneObjects.h"
#include "game/race/StoredKeys.h"
#include "game/settings/HapticManager.h"

namespace keys = StoredKeys;

namespace {

constexpr int kGemsCheat = 100;

}  // namespace

void PanelSettings::fields(eng::FieldVisitor& v) {
  v.field("panelSettings", panelSettings);
  v.field("panelABTests", panelABTests);
  v.field("gdprButton", gdprButton);
  v.field("vibroImage", vibroImage);
  v.field("soundImage", soundImage);
  v.field("vibroOffImage", vibroOffImage);
  v.field("soundOffImage", soundOffImage);
  v.field("soundButton", soundButton);
  v.field("vibroButton", vibroButton);
  v.field("closeButton", closeButton);
  v.field("closeArea", closeArea);
  v.field("gemsCheatButton", gemsCheatButton);
  v.field("menuSettingsButton", menuSettingsButton);
  v.field("tuningPanel", tuningPanel);
  v.field("tuningButton", tuningButton);
  v.field("tuningCloseButton", tuningCloseButton);
  v.field("skinToggleParent", skinToggleParent);
  v.field("gemsCountText", gemsCountText);
}

void PanelSettings::on_create() {
  // Must be set before Initialize, which reaches the panel through panelSetting to show the sound
  // mark when no sound flag is stored yet.
  panelSetting = this;
  HapticManager::Initialize();
  ShowVibroMark(HapticManager::VibroEnabled());
  // The state is read under the row's own name, while SetToggleParent writes under the name of the
  // toggle's direct parent. The toggle therefore has to sit directly under this row for both to
  // use one key. A missing key reads as 0, which is off.
  if (eng::Object* row = skinToggleParent.get())
    if (auto* toggle = row->get_in_children<eng::Toggle>(true))
      toggle->set_is_on_without_notify(Prefs().get_int(row->name(), 0) == 1);
  gemsCount = keys::GetGemsCount(Prefs());
  if (eng::Text* t = gemsCountText.get()) t->set_text(std::to_string(gemsCount));

  // The switches act here; the settings screen, when it is initialised on the same controls,
  // binds them again to the same effect.
  if (eng::Button* b = soundButton.get()) b->on_click().add_listener([this] { EnableSound(); });
  if (eng::Button* b = vibroButton.get()) b->on_click().add_listener([this] { EnableVibro(); });
  if (eng::Button* b = gdprButton.get()) b->on_click().add_listener([this] { GDPR(); });
  if (eng::Button* b = closeButton.get()) b->on_click().add_listener([this] { HideSettings(); });
  if (eng::TapArea* a = closeArea.get())
    a->add_entry(eng::TapEvent::PointerClick, [this] { HideSettings(); });
  if (eng::Button* b = gemsCheatButton.get())
    b->on_click().add_listener([this] { AddGemsCheat(); });
  if (eng::Button* b = menuSettingsButton.get())
    b->on_click().add_listener([this] { OnMenuSettingsButtonClicked(); });
  if (eng::Button* b = tuningButton.get())
    b->on_click().add_listener([this] { SetShown(tuningPanel.get(), true); });
  if (eng::Button* b = tuningCloseButton.get())
    b->on_click().add_listener([this] { SetShown(tuningPanel.get(), false); });
  if (eng::Object* row = skinToggleParent.get())
    if (auto* toggle = row->get_in_children<eng::Toggle>(true))
      toggle->on_value_changed().add_listener([this, toggle](bool) { SetToggleParent(toggle); });
}

void PanelSettings::on_start() {
  ShowSoundMark(HapticManager::SoundEnabled());
  if (eng::Button* b = soundButton.get()) SetShown(b->object(), true);
}

void PanelSettings::on_update() {
  // The question is asked once per panel. The flag drops before the button check, so a button
  // assigned after the first update is not asked about.
  if (!firstUpdate) return;
  firstUpdate = false;
  if (!gdprButton) return;
  // The answer may come late, or never; until then the button keeps its scene state.
  eng::Ref<eng::Button> button = gdprButton;
  // The callback holds a reference to the button and not to the panel, and looks it up again when
  // the answer arrives, because the button may be gone by then.
  eng::services().ads->is_consent_applicable([button](bool applicable) {
    if (eng::Button* b = button.get()) SetShown(b->object(), applicable);
  });
}

void PanelSettings::on_destroy() {
  // A newer panel may already have taken over panelSetting; clearing it unconditionally would lose
  // that one.
  if (panelSetting.get() == this) panelSetting = nullptr;
}

void PanelSettings::ShowSoundMark(bool on) {
  SetShown(soundImage.get(), on);
  SetShown(soundOffImage.get(), !on);
}

void PanelSettings::ShowVibroMark(bool on) {
  SetShown(vibroImage.get(), on);
  SetShown(vibroOffImage.get(), !on);
}

void PanelSettings::EnableVibro() {
  const bool on = !HapticManager::VibroEnabled();
  HapticManager::VibroEnabled(on);
  ShowVibroMark(on);
}

void PanelSettings::EnableSound() {
  const bool on = !HapticManager::SoundEnabled();
  HapticManager::SoundEnabled(on);
  ShowSoundMark(on);
}

void PanelSettings::GDPR() {
  eng::Ads& ads = *eng::services().ads;
  ads.cross_promo_hide();
  // The cross-promotion returns only when this callback runs. It captures nothing and fetches the
  // service again, so it does not depend on the panel still existing.
  ads.show_consent_settings([] { eng::services().ads->cross_promo_show(); });
}

void PanelSettings::AddGemsCheat() {
  eng::Object* tester = panelABTests.get();
  if (!tester || !tester->active_in_hierarchy()) return;
  // Adds to the stored count, not to the copy taken in on_create, so gems gained since then
  // survive: with 40 in gemsCount but 250 stored, the result is 350.
  gemsCount = keys::GetGemsCount(Prefs()) + kGemsCheat;
  keys::SetGemsCount(Prefs(), gemsCount);
  if (eng::Text* t = gemsCountText.get()) t->set_text(std::to_string(gemsCount));
}

void PanelSettings::SetToggleParent(eng::Toggle* toggle) {
  // The parent's name is the key, so a toggle without a parent has nowhere to write.
  if (!toggle || !toggle->object()->parent()) return;
  Prefs().set_int(toggle->object()->parent()->name(), toggle->is_on() ? 1 : 0);
}

void PanelSettings::ShowSettings() {
  eng::Object* panel = panelSettings.get();
  if (!panel) return;
  // Switching off first makes the next call a real activation even when the panel was already on.
  panel->set_active(false);
  panel->set_active(true);
}

void PanelSettings::HideSettings() { SetShown(panelSettings.get(), false); }

void PanelSettings::OnMenuSettingsButtonClicked() {
  if (eng::Object* tester = panelABTests.get(); tester && tester->active_in_hierarchy()) return;
  if (SettingsShown())
    HideSettings();
  else
    ShowSettings();
}

bool PanelSettings::SettingsShown() const {
  const eng::Object* panel = panelSettings.get();
  // Counts a panel that is on under a hidden parent as not shown, so the next menu click opens it
  // instead of hiding it.
  return panel && panel->active_in_hierarchy();
}
