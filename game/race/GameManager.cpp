#include "game/race/GameManager.h"

#include "engine/core/world.h"
#include "engine/platform/ads.h"
#include "engine/platform/services.h"
#include "game/race/GameManagerRoot.h"
#include "game/race/PlayerPrefsKeys.h"
#include "game/race/Prefs.h"
#include "game/runner/PersScript.h"

namespace keys = PlayerPrefsKeys;

namespace {
constexpr int kLoadingScene = 0;
constexpr int kShopScene = 2;
// The physics step at time scale 1.
constexpr float kBaseStep = 0.02f;
}  // namespace

void GameManager::on_create() {
  gameManager = this;
  // The process-wide objects come from the loading scene; a game scene
  // reached without them goes back there first.
  if (!world().find_object_of_type<GameManagerRoot>()) {
    world().load_scene(kLoadingScene);
    return;
  }
  eng::Store& s = Prefs();
  startCameraMove = s.get_int(keys::QuickStart, 0) != 1;
  level = s.get_int(keys::Level, 1);
  startGemCount = s.get_int(keys::GemsCount, 0);
}

void GameManager::on_start() {
  world().time().set_target_frame_rate(60);
  SetTimeScale(1.0f);
  eng::Store& s = Prefs();
  cycledLevel = s.get_int(keys::CycledLevel, 1);
  maxCycledLevel = static_cast<int>(trackParents.size()) - 1;
  cycledSavedLevel = s.get_int(keys::CycledSavedLevel, 1);
  trueSavedLevel = s.get_int(keys::TrueSavedLevel, 1);
}

void GameManager::SetTimeScale(float newTimeScale) {
  world().time().set_time_scale(newTimeScale);
  world().time().set_fixed_delta_time(kBaseStep * newTimeScale);
}

void GameManager::LoadNextScene() {
  eng::Store& s = Prefs();
  s.set_int(keys::QuickRegeneration, 0);
  s.set_int(keys::LevelForAds, 0);
  // The next race is always the user's newest level, even after replaying
  // an older one.
  s.set_int(keys::CycledSavedLevel, s.get_int(keys::CycledLevel, 1));
  s.set_int(keys::TrueSavedLevel, s.get_int(keys::Level, 1));
  if (bossLevel)
    LoadShopScene();
  else
    RestartScene(false);
  ResetCameraDistances();
}

void GameManager::RestartScene(bool quickStart) {
  Prefs().set_int(keys::QuickStart, quickStart ? 1 : 0);
  eng::services().ads->show_interstitial();
  world().reload_scene();
  ResetCameraDistances();
}

void GameManager::RestartScene() { RestartScene(true); }

void GameManager::RestartFromWinPanel() {
  cycledSavedLevel -= 1;
  if (cycledSavedLevel < 2) cycledSavedLevel = maxCycledLevel;
  trueSavedLevel -= 1;
  eng::Store& s = Prefs();
  s.set_int(keys::CycledSavedLevel, cycledSavedLevel);
  s.set_int(keys::TrueSavedLevel, trueSavedLevel);
  RestartScene(true);
}

void GameManager::LoadShopScene() {
  eng::Store& s = Prefs();
  s.set_int(keys::AfterSkinLevel, 2);
  s.set_int(keys::ShowClouds, 1);
  start_routine(LoadShopSceneDelayed());
}

eng::Routine GameManager::LoadShopSceneDelayed() {
  // Time for the cloud curtain to close.
  co_await eng::wait_seconds(1.0);
  world().load_scene(kShopScene);
}

void GameManager::ResetCameraDistances() {
  for (PersScript* p : world().find_objects_of_type<PersScript>()) p->overallDistance = 0.0f;
}

void GameManager::on_quit() {
  eng::Store& s = Prefs();
  s.set_int(keys::LevelForAds, 0);
  s.set_int(keys::TrueSavedLevel, level);
  s.set_int(keys::CycledSavedLevel, level);
  s.set_int(keys::ShowClouds, 1);
  s.set_int(keys::QuickStart, 0);
}
