// The race controller's creation and set-up (the level counters, the roster,
// the track, the camera and the screens before the race) and the tester
// display with its settings button. The start is in GameManager_Start.cpp,
// finishes, wins and losses in GameManager_Race.cpp, the scene transitions in
// GameManager_Transitions.cpp and the rewards in GameManager_Results.cpp.
#include "game/race/GameManager.h"

#include <fmt/format.h>

#include <cmath>
#include <cstdint>

#include "engine/core/object.h"
#include "engine/core/random.h"
#include "engine/core/world.h"
#include "engine/data/instantiate.h"
#include "engine/mesh/material.h"
#include "engine/physics/physics_world.h"
#include "engine/platform/ads.h"
#include "engine/platform/localization.h"
#include "engine/platform/services.h"
#include "game/camera/CameraScript.h"
#include "game/camera/CameraSetterManager.h"
#include "game/difficulty/ABTests.h"
#include "game/difficulty/GameStatsManager.h"
#include "game/meta/SkinManager.h"
#include "game/meta/UpgradeManager.h"
#include "game/race/BossLevelsHelper.h"
#include "game/race/GameManager_Helpers.h"
#include "game/race/PlayersParentScript.h"
#include "game/race/Prefs.h"
#include "game/race/SceneObjects.h"
#include "game/race/Screens.h"
#include "game/race/StoredKeys.h"
#include "game/race/UIManager.h"
#include "game/runner/PersScript.h"
#include "game/track/ColorScheme.h"
#include "game/track/TrackParentScript.h"

namespace keys = StoredKeys;
using namespace GameManagerParts;

namespace {

constexpr int kLoadingScene = 0;
// The physics world's pull at the start of every race.
constexpr eng::vec3 kRaceGravity{0.0f, -9.81f, 0.0f};

// Safe zones are drawn on the first user levels only.
constexpr int kLastSafeZoneLevel = 3;
constexpr float kMaxDifficulty = 0.6f;
constexpr double kBossIntroSeconds = 2.85;
// The hold hint helps on the first levels, and only near the start.
constexpr int kLastHoldTutorialLevel = 6;
constexpr double kHoldTutorialAfterFlyIn = 1.5;
constexpr float kHoldTutorialDistance = 20.0f;
constexpr double kRewardedPollInterval = 1.0;
constexpr float kTesterHoldSeconds = 5.0f;

// "0.0" and "00.0": one decimal, halves away from zero, with at least two
// integer digits for the second.
std::string OneDecimal(float v) {
  return fmt::format("{:.1f}", std::round(static_cast<double>(v) * 10.0) / 10.0);
}
std::string TwoDigitsOneDecimal(float v) {
  return fmt::format("{:04.1f}", std::round(static_cast<double>(v) * 10.0) / 10.0);
}

bool IsQuickStart() { return keys::GetQuickStart(Prefs()) == 1; }

}  // namespace

void GameManager::RaceFields(eng::FieldVisitor& v) {
  v.field("useCameraAnimations", useCameraAnimations);
  v.field("shortCameraVersion", shortCameraVersion);
  v.field("showSplashScreen", showSplashScreen);
  v.field("resetObstacles", resetObstacles);
  v.field("ResetWinrateOnStart", ResetWinrateOnStart);
  v.field("safeZoneMaterial", safeZoneMaterial);
  v.field("holdTutorialGO", holdTutorialGO);
  v.field("cloudsAnimation", cloudsAnimation);
  v.field("bossLevelAnimation", bossLevelAnimation);
  v.field("restartButtonAnimation", restartButtonAnimation);
  v.field("nearMissGO", nearMissGO);
  v.field("nearMissAnimation", nearMissAnimation);
  v.field("threeTwoOneGO", threeTwoOneGO);
  v.field("goGO", goGO);
  v.field("levelText", levelText);
  v.field("winPanelLevelText", winPanelLevelText);
  v.field("devTrackIndexText", devTrackIndexText);
  v.field("devLevelText", devLevelText);
  v.field("testerText", testerText);
  v.field("levelMenu", levelMenu);
  v.field("devMenuRect", devMenuRect);
  v.field("startArea", startArea);
  v.field("starsPanelGO", starsPanelGO);
  v.field("settingsButton", settingsButton);
  v.field("testerSettingsGO", testerSettingsGO);
  v.field("settingsAnimation", settingsAnimation);
  v.field("showSettings", showSettings);
}

// ---- Creation and set-up -----------------------------------------------------

void GameManager::on_create() {
  gameManager = this;
  // The cohort manager comes from the loading scene and survives every load;
  // a game scene reached without it goes back there first. A world that has
  // no loading scene to go back to (a scene built on its own) races as it is.
  if (!world().find_first<ABTests>() && world().has_scene(kLoadingScene)) {
    leavingForStartUp_ = true;
    world().load_scene(kLoadingScene);
    return;
  }
  // The podium's gem rain pulls harder, and the physics world outlives the scene: every race
  // starts again with the normal pull, whatever the last one ended with.
  eng::physics(world()).set_gravity(kRaceGravity);
  eng::Store& s = Prefs();
  startCameraMove = keys::GetQuickStart(s) != 1;
  level = keys::GetLevel(s);
  startGemCount = keys::GetGemsCount(s);
}

void GameManager::on_start() {
  if (!leavingForStartUp_) SetUp();
}

// The steps run in this order because each one needs the one before: the
// upgrades set the world speed the runners read when the roster makes them,
// the boss check may turn the roster into a duel and swap the track before
// either is built, and the runners are collected only once they exist.
void GameManager::SetUp() {
  world().time().set_target_frame_rate(60);
  SetUpRoster();
  // The upgrade manager waits inactive in the scene: it needs the level to
  // price its upgrades and to set the world speed before the runners exist.
  if (UpgradeManager* u = world().find_first<UpgradeManager>(true)) {
    u->object()->set_active(true);
    u->set_enabled(true);
    u->ForcedAwake(level);
  }
  SetTimeScale(1.0f);
  ShowSafeZones();

  if (GameStatsManager* stats = GameStatsManager::Instance.get()) {
    stats->maxDifficulty = kMaxDifficulty;
    const float difficulty = stats->GetDifficulty();
    ShowWinrateStats(stats->CalculateWinrate(), difficulty);
  }

  eng::Store& s = Prefs();
  cycledLevel = keys::GetCycledLevel(s);
  maxCycledLevel = static_cast<int>(trackParents.size()) - 1;
  cycledSavedLevel = keys::GetCycledSavedLevel(s);
  trueSavedLevel = keys::GetTrueSavedLevel(s);
  trackIndex = ChooseTrackIndex();
  SetText(devTrackIndexText.get(), std::to_string(trackIndex));
  SetText(devLevelText.get(), std::to_string(level));

  // A track already in the scene (a level being tried out) is used as it is;
  // the others come from the track list.
  thisTrackParentScript = world().find_first<TrackParentScript>();
  if (BossLevelsHelper* boss = BossLevelsHelper::bossLevelsHelper.get())
    boss->SetBossLevel(this, trackIndex, level);
  if (bossLevel && !IsQuickStart()) start_routine(BossIntro());

  // The player's stored skin goes on its slot before the roster gives the runners their looks;
  // its accessories once the runner is set up.
  SkinManager* skins = SkinManager::skinManager.get();
  if (skins) {
    skins->playersParentScript = playersParentScript;
    skins->ForceStart();
  }
  if (PlayersParentScript* roster = playersParentScript.get()) roster->ForceStart();
  if (skins) skins->SetPlayerAccessories();
  // Right after the roster has made the runners: a level replayed after a
  // speed purchase meets slowed bots again.
  if (UpgradeManager* u = UpgradeManager::upgradeManager.get()) u->CheckSlowLevel();
  if (!thisTrackParentScript) InstantiateTrack();
  if (thisTrackParentScript)
    thisTrackParentScript->cameraSetterManager = CameraSetterManager::cameraSetterManager;
  if (CameraScript* camera = CameraScript::cameraScript.get()) camera->ForceStart(this);

  ShowLevelTexts();
  if (ResetWinrateOnStart && !_winrateReseted) {
    _winrateReseted = true;
    if (GameStatsManager* stats = GameStatsManager::Instance.get()) stats->ResetWinrateStats();
  }

  CollectRunners();
  if (IsQuickStart()) {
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

  if (level <= kLastHoldTutorialLevel) start_routine(HoldTutorial());
  SetUpScreens();
  if (keys::GetShowClouds(s) == 1) {
    Play(cloudsAnimation.get(), "CloudOpen");
    keys::SetShowClouds(s, 0);
  }

  if (PersScript* player = PersScript::playerPersScript.get())
    player->holdTutorialGO = holdTutorialGO;
  stop_routine(rewardedPoll_);
  rewardedPoll_ = start_routine(RewardedVideoPoll());
  // The level's look follows the track index.
  if (ColorScheme* scheme = world().find_first<ColorScheme>()) {
    scheme->cycledLevel = trackIndex;
    scheme->ForceStart();
  }
}

void GameManager::ChangeSettingOnButton() {
  if (ColorScheme* scheme = ColorScheme::instance.get()) scheme->ChangeSettingOnButton();
}

void GameManager::SetUpRoster() {
  playersParentScript = world().find_first<PlayersParentScript>();
  if (!playersParentScript && playersParentTemplate) {
    eng::Object* roster =
        eng::instantiate(playersParentTemplate, eng::vec3(0.0f), eng::quat(1.0f, 0.0f, 0.0f, 0.0f));
    playersParentScript = roster->get<PlayersParentScript>();
  }
  if (PlayersParentScript* roster = playersParentScript.get()) roster->level = level;
}

void GameManager::ShowSafeZones() {
  if (safeZoneMaterial.empty()) return;
  if (std::shared_ptr<eng::Material> m = eng::materials().get(safeZoneMaterial))
    m->set_color("_Color", eng::Color(1.0f, 1.0f, 1.0f, level <= kLastSafeZoneLevel ? 1.0f : 0.0f));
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
  while (trackIndex < 0 || trackIndex >= count || !trackParents[static_cast<size_t>(trackIndex)])
    trackIndex = eng::shared_random().range_int(0, count);
  eng::Object* track = eng::instantiate(trackParents[static_cast<size_t>(trackIndex)]);
  thisTrackParentScript = track->get<TrackParentScript>();
}

void GameManager::ShowLevelTexts() {
  SetText(levelText.get(), std::to_string(trueSavedLevel));
  SetText(winPanelLevelText.get(),
          eng::services().localization->get("Game.Level") + " " + std::to_string(trueSavedLevel));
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

void GameManager::SetUpScreens() {
  if (eng::TapArea* area = startArea.get()) {
    area->clear_entries();
    area->add_entry(eng::TapEvent::PointerDown, [this] { PointerOn(); });
    area->add_entry(eng::TapEvent::PointerUp, [this] { PointerOff(); });
  }
  if (ProgressBarFill* bar = progressBar.get()) bar->SetFillAmount(0.0f);
  SetShown(gemCounter.get(), true);
  if (GameScreen* game = UIManager::GameScreen.get()) {
    SetShown(game->PanelGameObject.get(), false);
    SetShown(game->RestartButton.get(), true);
    SetShown(game->HomeButton.get(), false);
    game->DisableScreen();
  }
  if (LevelPassedScreen* passed = UIManager::LevelPassed.get()) {
    SetShown(passed->HomeButton_Left.get(), false);
    SetShown(passed->HomeButton_Right.get(), false);
  }
  if (LevelLostScreen* lost = UIManager::LevelLost.get()) {
    SetShown(lost->HomeButton.get(), false);
    SetShown(lost->ButtonPanel.get(), true);
    SetShown(lost->TryAgainText.get(), false);
  }
}

eng::Routine GameManager::BossIntro() {
  Play(bossLevelAnimation.get(), "BossLevelStart");
  bossLevelAnimationsIsPlaying = true;
  co_await eng::wait_seconds(kBossIntroSeconds);
  bossLevelAnimationsIsPlaying = false;
}

eng::Routine GameManager::HoldTutorial() {
  double delay = level <= 1 ? 0.0 : level == 2 ? 1.0 : level == 3 ? 2.0 : 6.0;
  if (startCameraMove) delay += kHoldTutorialAfterFlyIn;
  co_await eng::wait_seconds(delay);
  PersScript* player = PersScript::playerPersScript.get();
  if (!player || player->mouseHolded || player->overallDistance >= kHoldTutorialDistance) co_return;
  if (lose || win) co_return;
  if (level == 1) player->mayShowHoldTutorial = true;
  // The upgrade tutorial's hand comes first; the upgrade manager shows the
  // hint once the player has dealt with it.
  UpgradeManager* upgrades = UpgradeManager::upgradeManager.get();
  eng::Object* hand = upgrades ? upgrades->buttonTutorialHand.get() : nullptr;
  if (hand && hand->active_in_hierarchy())
    upgrades->holdTutorialGO = holdTutorialGO;
  else
    SetShown(holdTutorialGO.get(), true);
}

eng::Routine GameManager::RewardedVideoPoll() {
  for (;;) {
    rewardedVideosAreReady = eng::services().ads->is_rewarded_available();
    if (rewardedVideosAreReady) co_return;
    co_await eng::wait_seconds(kRewardedPollInterval);
  }
}

// ---- Tester display and the settings button ------------------------------------------------

void GameManager::ShowWinrateStats(float winrate, float difficulty) {
  const GameStatsManager* stats = GameStatsManager::Instance.get();
  const float maxDifficulty = stats ? stats->maxDifficulty : kMaxDifficulty;
  SetText(testerText.get(), OneDecimal(maxDifficulty) + " | " + OneDecimal(difficulty) + " | " +
                                TwoDigitsOneDecimal(winrate * 100.0f));
}

void GameManager::PressSettingsButton() {
  buttonPressed = true;
  if (const ABTests* cohorts = ABTests::ABManager.get(); cohorts && cohorts->onBeta) {
    OpenTesterPanel();
    return;
  }
  stop_routine(settingsTimer_);
  settingsTimer_ = start_routine(SettingsButtonTimer());
}

void GameManager::UnpressSettingsButton() {
  buttonPressed = false;
  stop_routine(settingsTimer_);
}

eng::Routine GameManager::SettingsButtonTimer() {
  float held = 0.0f;
  while (held < kTesterHoldSeconds) {
    co_await eng::next_frame();
    held += world().time().delta_time();
  }
  keys::SetOnBetaAB(Prefs(), 1);
  OpenTesterPanel();
  if (ABTests* cohorts = ABTests::ABManager.get()) cohorts->onBeta = true;
}

void GameManager::OpenTesterPanel() {
  // The panel takes the screen; the race controller (and its start gate)
  // rests until the panel reloads the scene.
  set_enabled(false);
  SetShown(testerSettingsGO.get(), true);
}

void GameManager::SwitchSettingsOn() { Play(settingsAnimation.get(), "SwitchSettingsOn"); }

void GameManager::SwitchSettingsOff() { Play(settingsAnimation.get(), "SwitchSettingsOff"); }
