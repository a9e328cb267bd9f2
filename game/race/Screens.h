// The overlay screens of the game scene. Each binds its controls when it is
// initialised and forwards clicks to the event handler; none holds game state.
#pragma once

#include "engine/ui/button.h"
#include "engine/ui/tap_area.h"
#include "engine/ui/text.h"
#include "game/meta/UpgradeKind.h"
#include "game/race/UIScreenBase.h"

// The screen with the restart, home and upgrade buttons. It overrides both the enable and the
// disable routine, so it takes its own panel down again.
class GameScreen : public UIScreenBase {
  ENG_COMPONENT(GameScreen)
 public:
  eng::Ref<eng::Object> PanelGameObject;
  eng::Ref<eng::Button> RestartButton;
  eng::Ref<eng::Button> HomeButton;
  // This button and the next share OnUpgradeButtonClicked: this one passes ReviveTime, the other
  // Speed.
  eng::Ref<eng::Button> reviveTimeUpgradeButton;
  eng::Ref<eng::Button> speedUpgradeButton;
  eng::Ref<eng::Object> canvasCamera;
  eng::Ref<eng::Object> fastRevivePanel;
  eng::Ref<eng::Button> fastReviveButton;
  eng::Ref<eng::Object> startGameTrigger;

  void OnRestartButtonClicked();
  void OnHomeButtonClicked();
  void OnUpgradeButtonClicked(UpgradeKind kind);

  // The click actions are bound in this routine, so it has to run before the buttons do anything.
  eng::Routine OnInitializeScreen() override;
  eng::Routine OnEnableScreen() override;
  eng::Routine OnDisableScreen() override;
  void OnInitializeInUIManager() override;
  void fields(eng::FieldVisitor& v) override;
};

// Unlike GameScreen, this class overrides no OnDisableScreen: it switches its objects on itself,
// while hiding them is left to the base class or to other code.
class LevelPassedScreen : public UIScreenBase {
  ENG_COMPONENT(LevelPassedScreen)
 public:
  eng::Ref<eng::Object> PanelGameObject_Camera;
  eng::Ref<eng::Object> canvasCamera;
  // Leads to the same handler call as NextButton.
  eng::Ref<eng::TapArea> ScreenPanelButton;
  eng::Ref<eng::Button> RestartButton;
  eng::Ref<eng::Button> HomeButton_Left;
  eng::Ref<eng::Button> HomeButton_Right;
  eng::Ref<eng::Button> NextButton;
  eng::Ref<eng::Button> ShopButton;
  // This class only lists the panel and EarnedGemsText as fields; it neither shows the one nor
  // writes the other.
  eng::Ref<eng::Object> EarningsPanelGO;
  eng::Ref<eng::Text> EarnedGemsText;
  eng::Ref<eng::Button> DoubleEarningsButton;
  eng::Ref<eng::Object> background;

  void OnScreenPanelClicked();
  void OnRestartButtonClicked();
  void OnHomeButtonClicked();
  void OnNextButtonClicked();
  void OnShopButtonClicked();
  void OnDoubleEarningsClicked();

  eng::Routine OnInitializeScreen() override;
  eng::Routine OnEnableScreen() override;
  void OnInitializeInUIManager() override;
  void fields(eng::FieldVisitor& v) override;
};

// Offers two ways to restart and one way home. Like LevelPassedScreen, it shows its panel but has
// no disable routine of its own.
class LevelLostScreen : public UIScreenBase {
  ENG_COMPONENT(LevelLostScreen)
 public:
  eng::Ref<eng::Object> PanelGameObject;
  // A tap here does the same as RestartButton.
  eng::Ref<eng::TapArea> RestartPanel;
  eng::Ref<eng::Button> RestartButton;
  eng::Ref<eng::Button> HomeButton;
  eng::Ref<eng::Object> ButtonPanel;
  eng::Ref<eng::Object> TryAgainText;

  void OnRestartPanelClicked();
  void OnRestartButtonClicked();
  void OnHomeButtonClicked();

  eng::Routine OnInitializeScreen() override;
  eng::Routine OnEnableScreen() override;
  void OnInitializeInUIManager() override;
  void fields(eng::FieldVisitor& v) override;
};

// With no clickable members there is nothing to bind, so OnInitializeScreen is not overridden.
class StartMenuScreen : public UIScreenBase {
  ENG_COMPONENT(StartMenuScreen)
 public:
  eng::Ref<eng::Object> PanelGameObject;

  eng::Routine OnEnableScreen() override;
  eng::Routine OnDisableScreen() override;
  void OnInitializeInUIManager() override;
  void fields(eng::FieldVisitor& v) override;
};

// Has no panel reference, so it overrides none of the initialise, enable and disable routines and
// only registers itself.
class MainSceneScreen : public UIScreenBase {
  ENG_COMPONENT(MainSceneScreen)
 public:
  eng::Ref<eng::Button> SettingsButton;

  void OnInitializeInUIManager() override;
  void fields(eng::FieldVisitor& v) override;
};
