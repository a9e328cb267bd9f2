// The runners at the finish line on a straight test track: who decides the
// race, the loss in advance, the finish scene a near bot takes away, the
// gems for coming first and the bots' run past the line.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/core/object.h"
#include "game/race/GameManager.h"
#include "game/race/StoredKeys.h"
#include "game/runner/PersScript.h"
#include "tests/game/runner/runner_fixture.h"

namespace {

namespace keys = StoredKeys;

// Finish distance given to both runners. The tests place runners relative to it: at 60 a runner
// has 40 left to run, at 85 it is inside the last twenty, and at 99 it is one short of the line.
constexpr float kLine = 100.0f;
// How far past the line a runner without the finish scene goes before it is disabled, so it ends
// beyond 108. The bot's end is also checked to be under 109, which leaves less than 1 for the step
// of the last frame.
constexpr float kRunOut = 8.0f;

struct FinishLine : runner_test::RunnerWorld {
  PersScript* player = nullptr;
  PersScript* bot = nullptr;

  // The boss flag is set before the track and the runners are made, because the player's
  // stairsFinish is expected to follow it from the start. Both runners stand still afterwards
  // until a test calls TouchDown on them.
  void Race(bool bossLevel = false) {
    race->bossLevel = bossLevel;
    BuildTrack({300.0f});
    FinishTrack();
    player = AddRunner("Player", true);
    bot = AddRunner("Left", false, 0);
    Start(player, kLine);
    Start(bot, kLine);
    frames(1);
  }
  // Frames until `done`, at most 20 s.
  bool Until(const std::function<bool()>& done) {
    // The condition is tested before each of at most 1200 frames, so one that already holds costs
    // no frame. It is called many times and must have no side effects.
    for (int i = 0; i < 20 * 60 && !done(); ++i) frames(1);
    return done();
  }
  static bool Among(GameManager* race, PersScript* p) {
    for (const eng::Ref<PersScript>& f : race->finishedPersScripts)
      if (f.get() == p) return true;
    return false;
  }
};

TEST_F(FinishLine, ABotOverTheLineFirstStopsThePlayerAndRunsOnPastTheLineToItsFinish) {
  Race();
  // Read before the run, because crossing the line adds 0.4 to this offset.
  const float laneHeight = bot->followerOffset.y;
  player->TouchDown();
  bot->SetNewOverallDistanceImmediately(60.0f);
  bot->TouchDown();

  // Waits for the crossing only. At this point the bot is still enabled and not yet in the list of
  // finishers, which is what the checks below rely on.
  ASSERT_TRUE(Until([this] { return bot->levelFinishedB; }));
  EXPECT_FALSE(player->canComeFirst);
  EXPECT_FALSE(player->endGameB1) << "the bot came near the line first";
  // Lost at the end of the frame the bot crossed in.
  EXPECT_TRUE(race->lose);
  EXPECT_FALSE(race->win);
  EXPECT_TRUE(player->losedInAdvance);
  EXPECT_FALSE(player->enabled());
  EXPECT_FALSE(player->mayShowHoldTutorial);
  EXPECT_EQ(player->object()->local_position(), eng::vec3(0.0f, 0.2f, 0.0f));
  EXPECT_TRUE(race->finishedPersScripts.empty()) << "the bot finishes only past the line";
  EXPECT_TRUE(bot->mouseHolded) << "a runner over the line keeps running";
  EXPECT_NEAR(bot->followerOffset.y, laneHeight + 0.4f, 1e-5f) << "raised off the spline";

  // Kept to show that the player does not move at all while the bot runs its last stretch.
  const float stoppedAt = player->overallDistance;
  ASSERT_TRUE(Until([this] { return !bot->enabled(); }));
  EXPECT_GT(bot->overallDistance, kLine + kRunOut);
  EXPECT_LT(bot->overallDistance, kLine + kRunOut + 1.0f);
  ASSERT_EQ(race->finishedPersScripts.size(), 1u);
  EXPECT_EQ(race->finishedPersScripts[0].get(), bot);
  EXPECT_FALSE(bot->finishedB);
  EXPECT_TRUE(bot->levelFinishedB);
  EXPECT_FLOAT_EQ(player->overallDistance, stoppedAt);
  EXPECT_EQ(store->get_int(keys::GemsCount), 0);
}

// The player over the line first, with the bot far behind. With the finish scene it leaves the
// track at the line for the stairs (this track has none: it finishes where they would start).
void PlayerFirst(FinishLine& t, bool boss, int gems, bool atTheLine) {
  t.Race(boss);
  EXPECT_EQ(t.player->stairsFinish, !boss);
  t.player->SetNewOverallDistanceImmediately(60.0f);
  t.player->TouchDown();

  ASSERT_TRUE(t.Until([&t] { return t.race->win; }));
  EXPECT_EQ(t.store->get_int(keys::GemsCount), gems);
  EXPECT_EQ(t.race->earnedGemCount, gems);
  EXPECT_FALSE(t.player->enabled());
  EXPECT_EQ(t.player->endGameB2, atTheLine);
  EXPECT_EQ(t.player->followSpline, !atTheLine);
  if (atTheLine) {
    EXPECT_LT(t.player->overallDistance, kLine + 1.0f);
  } else {
    EXPECT_GT(t.player->overallDistance, kLine + kRunOut);
  }
  ASSERT_EQ(t.race->finishedPersScripts.size(), 1u);
  EXPECT_EQ(t.race->finishedPersScripts[0].get(), t.player);

  // The bot crossing later loses the player nothing.
  t.bot->SetNewOverallDistanceImmediately(kLine - 1.0f);
  t.bot->TouchDown();
  ASSERT_TRUE(t.Until([&t] { return !t.bot->enabled(); }));
  EXPECT_FALSE(t.race->lose);
  EXPECT_FALSE(t.player->losedInAdvance);
  ASSERT_EQ(t.race->finishersNames.size(), 2u);
  EXPECT_TRUE(FinishLine::Among(t.race, t.bot));
}

TEST_F(FinishLine, ThePlayerFirstEarnsTenGemsAndWithTheFinishSceneLeavesTheTrackAtTheLine) {
  PlayerFirst(*this, false, 10, true);
}

TEST_F(FinishLine, OnABossLevelThePlayerFirstEarnsNoGemsAndRunsOnPastTheLine) {
  PlayerFirst(*this, true, 0, false);
}

TEST_F(FinishLine, ABotWithinTwentyOfTheLineTakesTheFinishSceneButNotTheWin) {
  Race();
  bot->SetNewOverallDistanceImmediately(kLine - 15.0f);
  frames(1);
  EXPECT_FALSE(player->endGameB1);
  EXPECT_TRUE(player->canComeFirst) << "the bot stands short of the line";

  player->SetNewOverallDistanceImmediately(60.0f);
  player->TouchDown();
  ASSERT_TRUE(Until([this] { return race->win; }));
  EXPECT_GT(player->overallDistance, kLine + kRunOut)
      << "without the finish scene it runs on past the line";
  EXPECT_EQ(store->get_int(keys::GemsCount), 10) << "it still came first";
  EXPECT_FALSE(Among(race, bot));
}

}  // namespace
