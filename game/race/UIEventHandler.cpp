/*
 * Each click handler forwards to one call on the race controller or the upgrade manager and keeps
 * no state. The target is looked up anew on every click, so a handler follows whichever instance
 * is current.
 */
#include "game/race/UIEventHandler.h"

#include "game/meta/UpgradeManager.h"
#include "game/race/GameManager.h"

namespace {
// May be null; each handler tests it, and the click is then dropped.
GameManager* Race() { return GameManager::gameManager.get(); }
}  // namespace

void UIEventHandler::OnWinRestartClicked() {
  if (auto* g = Race()) g->RestartFromWinPanel();
}
void UIEventHandler::OnWinHomeClicked() {
  if (auto* g = Race()) g->LoadMainMenuFromWinScreen();
}
void UIEventHandler::OnWinNextClicked() {
  if (auto* g = Race()) g->LoadNextScene();
}
void UIEventHandler::OnWinShopClicked() {
  if (auto* g = Race()) g->LoadShopScene();
}
void UIEventHandler::OnLoseRestartClicked() {
  if (auto* g = Race()) g->RestartScene();
}
void UIEventHandler::OnLoseHomeClicked() {
  if (auto* g = Race()) g->LoadMainMenuFromLoseScreen();
}
// Makes the same call as the lose screen's restart, unlike the win screen's, which has its own.
void UIEventHandler::OnInGameRestartClicked() {
  if (auto* g = Race()) g->RestartScene();
}
void UIEventHandler::OnInGameHomeClicked() {
  if (auto* g = Race()) g->LoadMainMenu();
}
// Until the race controller activates the upgrade manager there is none,
// and the clicks do nothing.
void UIEventHandler::OnUpgradeButtonClicked(UpgradeKind kind) {
  if (auto* u = UpgradeManager::upgradeManager.get()) u->OnUpgradeButtonClicked(kind);
}
void UIEventHandler::OnDoubleEarningsClicked() {
  if (auto* g = Race()) g->OnDoubleEarningsClicked();
}
