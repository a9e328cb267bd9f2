// The controller of one race in the game scene. This holds its level
// counters, the scene transitions the screens' buttons lead to, and what it
// writes when the game quits; the race itself (set-up, start gate, finish,
// win and loss) grows here as the runner, the track and the camera arrive.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/data/fields.h"
#include "engine/ui/rect_transform.h"
#include "game/race/ProgressBarFill.h"

class PersScript;
class PlayersParentScript;
class TrackParentScript;

class GameManager : public eng::Component {
  ENG_COMPONENT(GameManager)
 public:
  static inline eng::Ref<GameManager> gameManager;

  // Level counters, as read from the store at set-up.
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
  // Track distance at which a runner finishes; a zone tagged "Finish" moves it.
  float finishDistance = 0.0f;

  // The roster of the race: the one in the scene, or a copy of the template.
  eng::Ref<eng::Object> playersParentTemplate;
  eng::Ref<PlayersParentScript> playersParentScript;
  // The runners in slot order: left, middle (the player), right.
  std::vector<eng::Ref<PersScript>> persScripts;
  // The progress bar of the game screen, handed to the roster.
  eng::Ref<ProgressBarFill> progressBar;
  std::vector<eng::Ref<eng::RectTransform>> progressBarIndicatorsTr;
  eng::Ref<eng::RectTransform> progressBarCrownTr;

  bool startCameraMove = true;
  // StartGame has run (a quick start clears it again, see on_start).
  bool gamePreStarted = false;
  // The race may start at the next allowed touch.
  bool gameWantsToBeStarted = false;
  // The race is running (set by the start gate).
  bool gameStarted = false;
  bool bossLevel = false;
  bool win = false;
  bool lose = false;
  int startGemCount = 0;

  void LoadNextScene();
  void RestartFromWinPanel();
  void LoadShopScene();
  // The restart of the game and lose screens.
  void RestartScene();
  void RestartScene(bool quickStart);
  void LoadMainMenu() {}
  void LoadMainMenuFromWinScreen() {}
  void LoadMainMenuFromLoseScreen() {}
  void OnDoubleEarningsClicked() {}
  void SetTimeScale(float newTimeScale);
  // The start sequence; runs once (gamePreStarted).
  void StartGame();

  void fields(eng::FieldVisitor& v) override {
    v.field("trackParents", trackParents);
    v.field("finishDistance", finishDistance);
    v.field("playersParentTemplate", playersParentTemplate);
    v.field("progressBar", progressBar);
    v.field("progressBarIndicatorsTr", progressBarIndicatorsTr);
    v.field("progressBarCrownTr", progressBarCrownTr);
  }

 protected:
  void on_create() override;
  void on_start() override;
  void on_quit() override;

 private:
  eng::Routine LoadShopSceneDelayed();
  void ResetCameraDistances();
  int ChooseTrackIndex() const;
  void InstantiateTrack();
  void SetUpRoster();
  void CollectRunners();
  eng::Routine PlayerStandsReady();
};
