// The upgrade manager on a fixture scene built in code: the widgets of both
// buttons, the tutorial objects, runners and an ads service that holds the
// rewarded video's answer until the test gives it (or never does).
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "engine/core/clock.h"
#include "engine/core/world.h"
#include "engine/platform/backends/headless/headless_ads.h"
#include "engine/platform/services.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/meta/UpgradeManager.h"
#include "game/meta/UpgradesVariansManager.h"
#include "game/race/GameManager.h"
#include "game/race/Prefs.h"
#include "game/race/Screens.h"
#include "game/race/StoredKeys.h"
#include "game/race/UIEventHandler.h"
#include "game/race/UIManager.h"
#include "game/runner/PersScript.h"

namespace keys = StoredKeys;

namespace {

// Waits in these tests are counted in frames of this length: 60 make one second, so frames(59)
// ends just before a one-second mark and frames(61) just after it.
constexpr float kFrame = 1.0f / 60.0f;

// An ads service that keeps the rewarded video's callback, so a test decides
// whether and when it comes.
struct HeldAds : eng::HeadlessAds {
  // One entry for each video asked for, in order, and none is removed: held[0] answers the first
  // request even after a second one was made.
  std::vector<std::function<void(bool)>> held;
  void show_rewarded(std::function<void(bool)> done) override {
    // The base class still gets the call, so that count("show_rewarded") sees it, but without a
    // callback. The real one is kept below, and no answer arrives until a test calls it.
    eng::HeadlessAds::show_rewarded(nullptr);
    held.push_back(std::move(done));
  }
};

// One upgrade button with its decorations, as the game screen has it.
struct UpgradeWidgets {
  // These pointers only refer to objects owned by the world, and go stale once the world or the
  // object is destroyed.
  eng::Button* button = nullptr;
  eng::Image* graphic = nullptr;
  eng::Object* attention = nullptr;
  eng::Text* cost = nullptr;
  eng::Text* value = nullptr;
  eng::Object* gems = nullptr;
  eng::Object* ads = nullptr;
  eng::Object* maxed = nullptr;

  bool shown() const { return button->object()->active_self(); }
  // Either flag is enough to block a click, so both are asked. Visibility is a separate matter: a
  // button can be shown and still not be clickable.
  bool clickable() const { return button->enabled() && button->interactable(); }
};

struct Upgrades : ::testing::Test {
  std::unique_ptr<eng::Store> store = eng::Store::open_in_memory();
  HeldAds ads;
  // Members are destroyed in reverse order, so the world and its objects go first, while the
  // clock, this scope, the ads service and the store still exist. Keep the world declared after
  // them.
  eng::ServicesScope scope{eng::Services{&ads, nullptr, nullptr, nullptr}};
  eng::ManualClock clock;
  eng::World w;
  GameManager* race = nullptr;
  UpgradeManager* um = nullptr;
  UpgradeWidgets speed, revive;
  eng::Object* tutorialBack = nullptr;
  eng::Object* tutorialHand = nullptr;
  eng::Object* secondHand = nullptr;
  eng::Object* holdHint = nullptr;
  eng::Object* gemCounter = nullptr;
  eng::Text* gemText = nullptr;
  eng::Object* reaction = nullptr;

  void SetUp() override {
    SetPrefs(store.get());
    eng::set_clock(&clock);
    // A race controller that holds the level; kept inactive so that only
    // the upgrade code runs.
    eng::Object* g = w.create_object("GameManager");
    // Deactivated before the component is added, so that adding it does not start the controller.
    g->set_active(false);
    race = g->add<GameManager>();
    // Set by hand because the inactive controller runs no start-up of its own, and the upgrade
    // code reads the current level through this pointer.
    GameManager::gameManager = race;
    race->level = 1;
    // Tests start without a video on offer; one that wants it switches this on before Start, or
    // later to see the manager notice the change.
    ads.set_rewarded_available(false);
    // The defaults that matter here once the tutorial is over.
    store->set_int(keys::ButtonTutorialShown, 1);
  }
  void TearDown() override {
    // Both globals point at members of this fixture and must be cleared before those members are
    // destroyed. The world is destroyed after this, with no clock and no prefs set.
    eng::set_clock(nullptr);
    SetPrefs(nullptr);
  }

  void frames(int n) {
    // The world runs before the clock moves, so code in a frame sees the time at which the frame
    // began. The ads service comes last and sees the new time.
    for (int i = 0; i < n; ++i) {
      w.frame(kFrame);
      clock.advance(kFrame);
      ads.update(kFrame);
    }
  }

  UpgradeWidgets MakeWidgets(const std::string& name, eng::Object* panel) {
    UpgradeWidgets u;
    eng::Object* b = w.create_object(name, panel);
    // The image sits on the button's own object, so it can be turned off for the maxed look while
    // the children, among them the maxed badge, stay visible.
    u.graphic = b->add<eng::Image>();
    u.button = b->add<eng::Button>();
    u.attention = w.create_object("Attention", b);
    u.attention->set_active(false);
    u.value = w.create_object("Value", b)->add<eng::Text>();
    u.gems = w.create_object("Gems", b);
    // The cost is a child of the gems group and disappears with it when the video offer or the
    // maxed badge takes its place.
    u.cost = w.create_object("Cost", u.gems)->add<eng::Text>();
    u.ads = w.create_object("Ads", b);
    u.ads->set_active(false);
    u.maxed = w.create_object("Maxed", b);
    u.maxed->set_active(false);
    return u;
  }

  // The manager with its widgets, inactive as in the scene; Start activates
  // it and runs the set-up as the race controller does.
  void Build() {
    eng::Object* panel = w.create_object("Panel");
    speed = MakeWidgets("SpeedUpgradeButton", panel);
    revive = MakeWidgets("ReviveTimeUpgradeButton", panel);
    tutorialBack = w.create_object("ButtonTutorialBack", panel);
    tutorialBack->set_active(false);
    // Both hands are children of the tutorial back, so they are hidden with it whatever their own
    // flags say. That is why some checks read active_self and others active_in_hierarchy.
    tutorialHand = w.create_object("ButtonTutorialHand", tutorialBack);
    secondHand = w.create_object("SecondButtonTutorialHand", tutorialBack);
    secondHand->set_active(false);
    holdHint = w.create_object("HoldHint", panel);
    holdHint->set_active(false);
    gemCounter = w.create_object("GemCounter", panel);
    gemCounter->set_active(false);
    gemText = w.create_object("Count", gemCounter)->add<eng::Text>();
    reaction = w.create_object("UpgradeReaction", panel);
    reaction->set_active(false);

    eng::Object* o = w.create_object("UpgradeManager");
    // Inactive while the fields are wired, so nothing in the manager runs against missing widgets,
    // and a test can still change its tuning between Build and Start.
    o->set_active(false);
    um = o->add<UpgradeManager>();
    um->speedUpgradeButton = speed.button;
    um->speedUpgradeAnimation = speed.attention;
    um->speedCostText = speed.cost;
    um->speedValueText = speed.value;
    um->speedGemsParent = speed.gems;
    um->speedAdsParent = speed.ads;
    um->speedMaxedParent = speed.maxed;
    um->reviveTimeUpgradeButton = revive.button;
    um->reviveTimeAnimation = revive.attention;
    um->reviveCostText = revive.cost;
    um->reviveValueText = revive.value;
    um->reviveGemsParent = revive.gems;
    um->reviveAdsParent = revive.ads;
    um->reviveMaxedParent = revive.maxed;
    um->buttonTutorialBack = tutorialBack;
    um->buttonTutorialHand = tutorialHand;
    um->secondButtonTutorialHand = secondHand;
    um->holdTutorialGO = holdHint;
    um->gemCounterMenuGO = gemCounter;
    um->gemCounterMenuText = gemText;
    um->playerUpgradeReactionGO = reaction;
  }

  void Start(int level = 1) {
    // A test that needs other prices or counts calls Build first and edits the manager; otherwise
    // it is built here. Calling Start again reuses the same manager and runs its set-up for the
    // new level.
    if (!um) Build();
    // The level goes in twice: ForcedAwake takes it as an argument, while the slow-level check
    // compares with the one held by the race controller.
    race->level = level;
    um->object()->set_active(true);
    um->ForcedAwake(level);
  }

  PersScript* AddRunner(const char* name, bool player) {
    eng::Object* o = w.create_object(name);
    // The role is set before the runner is activated, so its start-up already knows whether it is
    // the player.
    o->set_active(false);
    auto* p = o->add<PersScript>();
    p->isPlayer = player;
    o->set_active(true);
    return p;
  }

  // The -1 default tells a key that was never written from a stored 0, which lets tests prove that
  // a refused purchase wrote nothing.
  int Gems() const { return store->get_int(keys::GemsCount, -1); }
  int SpeedLevel() const { return store->get_int(keys::SpeeedUpgradeLevel, -1); }
  int ReviveLevel() const { return store->get_int(keys::ReviveTimeLevel, -1); }
};

TEST_F(Upgrades, TheTablesForTenStepsRunFromTheCheapestToTheDearestPrice) {
  Start();
  // Ten prices make nine equal steps from 0 to 1800, hence 200 apart.
  EXPECT_EQ(um->speedPrices,
            (std::vector<int>{0, 200, 400, 600, 800, 1000, 1200, 1400, 1600, 1800}));
  EXPECT_EQ(um->reviveTimePrices, um->speedPrices);
  // The value tables have one entry more than the prices, so ten steps span the range: entry 4 is
  // 1 + 0.25 * 4 / 10 = 1.1, and entry 5 of the displayed scale is 10 + 5 * 5 / 10 = 12.5.
  ASSERT_EQ(um->speedValues.size(), 11u);
  EXPECT_FLOAT_EQ(um->speedValues.front(), 1.0f);
  EXPECT_FLOAT_EQ(um->speedValues[4], 1.1f);
  EXPECT_FLOAT_EQ(um->speedValues.back(), 1.25f);
  ASSERT_EQ(um->speedHumanScales.size(), 11u);
  EXPECT_FLOAT_EQ(um->speedHumanScales.front(), 10.0f);
  EXPECT_FLOAT_EQ(um->speedHumanScales[5], 12.5f);
  EXPECT_FLOAT_EQ(um->speedHumanScales.back(), 15.0f);
  ASSERT_EQ(um->reviveTimeValues.size(), 11u);
  EXPECT_FLOAT_EQ(um->reviveTimeValues.front(), 4.0f) << "revive time falls from the longest";
  EXPECT_FLOAT_EQ(um->reviveTimeValues[5], 3.0f);
  EXPECT_NEAR(um->reviveTimeValues.back(), 2.0f, 1e-6f);
}

TEST_F(Upgrades, PricesRoundDownAndTheSpeedCapIgnoresTheLevelData) {
  Build();
  um->speedUpgradesCount = 4;
  um->minSpeedPrice = 50;
  um->maxSpeedPrice = 1000;
  um->maxSpeedValue = 3.0f;
  um->reviveUpgradesCount = -1;
  Start();
  // Four prices make three steps: 50 + 950 / 3 is 366.67 and 50 + 1900 / 3 is 683.33. Both lose
  // their fraction, while the two ends stay exact.
  EXPECT_EQ(um->speedPrices, (std::vector<int>{50, 366, 683, 1000}));
  // The set-up overwrites the 3.0 assigned above, so a speed cap put on the component has no
  // effect; the cap has to be changed in the code.
  EXPECT_FLOAT_EQ(um->maxSpeedValue, 1.25f);
  EXPECT_FLOAT_EQ(um->speedValues.back(), 1.25f);
  EXPECT_TRUE(um->reviveTimeValues.empty()) << "a negative count builds nothing";
  EXPECT_TRUE(um->reviveTimePrices.empty());
}

TEST_F(Upgrades, WorldSpeedGrowsWithThePlayerLevelUpToTheCap) {
  // Speed rises in a straight line over the 39 steps from level 1 to level 40: level 21 gives 1 +
  // 0.25 * 20 / 39, about 1.128. Levels outside the range are held at its ends, so 0 counts as 1
  // and 500 as 40.
  const struct {
    int level;
    float speed;
  } cases[] = {{1, 1.0f},   {0, 1.0f},   {21, 1.0f + 0.25f * 20.0f / 39.0f},
               {40, 1.25f}, {41, 1.25f}, {500, 1.25f}};
  Build();
  for (const auto& c : cases) {
    Start(c.level);
    EXPECT_FLOAT_EQ(um->thisWorldSpeed, c.speed) << "level " << c.level;
  }
  // Run after the higher levels, so a speed that built up from one set-up to the next would show
  // here.
  Start(1);
  EXPECT_EQ(um->thisWorldSpeed, 1.0f) << "exactly 1 on the first level";
}

TEST_F(Upgrades, SetUpShowsTheGemsTheValuesAndTheNextPrices) {
  store->set_int(keys::GemsCount, 950);
  store->set_int(keys::SpeeedUpgradeLevel, 3);
  Start();
  EXPECT_TRUE(gemCounter->active_self());
  EXPECT_EQ(gemText->text, "950");
  // The text is the displayed scale, not the multiplier: entry 3 is 10 + 5 * 3 / 10 = 11.5. The
  // runner would get 1.075 for the same level.
  EXPECT_EQ(speed.value->text, "11.5");
  EXPECT_EQ(speed.cost->text, "800") << "level 3 -> 4 costs speedPrices[4]";
  EXPECT_EQ(revive.value->text, "4.0");
  EXPECT_EQ(revive.cost->text, "200") << "the first step costs speedPrices[1], never [0]";
  // Only the hand's own flag is read, because its parent starts hidden and the tutorial is already
  // over in this test.
  EXPECT_TRUE(secondHand->active_self());
  for (const UpgradeWidgets* u : {&speed, &revive}) {
    EXPECT_TRUE(u->shown());
    EXPECT_TRUE(u->clickable());
    EXPECT_TRUE(u->gems->active_self());
    EXPECT_FALSE(u->ads->active_self());
    EXPECT_FALSE(u->maxed->active_self());
  }
}

TEST_F(Upgrades, TheRunnerGetsTheValuesOfTheStoredLevels) {
  store->set_int(keys::SpeeedUpgradeLevel, 4);
  store->set_int(keys::ReviveTimeLevel, 5);
  Start();
  PersScript* player = AddRunner("Player", true);
  um->UpdateSpeedInfo(player, false);
  um->UpdateReviveTimeInfo(player, false);
  EXPECT_FLOAT_EQ(player->targetSpeedMultiplier, 1.1f);
  EXPECT_FLOAT_EQ(player->reviveTime, 3.0f);
}

TEST_F(Upgrades, BuyingWithGemsWritesTheGemsAndTheLevelAtOnce) {
  store->set_int(keys::GemsCount, 500);
  Start();
  PersScript* player = AddRunner("Player", true);
  // A value no table holds, so the 4.0 expected further down proves that the speed purchase wrote
  // the revive time as well.
  player->reviveTime = 99.0f;
  um->OnUpgradeButtonClicked(UpgradeKind::Speed);
  // No frame in between: both keys are in the store when the click returns.
  EXPECT_EQ(Gems(), 300);
  EXPECT_EQ(SpeedLevel(), 1);
  EXPECT_EQ(um->gemCount, 300);
  EXPECT_EQ(gemText->text, "300");
  EXPECT_EQ(speed.value->text, "10.5");
  EXPECT_EQ(speed.cost->text, "400");
  EXPECT_FLOAT_EQ(player->targetSpeedMultiplier, 1.025f);
  EXPECT_FLOAT_EQ(player->reviveTime, 4.0f) << "a speed purchase hands over the revive time too";
  EXPECT_EQ(ads.count("show_rewarded"), 0);

  um->OnUpgradeButtonClicked(UpgradeKind::ReviveTime);
  EXPECT_EQ(Gems(), 100);
  EXPECT_EQ(ReviveLevel(), 1);
  EXPECT_EQ(revive.value->text, "3.8");
  EXPECT_FLOAT_EQ(player->reviveTime, 3.8f);
  player->targetSpeedMultiplier = 0.0f;
  // Only the manager's own count is raised; the store still holds 100, less than the 400 this step
  // costs. That the purchase goes through shows that affordability is judged by gemCount.
  um->gemCount = 1000;
  um->OnUpgradeButtonClicked(UpgradeKind::ReviveTime);
  EXPECT_FLOAT_EQ(player->targetSpeedMultiplier, 1.025f)
      << "a revive purchase re-applies the speed";
}

// Buying stops at level 9, the last index of the ten prices. From level 8 the step costs
// speedPrices[9] = 1800 and leaves 8200 gems. The last value, shown as 15.0, is reached by no
// purchase.
TEST_F(Upgrades, TheLastBuyableLevelIsNMinusOneAndTheButtonThenShowsMaxed) {
  store->set_int(keys::GemsCount, 10000);
  store->set_int(keys::SpeeedUpgradeLevel, 8);
  Start();
  EXPECT_EQ(speed.cost->text, "1800");
  um->OnUpgradeButtonClicked(UpgradeKind::Speed);
  EXPECT_EQ(SpeedLevel(), 9);
  EXPECT_EQ(Gems(), 8200);
  EXPECT_EQ(speed.value->text, "14.5") << "values hold one entry more than can be bought";
  EXPECT_TRUE(um->SpeedMaxed());
  EXPECT_FALSE(speed.button->enabled());
  EXPECT_FALSE(speed.graphic->enabled());
  EXPECT_TRUE(speed.maxed->active_self());
  EXPECT_FALSE(speed.gems->active_self());
  EXPECT_FALSE(speed.ads->active_self());
  EXPECT_FALSE(um->SpeedAnimationPlaying());
  EXPECT_FALSE(speed.attention->active_self());

  // The handler is called directly, past the disabled button, so the manager has to refuse the
  // maxed upgrade itself.
  um->OnUpgradeButtonClicked(UpgradeKind::Speed);
  EXPECT_EQ(SpeedLevel(), 9);
  EXPECT_EQ(Gems(), 8200);
  // A video becoming available reruns the checks; the maxed look stays.
  ads.set_rewarded_available(true);
  frames(61);
  EXPECT_TRUE(um->rewardedVideosAreReady);
  EXPECT_FALSE(speed.gems->active_self());
  EXPECT_TRUE(speed.maxed->active_self());
  EXPECT_FALSE(um->SpeedAnimationPlaying());
  // Revive time is affordable with 8200 gems and keeps its price although a video is now ready:
  // the video is offered only when the gems do not suffice.
  EXPECT_TRUE(revive.gems->active_self());
}

// The clamp goes to the ends of the value table, 0 and 10, not to the last buyable level 9. It
// touches only the manager's copy, so the stored numbers stay as they were found.
TEST_F(Upgrades, AStoredLevelPastTheTableIsClampedButNotRewritten) {
  store->set_int(keys::SpeeedUpgradeLevel, 15);
  store->set_int(keys::ReviveTimeLevel, -3);
  Start();
  EXPECT_EQ(um->speedLevel, 10);
  EXPECT_EQ(speed.value->text, "15.0");
  EXPECT_TRUE(speed.maxed->active_self());
  EXPECT_EQ(um->reviveTimeLevel, 0);
  EXPECT_EQ(revive.value->text, "4.0");
  EXPECT_EQ(SpeedLevel(), 15);
  EXPECT_EQ(ReviveLevel(), -3);
}

TEST_F(Upgrades, WithoutGemsAndWithoutAVideoTheButtonIsGreyedAndTheHoldHintFollows) {
  const struct {
    int level;
    bool hint;
  } cases[] = {{6, true}, {7, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.level);
    // The first case leaves the hint showing, so it is hidden by hand before the second one. On
    // the first pass um is still null and Start builds the widgets.
    if (um) holdHint->set_active(false);
    Start(c.level);
    EXPECT_FALSE(speed.clickable());
    EXPECT_TRUE(speed.shown());
    EXPECT_TRUE(speed.gems->active_self());
    EXPECT_FALSE(speed.ads->active_self());
    // This call goes past the greyed button, so the manager itself must see that there are neither
    // gems nor a video, and leave the store untouched.
    um->OnUpgradeButtonClicked(UpgradeKind::Speed);
    EXPECT_EQ(ads.count("show_rewarded"), 0) << "no video without an offer";
    EXPECT_EQ(SpeedLevel(), -1);
    // Split into 59 and 2 frames to catch the hint on both sides of the one-second mark; at level
    // 7 it stays hidden after the wait too.
    frames(59);
    EXPECT_FALSE(holdHint->active_self()) << "the hint waits a second";
    frames(2);
    EXPECT_EQ(holdHint->active_self(), c.hint);
  }
}

TEST_F(Upgrades, WithoutGemsAWatchedVideoBuysOneLevelAndTheOfferIsGoneForThatUpgradeOnly) {
  ads.set_rewarded_available(true);
  Start();
  EXPECT_TRUE(um->rewardedVideosAreReady);
  EXPECT_TRUE(speed.clickable());
  EXPECT_TRUE(speed.ads->active_self());
  EXPECT_FALSE(speed.gems->active_self());

  um->OnUpgradeButtonClicked(UpgradeKind::Speed);
  EXPECT_TRUE(um->adsCalled);
  ASSERT_EQ(ads.held.size(), 1u);
  // The purchase happens inside this callback, with no frame needed: the flag is released, the
  // level stored and the button redrawn before it returns.
  ads.held[0](true);
  EXPECT_FALSE(um->adsCalled);
  EXPECT_TRUE(um->speedAdWatched);
  EXPECT_EQ(SpeedLevel(), 1);
  EXPECT_EQ(um->gemCount, 0) << "a video costs no gems";
  // The next level costs 400 and there are no gems; with the video used up, nothing is left to pay
  // with.
  EXPECT_FALSE(speed.clickable());
  EXPECT_TRUE(speed.gems->active_self());
  EXPECT_FALSE(speed.ads->active_self());
  EXPECT_TRUE(revive.clickable()) << "revive time still offers its video";
  EXPECT_TRUE(revive.ads->active_self());

  // A skipped video takes the offer away too, and buys nothing.
  um->OnUpgradeButtonClicked(UpgradeKind::ReviveTime);
  ASSERT_EQ(ads.held.size(), 2u);
  // Passing false stands for a skipped video. The offer is marked as used before knowing whether
  // it pays, so a player gets one try for each upgrade, watched or not.
  ads.held[1](false);
  EXPECT_TRUE(um->reviveTimeAdWatched);
  EXPECT_EQ(ReviveLevel(), -1);
  EXPECT_FALSE(revive.clickable());
  EXPECT_TRUE(revive.gems->active_self());
  um->OnUpgradeButtonClicked(UpgradeKind::ReviveTime);
  EXPECT_EQ(ads.count("show_rewarded"), 2) << "no second video for the same upgrade";
}

TEST_F(Upgrades, AVideoWhoseAnswerNeverComesAsksForNoSecondOneAndLeavesTheGameSafe) {
  ads.set_rewarded_available(true);
  Start();
  um->OnUpgradeButtonClicked(UpgradeKind::Speed);
  // Five seconds without an answer change nothing, as the request has no time limit. The pending
  // flag is shared, so it blocks the video of the other upgrade as well.
  frames(300);
  um->OnUpgradeButtonClicked(UpgradeKind::Speed);
  um->OnUpgradeButtonClicked(UpgradeKind::ReviveTime);
  EXPECT_EQ(ads.count("show_rewarded"), 1);
  EXPECT_TRUE(um->adsCalled) << "stays set until the scene is loaded again";
  EXPECT_EQ(SpeedLevel(), -1);
  EXPECT_EQ(ReviveLevel(), -1);
  EXPECT_FALSE(um->speedAdWatched);

  // The answer after the manager is gone (the scene was left) is dropped.
  w.destroy_now(um->object());
  ads.held[0](true);
  EXPECT_EQ(SpeedLevel(), -1);
  frames(2);
}

TEST_F(Upgrades, ASpeedPurchaseSlowsTheBotsOnThatLevelUntilItIsWon) {
  store->set_int(keys::GemsCount, 1000);
  // Level 45 is past the speed cap, so the world speed is 1.25 and the bounds below can be worked
  // out: 0.9 and 0.95 of it are 1.125 and 1.1875.
  Start(45);
  PersScript* left = AddRunner("Left", false);
  AddRunner("Player", true);
  PersScript* right = AddRunner("Right", false);
  // The bots get the world speed by hand, as the race controller that holds the level is inactive
  // here.
  left->targetSpeedMultiplier = right->targetSpeedMultiplier = um->thisWorldSpeed;

  um->OnUpgradeButtonClicked(UpgradeKind::ReviveTime);
  EXPECT_EQ(left->targetSpeedMultiplier, 1.25f) << "revive time slows nobody";
  EXPECT_EQ(store->get_int(keys::LastSlowLevel, -1), -1);

  um->OnUpgradeButtonClicked(UpgradeKind::Speed);
  EXPECT_EQ(store->get_int(keys::LastSlowLevel), 45);
  for (PersScript* bot : {left, right}) {
    EXPECT_GE(bot->targetSpeedMultiplier, 1.25f * 0.9f - 1e-6f);
    EXPECT_LE(bot->targetSpeedMultiplier, 1.25f * 0.95f + 1e-6f);
  }

  // The race is lost and the level starts again: slowed again.
  left->targetSpeedMultiplier = right->targetSpeedMultiplier = 1.25f;
  // Moving the clock changes the seed, so the new draw may differ from the first; the checks only
  // ask that both bots are slower than the world speed.
  clock.advance(3.7);
  um->CheckSlowLevel();
  EXPECT_LT(left->targetSpeedMultiplier, 1.25f);
  EXPECT_LT(right->targetSpeedMultiplier, 1.25f);

  // Another level is not slowed.
  left->targetSpeedMultiplier = 1.25f;
  race->level = 46;
  um->CheckSlowLevel();
  EXPECT_EQ(left->targetSpeedMultiplier, 1.25f);

  // A win clears it.
  race->level = 45;
  um->CancelSlowLevel();
  // Cancelling writes 0 and does not remove the key: with -1 as the default, a missing key would
  // read differently.
  EXPECT_EQ(store->get_int(keys::LastSlowLevel, -1), 0);
  um->CheckSlowLevel();
  EXPECT_EQ(left->targetSpeedMultiplier, 1.25f);
}

// Equal results show two things: the random factor comes from a seed that is the same at the same
// clock time, and the slowdown does not build on the bot's current speed, or a second call would
// slow it further.
TEST_F(Upgrades, TheSlowdownDrawsFromTheClockSeedSoARunRepeats) {
  Start(10);
  PersScript* bot = AddRunner("Left", false);
  clock.advance(12.345);
  um->SlowDownBots();
  const float first = bot->targetSpeedMultiplier;
  um->SlowDownBots();
  EXPECT_EQ(bot->targetSpeedMultiplier, first) << "same tick, same seed";
  EXPECT_LE(first, um->maxSpeedValue);
}

TEST_F(Upgrades, OnAFreshInstallUnaffordableButtonsHideAndTheFirstAffordableOneShowsTheTutorial) {
  store->set_int(keys::ButtonTutorialShown, 0);
  // A video is ready, yet the buttons stay hidden: before the tutorial is done only gems count,
  // and the video offer does not keep a button on screen.
  ads.set_rewarded_available(true);
  Start();
  EXPECT_FALSE(speed.shown());
  EXPECT_FALSE(revive.shown());
  EXPECT_FALSE(tutorialBack->active_self());
  // Gems arriving later in the same scene load do not bring it back.
  um->gemCount = 1000;
  um->CheckSpeedPrice();
  EXPECT_FALSE(speed.shown());
}

TEST_F(Upgrades, TheFirstPurchaseEndsTheTutorialForGood) {
  store->set_int(keys::ButtonTutorialShown, 0);
  // Enough for exactly one step: 300 - 200 leaves 100, short of the next price of 400, so the
  // button ends up greyed.
  store->set_int(keys::GemsCount, 300);
  Build();
  holdHint->set_active(true);
  Start();
  EXPECT_TRUE(speed.shown());
  EXPECT_TRUE(tutorialBack->active_self());
  EXPECT_TRUE(tutorialHand->active_in_hierarchy());
  EXPECT_TRUE(secondHand->active_in_hierarchy());
  EXPECT_FALSE(holdHint->active_self()) << "the hold hint gives way to the tutorial";

  um->OnUpgradeButtonClicked(UpgradeKind::Speed);
  EXPECT_EQ(store->get_int(keys::ButtonTutorialShown), 1);
  EXPECT_FALSE(tutorialBack->active_self());
  EXPECT_FALSE(tutorialHand->active_self());
  // Now unaffordable, and no longer hidden for it.
  EXPECT_TRUE(speed.shown());
  EXPECT_FALSE(speed.clickable());
}

TEST_F(Upgrades, TheAttentionPulsePlaysWhileAffordableAndThePurchaseReactionRestarts) {
  store->set_int(keys::GemsCount, 600);
  Start();
  AddRunner("Player", true);
  EXPECT_TRUE(um->SpeedAnimationPlaying());
  EXPECT_TRUE(speed.attention->active_self());
  frames(20);
  EXPECT_GT(speed.attention->local_scale().x, 1.0f) << "the stand-in pulses";

  um->OnUpgradeButtonClicked(UpgradeKind::Speed);  // 400 left: the next 400 is affordable
  // A copy of the handle is kept because the next purchase replaces the one in the manager, and
  // the old routine must still be asked whether it was stopped.
  const eng::RoutineHandle first = um->animationRoutine;
  EXPECT_TRUE(first.running());
  EXPECT_FALSE(reaction->active_self()) << "the reaction starts on the next frame";
  frames(1);
  EXPECT_TRUE(reaction->active_self());
  um->OnUpgradeButtonClicked(UpgradeKind::Speed);  // 0 left
  EXPECT_FALSE(first.running()) << "a new purchase stops the previous reaction";
  EXPECT_TRUE(um->animationRoutine.running());
  EXPECT_FALSE(um->SpeedAnimationPlaying());
  EXPECT_FALSE(speed.attention->active_self());
  // The pulse changes the scale, so stopping it has to restore exactly 1; otherwise the decoration
  // would keep whatever size it had at that moment.
  EXPECT_EQ(speed.attention->local_scale().x, 1.0f);
  frames(65);
  EXPECT_FALSE(reaction->active_self());
}

// The purchase itself does not depend on a runner. Without one the level is still stored, but no
// reaction routine is started, so the handle stays invalid and the reaction object hidden.
TEST_F(Upgrades, WithoutAPlayerRunnerAPurchaseSkipsTheRunnerReaction) {
  store->set_int(keys::GemsCount, 200);
  Start();
  um->OnUpgradeButtonClicked(UpgradeKind::Speed);
  EXPECT_EQ(SpeedLevel(), 1);
  EXPECT_FALSE(um->animationRoutine.valid());
  frames(2);
  EXPECT_FALSE(reaction->active_self());
}

TEST_F(Upgrades, TheGameScreenButtonsReachTheManagerThroughTheEventHandler) {
  w.create_object("UIManager")->add<UIManager>();
  w.create_object("UIEventHandler")->add<UIEventHandler>();
  store->set_int(keys::GemsCount, 400);
  Start();
  eng::Object* s = w.create_object("GameScreen");
  s->set_active(false);
  auto* screen = s->add<GameScreen>();
  screen->speedUpgradeButton = speed.button;
  screen->reviveTimeUpgradeButton = revive.button;
  s->set_active(true);
  // Enabling the screen connects its buttons to the event handler, so the handler and the fields
  // above have to be in place first. Each click then costs 200 of the 400 gems.
  screen->EnableScreen();
  speed.button->on_click().invoke();
  revive.button->on_click().invoke();
  EXPECT_EQ(SpeedLevel(), 1);
  EXPECT_EQ(ReviveLevel(), 1);
  EXPECT_EQ(Gems(), 0);
}

TEST_F(Upgrades, EconomyVariantsCountOnlyBeforeTheTablesAreBuilt) {
  Build();
  eng::Object* o = w.create_object("Variants");
  auto* variants = o->add<UpgradesVariansManager>();
  variants->SetGameEconomyVariants();  // no variants: nothing changes
  EXPECT_EQ(um->reviveUpgradesCount, 10);
  ReviveTimeVariant v;
  v.variantName = "Short";
  v.reviveUpgradesCount = 4;
  v.minReviveTimeValue = 1.6f;
  v.maxReviveTimeValue = 3.2f;
  v.minReviveTimePrice = 0;
  v.maxReviveTimePrice = 300;
  // Two variants are listed, and the numbers of the first one are those that reach the manager.
  variants->reviveTimeVariants = {v, ReviveTimeVariant{}};
  // This has to come before Start, because the tables are built there from the counts and limits
  // set here. With four prices from 0 to 300 the step is 300 / 3 = 100, and the revive time starts
  // at the longest value, 3.2.
  variants->SetGameEconomyVariants();  // the manager is still inactive
  Start();
  EXPECT_EQ(um->reviveTimePrices, (std::vector<int>{0, 100, 200, 300}));
  EXPECT_FLOAT_EQ(um->reviveTimeValues.front(), 3.2f);
  EXPECT_FLOAT_EQ(um->reviveTimeValues.back(), 1.6f);
  EXPECT_EQ(revive.value->text, "3.2");
}

}  // namespace
