// The settings panel as a screen of the game scene's screens framework: the race's settings
// button toggles it, and while it is up its vibration switch, consent button, close button and
// the dimmed area around the window (which closes it too) are bound to it. It shares the panel
// and its controls with PanelSettings, and both switch the same stored flags.
#pragma once

#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/ui/button.h"
#include "engine/ui/tap_area.h"
#include "game/race/UIScreenBase.h"

class SettingsScreen : public UIScreenBase {
  ENG_COMPONENT(SettingsScreen)
 public:
  eng::Ref<eng::Object> PanelGameObject;
  eng::Ref<eng::TapArea> PanelTrigger;
  eng::Ref<eng::Button> VibroButton;
  // The vibration switch's "on" mark, and its "off" mark (shown while vibration is off).
  eng::Ref<eng::Object> VibroIcon;
  eng::Ref<eng::Object> VibroOffIcon;
  eng::Ref<eng::Button> GDPRButton;
  eng::Ref<eng::Button> CloseButton;
  // The button that toggles the screen; its click is bound at start.
  eng::Ref<eng::Button> OpenButton;
  // While this panel (the tester panel the same button opens when held) is up, the button's
  // click leaves the settings alone.
  eng::Ref<eng::Object> TesterPanel;

  void OnSettingsButtonClicked();
  void OnVibroButtonClicked();
  void OnGDPRButtonClicked();

  eng::Routine OnInitializeScreen() override;
  eng::Routine OnEnableScreen() override;
  eng::Routine OnDisableScreen() override;
  void OnInitializeInUIManager() override;
  void fields(eng::FieldVisitor& v) override;

 protected:
  void on_start() override;

 private:
  void ShowVibroIcon(bool on);
};
