// The controller of one race in the game scene (one per scene, in
// GameManager::gameManager). At its first enable it sets the race up: the
// level counters choose the track, the roster, the track and the camera are
// made ready and the screens put in their pre-race state. Then the start
// sequence (camera fly-in, or on a quick restart the staged intro) and the
// start gate take the race off at the player's first allowed touch. Runners
// report here as they finish (Finish, StairRunStarted) and the player's
// runner when it has lost in advance (Lose); a win moves the level counters.
// The screens' buttons lead to the transitions, which reload the scene.
//
// The controller's code is split by concern: creation, set-up and the tester
// display in GameManager.cpp, the start and the start gate in
// GameManager_Start.cpp, finishes, wins, losses, the near miss and the boss
// levels in GameManager_Race.cpp, the scene transitions in
// GameManager_Transitions.cpp, and the reward side of a win and a loss (gems,
// the win panel, stars, the lose panel's place) in GameManager_Results.cpp,
// with its fields in the group marked below.
#pragma once

#include <string>
#include <vector>

#include "engine/anim/clip_player.h"
#include "engine/core/component.h"
#include "engine/data/fields.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/tap_area.h"
#include "engine/ui/text.h"
#include "game/race/ProgressBarFill.h"

class PersScript;
class PlayersParentScript;
class TrackParentScript;

class GameManager : public eng::Component {
  ENG_COMPONENT(GameManager)
 public:
  static inline eng::Ref<GameManager> gameManager;
  // Set by the first set-up of the process that reset the win statistics, so
  // ResetWinrateOnStart resets them once per launch, not once per race.
  static inline bool _winrateReseted = false;

  // ---- Level counters (as read from the store at set-up) ---------------------
  int level = 1;
  int cycledLevel = 1;
  int trueSavedLevel = 1;
  int cycledSavedLevel = 1;
  int maxCycledLevel = 0;
  // One track template per track index; indices 1 .. maxCycledLevel are played.
  std::vector<eng::Ref<eng::Object>> trackParents;
  // The track index p chosen at set-up (after any redraw of an empty entry).
  int trackIndex = 0;
  // The track in use: one already in the scene, or the one instantiated.
  eng::Ref<TrackParentScript> thisTrackParentScript;
  // Track distance at which a runner finishes; the track's zone tagged
  // "Finish" sets it while the track builds itself.
  float finishDistance = 0.0f;

  // ---- Roster ---------------------------------------------------------------
  // The roster of the race: the one in the scene, or a copy of the template.
  eng::Ref<eng::Object> playersParentTemplate;
  eng::Ref<PlayersParentScript> playersParentScript;
  // The runners in slot order: left, middle (the player), right.
  std::vector<eng::Ref<PersScript>> persScripts;
  // The progress bar of the game screen, handed to the roster.
  eng::Ref<ProgressBarFill> progressBar;
  std::vector<eng::Ref<eng::RectTransform>> progressBarIndicatorsTr;
  eng::Ref<eng::RectTransform> progressBarCrownTr;

  // ---- Start gate -------------------------------------------------------------
  // The start area is being pressed (PointerOn / PointerOff; the Space key
  // counts as pressing it).
  bool pointerOk = false;
  // Written every frame by the gate: a start now would be taken.
  bool mayStartGame = true;
  // Play the camera fly-in ("QuickStart" is not 1).
  bool startCameraMove = true;
  // StartGame has run (a quick start clears it again after its StartGame).
  bool gamePreStarted = false;
  // The race starts at the next allowed touch.
  bool gameWantsToBeStarted = false;
  // The race is running.
  bool gameStarted = false;
  // The level menu is being dragged; the gate stays closed meanwhile.
  bool levelScrolling = false;
  // The boss intro plays (2.85 s); the gate stays closed meanwhile.
  bool bossLevelAnimationsIsPlaying = false;

  // ---- Outcome ----------------------------------------------------------------
  bool bossLevel = false;
  // Each set once; they guard Win and Lose against repeated calls.
  bool win = false;
  bool lose = false;
  // Runners in the order they finished or began the finish stairs (a stairs
  // runner appears twice: once for the stairs, once at its finish), and
  // their names in the same order.
  std::vector<eng::Ref<PersScript>> finishedPersScripts;
  std::vector<std::string> finishersNames;
  int startGemCount = 0;

  // ---- Race options (scene data) ----------------------------------------------
  // The staged intro of a quick restart, and its short version.
  bool useCameraAnimations = false;
  bool shortCameraVersion = false;
  // The fast countdown before the start.
  bool showSplashScreen = false;
  // The staged intro switches the camera-preset manager off and on again.
  bool resetObstacles = false;
  // Reset the win statistics at the first set-up of each launch.
  bool ResetWinrateOnStart = false;
  // The shared material that draws the obstacles' safe zones (a name under
  // content/materials); shown only on the first user levels.
  std::string safeZoneMaterial;
  // The hold-to-run hint.
  eng::Ref<eng::Object> holdTutorialGO;
  // "CloudOpen" (and "CloudClose") of the cloud curtain.
  eng::Ref<eng::ClipPlayer> cloudsAnimation;
  // "BossLevelStart".
  eng::Ref<eng::ClipPlayer> bossLevelAnimation;
  // Played when the camera fly-in starts.
  eng::Ref<eng::ClipPlayer> restartButtonAnimation;
  // The near-miss label and its "Near Miss On" / "Near Miss Off".
  eng::Ref<eng::Object> nearMissGO;
  eng::Ref<eng::ClipPlayer> nearMissAnimation;
  // The fast countdown (ShowSplashScreen, ThreeTwoOneGO) and the start splash (GO).
  eng::Ref<eng::Object> threeTwoOneGO;
  eng::Ref<eng::Object> goGO;
  // The level number in the race, and "Level N" on the win panel.
  eng::Ref<eng::Text> levelText;
  eng::Ref<eng::Text> winPanelLevelText;
  // Developer texts: the track index and the level.
  eng::Ref<eng::Text> devTrackIndexText;
  eng::Ref<eng::Text> devLevelText;
  // Maximum difficulty | difficulty | win rate.
  eng::Ref<eng::Text> testerText;
  // The level menu under the start gate; hidden when the race starts.
  eng::Ref<eng::Object> levelMenu;
  // The developer menu's area: a pointer inside it never starts the race.
  eng::Ref<eng::RectTransform> devMenuRect;
  // The full-screen area under the screens whose press opens the gate
  // (its pointer down and up are bound to PointerOn / PointerOff).
  eng::Ref<eng::TapArea> startArea;
  // The race's stars panel, hidden when the player finishes.
  eng::Ref<eng::Object> starsPanelGO;

  // ---- Settings button ----------------------------------------------------------
  // Held for 5 s it puts the device into tester mode; in tester mode a press
  // opens the tester panel at once.
  eng::Ref<eng::Button> settingsButton;
  eng::Ref<eng::Object> testerSettingsGO;
  eng::Ref<eng::ClipPlayer> settingsAnimation;
  bool showSettings = true;
  bool buttonPressed = false;

  // ---- Start ------------------------------------------------------------------
  // The start sequence; runs once (gamePreStarted).
  void StartGame();
  // Starts the race when the track is built and the gate allows it; otherwise
  // the player stands ready and the next allowed touch starts it. Called by
  // the camera at the end of its fly-in, the delayed starts and the gate.
  void StartGameWithoutDelay();
  // The developer tools' simulated touch.
  void StartGameInput();
  // The fast countdown, then the start 2.5 s later.
  void ShowSplashScreen();
  // Animation events: the countdown with a start 1 s later, the splash with
  // a start 0.06 s later.
  void ThreeTwoOneGO();
  void GO();
  // The start area's pointer down and up.
  void PointerOn() { pointerOk = true; }
  void PointerOff() { pointerOk = false; }

  // ---- Finish -------------------------------------------------------------------
  // A runner over the line (or off the stairs): records it and, for the
  // player, decides the race.
  void Finish(PersScript* persScript, bool moveCamera, bool triggerAnimation, int addedGemCount);
  // A runner that begins the finish stairs counts as a finisher from then on.
  void StairRunStarted(PersScript* persScript);
  // Once only: the lose screen.
  void Lose();
  // Once only: the win panel and the level counters.
  void Win(int addedGemCount);

  // ---- Near miss (the player's runner) ------------------------------------------
  void NearMissOn();
  void NearMissOff();
  void NearMissForceOff();

  // ---- Boss levels ----------------------------------------------------------------
  // The race becomes a duel: the right bot leaves, and its progress marker.
  void DeleteOneBot();
  // The bot in slot 0 / slot 2 wears the named skin (its main material goes
  // back to the slot's reference one and the roster draws no materials).
  void SetLeftBotSkin(const std::string& skinName);
  void SetRightBotSkin(const std::string& skinName);

  // ---- Transitions --------------------------------------------------------------
  // The win panel's next: the user's newest level, or the shop after a boss.
  void LoadNextScene();
  // The win panel's restart: the level just won again, on its track.
  void RestartFromWinPanel();
  void LoadShopScene();
  // The restart of the game and lose screens: counts a loss.
  void RestartScene();
  void RestartScene(bool quickStart);
  void LoadMainMenu() {}
  void LoadMainMenuFromWinScreen() {}
  void LoadMainMenuFromLoseScreen() {}
  // Developer menu: the level steps and the skip (which counts a loss).
  void NextLevelButton();
  void PreviousLevelButton();
  void SkipLevel();
  // The opponents-loading screen's end.
  void LoadTrueGame();
  void SetTimeScale(float newTimeScale);

  // ---- Tester display and settings button ------------------------------------------
  // "0.6 | 0.5 | 75.0": maximum difficulty, difficulty, win rate in percent.
  void ShowWinrateStats(float winrate, float difficulty);
  void PressSettingsButton();
  void UnpressSettingsButton();
  void SwitchSettingsOn();
  void SwitchSettingsOff();
  // Forwards to the level's colour scheme once it exists.
  void ChangeSettingOnButton();

  void fields(eng::FieldVisitor& v) override {
    v.field("trackParents", trackParents);
    v.field("finishDistance", finishDistance);
    v.field("playersParentTemplate", playersParentTemplate);
    v.field("progressBar", progressBar);
    v.field("progressBarIndicatorsTr", progressBarIndicatorsTr);
    v.field("progressBarCrownTr", progressBarCrownTr);
    RaceFields(v);
    ResultsFields(v);
  }

 protected:
  void on_create() override;
  void on_start() override;
  void on_update() override;
  void on_quit() override;

 private:
  void RaceFields(eng::FieldVisitor& v);
  void SetUp();
  void SetUpRoster();
  void ShowSafeZones();
  int ChooseTrackIndex() const;
  void InstantiateTrack();
  void ShowLevelTexts();
  void CollectRunners();
  void SetUpScreens();
  void StartGate();
  bool TrackIsReady() const;
  bool PointerInDevMenu() const;
  void StartCameraFlyIn();
  void StartRunners();
  void ShowRaceScreen();
  void ShowCycledLevel();
  void OpenTesterPanel();
  void ResetCameraDistances();
  void SetBotSkin(int slot, const std::string& skinName);
  void TraceFinisher(PersScript* persScript);

  eng::Routine BossIntro();
  eng::Routine StagedIntro();
  eng::Routine StartAfter(double seconds);
  eng::Routine StartWhenTrackIsReady();
  eng::Routine HoldTutorial();
  eng::Routine RewardedVideoPoll();
  eng::Routine SettingsButtonTimer();
  eng::Routine LoadShopSceneDelayed();

  eng::RoutineHandle rewardedPoll_;
  eng::RoutineHandle settingsTimer_;
  // The settings button's press as seen last frame.
  bool settingsButtonWasPressed_ = false;
  // The scene was opened without the start-up scene, which is loading now.
  bool leavingForStartUp_ = false;

  // Rewards (results): gems, the win panel, statistics and stars, the lose panel's place.
  // Members are in GameManager_Results.cpp.
 public:
  // Gems earned in this race: shown on the win panel, doubled once by a watched video; never
  // stored.
  int earnedGemCount = 0;
  // Gems counted on screen only (the trophy's count-up).
  int addGemCount = 0;
  // How often the player was sliced and kicked, copied from its runner at the finish.
  int slicesCount = 0;
  int kicksCount = 0;
  // Their sum, and the number the statistics counter shows once revealed.
  int totalCount = 0;
  int totalCounter = 0;
  // First waits of the statistics and the star sequences, in seconds; later ones are fixed.
  float interStatsTime = 0.5f;
  float interStarsTime = 0.3f;
  // Stars still to pop (1..3 at the win) and the next effect to play.
  int starCount = 0;
  int starIndex = 0;
  std::vector<eng::Ref<eng::ClipPlayer>> starsPSs;
  eng::Ref<eng::ClipPlayer> activeStar;
  std::vector<eng::Ref<eng::Object>> starsObjects;
  eng::Ref<eng::Object> starsParent;
  // The win panel's restart and next buttons appear delayButtonsTime seconds late while a video
  // is offered.
  bool delayButtons = false;
  float delayButtonsTime = 2.5f;
  // Set by the rewarded-video poll.
  bool rewardedVideosAreReady = false;
  // A double-earnings video has been asked for and its answer has not come.
  bool adsCalled = false;
  // The race's gem counter (on the game screen).
  eng::Ref<eng::Text> gemText;
  eng::Ref<eng::Object> gemCounter;
  eng::Ref<eng::Object> statsPanel;
  // The statistics counter ("x" and the count); a clip player on its object pops it.
  eng::Ref<eng::Text> totalCounterText;
  eng::Ref<eng::ClipPlayer> confettiPS;
  // "Button Next Animation": the next button's clip player.
  eng::Ref<eng::ClipPlayer> nextLevelButtonAnimation;
  eng::Ref<eng::Object> nextLevelHand;
  eng::Ref<eng::Object> finalLevelTextGO;
  eng::Ref<eng::Object> bossPanel;
  eng::Ref<eng::Object> bossConfetti;
  // The lose panel's place: the first word of the text, and the whole text for Asian languages.
  eng::Ref<eng::Text> placeText;
  eng::Ref<eng::Text> asianPlaceText;

  // One gem: stored at once when safeValue, else counted on screen only.
  void PickUpGem(bool safeValue);
  // Gems paid at once (the finish line's 10) and stored.
  void SaveGems(int countToSave);
  // The trophy's 50 gems counted up on screen over about two seconds; the store is untouched.
  void PickUp50Gems();
  // Asks for a rewarded video, once at a time; a watched one doubles the race's earnings.
  void OnDoubleEarningsClicked();
  void DoubleEarnings();
  // Win, before the level counters move: which buttons the win panel offers.
  void SetUpWinPanel();
  // Hides what the world and the race's screen draw over the screens (the runners' name labels,
  // the hold hint, and the race's controls below) while a result panel is up.
  void HideWorldOverlays();
  // The near-miss label, the level text, the settings, restart, home and upgrade buttons: hidden
  // from the player's stairs climb on, and with every result panel.
  void HideRaceControls();
  // Win, after the counters: the panel 1.2 s later, confetti, statistics, stars and the star key.
  void StartWinPanel();
  // Lose: the place texts for the player's zero-based position among the finishers (1 or 2);
  // any other position (the player not among them) leaves the scene's texts.
  void ShowLosePlace(int finishPosition);

 private:
  void ResultsFields(eng::FieldVisitor& v);
  void ShowGemCount();
  void SaveStars();
  eng::Routine CountUpTrophyGems();
  eng::Routine ShowButtonsDelayed();
  eng::Routine PlayShopButtonAnimationDelayed();
  eng::Routine RevealWinPanel();
  eng::Routine PlayConfettiDelayed();
  eng::Routine ShowStatistics();
  eng::Routine ShowStars();
  eng::Routine CountEarningsUp(int from, int to);
};
