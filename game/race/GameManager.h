// The controller of one race in the game scene. This holds its level
// counters, the scene transitions the screens' buttons lead to, and what it
// writes when the game quits; the race itself (set-up, start gate, finish,
// win and loss) grows here as the runner, the track and the camera arrive.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/data/fields.h"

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

  bool startCameraMove = true;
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

  void fields(eng::FieldVisitor& v) override {
    v.field("trackParents", trackParents);
    v.field("finishDistance", finishDistance);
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
};
