// The level menu over the game scene while a level waits to be started: an endless horizontal
// strip of level items (a picture, the number, a lock on levels not reached yet, a boss look), the
// gem counter, the shop button and the settings button. A tap on a reached level stores it as the
// level to play and reloads the game scene with it; a touch on the lower part of the screen starts
// the loaded level instead (the race controller's start gate). One instance, in
// MainMenuManager::mainMenuManager; the race controller hides the menu when the race starts.
//
// The strip's items are clones of its first item, made while the player scrolls: the items a few
// steps either side of the strip's position are kept active and the ones ahead are created as the
// strip moves on. Each item's picture comes from its cycled level index: the level number itself
// below the number of pictures, past it a draw seeded by the level number, the same rule the race
// controller uses to choose the track.
#pragma once

#include <string>
#include <vector>

#include "engine/anim/clip_player.h"
#include "engine/core/component.h"
#include "engine/data/fields.h"
#include "engine/math/math.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/text.h"

class GameManager;
class LevelButtonScript;
class PersSkinScript;

class MainMenuManager : public eng::Component {
  ENG_COMPONENT(MainMenuManager)
 public:
  static inline eng::Ref<MainMenuManager> mainMenuManager;

  // Trace: {"event": "menu", "action": "level", "level": true index, "cycled": cycled index} when
  // a level is chosen, {"action": "shop"} when the shop button is used.
  static constexpr const char* kTraceEvent = "menu";

  // ---- Level data ----------------------------------------------------------------------------
  // The menu lives in the game scene (a game scene reached without the start-up scene races on).
  bool mainScene = true;
  // The accessory switcher of a runner the menu dresses (a menu outside the game scene).
  eng::Ref<PersSkinScript> persSkinScript;
  // The play-for-a-video path: off unless the level data sets it.
  bool levelForAds = false;
  bool rewardedVideosAreReady = false;
  std::vector<eng::Ref<eng::Object>> tryForFreeButtons;
  // A race controller the menu holds: its per-frame work waits while the menu is up. The game
  // scene leaves it empty, so the start gate under the menu runs.
  eng::Ref<GameManager> gameManager;
  // The race controller of the game scene (the scene's one when empty).
  eng::Ref<GameManager> gameManagerInGame;
  eng::Ref<eng::Object> gemCounter;
  eng::Ref<eng::Text> gemCounterText;
  eng::Ref<eng::Button> shopButton;
  eng::Ref<eng::ClipPlayer> cloudsAnimations;
  // The menu's settings button: a tap shows or hides the settings panel, a 5 s hold opens the
  // test-cohort panel.
  eng::Ref<eng::Button> settingsButton;
  // The settings panel a tap shows and hides (SetSettingsButton).
  eng::Ref<eng::Object> settingsPanel;
  // The race's own settings button, which the menu's stands in for while the menu is up.
  eng::Ref<eng::Object> raceSettingsButton;
  // The first level item: level 1, and the template of all the others.
  eng::Ref<eng::RectTransform> firstLevelRect;
  // Distance between two items, in canvas units.
  float interLevelButtonX = 340.0f;
  // Per cycled index (entry 0 unused): the item picture, its place and its uniform scale.
  std::vector<std::string> levelSprites;
  std::vector<eng::vec2> levelImagePoss;
  std::vector<float> levelImageScales;
  // Boss items; the item of the level to be played; locked items of the fixed strip.
  eng::Color bossBackColor{1.0f, 0.45f, 0.4f, 1.0f};
  eng::Color lastLevelColor{1.0f, 0.85f, 0.3f, 1.0f};
  eng::Color disabledBackColor{0.6f, 0.6f, 0.6f, 1.0f};
  // Scrolling: the release speed's scale, its bounds (canvas units a frame) and how fast a glide
  // slows (canvas units a frame, per second).
  float sensitivity = 1.0f;
  float maxSpeed = 80.0f;
  float minSpeed = 8.0f;
  float decelerationRate = 120.0f;
  // The strip that moves (the scroll view's content) and the scroll view itself.
  eng::Ref<eng::RectTransform> levelContentRect;
  eng::Ref<eng::ScrollView> levelScrollView;
  // The test-cohort panel.
  eng::Ref<eng::Object> ABSettingsGO;

  // ---- Run time --------------------------------------------------------------------------------
  // "Level", "Cycled Level", "Cycled Saved Level" and "True Saved Level" as read at creation.
  int levelIndex = 1;
  int cycledLevel = 1;
  int savedLevel = 1;
  int trueSavedLevel = 1;
  bool showSettings = true;
  int startGemCount = 0;
  // Where the last item was put (the strip's coordinates).
  eng::vec2 firstButtonPos{0.0f};
  // Chosen for the item being made.
  std::string levelSprite;
  eng::vec2 levelImagePos{0.0f};
  float levelImageScale = 1.0f;
  eng::vec2 levelImageScaleVector{1.0f};
  // The cycled index of the last item made.
  int cycledLevelIndex = 1;
  // The item under the finger.
  eng::Ref<LevelButtonScript> selectedLevelButtonScript;
  bool scrollingStarted = false;
  bool firstTouch = true;
  float previousMouseX = 0.0f;
  float startMouseX = 0.0f;
  float deltaMouseX = 0.0f;
  float lastSpeed = 0.0f;
  float thisSpeed = 0.0f;
  float thisContentX = 0.0f;
  float previousContentX = 0.0f;
  float targetContentX = 0.0f;
  float snapDirection = 0.0f;
  // The range of items kept active.
  int minLevelButton = 1;
  int maxLevelButton = 4;
  // Entry k is the item of true level k; entry 0 is empty.
  std::vector<eng::Ref<eng::Object>> levelButtonsGO;
  bool buttonPressed = false;

  // ---- Operations ------------------------------------------------------------------------------
  // The number of pictures in the level data (entry 0 included), which is the number of tracks.
  int PictureCount() const { return static_cast<int>(levelSprites.size()); }
  // The cycled index of true level k for `pictures` pictures: k itself below `pictures`, past it a
  // draw from 1 .. pictures - 2 seeded by k (the race controller's track rule).
  static int CycledIndexFor(int trueLevel, int pictures);

  // Makes the item of true level k at the next place along the strip.
  void AddLevelButton(int k);
  // Keeps the items near the strip's position active and creates the ones ahead.
  void UpdateVisibleLevelButtons();
  // A touch on the strip.
  void ScrollingStarted();
  // The item under the finger, from the end of this frame on.
  void SetLevelButton(LevelButtonScript* item);
  // A click on a reached item: stores it as the level to play and reloads the game scene.
  void LoadLevel(int trueIndex, int cycledIndex, LevelButtonScript* item);
  // A play-for-a-video item's button (the path is off unless the level data turns it on).
  void LoadLevelForAd(int trueIndex, int cycledIndex, LevelButtonScript* item);
  void LoadShopScene();
  // The settings button: tap, press and release.
  void SetSettingsButton();
  void PressSettingsButton();
  void UnpressSettingsButton();
  // Opens the test-cohort panel.
  void SwitchSettingsON();
  // Moves the strip to x (clamped to x <= 0) and remembers it as the strip's position.
  void MoveContentTo(float x);
  // The item of true level k, or null while it is not made.
  eng::Object* LevelButton(int k) const;

  void fields(eng::FieldVisitor& v) override;

 protected:
  void on_create() override;
  void on_start() override;
  void on_update() override;
  void on_disable() override;
  void on_quit() override;

 private:
  // The first items and the strip's start position.
  void MakeStrip();
  // The picture, its place and scale of cycled index i (entry 0 and missing entries give the
  // first picture).
  void ChooseLevelPicture(int cycledIndex);
  // Puts the chosen picture on an item: at the two-axis scale given (level 1, a boss picture) or
  // at the level scale, never below 1.1.
  void PlacePicture(eng::Object* item, int k, bool exactScale);
  void SetStars(eng::Object* item, int k);
  void Scroll();
  void CalculateTargetContentX(bool nearest);
  void StopScrolling();
  bool PressIsOnStrip() const;
  void ResizeContent();
  GameManager* Race() const;
  eng::Routine SetLevelButtonAtEndOfFrame(eng::Ref<LevelButtonScript> item);
  eng::Routine LoadSceneDelayed(int buildIndex);
  eng::Routine SettingsHold();

  eng::RoutineHandle settingsHold_;
  bool leavingForStartUp_ = false;
};
