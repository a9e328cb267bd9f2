// Leaving the race: the next level, restarts (from the race, the lose panel
// or the win panel), the shop after a boss level, the developer menu's level
// steps, the time scale, and what the store keeps when the game quits.
#include "engine/core/world.h"
#include "engine/math/math.h"
#include "engine/platform/ads.h"
#include "engine/platform/services.h"
#include "game/camera/CameraSetterManager.h"
#include "game/difficulty/GameStatsManager.h"
#include "game/race/GameManager.h"
#include "game/race/GameManager_Helpers.h"
#include "game/race/Prefs.h"
#include "game/race/SceneObjects.h"
#include "game/race/StoredKeys.h"
#include "game/runner/PersScript.h"
#include "game/settings/HapticManager.h"

namespace keys = StoredKeys;
using namespace GameManagerParts;

namespace {

constexpr int kShopScene = 2;

// The physics step at time scale 1.
constexpr float kBaseStep = 0.02f;

// PreviousLevelButton below level 2 wraps to the last level of the menu.
constexpr int kLastMenuLevel = 120;

}  // namespace

// ---- Transitions -------------------------------------------------------------------------

void GameManager::LoadNextScene() {
  HapticManager::SelectionHapticImpact();
  eng::Store& s = Prefs();
  keys::SetQuickRegeneration(s, 0);
  keys::SetLevelForAds(s, 0);
  // The next race is always the user's newest level, even after replaying
  // an older one.
  keys::SetCycledSavedLevel(s, keys::GetCycledLevel(s));
  keys::SetTrueSavedLevel(s, keys::GetLevel(s));
  if (bossLevel)
    LoadShopScene();
  else
    RestartScene(false);
  ResetCameraDistances();
}

void GameManager::RestartScene(bool quickStart) {
  keys::SetQuickStart(Prefs(), quickStart ? 1 : 0);
  eng::services().ads->show_interstitial();
  world().reload_scene();
  ResetCameraDistances();
}

void GameManager::RestartScene() {
  // Giving a race up counts as a loss, whether it was lost or still running.
  if (GameStatsManager* stats = GameStatsManager::Instance.get()) stats->AddLoss();
  HapticManager::SelectionHapticImpact();
  RestartScene(true);
}

void GameManager::RestartFromWinPanel() {
  // The win moved both on; stepping back replays the level just won, on its
  // track, without taking the win back.
  cycledSavedLevel = StepBack(cycledSavedLevel, maxCycledLevel);
  trueSavedLevel = eng::add_saturated(trueSavedLevel, -1);
  eng::Store& s = Prefs();
  keys::SetCycledSavedLevel(s, cycledSavedLevel);
  keys::SetTrueSavedLevel(s, trueSavedLevel);
  RestartScene(true);
}

void GameManager::LoadShopScene() {
  eng::Store& s = Prefs();
  keys::SetAfterSkinLevel(s, 2);
  Play(cloudsAnimation.get(), "CloudClose");
  keys::SetShowClouds(s, 1);
  start_routine(LoadShopSceneDelayed());
}

eng::Routine GameManager::LoadShopSceneDelayed() {
  // Time for the cloud curtain to close.
  co_await eng::wait_seconds(1.0);
  world().load_scene(kShopScene);
}

void GameManager::SkipLevel() {
  cycledLevel = StepOn(cycledLevel, maxCycledLevel);
  keys::SetCycledLevel(Prefs(), cycledLevel);
  RestartScene();
}

void GameManager::NextLevelButton() {
  level = eng::add_saturated(level, 1);
  cycledLevel = StepOn(cycledLevel, maxCycledLevel);
  eng::Store& s = Prefs();
  keys::SetLevel(s, level);
  keys::SetCycledLevel(s, cycledLevel);
  ShowCycledLevel();
}

void GameManager::PreviousLevelButton() {
  level = StepBack(level, kLastMenuLevel);
  cycledLevel = StepBack(cycledLevel, maxCycledLevel);
  eng::Store& s = Prefs();
  keys::SetLevel(s, level);
  keys::SetCycledLevel(s, cycledLevel);
  ShowCycledLevel();
}

void GameManager::ShowCycledLevel() {
  SetText(devTrackIndexText.get(), std::to_string(cycledLevel));
  SetText(devLevelText.get(), std::to_string(level));
}

void GameManager::LoadTrueGame() {
  world().reload_scene();
  ResetCameraDistances();
}

void GameManager::SetTimeScale(float newTimeScale) {
  world().time().set_time_scale(newTimeScale);
  world().time().set_fixed_delta_time(kBaseStep * newTimeScale);
}

void GameManager::ResetCameraDistances() {
  for (PersScript* p : world().find_objects_of_type<PersScript>()) p->overallDistance = 0.0f;
  if (CameraSetterManager::cameraSetterManager)
    CameraSetterManager::cameraSetterManager->thisDistanceIndex = 0;
}

void GameManager::on_quit() {
  eng::Store& s = Prefs();
  keys::SetLevelForAds(s, 0);
  keys::SetTrueSavedLevel(s, level);
  keys::SetCycledSavedLevel(s, level);
  keys::SetShowClouds(s, 1);
  keys::SetQuickStart(s, 0);
}
