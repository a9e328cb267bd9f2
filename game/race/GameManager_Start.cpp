// The start of a race: the start sequence (the camera's fly-in, or on a
// quick restart the staged intro and the countdown), the runners set off and
// the race screen shown, and the start gate that waits for the player's first
// allowed touch.
#include "engine/core/input.h"
#include "engine/core/object.h"
#include "engine/core/trace.h"
#include "engine/core/world.h"
#include "engine/platform/ads.h"
#include "engine/platform/services.h"
#include "engine/ui/event_system.h"
#include "game/camera/CameraScript.h"
#include "game/camera/CameraSetterManager.h"
#include "game/devtools/DebugDevMenu.h"
#include "game/difficulty/GameStatsManager.h"
#include "game/race/GameManager.h"
#include "game/race/GameManager_Helpers.h"
#include "game/race/GameSetup.h"
#include "game/race/PlayersParentScript.h"
#include "game/race/Prefs.h"
#include "game/race/SceneObjects.h"
#include "game/race/Screens.h"
#include "game/race/StoredKeys.h"
#include "game/race/UIManager.h"
#include "game/runner/PersScript.h"
#include "game/settings/HapticManager.h"
#include "game/track/TrackParentScript.h"

namespace keys = StoredKeys;
using namespace GameManagerParts;

namespace {

// A touch above this share of the screen height (the top 40 %) never starts
// the race: that is where the menus' buttons are.
constexpr float kStartZoneTop = 0.6f;
constexpr double kSplashSeconds = 2.5;
constexpr double kThreeTwoOneSeconds = 1.0;
constexpr double kGoSeconds = 0.06;
constexpr int kPlayerSlot = 1;

}  // namespace

// ---- Start ---------------------------------------------------------------------

void GameManager::StartGame() {
  if (gamePreStarted) return;
  gamePreStarted = true;
  if (GameStatsManager* stats = GameStatsManager::Instance.get())
    stats->ChooseBotsDifficulty(playersParentScript.get());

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
  eng::Object* zones = CameraSetterManager::cameraSetterManager
                           ? CameraSetterManager::cameraSetterManager->object()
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
      if (PersScript* player = persScripts[kPlayerSlot].get())
        player->StartGame(false, finishDistance);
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
  if (PlayersParentScript* roster = playersParentScript.get())
    roster->finishDistance = finishDistance;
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
  HapticManager::MediumHapticImpact();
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
  const bool touching =
      gameStarted || autoplay || input.pointer_held() || input.key_held(eng::Key::Space);
  const bool inStartZone =
      autoplay ||
      input.pointer_position().y <= kStartZoneTop * static_cast<float>(input.screen_height());
  // An autoplayed player presses nothing, so the developer menu under the pointer stops no start.
  if (!bossLevelAnimationsIsPlaying && touching && (pointerOk || autoplay) && inStartZone &&
      (autoplay || !PointerInDevMenu()) && !levelScrolling) {
    mayStartGame = true;
    if (gameWantsToBeStarted) StartGameWithoutDelay();
  } else {
    mayStartGame = false;
  }
}

bool GameManager::PointerInDevMenu() const {
  if (DebugDevMenu::IsPointerInsideDevMenu()) return true;
  const eng::RectTransform* menu = devMenuRect.get();
  return menu && menu->object()->active_in_hierarchy() &&
         eng::rect_contains_screen_point(menu, world().input().pointer_position());
}
