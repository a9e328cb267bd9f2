// The settings panel the level menu opens: sound and vibration switches, each showing an "on" or
// an "off" mark, the consent button of the advertising service (shown only where consent
// applies), and a close button. The switches write the stored flags through HapticManager.
// Opening the panel deactivates and re-activates it, so whatever it runs on activation runs
// again. The single instance is `panelSetting`.
#pragma once

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/data/fields.h"
#include "engine/ui/button.h"
#include "engine/ui/tap_area.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"

class PanelSettings : public eng::Component {
  ENG_COMPONENT(PanelSettings)
 public:
  static inline eng::Ref<PanelSettings> panelSetting;

  // The panel object that ShowSettings and HideSettings switch.
  eng::Ref<eng::Object> panelSettings;
  // The test-cohort panel: the gem cheat works only while it is open.
  eng::Ref<eng::Object> panelABTests;
  eng::Ref<eng::Button> gdprButton;
  // The "on" marks of the two switches, and their "off" counterparts (shown while off).
  eng::Ref<eng::Object> vibroImage;
  eng::Ref<eng::Object> soundImage;
  eng::Ref<eng::Object> vibroOffImage;
  eng::Ref<eng::Object> soundOffImage;
  eng::Ref<eng::Button> soundButton;
  eng::Ref<eng::Button> vibroButton;
  eng::Ref<eng::Button> closeButton;
  // A click on it (the dimmed screen around the window) closes the panel too.
  eng::Ref<eng::TapArea> closeArea;
  eng::Ref<eng::Button> gemsCheatButton;
  // The level menu's settings button: its click shows the panel, or hides it when shown. A hold
  // on it that opened the test-cohort panel leaves the settings alone.
  eng::Ref<eng::Button> menuSettingsButton;
  // The developer tuning list (SettingsManager), opened from the tester panel.
  eng::Ref<eng::Object> tuningPanel;
  eng::Ref<eng::Button> tuningButton;
  eng::Ref<eng::Button> tuningCloseButton;
  bool firstUpdate = true;
  // A toggle row whose object name is the stored key it switches.
  eng::Ref<eng::Object> skinToggleParent;
  int gemsCount = 0;
  eng::Ref<eng::Text> gemsCountText;

  void EnableVibro();
  void EnableSound();
  // Opens the advertising service's consent screen, with the cross-promotion hidden meanwhile.
  void GDPR();
  void AddGemsCheat();
  // Writes the toggle's state (1 or 0) under the name of the toggle's parent row.
  void SetToggleParent(eng::Toggle* toggle);
  void ShowSettings();
  void HideSettings();
  void OnMenuSettingsButtonClicked();
  bool SettingsShown() const;

  void ShowSoundMark(bool on);
  void ShowVibroMark(bool on);

  void fields(eng::FieldVisitor& v) override;

 protected:
  void on_create() override;
  void on_start() override;
  void on_update() override;
  void on_destroy() override;
};
