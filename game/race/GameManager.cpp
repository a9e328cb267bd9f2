#include "game/race/GameManager.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/anim/animator.h"
#include "engine/core/input.h"
#include "engine/core/object.h"
#include "engine/core/random.h"
#include "engine/core/trace.h"
#include "engine/core/world.h"
#include "engine/data/instantiate.h"
#include "engine/mesh/material.h"
#include "engine/platform/ads.h"
#include "engine/platform/haptics.h"
#include "engine/platform/localization.h"
#include "engine/platform/services.h"
#include "engine/ui/event_system.h"
#include "game/camera/CameraScript.h"
#include "game/camera/CameraSetterManager.h"
#include "game/difficulty/ABTests.h"
#include "game/difficulty/GameStatsManager.h"
#include "game/track/ColorScheme.h"
#include "game/meta/UpgradeManager.h"
#include "game/race/BossLevelsHelper.h"
#include "game/race/StoredKeys.h"
#include "game/race/PlayersParentScript.h"
#include "game/race/Prefs.h"
#include "game/race/Screens.h"
#include "game/race/UIManager.h"
#include "game/race/GameSetup.h"
#include "game/runner/PersScript.h"
#include "game/track/TrackParentScript.h"

namespace keys = StoredKeys;

namespace {

constexpr int kLoadingScene = 0;
constexpr int kShopScene = 2;
// The physics step at time scale 1.
constexpr float kBaseStep = 0.02f;
// Safe zones are drawn on the first user levels only.
constexpr int kLastSafeZoneLevel = 3;
constexpr float kMaxDifficulty = 0.6f;
constexpr double kBossIntroSeconds = 2.85;
// The hold hint helps on the first levels, and only near the start.
constexpr int kLastHoldTutorialLevel = 6;
constexpr double kHoldTutorialAfterFlyIn = 1.5;
constexpr float kHoldTutorialDistance = 20.0f;
// A touch above this share of the screen height (the top 40 %) never starts
// the race: that is where the menus' buttons are.
constexpr float kStartZoneTop = 0.6f;
constexpr double kSplashSeconds = 2.5;
constexpr double kThreeTwoOneSeconds = 1.0;
constexpr double kGoSeconds = 0.06;
constexpr double kRewardedPollInterval = 1.0;
constexpr float kTesterHoldSeconds = 5.0f;
// PreviousLevelButton below level 2 wraps to the last level of the menu.
constexpr int kLastMenuLevel = 120;
// Score reported with every game end.
constexpr int kReportedScore = 100;
constexpr int kPlayerSlot = 1;
constexpr size_t kRightBotMarker = 2;

void SetShown(eng::Object* o, bool shown) {
  if (o) o->set_active(shown);
}
void SetShown(const eng::Component* c, bool shown) {
  if (c) SetShown(c->object(), shown);
}

void Play(eng::ClipPlayer* player, const char* clip) {
  if (player) player->play(clip);
}

void SetText(eng::Text* text, std::string value) {
  if (text) text->set_text(std::move(value));
}

// Haptics follow the vibration setting.
void Haptic(eng::HapticPreset preset) {
  if (keys::GetVibro(Prefs()) == 1) eng::services().haptics->play(preset);
}

// "0.0" and "00.0": one decimal, halves away from zero, with at least two
// integer digits for the second.
std::string OneDecimal(float v) { return fmt::format("{:.1f}", std::round(static_cast<double>(v) * 10.0) / 10.0); }
std::string TwoDigitsOneDecimal(float v) {
  return fmt::format("{:04.1f}", std::round(static_cast<double>(v) * 10.0) / 10.0);
}

// One step down the cycle: 1 wraps to the last track.
int StepBack(int value, int wrapTo) { return value < 2 ? wrapTo : value - 1; }
int StepOn(int value, int last) { return value + 1 > last ? 1 : value + 1; }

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
  if (BossLevelsHelper* boss = BossLevelsHelper::bossLevelsHelper.get()) boss->SetBossLevel(this, trackIndex, level);
  if (bossLevel && !IsQuickStart()) start_routine(BossIntro());

  if (PlayersParentScript* roster = playersParentScript.get()) roster->ForceStart();
  // Right after the roster has made the runners: a level replayed after a
  // speed purchase meets slowed bots again.
  if (UpgradeManager* u = UpgradeManager::upgradeManager.get()) u->CheckSlowLevel();
  if (!thisTrackParentScript) InstantiateTrack();
  if (thisTrackParentScript) thisTrackParentScript->cameraSetterManager = CameraSetterManager::cameraSetterManager;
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

  if (PersScript* player = PersScript::playerPersScript.get()) player->holdTutorialGO = holdTutorialGO;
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
    eng::Object* roster = eng::instantiate(playersParentTemplate, eng::vec3(0.0f), eng::quat(1.0f, 0.0f, 0.0f, 0.0f));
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

// ---- Start ---------------------------------------------------------------------

void GameManager::StartGame() {
  if (gamePreStarted) return;
  gamePreStarted = true;
  if (GameStatsManager* stats = GameStatsManager::Instance.get()) stats->ChooseBotsDifficulty(playersParentScript.get());

  if (startCameraMove) {
    if (eng::ClipPlayer* animation = restartButtonAnimation.get()) animation->play();
    if (!gameStarted) StartCameraFlyIn();
  } else if (useCameraAnimations) {
    start_routine(StagedIntro());
  } else if (showSplashScreen) {
    ShowSplashScreen();
  } else {
    StartGameWithoutDelay();
  }
}

void GameManager::StartCameraFlyIn() {
  // The camera calls StartGameWithoutDelay when its fly-in ends. A scene
  // without the race camera starts as a fly-in of no length would end, once
  // the track stands.
  if (CameraScript* camera = CameraScript::cameraScript.get())
    camera->StartCameraMovement();
  else
    start_routine(StartWhenTrackIsReady());
}

eng::Routine GameManager::StartWhenTrackIsReady() {
  // At least a frame, so the start gate has read the input once.
  do {
    co_await eng::next_frame();
  } while (!TrackIsReady());
  StartGameWithoutDelay();
}

eng::Routine GameManager::StagedIntro() {
  PlayersParentScript* roster = playersParentScript.get();
  eng::Object* zones = CameraSetterManager::cameraSetterManager ? CameraSetterManager::cameraSetterManager->object()
                                                                 : nullptr;
  // Switching the preset manager off and on restarts the obstacles' loops.
  const bool reset = resetObstacles && zones;
  if (!shortCameraVersion) {
    co_await eng::wait_seconds(1.0);
    co_await eng::wait_seconds(0.3);
    if (roster) roster->SwitchPersOn(1);
    co_await eng::wait_seconds(0.4);
    if (roster) roster->SwitchPersOn(2);
    co_await eng::wait_seconds(0.6);
    if (reset) {
      zones->set_active(false);
      co_await eng::wait_seconds(0.05);
      zones->set_active(true);
    }
    co_await eng::wait_seconds(1.1);
  } else {
    co_await eng::wait_seconds(0.5);
    if (roster) roster->SwitchPersOn(1);
    co_await eng::wait_seconds(0.4);
    if (roster) roster->SwitchPersOn(2);
    if (reset) {
      zones->set_active(false);
      co_await eng::wait_seconds(0.05);
      zones->set_active(true);
    }
  }
  if (showSplashScreen)
    ShowSplashScreen();
  else
    StartGameWithoutDelay();
}

void GameManager::ShowSplashScreen() {
  SetShown(threeTwoOneGO.get(), true);
  start_routine(StartAfter(kSplashSeconds));
}

void GameManager::ThreeTwoOneGO() {
  SetShown(threeTwoOneGO.get(), true);
  start_routine(StartAfter(kThreeTwoOneSeconds));
}

void GameManager::GO() {
  SetShown(goGO.get(), true);
  start_routine(StartAfter(kGoSeconds));
}

eng::Routine GameManager::StartAfter(double seconds) {
  co_await eng::wait_seconds(seconds);
  StartGameWithoutDelay();
}

void GameManager::StartGameInput() {
  mayStartGame = true;
  if (gameWantsToBeStarted) StartGameWithoutDelay();
}

bool GameManager::TrackIsReady() const {
  // A scene with no track at all has nothing to wait for.
  const TrackParentScript* track = thisTrackParentScript.get();
  return !track || track->trackIsReady;
}

void GameManager::StartGameWithoutDelay() {
  // A start already taken (a touch during the staged intro, which calls this
  // again at its end) is not taken twice.
  if (gameStarted || !TrackIsReady()) return;
  if (!mayStartGame) {
    // The player stands ready; the next allowed touch starts the race.
    if (persScripts.size() > kPlayerSlot)
      if (PersScript* player = persScripts[kPlayerSlot].get()) player->StartGame(false, finishDistance);
    gameWantsToBeStarted = true;
    return;
  }
  gameStarted = true;
  gameWantsToBeStarted = false;
  eng::trace("race_start", {{"level", trueSavedLevel}, {"track", trackIndex}});
  StartRunners();
  ShowRaceScreen();
}

void GameManager::StartRunners() {
  if (PlayersParentScript* roster = playersParentScript.get()) roster->finishDistance = finishDistance;
  for (const eng::Ref<PersScript>& ref : persScripts) {
    PersScript* runner = ref.get();
    if (!runner) continue;
    runner->StartGame(true, finishDistance);
    // The touch that started the race already counts as holding.
    if (runner->isPlayer && !runner->jumpGameplay) runner->TouchDown();
  }
}

void GameManager::ShowRaceScreen() {
  GameScreen* game = UIManager::GameScreen.get();
  if (game) {
    game->EnableScreen();
    SetShown(game->startGameTrigger.get(), false);
    SetShown(game->reviveTimeUpgradeButton.get(), false);
    SetShown(game->speedUpgradeButton.get(), false);
    SetShown(game->canvasCamera.get(), false);
    SetShown(game->RestartButton.get(), true);
  }
  SetShown(levelMenu.get(), false);
  Haptic(eng::HapticPreset::MediumImpact);
  SetShown(holdTutorialGO.get(), false);
  eng::services().ads->game_started(std::to_string(level));
  eng::services().ads->cross_promo_hide();
  startGemCount = keys::GetGemsCount(Prefs());
  ShowGemCount();
  SetShown(gemCounter.get(), false);
}

// ---- The start gate ---------------------------------------------------------------

void GameManager::on_update() {
  StartGate();
  // The settings button has no press events of its own: its press is read
  // from the button, and the hold starts and stops on its edges.
  const bool pressed = settingsButton && settingsButton->pressed();
  if (pressed && !settingsButtonWasPressed_) PressSettingsButton();
  if (!pressed && settingsButtonWasPressed_) UnpressSettingsButton();
  settingsButtonWasPressed_ = pressed;
}

void GameManager::StartGate() {
  const eng::Input& input = world().input();
  // The keyboard's start key stands for a touch on the start area.
  if (input.key_down(eng::Key::Space)) PointerOn();
  if (input.key_up(eng::Key::Space)) PointerOff();

  // An autoplayed player touches the start area as soon as the gate lets it.
  const bool autoplay = AutoplayProfile().has_value();
  const bool touching = gameStarted || autoplay || input.pointer_held() || input.key_held(eng::Key::Space);
  const bool inStartZone =
      autoplay || input.pointer_position().y <= kStartZoneTop * static_cast<float>(input.screen_height());
  if (!bossLevelAnimationsIsPlaying && touching && (pointerOk || autoplay) && inStartZone && !PointerInDevMenu() &&
      !levelScrolling) {
    mayStartGame = true;
    if (gameWantsToBeStarted) StartGameWithoutDelay();
  } else {
    mayStartGame = false;
  }
}

bool GameManager::PointerInDevMenu() const {
  const eng::RectTransform* menu = devMenuRect.get();
  return menu && menu->object()->active_in_hierarchy() &&
         eng::rect_contains_screen_point(menu, world().input().pointer_position());
}

// ---- Finish, win and loss ------------------------------------------------------------

void GameManager::TraceFinisher(PersScript* persScript) {
  // A stairs runner is recorded twice; it counts once, where it first came.
  int order = 0;
  for (const eng::Ref<PersScript>& f : finishedPersScripts) {
    ++order;
    if (f.get() == persScript) break;
  }
  const std::string& name = persScript->persName.empty() ? persScript->object()->name() : persScript->persName;
  eng::trace("finish", {{"runner", persScript->persScriptIndex}, {"name", name}, {"order", order}});
}

void GameManager::StairRunStarted(PersScript* persScript) {
  if (!persScript) return;
  finishedPersScripts.emplace_back(persScript);
  finishersNames.push_back(persScript->persName);
  TraceFinisher(persScript);
  if (GameScreen* game = UIManager::GameScreen.get()) game->DisableScreen();
}

void GameManager::Finish(PersScript* persScript, bool /*moveCamera*/, bool triggerAnimation, int addedGemCount) {
  if (!persScript) return;
  const bool alreadyRecorded = std::find(finishedPersScripts.begin(), finishedPersScripts.end(),
                                         eng::Ref<PersScript>(persScript)) != finishedPersScripts.end();
  finishedPersScripts.emplace_back(persScript);
  // The first runner up the stairs is first, even if another one reaches
  // its finish before it has climbed them.
  const bool winner = finishersNames.empty() || finishedPersScripts.front().get() == persScript;
  if (triggerAnimation)
    if (eng::Animator* a = persScript->animator.get()) a->set_trigger(winner ? "Win" : "Lose");
  if (PersScript* player = PersScript::playerPersScript.get()) player->StopFinishStairsRun();
  finishersNames.push_back(persScript->persName);
  if (!alreadyRecorded) TraceFinisher(persScript);
  if (!persScript->isPlayer) return;

  if (GameScreen* game = UIManager::GameScreen.get()) SetShown(game->RestartButton.get(), false);
  SetShown(starsPanelGO.get(), false);
  if (winner)
    Win(addedGemCount);
  else
    Lose();
}

void GameManager::Lose() {
  if (lose) return;
  lose = true;
  Haptic(eng::HapticPreset::Failure);
  if (GameScreen* game = UIManager::GameScreen.get()) game->DisableScreen();
  if (LevelLostScreen* lost = UIManager::LevelLost.get()) lost->EnableScreen();
  // The player's zero-based place among the finishers; lost in advance it
  // is not among them and the panel keeps its texts.
  int place = -1;
  const PersScript* player = PersScript::playerPersScript.get();
  for (size_t i = 0; i < finishedPersScripts.size(); ++i)
    if (player && finishedPersScripts[i].get() == player) {
      place = static_cast<int>(i);
      break;
    }
  ShowLosePlace(place);
  eng::services().ads->game_finished(false, kReportedScore, std::to_string(level));
  eng::trace("lose", {{"level", trueSavedLevel}});
}

void GameManager::Win(int /*addedGemCount*/) {
  if (win) return;
  Haptic(eng::HapticPreset::Success);
  eng::services().ads->game_finished(true, kReportedScore, std::to_string(level));
  SetUpWinPanel();

  // The order matters: the track of the next race moves on first, then the
  // current level, and the user level only when the newest level was won.
  eng::Store& s = Prefs();
  const int wonLevel = trueSavedLevel;
  cycledSavedLevel = StepOn(cycledSavedLevel, maxCycledLevel);
  keys::SetCycledSavedLevel(s, cycledSavedLevel);
  trueSavedLevel += 1;
  keys::SetTrueSavedLevel(s, trueSavedLevel);
  if (wonLevel >= level) {
    cycledLevel = StepOn(cycledLevel, maxCycledLevel);
    if (BossLevelsHelper* boss = BossLevelsHelper::bossLevelsHelper.get()) boss->UnlockSkin(level);
    level += 1;
  }
  keys::SetLevel(s, level);
  keys::SetCycledLevel(s, cycledLevel);

  StartWinPanel();
  win = true;
  eng::trace("win", {{"level", wonLevel}});
  if (GameStatsManager* stats = GameStatsManager::Instance.get()) stats->AddWin();
  if (UpgradeManager* u = UpgradeManager::upgradeManager.get()) u->CancelSlowLevel();
}

// ---- Near miss -------------------------------------------------------------------------

void GameManager::NearMissOn() {
  SetShown(nearMissGO.get(), true);
  Play(nearMissAnimation.get(), "Near Miss On");
}

void GameManager::NearMissOff() { Play(nearMissAnimation.get(), "Near Miss Off"); }

void GameManager::NearMissForceOff() {
  if (eng::Object* label = nearMissGO.get()) {
    label->set_active(false);
    label->set_local_scale(eng::vec3(0.0f));
  }
}

// ---- Boss levels -------------------------------------------------------------------------

void GameManager::DeleteOneBot() {
  if (PlayersParentScript* roster = playersParentScript.get()) roster->RemoveOneBot();
  if (progressBarIndicatorsTr.size() > kRightBotMarker) SetShown(progressBarIndicatorsTr[kRightBotMarker].get(), false);
}

void GameManager::SetLeftBotSkin(const std::string& skinName) { SetBotSkin(0, skinName); }

void GameManager::SetRightBotSkin(const std::string& skinName) { SetBotSkin(2, skinName); }

// The skin itself is put on by the skin manager, which arrives with the
// shop; until then the bot keeps its reference material and the roster's
// draw leaves it alone.
void GameManager::SetBotSkin(int slot, const std::string&) {
  PlayersParentScript* roster = playersParentScript.get();
  if (!roster) return;
  const size_t s = static_cast<size_t>(slot);
  if (s < roster->mainMaterials.size() && s < roster->refMaterials.size())
    roster->mainMaterials[s] = roster->refMaterials[s];
  roster->changeMainMaterials = false;
}

// ---- Transitions -------------------------------------------------------------------------

void GameManager::LoadNextScene() {
  Haptic(eng::HapticPreset::Selection);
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
  Haptic(eng::HapticPreset::Selection);
  RestartScene(true);
}

void GameManager::RestartFromWinPanel() {
  // The win moved both on; stepping back replays the level just won, on its
  // track, without taking the win back.
  cycledSavedLevel = StepBack(cycledSavedLevel, maxCycledLevel);
  trueSavedLevel -= 1;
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
  level += 1;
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
  if (CameraSetterManager::cameraSetterManager) CameraSetterManager::cameraSetterManager->thisDistanceIndex = 0;
}

void GameManager::on_quit() {
  eng::Store& s = Prefs();
  keys::SetLevelForAds(s, 0);
  keys::SetTrueSavedLevel(s, level);
  keys::SetCycledSavedLevel(s, level);
  keys::SetShowClouds(s, 1);
  keys::SetQuickStart(s, 0);
}

// ---- Tester display and the settings button ------------------------------------------------

void GameManager::ShowWinrateStats(float winrate, float difficulty) {
  const GameStatsManager* stats = GameStatsManager::Instance.get();
  const float maxDifficulty = stats ? stats->maxDifficulty : kMaxDifficulty;
  SetText(testerText.get(),
          OneDecimal(maxDifficulty) + " | " + OneDecimal(difficulty) + " | " + TwoDigitsOneDecimal(winrate * 100.0f));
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
