/*
 * Binds the settings panel's controls to actions and shows or hides the panel.
 * OnInitializeInUIManager publishes this screen in UIManager::Settings, on_start binds the opening
 * button, and OnInitializeScreen binds the rest and shows the stored vibration state. Clicks then
 * go through EnableScreen and DisableScreen, while OnEnableScreen and OnDisableScreen change the
 * panel's visibility.
 */
#include "game/settings/SettingsScreen.h"

#include "engine/platform/ads.h"
#include "engine/platform/services.h"
#include "game/race/SceneObjects.h"
#include "game/race/UIManager.h"
#include "game/settings/HapticManager.h"

void SettingsScreen::fields(eng::FieldVisitor& v) {
  UIScreenBase::fields(v);
  v.field("PanelGameObject", PanelGameObject);
  v.field("PanelTrigger", PanelTrigger);
  v.field("VibroButton", VibroButton);
  v.field("VibroIcon", VibroIcon);
  v.field("VibroOffIcon", VibroOffIcon);
  v.field("GDPRButton", GDPRButton);
  v.field("CloseButton", CloseButton);
  v.field("OpenButton", OpenButton);
  v.field("TesterPanel", TesterPanel);
}

void SettingsScreen::OnInitializeInUIManager() { UIManager::Settings = this; }

void SettingsScreen::on_start() {
  UIScreenBase::on_start();
  if (eng::Button* b = OpenButton.get())
    b->on_click().add_listener([this] { OnSettingsButtonClicked(); });
}

eng::Routine SettingsScreen::OnInitializeScreen() {
  SetClickAction(GDPRButton.get(), [this] { OnGDPRButtonClicked(); });
  SetClickAction(VibroButton.get(), [this] { OnVibroButtonClicked(); });
  SetClickAction(CloseButton.get(), [this] { DisableScreen(); });
  SetClickAction(PanelTrigger.get(), [this] { DisableScreen(); });
  ShowVibroIcon(HapticManager::VibroEnabled());
  if (GDPRButton) {
    // The callback holds its own reference to the button instead of this screen, and resolves it
    // again when the answer arrives, so a button destroyed meanwhile is skipped.
    eng::Ref<eng::Button> button = GDPRButton;
    eng::services().ads->is_consent_applicable([button](bool applicable) {
      if (eng::Button* b = button.get()) SetShown(b->object(), applicable);
    });
  }
  co_return;
}

eng::Routine SettingsScreen::OnEnableScreen() {
  if (eng::Object* panel = PanelGameObject.get()) {
    // Switching off first gives a panel that is already active a fresh activation too;
    // set_active(true) alone would change nothing on it.
    panel->set_active(false);
    panel->set_active(true);
  }
  co_return;
}

eng::Routine SettingsScreen::OnDisableScreen() {
  SetShown(PanelGameObject.get(), false);
  co_return;
}

void SettingsScreen::OnSettingsButtonClicked() {
  if (eng::Object* tester = TesterPanel.get(); tester && tester->active_in_hierarchy()) return;
  // The level menu may have opened the same panel: what is on screen decides.
  const eng::Object* panel = PanelGameObject.get();
  if (panel && panel->active_in_hierarchy())
    DisableScreen();
  else
    EnableScreen();
}

void SettingsScreen::OnVibroButtonClicked() {
  const bool on = !HapticManager::VibroEnabled();
  HapticManager::VibroEnabled(on);
  ShowVibroIcon(on);
}

void SettingsScreen::OnGDPRButtonClicked() {
  eng::Ads& ads = *eng::services().ads;
  // The promotion is hidden before the consent window opens and returns from its callback, which
  // captures nothing and so does not depend on this screen still existing.
  ads.cross_promo_hide();
  ads.show_consent_settings([] { eng::services().ads->cross_promo_show(); });
}

void SettingsScreen::ShowVibroIcon(bool on) {
  SetShown(VibroIcon.get(), on);
  SetShown(VibroOffIcon.get(), !on);
}
