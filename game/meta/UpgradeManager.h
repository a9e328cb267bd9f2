// The two upgrades bought between races (running speed and revive time) and
// the level's world speed. One instance in the game scene, in
// UpgradeManager::upgradeManager. The race controller activates it and calls
// ForcedAwake at the start of every level, CheckSlowLevel once the runners
// exist and CancelSlowLevel on a win; the event handler forwards the two
// upgrade buttons here; the player's runner pulls its values through
// UpdateSpeedInfo / UpdateReviveTimeInfo when it is set up.
#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/data/fields.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "game/meta/UpgradeKind.h"

class PersScript;

class UpgradeManager : public eng::Component {
  ENG_COMPONENT(UpgradeManager)
 public:
  UpgradeManager();

  static inline eng::Ref<UpgradeManager> upgradeManager;

  // Gems as read from "GemsCount" at set-up, lowered by each purchase.
  int gemCount = 0;
  // Set once the ads service has reported a rewarded video; never cleared.
  bool rewardedVideosAreReady = false;
  // A rewarded video was asked for and its answer has not come (it may never).
  bool adsCalled = false;

  // Revive time: level data, then the tables built at set-up.
  int reviveUpgradesCount = 10;
  float minReviveTimeValue = 2.0f;      // seconds
  float maxReviveTimeValue = 4.0f;      // seconds
  std::vector<float> reviveTimeValues;  // per level, M + 1 entries, falling
  int minReviveTimePrice = 0;           // gems
  int maxReviveTimePrice = 1800;        // gems
  std::vector<int> reviveTimePrices;    // M entries
  int reviveTimeLevel = 0;
  int revivePrice = 0;  // price of the next level
  bool reviveTimeAdWatched = false;
  std::string reviveTimeLevelPref;

  // Speed: level data, then the tables built at set-up.
  int speedUpgradesCount = 10;
  float minSpeedValue = 1.0f;
  // Overwritten with 1.25 by ForcedAwake whatever the data says.
  float maxSpeedValue = 1.25f;
  std::vector<float> speedValues;  // multiplier per level, N + 1 entries
  float minSpeedHumanScale = 10.0f;
  float maxSpeedHumanScale = 15.0f;
  std::vector<float> speedHumanScales;  // the figure shown per level, N + 1 entries
  int minSpeedPrice = 0;
  int maxSpeedPrice = 1800;
  std::vector<int> speedPrices;  // N entries
  int speedLevel = 0;
  int speedPrice = 0;  // price of the next level
  bool speedAdWatched = false;
  std::string speedLevelPref;

  // The player level at which the world speed reaches its cap.
  int maxSpeedLevel = 40;
  // Speed multiplier of this level's world: the bots' base and the obstacles' pace.
  float thisWorldSpeed = 1.0f;

  // First-purchase tutorial and the hold-to-run hint (the race controller
  // may hand over its own hint object).
  eng::Ref<eng::Object> buttonTutorialBack;
  eng::Ref<eng::Object> buttonTutorialHand;
  eng::Ref<eng::Object> secondButtonTutorialHand;
  eng::Ref<eng::Object> holdTutorialGO;
  // The pre-race gem counter.
  eng::Ref<eng::Text> gemCounterMenuText;
  eng::Ref<eng::Object> gemCounterMenuGO;

  // The game screen's widgets, one set per upgrade. The attention animations
  // are objects that pulse while their upgrade can be bought.
  eng::Ref<eng::Button> reviveTimeUpgradeButton;
  eng::Ref<eng::Object> reviveTimeAnimation;
  eng::Ref<eng::Text> reviveCostText;
  eng::Ref<eng::Text> reviveValueText;
  eng::Ref<eng::Object> reviveGemsParent;
  eng::Ref<eng::Object> reviveAdsParent;
  eng::Ref<eng::Object> reviveMaxedParent;
  eng::Ref<eng::Button> speedUpgradeButton;
  eng::Ref<eng::Object> speedUpgradeAnimation;
  eng::Ref<eng::Text> speedCostText;
  eng::Ref<eng::Text> speedValueText;
  eng::Ref<eng::Object> speedGemsParent;
  eng::Ref<eng::Object> speedAdsParent;
  eng::Ref<eng::Object> speedMaxedParent;
  eng::Ref<eng::Object> canvasCamera;
  // Shown briefly where the player runner's "ReviveUpgradeT" reaction will
  // play, until the runner has an animator of its own.
  eng::Ref<eng::Object> playerUpgradeReactionGO;

  // The running reaction routine, so that a new purchase restarts it.
  eng::RoutineHandle animationRoutine;

  // Set-up for a level; thisLevel is the player's level counter ("Level").
  void ForcedAwake(int thisLevel);
  // Re-read the stored level, refresh the widgets and, when a runner is
  // given, hand it the level's value. triggerHealPS is false in every call.
  void UpdateSpeedInfo(PersScript* playerPersScript, bool triggerHealPS);
  void UpdateReviveTimeInfo(PersScript* playerPersScript, bool triggerHealPS);
  // Which decoration each button shows, and whether it can be pressed.
  void CheckSpeedPrice();
  void CheckReviveTimePrice();
  // A click on an upgrade's button: buys the next level with gems, or
  // opens the rewarded video the button offers.
  void OnUpgradeButtonClicked(UpgradeKind kind);
  void UpgradeSpeed();
  void UpgradeReviveTime();
  // The bots of a level run 5-10 % below the world speed.
  void SlowDownBots();
  // Slows the bots when a speed upgrade was bought on this level and it has
  // not been won since.
  void CheckSlowLevel();
  void CancelSlowLevel();
  void SetSlowLevel(int level);

  // The next level can no longer be bought.
  bool SpeedMaxed() const;
  bool ReviveTimeMaxed() const;
  bool Maxed(UpgradeKind kind) const;
  // Whether the attention animation is playing.
  bool SpeedAnimationPlaying() const { return speedAnimationRoutine_.running(); }
  bool ReviveTimeAnimationPlaying() const { return reviveTimeAnimationRoutine_.running(); }

  void fields(eng::FieldVisitor& v) override;

 protected:
  void on_create() override { upgradeManager = this; }

 private:
  void BuildReviveTimeTables();
  void BuildSpeedTables();
  void ShowGems();
  void EndButtonTutorial();
  void StartUpgradeReaction();
  // The race controller's level, or the one set-up was given without one.
  int CurrentLevel() const;
  void StartAttention(eng::Ref<eng::Object>& animation, eng::RoutineHandle& routine);
  void StopAttention(eng::Ref<eng::Object>& animation, eng::RoutineHandle& routine);
  void ShowMaxed(eng::Ref<eng::Button>& button, eng::Ref<eng::Object>& animation,
                 eng::RoutineHandle& routine, eng::Ref<eng::Object>& gems,
                 eng::Ref<eng::Object>& ads, eng::Ref<eng::Object>& maxed);
  // One upgrade's affordability check: gems, the video offer or the tutorial.
  void CheckPrice(UpgradeKind kind);
  void CheckPrice(int price, bool adWatched, eng::Ref<eng::Button>& button,
                  eng::Ref<eng::Object>& animation, eng::RoutineHandle& routine,
                  eng::Ref<eng::Object>& gems, eng::Ref<eng::Object>& ads);

  void Upgrade(UpgradeKind kind);

  eng::Routine AttentionPulse(eng::Ref<eng::Object> animation);
  eng::Routine HoldHintDelayed();
  eng::Routine UpgradeReactionDelayed();
  eng::Routine RewardedVideoPoll();

  int thisLevel_ = 1;
  eng::RoutineHandle speedAnimationRoutine_;
  eng::RoutineHandle reviveTimeAnimationRoutine_;
  eng::RoutineHandle rewardedPoll_;
};
