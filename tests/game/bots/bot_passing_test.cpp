// How a bot gets through long obstacles once its window opened (stoppers,
// a moving follow point, intermediate areas with windows of their own,
// moving platforms), and the jump-gameplay driver.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/object.h"
#include "game/obstacles/LevelObstacleSettings.h"
#include "tests/game/bots/bot_fixture.h"

namespace bot_test {
namespace {

using Level = EBotDifficultyLevel;

// Brings a bot up to an obstacle whose loop time is parked outside its window, so a test sees
// which rule lets the bot in and what stops it inside. MakeObstacle() comes first, then the test
// sets the obstacle's rules, then Arrive() takes the bot there. The answer is read from
// mouseHolded: true means the bot runs, and Step() then moves it on by 10/60 of a unit.
struct BotPassing : BotWorld {
  PersScript* bot = nullptr;
  ObstacleStateHandler* h = nullptr;

  // A bot through the window of a 10-unit obstacle at 20 whose windows are
  // shut (t outside them): only the obstacle's own rules open the way.
  void Arrive() {
    bot = AddBot(Profile(Level::Normal));
    // The start safe zone spans 16 to 19 for this obstacle; the extra step gives the driver one
    // frame to decide about going in. A failed assertion leaves just this helper, so the tests
    // assert the state again after calling it.
    ASSERT_TRUE(UntilState(bot, EBotState::InStartSafeZone));
    Step(bot);
  }
  void MakeObstacle() {
    h = AddObstacle(20.0f, 10.0f, {Window(0.5f, 1.0f)});
    // The loop is safe from 0.5 to 1, so 1.5 is shut, and it stays there until a test changes it.
    h->CurrentAnimationTime = 1.5f;
  }
};

TEST_F(BotPassing, AStopperNearTheBotHoldsItBackInsideTheObstacle) {
  MakeObstacle();
  h->StopNearObject = true;
  h->HorizontalStopRange = 2.0f;
  h->VerticalStopRange = 1.0f;
  eng::Object* stopper = w.create_object("Stopper");
  h->StopperObjects.emplace_back(stopper);
  stopper->set_position({1.0f, 0.5f, 1.0f});
  Arrive();
  ASSERT_EQ(bot->BotState, EBotState::RunningThroughObstacle)
      << "a stopper obstacle lets the bot in whatever the loop";

  struct Case {
    eng::vec3 at;
    bool held;
  };
  // The bot's object stays at the origin, so these are offsets from it. The bot stops when the
  // stopper is within 2 units horizontally and within 1 vertically: 1.5 up or 2.5 ahead breaks one
  // of the two and lets it run, while -1.2, -0.8, 1.2 meets both, as the sign does not matter.
  for (const Case& c : {Case{{1.0f, 0.5f, 1.0f}, false}, Case{{0.0f, 1.5f, 0.0f}, true},
                        Case{{0.0f, 0.0f, 2.5f}, true}, Case{{-1.2f, -0.8f, 1.2f}, false}}) {
    SCOPED_TRACE(testing::Message() << "stopper at " << c.at.x << ", " << c.at.y << ", " << c.at.z);
    stopper->set_position(c.at);
    Step(bot);
    EXPECT_EQ(bot->mouseHolded, c.held);
  }
}

TEST_F(BotPassing, AFollowingBotStaysBehindAPointMovingThroughTheObstacle) {
  MakeObstacle();
  h->DynamicFollowSpeed = true;
  // The point covers 19 to 31, from the safe zone's end to the passed mark, in 2 seconds. That is
  // 6 units per second against the bot's 10, so the bot has to catch up and wait.
  h->FollowTime = 2.0f;
  h->Settings[0].SafeTimings.clear();
  Arrive();
  ASSERT_EQ(bot->BotState, EBotState::RunningThroughObstacle);
  const ObstacleSettings& s = h->Settings[0];

  bool heldBack = false;
  for (int i = 0; i < 6 * 60 && bot->BotState == EBotState::RunningThroughObstacle; ++i) {
    // This is where the previous step left the bot. It was behind the point when that step decided
    // and then moved up to 0.17 units, so the bound below allows one frame's travel.
    const float before = bot->overallDistance;
    Step(bot);
    // The share of FollowTime gone by: at 0.5 the point is at 19 + 12 * 0.5 = 25.
    const float k = bot->DynamicObstacleTimer / h->FollowTime;
    if (k <= 1.0f) {
      const float point =
          s.SafeZoneEndDistance + (s.ObstacleEndDistance - s.SafeZoneEndDistance) * k;
      EXPECT_LE(before, point + kSpeed * kFrame + 1e-4f) << "frame " << i;
      heldBack = heldBack || !bot->mouseHolded;
    } else {
      EXPECT_TRUE(bot->mouseHolded) << "runs freely once the point is through";
    }
  }
  EXPECT_TRUE(heldBack) << "the bot is faster than the point";
  EXPECT_NE(bot->BotState, EBotState::RunningThroughObstacle);
}

TEST_F(BotPassing, AnIntermediateAreaHoldsTheBotUntilItsOwnWindowOpens) {
  MakeObstacle();
  // With no windows left the obstacle itself lets the bot in, so what stops it later is the area
  // with its own timing.
  h->Settings[0].SafeTimings.clear();
  OstacleIntermediateArea area;
  area.RunTimings = {Window(0.5f, 1.0f)};
  area.AreaStartDistance = 21.0f;
  area.AreaEndDistance = 23.0f;
  h->IntermediateAreas.push_back(area);
  Arrive();
  ASSERT_EQ(bot->BotState, EBotState::RunningThroughObstacle);

  ASSERT_TRUE(StepUntil(
      bot, [&] { return !bot->mouseHolded; }, 3.0f));
  EXPECT_TRUE(bot->InsideArea);
  EXPECT_GT(bot->overallDistance, 21.0f);
  EXPECT_LT(bot->overallDistance, 23.0f);
  Step(bot);
  EXPECT_FALSE(bot->mouseHolded) << "waits in the area while its window is shut";

  // 0.75 lies in the area's window. Going on moves IntermediateAreaIndex past this area, which is
  // why shutting the window again at 1.5 no longer stops a bot that is still short of 23.
  h->CurrentAnimationTime = 0.75f;
  Step(bot);
  EXPECT_TRUE(bot->mouseHolded);
  EXPECT_EQ(bot->IntermediateAreaIndex, 1);
  h->CurrentAnimationTime = 1.5f;
  StepUntil(
      bot, [&] { return bot->overallDistance > 23.0f; }, 1.0f);
  EXPECT_TRUE(bot->mouseHolded) << "an area passed does not count again";
  EXPECT_FALSE(bot->InsideArea);
}

TEST_F(BotPassing, OnMovingPlatformsTheBotGoesFromEachStartMarkerToItsStopMarker) {
  MakeObstacle();
  h->FollowPlatforms = true;
  eng::Object* start = w.create_object("Start");
  eng::Object* stop = w.create_object("Stop");
  ObstacleMovingPlatformSettings platform;
  platform.StartRunWnenCloseTransform = start;
  platform.StopAfterTransform = stop;
  platform.StartRunRange = 1.0f;
  platform.StopRunRange = 1.0f;
  // Both platforms share one pair of markers, so moving the pair sets the scene for whichever
  // platform the bot has got to. Its progress carries over from case to case, so the cases below
  // depend on their order.
  h->MovingPlatforms = {platform, platform};
  start->set_position({2.0f, 0.0f, 4.0f});
  stop->set_position({0.0f, 0.0f, 8.0f});
  Arrive();
  ASSERT_EQ(bot->BotState, EBotState::RunningThroughObstacle)
      << "platforms let the bot in whatever the loop";

  // The bot's own object stays at the origin facing +Z; the markers move.
  struct Case {
    const char* what;
    eng::vec3 start, stop;
    bool trapped;
    bool held;
    int platformIndex;
  };
  // Distance is taken along the bot's forward axis, here z: a start marker at 3, 1, 0.5 counts as
  // 0.5 away, inside the range of 1, and a stop marker at -2, 0, -0.5 counts as reached.
  const Case cases[] = {
      {"the platform is not there yet", {2.0f, 0.0f, 4.0f}, {0.0f, 0.0f, 8.0f}, false, false, 0},
      {"trapped, a bot keeps going", {2.0f, 0.0f, 4.0f}, {0.0f, 0.0f, 8.0f}, true, true, 0},
      {"level with the start, whatever the side",
       {3.0f, 1.0f, 0.5f},
       {0.0f, 0.0f, 8.0f},
       false,
       true,
       0},
      {"reached, it rides on", {0.0f, 0.0f, -6.0f}, {0.0f, 0.0f, 5.0f}, false, true, 0},
      {"at the stop marker: the next platform",
       {0.0f, 0.0f, -6.0f},
       {-2.0f, 0.0f, -0.5f},
       false,
       false,
       1},
      {"the next one is not there yet", {0.0f, 0.0f, 3.0f}, {0.0f, 0.0f, 8.0f}, false, false, 1},
      {"reached and left at once", {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.5f}, false, false, 2},
      {"past the last platform it runs", {0.0f, 0.0f, 9.0f}, {0.0f, 0.0f, 9.0f}, false, true, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    start->set_position(c.start);
    stop->set_position(c.stop);
    bot->trappedB = c.trapped;
    Step(bot);
    EXPECT_EQ(bot->mouseHolded, c.held);
    EXPECT_EQ(bot->MovingPlatformIndex, c.platformIndex);
    ASSERT_EQ(bot->BotState, EBotState::RunningThroughObstacle);
  }
}

TEST_F(BotPassing, InjuryRulesEndTheObstacleOrKeepTheBotRunning) {
  MakeObstacle();
  h->StopNearObject = true;
  h->HorizontalStopRange = h->VerticalStopRange = 5.0f;
  eng::Object* stopper = w.create_object("Stopper");
  h->StopperObjects.emplace_back(stopper);
  Arrive();
  ASSERT_EQ(bot->BotState, EBotState::RunningThroughObstacle);
  Step(bot);
  EXPECT_FALSE(bot->mouseHolded) << "held back by the stopper";

  h->RunIfInjured = true;
  bot->injuredB = true;
  Step(bot);
  EXPECT_EQ(bot->BotState, EBotState::RunningThroughObstacle);

  // With both flags set, finishing wins. The bot is still far short of the passed mark at 31, so
  // it is the injury that ends the obstacle. The index moves on one step later, from the end safe
  // zone.
  h->FinishObstacleIfInjured = true;
  Step(bot);
  EXPECT_EQ(bot->BotState, EBotState::InEndSafeZone);
  Step(bot);
  EXPECT_EQ(bot->currentObstacleIndex, 1);
}

// Drives the jump logic instead of ProcessBotLogic(). Frame() does not move the bot: JumpsAt()
// puts it at a distance, reports a trigger contact and lets one frame decide.
struct JumpBot : BotWorld {
  PersScript* bot = nullptr;
  BotLevelSettings* profile = nullptr;

  void SetUp() override {
    BotWorld::SetUp();
    profile = Profile(Level::Normal);
    profile->MinJumpFailsOnLevel = 2;
    bot = AddBot(profile);
    bot->jumpGameplay = true;
    bot->finishDistance = 100.0f;
  }
  void Frame() {
    w.frame(kFrame);
    clock.advance(kFrame);
    bot->ProcessBotJumpLogic();
  }
  // A trigger met this frame; true when the bot jumped at it.
  bool JumpsAt(float distance, int injuries) {
    bot->overallDistance = distance;
    bot->JumpObstacleFailCount = injuries;
    // A jump clears mayJump, so it is set again before the contact and its loss is the sign of a
    // jump.
    bot->mayJump = true;
    bot->OnEnterJumpTrigger(nullptr);
    Frame();
    return !bot->mayJump;
  }
};

TEST_F(JumpBot, InTheLastFifthABotJumpsOnlyOnceItWasHurtOftenEnough) {
  w.create_object("Level")->add<LevelObstacleSettings>();
  Frame();
  EXPECT_TRUE(bot->mouseHolded) << "a jump-gameplay bot runs all the time";
  EXPECT_TRUE(bot->mayJump) << "no trigger, no jump";

  struct Case {
    float distance;
    int injuries;
    bool jumps;
  };
  // With the finish at 100 the last fifth starts at 80, and 80 itself belongs to it. From there
  // the injuries must reach MinJumpFailsOnLevel, 2 here, so 1 is too few.
  for (const Case& c : {Case{50.0f, 0, true}, Case{79.0f, 0, true}, Case{80.0f, 0, false},
                        Case{85.0f, 1, false}, Case{85.0f, 2, true}, Case{95.0f, 3, true}}) {
    SCOPED_TRACE(testing::Message() << c.distance << " units, " << c.injuries << " injuries");
    EXPECT_EQ(JumpsAt(c.distance, c.injuries), c.jumps);
  }
  EXPECT_FALSE(log.contains(eng::LogLevel::Error, "Level Obstacle Settings not found!"));
}

TEST_F(JumpBot, WithoutTheLevelsSettingsTheErrorIsLoggedOnceAndTheFinalPartRuleIsOff) {
  Frame();
  Frame();
  // With the level's settings present, the final-part rule would refuse a jump at 90 without
  // injuries.
  EXPECT_TRUE(JumpsAt(90.0f, 0));
  int errors = 0;
  for (const eng::LogLine& line : log.lines())
    errors +=
        line.level == eng::LogLevel::Error && line.text == "Level Obstacle Settings not found!";
  EXPECT_EQ(errors, 1);
}

TEST_F(JumpBot, EachTriggerDecidesOnceAndIsForgottenHalfASecondAfterTheLastContact) {
  w.create_object("Level")->add<LevelObstacleSettings>();
  profile->JumpErrorProbability = 1.0f;
  Frame();
  EXPECT_FALSE(JumpsAt(10.0f, 0)) << "a bot that always misses";
  ASSERT_EQ(bot->JumpObstacles.size(), 1u);
  EXPECT_TRUE(bot->JumpObstacles[0].JumpCalculated);

  // Staying in the trigger keeps the first decision.
  profile->JumpErrorProbability = 0.0f;
  // The error probability is now 0, so a fresh decision would be a jump; the miss shows that the
  // stored one is used. The renewed contact adds no second record.
  EXPECT_FALSE(JumpsAt(10.0f, 0));
  ASSERT_EQ(bot->JumpObstacles.size(), 1u);

  // 25 frames are about 0.42 seconds, short of the limit; 10 more make 0.58 and pass it.
  for (int i = 0; i < 25; ++i) Frame();
  EXPECT_EQ(bot->JumpObstacles.size(), 1u);
  for (int i = 0; i < 10; ++i) Frame();
  EXPECT_TRUE(bot->JumpObstacles.empty());
  EXPECT_TRUE(JumpsAt(10.0f, 0)) << "met again, it decides anew";
}

}  // namespace
}  // namespace bot_test
