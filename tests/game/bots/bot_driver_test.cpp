// The bot driver's walk over the obstacles: collecting and skipping them,
// stopping in the safe zone and waiting for a window, the profile's errors,
// failed obstacles, random stops, catch-up, retries and the profile switch by
// distance, and the cases where the driver waits or does without.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tests/game/bots/bot_fixture.h"

namespace bot_test {
namespace {

using Level = EBotDifficultyLevel;

// Adds stepping helpers to the bot world. A held mouse (mouseHolded) means the bot runs, a
// released one that it stands, and the tests read the driver's decisions from that flag and from
// BotState.
struct BotDriver : BotWorld {
  // Every obstacle's loop stands at t.
  void SetLoopTime(float t) {
    // The handlers are looked up at the time of the call, so an obstacle added later keeps its own
    // loop time until the next call.
    for (ObstacleStateHandler* h : w.find_objects_of_type<ObstacleStateHandler>())
      h->CurrentAnimationTime = t;
  }
  void Steps(PersScript* bot, int n) {
    for (int i = 0; i < n; ++i) Step(bot);
  }
  // Steps until the bot's distance passes `distance`; false if it let go
  // after any of those frames.
  bool RunsWithoutStopping(PersScript* bot, float distance) {
    // The cap is 3600 frames, one minute at 60 frames a second, so a bot that makes no headway
    // cannot hang the test. A bot already past the distance passes without a step.
    for (int i = 0; i < 60 * 60 && bot->overallDistance <= distance; ++i) {
      Step(bot);
      if (!bot->mouseHolded) return false;
    }
    // Running out of frames while still holding counts as a failure too.
    return bot->overallDistance > distance;
  }
};

// Ten obstacles and two planned failures: numbers 0 to 7 must be entered while the window is open,
// 8 and 9 while it is closed. The loop time is set by hand, so each decision is seen against a
// window that does not move.
TEST_F(BotDriver, AProfileFailingTwoObstaclesGoesOutsideTheWindowsAtTheLastTwoOnly) {
  for (int i = 0; i < 10; ++i)
    AddObstacle(20.0f + 20.0f * static_cast<float>(i), 4.0f, {Window(0.5f, 1.0f)});
  BotLevelSettings* profile = Profile(Level::Stupid);
  profile->FailRandomObstacle = 2;
  PersScript* bot = AddBot(profile);

  for (int i = 0; i < 10; ++i) {
    SCOPED_TRACE("obstacle " + std::to_string(i));
    // 0.75 lies inside the window of 0.5 to 1.0. It is set before the bot arrives, so a bot
    // without a planned failure finds the window open.
    SetLoopTime(0.75f);
    ASSERT_TRUE(UntilState(bot, EBotState::InStartSafeZone));
    ASSERT_EQ(bot->currentObstacleIndex, i);
    // Half a second of frames, enough for a willing bot to set off and for an unwilling one to
    // show that it stays.
    Steps(bot, 30);
    const bool wentInWindow = bot->BotState == EBotState::RunningThroughObstacle;
    EXPECT_EQ(wentInWindow, i < 8);
    if (!wentInWindow) {
      EXPECT_EQ(bot->BotState, EBotState::InStartSafeZone);
      EXPECT_FALSE(bot->mouseHolded) << "waits while the window is open";
      // 1.5 is outside the window. For a planned failure the rule is reversed, so this is the
      // moment the bot goes.
      SetLoopTime(1.5f);
      Steps(bot, 2);
      EXPECT_EQ(bot->BotState, EBotState::RunningThroughObstacle) << "goes once it is closed";
    }
    // Waits for the driver to move on to the next obstacle; otherwise the next round could see the
    // state left over from this one.
    ASSERT_TRUE(StepUntil(bot, [&] { return bot->currentObstacleIndex == i + 1; }));
  }
  // Both planned failures have been used up.
  EXPECT_EQ(bot->FailedObstaclesCount, 0);
  EXPECT_TRUE(UntilState(bot, EBotState::RunningToFinish, 1.0f));
}

TEST_F(BotDriver, TheListIsSortedAndLosesTheOrderedSkipsFirstThenRandomOnes) {
  // Made out of track order, with an unconfigured one among them.
  ObstacleStateHandler* c = AddObstacle(60.0f, 4.0f, {});
  ObstacleStateHandler* a = AddObstacle(20.0f, 4.0f, {});
  ObstacleStateHandler* d = AddObstacle(80.0f, 4.0f, {});
  ObstacleStateHandler* b = AddObstacle(40.0f, 4.0f, {});
  // This handler gets no configuration and must not be counted: with no skips the list holds four
  // obstacles, not five.
  eng::Object* idle = w.create_object("Unconfigured", zones->object());
  idle->add<ObstacleStateHandler>();
  const std::vector<ObstacleStateHandler*> inOrder = {a, b, c, d};

  struct Case {
    int ordered, random;
    size_t kept;
  };
  // The kept count is four less both kinds of skips, but not below zero: one ordered and one
  // random leave 2, while two ordered and five random leave 0.
  for (const Case& k : {Case{0, 0, 4}, Case{1, 0, 3}, Case{3, 0, 1}, Case{6, 0, 0}, Case{0, 2, 2},
                        Case{1, 1, 2}, Case{2, 5, 0}}) {
    SCOPED_TRACE(testing::Message() << "ordered " << k.ordered << ", random " << k.random);
    BotLevelSettings* profile = Profile(Level::Normal);
    profile->IgnoreOrderedObstacleCount = k.ordered;
    PersScript* bot = AddBot(profile);
    // The ordered skips come from the profile, the random ones are set on the bot itself. Both
    // must be in place before the first step, which builds the list.
    bot->ObstacleSkipCount = k.random;
    Step(bot);
    ASSERT_EQ(bot->Obstacles.size(), k.kept);
    // The try counters run parallel to the shortened list, one zero for each obstacle kept.
    EXPECT_EQ(bot->TryCount, std::vector<int>(k.kept, 0));
    // Whatever was dropped at random, the rest keeps track order and none of
    // the ordered skips.
    std::vector<ObstacleStateHandler*> list;
    for (const auto& h : bot->Obstacles) list.push_back(h.get());
    EXPECT_TRUE(std::is_sorted(list.begin(), list.end(), [](auto* x, auto* y) {
      return x->StartDistance < y->StartDistance;
    }));
    // Capped at four because one case asks for six ordered skips and inOrder has four entries.
    for (int i = 0; i < std::min(k.ordered, 4); ++i) {
      EXPECT_EQ(std::count(list.begin(), list.end(), inOrder[static_cast<size_t>(i)]), 0);
    }
    // Without random skips the first one kept is known: with three ordered skips it is inOrder[3],
    // the obstacle at 80. With four or more the list is empty and has no front.
    if (k.random == 0 && k.ordered < 4) {
      EXPECT_EQ(list.front(), inOrder[static_cast<size_t>(k.ordered)]);
    }

    if (k.kept == 0) {
      EXPECT_EQ(bot->BotState, EBotState::RunningToFinish);
      EXPECT_TRUE(RunsWithoutStopping(bot, 100.0f)) << "straight to the finish";
    }
    w.destroy_now(bot->object());
  }
}

TEST_F(BotDriver, RandomStopsAreCheckedOnTheirIntervalAndLastTheirDrawnTime) {
  // Out of reach: the bot is on its way to an obstacle for the whole test.
  AddObstacle(1.0e6f, 4.0f, {});
  // Despite its name, RandomStopProbability is the chance of running on at a check: 0.8 gives a
  // stop at about one check in five.
  for (const float keepGoing : {0.5f, 0.8f}) {
    SCOPED_TRACE(testing::Message() << "RandomStopProbability " << keepGoing);
    BotLevelSettings* profile = Profile(Level::Stupid);
    profile->EnableRandomStop = true;
    profile->RandomStopCheckInterval = 3.0f;
    profile->RandomStopProbability = keepGoing;
    profile->RandomStopDurationMin = 0.5f;
    profile->RandomStopDurationMax = 2.0f;
    PersScript* bot = AddBot(profile);

    int checks = 0, stops = 0;
    int runningFrames = 0, releasedFrames = 0;
    float lastTimer = 0.0f;
    bool stopping = false;
    // About 3.6 s a check: 200 checks well inside 20 minutes of race.
    for (int frame = 0; frame < 20 * 60 * 60 && checks < 200; ++frame) {
      Step(bot);
      // The timer counts up and falls back when a check takes place, so a drop between two frames
      // marks a check.
      if (bot->RandomStopTimer < lastTimer) {
        ++checks;
        // The check clock runs only while the bot does not stop.
        EXPECT_GE(runningFrames, 179);
        EXPECT_LE(runningFrames, 182);
        runningFrames = 0;
      }
      lastTimer = bot->RandomStopTimer;
      if (!bot->mouseHolded) {
        // Counts the first released frame alone, so a long stop is still one stop.
        if (!stopping) ++stops;
        stopping = true;
        ++releasedFrames;
      } else {
        if (stopping) {
          // The length of a stop is measured once the bot holds again. It may overrun the longest
          // drawn time of 2 s by one frame, since a stop can end only on a frame.
          EXPECT_GE(releasedFrames * kFrame, 0.5f - 1e-4f);
          EXPECT_LE(releasedFrames * kFrame, 2.0f + kFrame + 1e-4f);
        }
        stopping = false;
        releasedFrames = 0;
        ++runningFrames;
      }
    }
    // Fails when the frame cap was reached first, which would leave too few checks for the rate
    // below.
    ASSERT_EQ(checks, 200);
    // With 200 checks the spread of the rate is about 0.035 at 0.5 and 0.028 at 0.8, so the
    // tolerance of 0.1 is nearly three times the larger one.
    EXPECT_NEAR(static_cast<float>(stops) / static_cast<float>(checks), 1.0f - keepGoing, 0.1f);
    w.destroy_now(bot->object());
  }
}

// Distances to the player are negative when the bot is behind. With the threshold at -10, a bot 15
// behind (-15) chases and one 5 behind (-5) does not.
TEST_F(BotDriver, ABotFarEnoughBehindThePlayerCatchesUpWithoutErrorsOrWaits) {
  ObstacleStateHandler* h = AddObstacle(20.0f, 4.0f, {Window(0.5f, 1.0f)});
  struct Case {
    const char* what;
    float playerAhead;
    bool ignoringTimers;
    bool chases;
  };
  for (const Case& c : {Case{"15 behind", 15.0f, false, true},
                        Case{"15 behind, ignoring the windows", 15.0f, true, true},
                        Case{"5 behind", 5.0f, true, false}}) {
    SCOPED_TRACE(c.what);
    BotLevelSettings* profile = Profile(Level::Normal);
    // The long wait and both errors are made certain here, so that a zero further down can come
    // only from the catch-up and not from a lucky draw.
    profile->MinExtraWaitInSafeZone = profile->MaxExtraWaitInSafeZone = 5.0f;
    profile->ObstacleTimingErrorProbability = 1.0f;
    profile->ObstacleTimingError = 0.25f;
    profile->SafeZonePositionErrorProbability = 1.0f;
    profile->SafeZonePositioningErrorMin = profile->SafeZonePositioningErrorMax = -2.0f;
    profile->ChaseByDistanceThreshold = true;
    profile->DistanceToStartChase = -10.0f;
    profile->ChaseIgnoringTimers = c.ignoringTimers;
    PersScript* bot = AddBot(profile);
    PersScript* player = AddPlayer(c.playerAhead);
    // The bot moves with each step, so the gap has to be restored between steps to stay on its
    // side of the threshold.
    const auto follow = [&] { player->overallDistance = bot->overallDistance + c.playerAhead; };

    h->CurrentAnimationTime = 1.5f;
    ASSERT_TRUE(StepUntil(bot, [&] {
      follow();
      return bot->BotState != EBotState::RunningToObstacle;
    }));
    ASSERT_EQ(bot->BotState, EBotState::InStartSafeZone);
    follow();
    // One step after arrival is enough for the driver to decide with the gap in force.
    Step(bot);
    if (!c.chases) {
      EXPECT_EQ(bot->BotState, EBotState::InStartSafeZone);
      EXPECT_GT(bot->NextExtraWaitTimer, 4.0f) << "the profile's wait";
      EXPECT_FLOAT_EQ(bot->CurrentSafePositionError, -2.0f);
      EXPECT_LT(bot->overallDistance, 17.5f) << "stopped in the shifted zone";
    } else {
      // Chasing clears the extra wait, the position error and the timing error together. The
      // window itself still applies unless the profile also ignores the timers.
      EXPECT_EQ(bot->NextExtraWaitTimer, 0.0f);
      EXPECT_EQ(bot->CurrentSafePositionError, 0.0f);
      EXPECT_EQ(bot->CurrentIntervalError, 0.0f);
      EXPECT_GE(bot->overallDistance, 16.0f) << "stopped in the zone as it is";
      if (c.ignoringTimers) {
        EXPECT_EQ(bot->BotState, EBotState::RunningThroughObstacle) << "goes while closed";
      } else {
        EXPECT_EQ(bot->BotState, EBotState::InStartSafeZone) << "still waits for the window";
        EXPECT_FALSE(bot->mouseHolded);
        // 0.5 is the opening edge of the window. A shift of +0.25 would move the opening to 0.75
        // and keep the bot waiting, so leaving now shows that no such error is applied.
        h->CurrentAnimationTime = 0.5f;
        follow();
        Step(bot);
        EXPECT_EQ(bot->BotState, EBotState::RunningThroughObstacle)
            << "the window as it is, unshifted";
      }
    }
    w.destroy_now(bot->object());
    w.destroy_now(player->object());
  }
}

// Once the player is past the obstacle, a profile that respects windows drops just the extra wait,
// while one that ignores them treats the obstacle as done.
TEST_F(BotDriver, ThePlayerPastTheObstacleEndsTheWaitOrTheWholeObstacle) {
  ObstacleStateHandler* h = AddObstacle(20.0f, 4.0f, {Window(0.5f, 1.0f)});
  h->CurrentAnimationTime = 1.5f;
  for (const bool ignoringTimers : {false, true}) {
    SCOPED_TRACE(ignoringTimers ? "ignoring the windows" : "waiting for the windows");
    BotLevelSettings* profile = Profile(Level::Normal);
    profile->MinExtraWaitInSafeZone = profile->MaxExtraWaitInSafeZone = 5.0f;
    profile->ChasePlayerIfHeFinishedObstacle = true;
    profile->ChaseIgnoringTimers = ignoringTimers;
    PersScript* bot = AddBot(profile);
    PersScript* player = AddPlayer(0.0f);
    ASSERT_TRUE(UntilState(bot, EBotState::InStartSafeZone));
    Steps(bot, 10);
    // The 5 s wait must still be running here, or its disappearance below would show nothing.
    ASSERT_GT(bot->NextExtraWaitTimer, 4.0f);

    // Reaching the end distance exactly is already enough.
    player->overallDistance = h->EndDistance;
    Step(bot);
    if (ignoringTimers) {
      EXPECT_EQ(bot->currentObstacleIndex, 1) << "the obstacle counts as passed";
      EXPECT_TRUE(RunsWithoutStopping(bot, 40.0f));
    } else {
      EXPECT_EQ(bot->NextExtraWaitTimer, 0.0f);
      // The wait is gone but the loop stands at 1.5, outside the window, so the bot has to stay.
      Steps(bot, 5);
      EXPECT_EQ(bot->BotState, EBotState::InStartSafeZone) << "the window still counts";
      h->CurrentAnimationTime = 0.75f;
      Step(bot);
      EXPECT_EQ(bot->BotState, EBotState::RunningThroughObstacle);
      // Closes the window again for the second round, which shares this obstacle.
      h->CurrentAnimationTime = 1.5f;
    }
    w.destroy_now(bot->object());
    w.destroy_now(player->object());
  }
}

TEST_F(BotDriver, TheWindowCheckShiftsByTheTimingErrorAndClampsToTheLoop) {
  struct Case {
    const char* what;
    ObstacleTiming window;
    bool hardProfile;
    float error;
    float t;
    bool goes;
  };
  const Case cases[] = {
      {"a shifted window", Window(0.5f, 1.0f), false, 0.5f, 1.25f, true},
      {"the unshifted place of a shifted window", Window(0.5f, 1.0f), false, 0.5f, 0.75f, false},
      {"pushed past the loop's end: its last tenth", Window(1.6f, 1.9f), false, 0.5f, 1.85f, true},
      {"pushed past the loop's end: not before", Window(1.6f, 1.9f), false, 0.5f, 1.7f, false},
      {"pushed before the loop's start: its first tenth", Window(0.2f, 0.5f), false, -1.0f, 0.15f,
       true},
      {"pushed before the loop's start: not after", Window(0.2f, 0.5f), false, -1.0f, 0.3f, false},
      {"a risky window, normal profile", Window(0.5f, 1.0f, true), false, 0.0f, 0.75f, false},
      {"a risky window, hard profile", Window(0.5f, 1.0f, true), true, 0.0f, 0.75f, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The obstacle is made anew for each case because the window belongs to it, and it is
    // destroyed with the bot at the end of the round.
    ObstacleStateHandler* h = AddObstacle(20.0f, 4.0f, {c.window});
    h->CurrentAnimationTime = c.t;
    BotLevelSettings* profile = Profile(Level::Normal);
    // A window marked risky is used only under a profile with this flag; for the others it counts
    // as closed.
    profile->UseHardObstacleSettings = c.hardProfile;
    // One band for every distance: the error is exactly c.error seconds.
    profile->UseDistanceDependentTimingErrors = true;
    profile->TimingErrors = {DistanceDependentOffset{-1.0e6f, 1.0e6f, c.error, c.error}};
    PersScript* bot = AddBot(profile);
    ASSERT_TRUE(UntilState(bot, EBotState::InStartSafeZone));
    Steps(bot, 2);
    // There is no player in this test and the band is applied all the same, unlike the bands for
    // the extra wait.
    EXPECT_FLOAT_EQ(bot->CurrentIntervalError, c.error);
    EXPECT_EQ(bot->BotState,
              c.goes ? EBotState::RunningThroughObstacle : EBotState::InStartSafeZone);
    w.destroy_now(bot->object());
    w.destroy_now(h->object());
  }
}

// The bands are looked up by the bot's lead, here -10 because the player is kept 10 ahead. Both
// -50 to 50 and -20 to -5 hold it and the later one wins, giving 2 s; 0 to 50 does not, so the
// profile's 3 s apply.
TEST_F(BotDriver, ExtraWaitsComeFromTheProfileOrFromTheDistanceBand) {
  AddObstacle(20.0f, 4.0f, {});
  struct Case {
    const char* what;
    bool withPlayer;
    std::vector<DistanceDependentOffset> bands;
    float wait;
  };
  const Case cases[] = {
      {"the profile's range", true, {}, 3.0f},
      {"the last band holding the lead",
       true,
       {{-50.0f, 50.0f, 1.0f, 1.0f}, {-20.0f, -5.0f, 2.0f, 2.0f}},
       2.0f},
      {"no band holds the lead", true, {{0.0f, 50.0f, 1.0f, 1.0f}}, 3.0f},
      {"bands need the player", false, {{-1.0e6f, 1.0e6f, 1.0f, 1.0f}}, 3.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BotLevelSettings* profile = Profile(Level::Normal);
    profile->MinExtraWaitInSafeZone = profile->MaxExtraWaitInSafeZone = 3.0f;
    // On in every case, so an empty list, a lead outside the bands and a missing player all test
    // the way back to the profile's range.
    profile->UseDistanceDependentDelays = true;
    profile->DistanceDelays = c.bands;
    PersScript* bot = AddBot(profile);
    PersScript* player = c.withPlayer ? AddPlayer(0.0f) : nullptr;
    ASSERT_TRUE(StepUntil(bot, [&] {
      if (player) player->overallDistance = bot->overallDistance + 10.0f;
      return bot->BotState == EBotState::InStartSafeZone;
    }));
    EXPECT_FLOAT_EQ(bot->NextExtraWaitTimer, c.wait);
    // The wait runs down in frame time, released, before the window counts.
    Steps(bot, static_cast<int>(c.wait * 60.0f) - 2);
    EXPECT_EQ(bot->BotState, EBotState::InStartSafeZone);
    EXPECT_FALSE(bot->mouseHolded);
    Steps(bot, 4);
    EXPECT_EQ(bot->BotState, EBotState::RunningThroughObstacle);
    w.destroy_now(bot->object());
    if (player) w.destroy_now(player->object());
  }
}

// Arrivals in the safe zone are counted per obstacle. On the first two the 5 s wait applies, on
// the third it is dropped.
TEST_F(BotDriver, TheThirdTryAtAnObstacleIsPlayedWithoutErrors) {
  AddObstacle(20.0f, 4.0f, {});
  BotLevelSettings* profile = Profile(Level::Normal);
  profile->MinExtraWaitInSafeZone = profile->MaxExtraWaitInSafeZone = 5.0f;
  PersScript* bot = AddBot(profile);
  for (int attempt = 1; attempt <= 3; ++attempt) {
    SCOPED_TRACE("attempt " + std::to_string(attempt));
    // Put back before the obstacle, as a checkpoint would.
    bot->overallDistance = 0.0f;
    // The distance was changed by hand, so the driver has to work out its place again; the bot
    // then arrives in the zone once more and the try is counted.
    bot->RecalculateBotPosition();
    ASSERT_TRUE(UntilState(bot, EBotState::InStartSafeZone));
    EXPECT_EQ(bot->TryCount[0], attempt);
    // One second, well short of the 5 s wait, so a bot that has left by now did not wait.
    Steps(bot, 60);
    EXPECT_EQ(bot->BotState == EBotState::InStartSafeZone, attempt < 3);
  }
}

// The alternative applies from -1000 to -20. The bot starts 10 behind and closes in on a player
// who stands still, so nothing switches until the player is put 25 ahead.
TEST_F(BotDriver, AProfileSwitchesByDistanceToThePlayerAndRestartsTheObstacle) {
  AddObstacle(20.0f, 4.0f, {Window(0.5f, 1.0f)});
  BotLevelSettings* normal = Profile(Level::Normal);
  normal->UseVariableDifficulty = true;
  normal->AlternativeDifficulty = {AlternativeBotSettings{-1000.0f, -20.0f, Level::Perfect}};
  BotLevelSettings* perfect = Profile(Level::Perfect);
  // A value that differs from the first profile, to show below that the working copies were taken
  // over as well.
  perfect->FailRandomObstacle = 1;
  PersScript* bot = AddBot(normal);
  // The bot needs the second profile in its own list, since the switch names just a level.
  bot->BotSettings.emplace_back(perfect);
  PersScript* player = AddPlayer(10.0f);

  ASSERT_TRUE(UntilState(bot, EBotState::InStartSafeZone));
  EXPECT_EQ(bot->ActiveBotSettings.get(), normal);
  player->overallDistance = bot->overallDistance + 25.0f;
  Step(bot);
  EXPECT_EQ(bot->ActiveBotSettings.get(), perfect);
  EXPECT_EQ(bot->BotLevel, Level::Perfect);
  EXPECT_EQ(bot->BotState, EBotState::RunningToObstacle);
  EXPECT_EQ(bot->FailedObstaclesCount, 1) << "the new profile's working copies";
  EXPECT_FALSE(bot->UseVariableDifficulty) << "the switched-to profile does not switch on";
  ASSERT_TRUE(UntilState(bot, EBotState::InStartSafeZone, 1.0f)) << "arrives in the zone anew";
  EXPECT_EQ(bot->ActiveBotSettings.get(), perfect);
  // The obstacle was entered twice, once under each profile, and the switch did not reset its try
  // counter.
  EXPECT_EQ(bot->TryCount[0], 2);
}

// The numeric fields get values that differ from one another, so two fields copied the wrong way
// round would be noticed.
TEST_F(BotDriver, TakingAProfileCopiesItsValuesAndAnUnknownLevelKeepsTheOneInUse) {
  BotLevelSettings* p = Profile(Level::Idiot);
  p->ObstacleTimingErrorProbability = 0.11f;
  p->ObstacleTimingError = 0.12f;
  p->SafeZonePositionErrorProbability = 0.13f;
  p->SafeZonePositioningErrorMin = -0.14f;
  p->SafeZonePositioningErrorMax = 0.15f;
  p->EnableRandomStop = true;
  p->AllowStopInsideObstacle = true;
  p->RandomStopCheckInterval = 4.5f;
  p->RandomStopProbability = 0.16f;
  p->RandomStopDurationMin = 0.17f;
  p->RandomStopDurationMax = 1.8f;
  p->FailRandomObstacle = 19;
  p->UseVariableDifficulty = true;
  p->IgnoreOrderedObstacleCount = 21;
  PersScript* bot = AddBot(Profile(Level::Perfect));
  bot->BotSettings.emplace_back(p);

  bot->ApplyBotSettings(Level::Idiot);
  EXPECT_EQ(bot->ActiveBotSettings.get(), p);
  // Exact comparison is right for these floats: the values are copied, not calculated.
  EXPECT_EQ(bot->RunTimeErrorProbability, 0.11f);
  EXPECT_EQ(bot->RunTimeErrorMax, 0.12f);
  EXPECT_EQ(bot->SafePositionErrorProbability, 0.13f);
  EXPECT_EQ(bot->SafePositionErrorMin, -0.14f);
  EXPECT_EQ(bot->SafePositionErrorMax, 0.15f);
  EXPECT_TRUE(bot->EnableRandomStop);
  EXPECT_TRUE(bot->AllowStopInsideObstacle);
  EXPECT_EQ(bot->RandomStopCheckTime, 4.5f);
  EXPECT_EQ(bot->RandomStopProbability, 0.16f);
  EXPECT_EQ(bot->RandomStopTimeMin, 0.17f);
  EXPECT_EQ(bot->RandomStopTimeMax, 1.8f);
  EXPECT_EQ(bot->FailedObstaclesCount, 19);
  EXPECT_TRUE(bot->UseVariableDifficulty);
  EXPECT_EQ(bot->ObstacleSkipCountOrdered, 21);

  // Neither level has a profile in the bot's list. The level itself changes, but the active
  // profile and the copied values stay as they were.
  for (const Level unknown : {Level::Stupid, Level::Undefined}) {
    bot->ApplyBotSettings(unknown);
    EXPECT_EQ(bot->BotLevel, unknown);
    EXPECT_EQ(bot->ActiveBotSettings.get(), p);
    EXPECT_EQ(bot->FailedObstaclesCount, 19);
  }
}

// The bot owns a profile, but for another level than its own, so none becomes active. Values set
// directly on the bot then stand in force, while the extra wait and the catch-up, which need a
// profile, do not happen.
TEST_F(BotDriver, WithoutItsProfileABotKeepsItsTemplateValuesAndNeitherWaitsNorCatchesUp) {
  AddObstacle(20.0f, 4.0f, {});
  PersScript* bot = AddBot(Profile(Level::Perfect));
  bot->BotLevel = Level::Stupid;
  bot->SafePositionErrorProbability = 1.0f;
  bot->SafePositionErrorMin = bot->SafePositionErrorMax = -2.0f;
  bot->FailedObstaclesCount = 1;
  PersScript* player = AddPlayer(0.0f);

  ASSERT_TRUE(StepUntil(bot, [&] {
    // A gap of 100, so that only the lack of a profile can explain why no catch-up starts.
    player->overallDistance = bot->overallDistance + 100.0f;
    return bot->BotState == EBotState::InStartSafeZone;
  }));
  EXPECT_EQ(bot->ActiveBotSettings.get(), nullptr);
  EXPECT_EQ(bot->NextExtraWaitTimer, 0.0f);
  EXPECT_FLOAT_EQ(bot->CurrentSafePositionError, -2.0f) << "no catch-up far behind the player";
  EXPECT_TRUE(bot->FailNextObstacle) << "the template's failure count";
  // The count goes down when an obstacle is chosen for failure, not when the bot fails at it: the
  // bot is still waiting in the zone here.
  EXPECT_EQ(bot->FailedObstaclesCount, 0);
}

TEST_F(BotDriver, NonStopHoldsFromTheFirstFrameToTheFinishUnlessMistakeOnKey) {
  // An ordinary bot would stand still without the layout. This one must hold from the first step,
  // and must also run past an obstacle whose window is closed.
  track->isUpdated = false;
  AddObstacle(20.0f, 4.0f, {Window(0.5f, 1.0f)});
  SetLoopTime(1.5f);
  PersScript* bot = AddBot(nullptr);
  bot->BotLevel = Level::NonStop;
  Step(bot);
  EXPECT_TRUE(bot->mouseHolded) << "no track layout, no profile and no obstacle list needed";
  EXPECT_TRUE(RunsWithoutStopping(bot, 40.0f));
  EXPECT_TRUE(bot->Obstacles.empty());

  // The mistake key outranks even the non-stop level.
  bot->MistakeOnKey = true;
  Step(bot);
  EXPECT_FALSE(bot->mouseHolded);
}

// The first obstacle is recorded for the right bot alone. The left one skips it without a stop and
// without counting a try; the right one halts there as usual.
TEST_F(BotDriver, AnObstacleWithNoRecordForThisBotCountsAsPassed) {
  AddObstacle(20.0f, 4.0f, {Window(0.5f, 1.0f)}, EBotType::Right);
  AddObstacle(60.0f, 4.0f, {Window(0.5f, 1.0f)});
  SetLoopTime(1.5f);
  for (const EBotType type : {EBotType::Left, EBotType::Right}) {
    SCOPED_TRACE(type == EBotType::Left ? "Left" : "Right");
    PersScript* bot = AddBot(Profile(Level::Normal), type);
    if (type == EBotType::Left) {
      // The frame that counts it as passed presses nothing; from then on
      // the bot runs on to the next one.
      Step(bot);
      EXPECT_EQ(bot->currentObstacleIndex, 1);
      // 40 is short of the second obstacle at 60, so a stop before that distance could come only
      // from the first.
      EXPECT_TRUE(RunsWithoutStopping(bot, 40.0f));
      EXPECT_EQ(bot->TryCount, (std::vector<int>{0, 0}));
    } else {
      ASSERT_TRUE(UntilState(bot, EBotState::InStartSafeZone));
      EXPECT_EQ(bot->currentObstacleIndex, 0);
    }
    w.destroy_now(bot->object());
  }
}

// Two conditions hold the bot back in turn: the track layout, then the obstacles. One obstacle
// that is not ready is enough to delay the whole list, even though the other one is.
TEST_F(BotDriver, ABotWaitsUntouchedForTheLayoutAndForEveryObstacleToInitialise) {
  ObstacleStateHandler* h = AddObstacle(20.0f, 4.0f, {});
  AddObstacle(40.0f, 4.0f, {});
  PersScript* bot = AddBot(Profile(Level::Normal));

  track->isUpdated = false;
  Steps(bot, 10);
  EXPECT_FALSE(bot->mouseHolded);
  EXPECT_TRUE(bot->Obstacles.empty());

  track->isUpdated = true;
  h->IsInitialized = false;
  Steps(bot, 10);
  EXPECT_FALSE(bot->mouseHolded);
  EXPECT_TRUE(bot->Obstacles.empty()) << "the list is not kept while one is not ready";

  h->IsInitialized = true;
  // A single step is enough to build the list and start running.
  Step(bot);
  EXPECT_EQ(bot->Obstacles.size(), 2u);
  EXPECT_TRUE(bot->mouseHolded);
}

// The flag lasts until an injury clears it. In that same step the driver takes over again and
// holds.
TEST_F(BotDriver, AMistakeOnKeyKeepsTheBotReleasedUntilItIsInjured) {
  AddObstacle(20.0f, 4.0f, {});
  PersScript* bot = AddBot(Profile(Level::Normal));
  bot->MistakeOnKey = true;
  Steps(bot, 30);
  EXPECT_FALSE(bot->mouseHolded);
  // Thirty frames without any movement show that the bot was released from the very first one.
  EXPECT_EQ(bot->overallDistance, 0.0f);
  bot->injuredB = true;
  Step(bot);
  EXPECT_FALSE(bot->MistakeOnKey);
  EXPECT_TRUE(bot->mouseHolded);
}

}  // namespace
}  // namespace bot_test
