/*
 * Turns clicks on the overlay widgets into calls on the single UIEventHandler, and shows or hides
 * the screens' panels. Each screen puts itself into its own UIManager slot; the initialise
 * routines bind closures to buttons and tap areas, and the enable and disable routines toggle
 * panel objects. A click runs its closure, then a small method of the screen, which looks the
 * handler up at that moment and passes the event on. The routines contain no co_await, so once
 * resumed each runs straight to its end.
 */
#include "game/race/Screens.h"

#include "game/race/SceneObjects.h"
#include "game/race/UIEventHandler.h"
#include "game/race/UIManager.h"

namespace {

// Clicks arrive through the single event handler; a scene without one (a
// bare test) simply ignores them.
UIEventHandler* Handler() { return UIEventHandler::Instance.get(); }

}  // namespace

// --- GameScreen ------------------------------------------------------------------

void GameScreen::fields(eng::FieldVisitor& v) {
  // The base class visits its own fields before these. A reference left out of this list is not
  // shown to the visitor, so a new member needs an entry here too.
  UIScreenBase::fields(v);
  v.field("PanelGameObject", PanelGameObject);
  v.field("RestartButton", RestartButton);
  v.field("HomeButton", HomeButton);
  v.field("reviveTimeUpgradeButton", reviveTimeUpgradeButton);
  v.field("speedUpgradeButton", speedUpgradeButton);
  v.field("canvasCamera", canvasCamera);
  v.field("fastRevivePanel", fastRevivePanel);
  v.field("fastReviveButton", fastReviveButton);
  v.field("startGameTrigger", startGameTrigger);
}

// The slot holds one screen; a second instance that runs this takes the place of the first.
void GameScreen::OnInitializeInUIManager() { UIManager::GameScreen = this; }

// The closures capture the bare this pointer, so the buttons must not fire them once this screen
// is destroyed.
eng::Routine GameScreen::OnInitializeScreen() {
  SetClickAction(RestartButton.get(), [this] { OnRestartButtonClicked(); });
  SetClickAction(HomeButton.get(), [this] { OnHomeButtonClicked(); });
  // Both upgrade buttons share one method; the kind fixed in each closure tells them apart.
  SetClickAction(reviveTimeUpgradeButton.get(),
                 [this] { OnUpgradeButtonClicked(UpgradeKind::ReviveTime); });
  SetClickAction(speedUpgradeButton.get(), [this] { OnUpgradeButtonClicked(UpgradeKind::Speed); });
  co_return;
}

// Switches only the root panel; canvasCamera, fastRevivePanel and startGameTrigger keep whatever
// state they had.
eng::Routine GameScreen::OnEnableScreen() {
  SetShown(PanelGameObject, true);
  co_return;
}

eng::Routine GameScreen::OnDisableScreen() {
  SetShown(PanelGameObject, false);
  co_return;
}

// The handler is fetched on each click and not kept, so one that appears after the buttons were
// bound still gets the event.
void GameScreen::OnRestartButtonClicked() {
  if (auto* h = Handler()) h->OnInGameRestartClicked();
}
void GameScreen::OnHomeButtonClicked() {
  if (auto* h = Handler()) h->OnInGameHomeClicked();
}
void GameScreen::OnUpgradeButtonClicked(UpgradeKind kind) {
  if (auto* h = Handler()) h->OnUpgradeButtonClicked(kind);
}

// --- LevelPassedScreen -------------------------------------------------------------

void LevelPassedScreen::fields(eng::FieldVisitor& v) {
  UIScreenBase::fields(v);
  v.field("PanelGameObject_Camera", PanelGameObject_Camera);
  v.field("canvasCamera", canvasCamera);
  v.field("ScreenPanelButton", ScreenPanelButton);
  v.field("RestartButton", RestartButton);
  v.field("HomeButton_Left", HomeButton_Left);
  v.field("HomeButton_Right", HomeButton_Right);
  v.field("NextButton", NextButton);
  v.field("ShopButton", ShopButton);
  v.field("EarningsPanelGO", EarningsPanelGO);
  v.field("EarnedGemsText", EarnedGemsText);
  v.field("DoubleEarningsButton", DoubleEarningsButton);
  v.field("background", background);
}

void LevelPassedScreen::OnInitializeInUIManager() { UIManager::LevelPassed = this; }

eng::Routine LevelPassedScreen::OnInitializeScreen() {
  // The tap area covers the whole panel: a tap anywhere goes on to the next
  // level, even while the buttons are still hidden.
  SetClickAction(ScreenPanelButton.get(), [this] { OnScreenPanelClicked(); });
  SetClickAction(RestartButton.get(), [this] { OnRestartButtonClicked(); });
  // The left and right home buttons run the same method, so it makes no difference which of them
  // is pressed.
  SetClickAction(HomeButton_Left.get(), [this] { OnHomeButtonClicked(); });
  SetClickAction(HomeButton_Right.get(), [this] { OnHomeButtonClicked(); });
  SetClickAction(NextButton.get(), [this] { OnNextButtonClicked(); });
  SetClickAction(ShopButton.get(), [this] { OnShopButtonClicked(); });
  SetClickAction(DoubleEarningsButton.get(), [this] { OnDoubleEarningsClicked(); });
  co_return;
}

// Two separate references are switched on, and either may be empty. The earnings panel, the
// buttons and the background are not touched here.
eng::Routine LevelPassedScreen::OnEnableScreen() {
  SetShown(PanelGameObject_Camera, true);
  SetShown(canvasCamera, true);
  co_return;
}

// Makes the same call as OnNextButtonClicked, so a tap on the panel and a press of NextButton have
// one outcome.
void LevelPassedScreen::OnScreenPanelClicked() {
  if (auto* h = Handler()) h->OnWinNextClicked();
}
void LevelPassedScreen::OnRestartButtonClicked() {
  if (auto* h = Handler()) h->OnWinRestartClicked();
}
void LevelPassedScreen::OnHomeButtonClicked() {
  if (auto* h = Handler()) h->OnWinHomeClicked();
}
void LevelPassedScreen::OnNextButtonClicked() {
  if (auto* h = Handler()) h->OnWinNextClicked();
}
void LevelPassedScreen::OnShopButtonClicked() {
  if (auto* h = Handler()) h->OnWinShopClicked();
}
void LevelPassedScreen::OnDoubleEarningsClicked() {
  if (auto* h = Handler()) h->OnDoubleEarningsClicked();
}

// --- LevelLostScreen ---------------------------------------------------------------

void LevelLostScreen::fields(eng::FieldVisitor& v) {
  UIScreenBase::fields(v);
  v.field("PanelGameObject", PanelGameObject);
  v.field("RestartPanel", RestartPanel);
  v.field("RestartButton", RestartButton);
  v.field("HomeButton", HomeButton);
  v.field("ButtonPanel", ButtonPanel);
  v.field("TryAgainText", TryAgainText);
}

void LevelLostScreen::OnInitializeInUIManager() { UIManager::LevelLost = this; }

eng::Routine LevelLostScreen::OnInitializeScreen() {
  // The tap area and the restart button have separate methods, but both end in
  // OnLoseRestartClicked.
  SetClickAction(RestartPanel.get(), [this] { OnRestartPanelClicked(); });
  SetClickAction(RestartButton.get(), [this] { OnRestartButtonClicked(); });
  SetClickAction(HomeButton.get(), [this] { OnHomeButtonClicked(); });
  co_return;
}

// Only the root panel is switched on; ButtonPanel and TryAgainText stay as they are.
eng::Routine LevelLostScreen::OnEnableScreen() {
  SetShown(PanelGameObject, true);
  co_return;
}

void LevelLostScreen::OnRestartPanelClicked() {
  if (auto* h = Handler()) h->OnLoseRestartClicked();
}
void LevelLostScreen::OnRestartButtonClicked() {
  if (auto* h = Handler()) h->OnLoseRestartClicked();
}
void LevelLostScreen::OnHomeButtonClicked() {
  if (auto* h = Handler()) h->OnLoseHomeClicked();
}

// --- StartMenuScreen and MainSceneScreen ---------------------------------------------

void StartMenuScreen::fields(eng::FieldVisitor& v) {
  UIScreenBase::fields(v);
  v.field("PanelGameObject", PanelGameObject);
}

void StartMenuScreen::OnInitializeInUIManager() { UIManager::StartMenu = this; }

// This screen binds no controls; its work is showing its panel here and hiding it in
// OnDisableScreen.
eng::Routine StartMenuScreen::OnEnableScreen() {
  SetShown(PanelGameObject, true);
  co_return;
}

eng::Routine StartMenuScreen::OnDisableScreen() {
  SetShown(PanelGameObject, false);
  co_return;
}

void MainSceneScreen::fields(eng::FieldVisitor& v) {
  UIScreenBase::fields(v);
  v.field("SettingsButton", SettingsButton);
}

// Through this slot other code can reach SettingsButton, which gets no click action in this class.
void MainSceneScreen::OnInitializeInUIManager() { UIManager::MainScene = this; }
