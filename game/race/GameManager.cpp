#include "game/race/GameManager.h"

#include "engine/core/random.h"
#include "engine/core/world.h"
#include "engine/data/instantiate.h"
#include "engine/platform/ads.h"
#include "engine/platform/services.h"
#include "game/camera/CameraSetterManager.h"
#include "game/difficulty/ABTests.h"
#include "game/meta/UpgradeManager.h"
#include "game/race/PlayerPrefsKeys.h"
#include "game/race/PlayersParentScript.h"
#include "game/race/Prefs.h"
#include "game/runner/PersScript.h"
#include "game/track/TrackParentScript.h"

namespace keys = PlayerPrefsKeys;

namespace {
constexpr int kLoadingScene = 0;
constexpr int kShopScene = 2;
// The physics step at time scale 1.
constexpr float kBaseStep = 0.02f;
}  // namespace

void GameManager::on_create() {
  gameManager = this;
  // The cohort manager comes from the loading scene and survives every load;
  // a game scene reached without it goes back there first.
  if (!world().find_object_of_type<ABTests>()) {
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
  SetUpRoster();
  // The upgrade manager waits inactive in the scene: it needs the level to
  // price its upgrades and to set the world speed before the runners exist.
  if (UpgradeManager* u = world().find_object_of_type<UpgradeManager>(true)) {
    u->object()->set_active(true);
    u->set_enabled(true);
    u->ForcedAwake(level);
  }
  SetTimeScale(1.0f);
  eng::Store& s = Prefs();
  cycledLevel = s.get_int(keys::CycledLevel, 1);
  maxCycledLevel = static_cast<int>(trackParents.size()) - 1;
  cycledSavedLevel = s.get_int(keys::CycledSavedLevel, 1);
  trueSavedLevel = s.get_int(keys::TrueSavedLevel, 1);
  trackIndex = ChooseTrackIndex();

  // A track already in the scene (a level being tried out) is used as it is;
  // the others come from the track list.
  thisTrackParentScript = world().find_object_of_type<TrackParentScript>();

  if (PlayersParentScript* roster = playersParentScript.get()) roster->ForceStart();
  // Right after the roster has made the runners: a level replayed after a
  // speed purchase meets slowed bots again.
  if (UpgradeManager* u = UpgradeManager::upgradeManager.get()) u->CheckSlowLevel();
  if (!thisTrackParentScript) InstantiateTrack();
  if (thisTrackParentScript) thisTrackParentScript->cameraSetterManager = CameraSetterManager::cameraSetterManager;

  CollectRunners();
  if (s.get_int(keys::QuickStart, 0) == 1) {
    startCameraMove = false;
    StartGame();
    // A quick restart has no fly-in to end the start: the start gate takes
    // the race off at the first allowed touch.
    gameWantsToBeStarted = true;
    gamePreStarted = false;
  } else {
    startCameraMove = true;
    StartGame();
  }
  if (ProgressBarFill* bar = progressBar.get()) bar->SetFillAmount(0.0f);
}

void GameManager::SetUpRoster() {
  playersParentScript = world().find_object_of_type<PlayersParentScript>();
  if (!playersParentScript && playersParentTemplate) {
    eng::Object* roster = eng::instantiate(playersParentTemplate, eng::vec3(0.0f), eng::quat(1.0f, 0.0f, 0.0f, 0.0f));
    playersParentScript = roster->get<PlayersParentScript>();
  }
  if (PlayersParentScript* roster = playersParentScript.get()) roster->level = level;
}

void GameManager::CollectRunners() {
  persScripts.clear();
  PlayersParentScript* roster = playersParentScript.get();
  if (!roster) return;
  // Slot order; each runner waits, disabled, until the race starts it.
  for (eng::Object* slot : roster->object()->children()) {
    PersScript* runner = slot->get_in_children<PersScript>(true);
    if (!runner) continue;
    persScripts.push_back(runner);
    runner->set_enabled(false);
  }
}

void GameManager::StartGame() {
  if (gamePreStarted) return;
  gamePreStarted = true;
  // Until the bots' difficulty choice, the camera fly-in and the staged intro
  // exist, both kinds of start end as they will end then: with the player
  // standing ready for the first allowed touch.
  start_routine(PlayerStandsReady());
}

eng::Routine GameManager::PlayerStandsReady() {
  // A start asked for while the track is still building itself is not taken.
  while (thisTrackParentScript && !thisTrackParentScript->trackIsReady) co_await eng::next_frame();
  // The middle runner is the player in a race of three and in a duel alike.
  if (persScripts.size() > 1)
    if (PersScript* player = persScripts[1].get()) player->StartGame(false, finishDistance);
  gameWantsToBeStarted = true;
}

int GameManager::ChooseTrackIndex() const {
  const int count = static_cast<int>(trackParents.size());
  if (trueSavedLevel < count) return cycledSavedLevel;
  // Past the end of the list the level number picks the track, so a level
  // always replays on the same one; the last track is never drawn.
  eng::shared_random().seed(static_cast<std::uint32_t>(trueSavedLevel));
  return eng::shared_random().range_int(1, count - 1);
}

void GameManager::InstantiateTrack() {
  const int count = static_cast<int>(trackParents.size());
  bool anyTrack = false;
  for (const eng::Ref<eng::Object>& t : trackParents) anyTrack = anyTrack || t;
  if (!anyTrack) return;
  // An empty entry (or a stored index past the list) is replaced by a random
  // other entry until one holds a track.
  while (trackIndex < 0 || trackIndex >= count || !trackParents[trackIndex])
    trackIndex = eng::shared_random().range_int(0, count);
  eng::Object* track = eng::instantiate(trackParents[trackIndex]);
  thisTrackParentScript = track->get<TrackParentScript>();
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
  if (CameraSetterManager::cameraSetterManager) CameraSetterManager::cameraSetterManager->thisDistanceIndex = 0;
}

void GameManager::on_quit() {
  eng::Store& s = Prefs();
  s.set_int(keys::LevelForAds, 0);
  s.set_int(keys::TrueSavedLevel, level);
  s.set_int(keys::CycledSavedLevel, level);
  s.set_int(keys::ShowClouds, 1);
  s.set_int(keys::QuickStart, 0);
}
