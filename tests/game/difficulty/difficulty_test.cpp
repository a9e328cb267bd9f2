// The statistics manager on its own: the win rate, how a decided race moves
// the stored difficulty, the opening sequence and the bands the bots' pair is
// drawn from, and the gem statistics. A roster of three runners stands in for
// the race's; there is no race controller.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/random.h"
#include "game/difficulty/BotDifficultySetter.h"
#include "game/difficulty/GameStatsManager.h"
#include "game/race/PlayersParentScript.h"
#include "game/race/StoredKeys.h"
#include "game/runner/PersScript.h"
#include "tests/game/game_world.h"

namespace {

namespace keys = StoredKeys;
using Level = EBotDifficultyLevel;
using Pair = std::pair<Level, Level>;

// In a band, `min` is exclusive and `max` inclusive. Entries of the opening sequence are picked by
// index, so the tests give them 0 for both bounds.
BotDifficultySettings Band(float min, float max, Level left, Level right) {
  BotDifficultySettings b;
  b.MinWinrate = min;
  b.MaxWinrate = max;
  b.LeftBotSettings = left;
  b.RightBotSettings = right;
  return b;
}

struct Difficulty : game_test::GameWorld {
  GameStatsManager* stats = nullptr;
  BotDifficultySetter* bands = nullptr;
  PlayersParentScript* roster = nullptr;

  void SetUp() override {
    GameWorld::SetUp();
    // A fixed seed makes the draws among overlapping bands the same in every run.
    eng::shared_random().seed(7);
    stats = w.create_object("GameStatsManager")->add<GameStatsManager>();
    // The tables rest on these two values: 13 wins in 20 games hit the target of 0.65 exactly, and
    // a decided race leaves the difficulty no higher than 0.6.
    stats->TargetWinrate = 0.65f;
    stats->maxDifficulty = 0.6f;
    bands = w.create_object("BotDifficultySetter")->add<BotDifficultySetter>();
    stats->BotDifficultyManager = bands;
    // Only its runner list is used; kept inactive so nothing of it runs.
    eng::Object* r = w.create_object("Roster");
    r->set_active(false);
    roster = r->add<PlayersParentScript>();
    for (const char* name : {"Player", "Left Bot", "Right Bot"}) {
      eng::Object* o = w.create_object(name);
      o->set_active(false);
      auto* p = o->add<PersScript>();
      // Every runner starts at Normal, so a test can tell a runner that was left alone from one
      // that was given a profile.
      p->BotLevel = Level::Normal;
      roster->persScripts.emplace_back(p);
    }
  }
  // A fresh store for each case of a table.
  void FreshStore() {
    store = eng::Store::open_in_memory();
    // The assignment above frees the previous store, so the shared pointer has to be moved to the
    // new one before anything reads it.
    SetPrefs(store.get());
  }
  // Needs a roster of three. The test that shortens the roster reads its runners directly.
  Pair Bots() const { return {roster->persScripts[1]->BotLevel, roster->persScripts[2]->BotLevel}; }
  void SetBots(Level left, Level right) {
    roster->persScripts[1]->BotLevel = left;
    roster->persScripts[2]->BotLevel = right;
  }
};

// Three wins and one loss give 3 / 4 = 0.75. With no games there is nothing to divide by and the
// rate is defined as 1. The call also leaves its result in `WinRate`.
TEST_F(Difficulty, TheWinRateIsWinsOverAllGamesAndOneBeforeTheFirst) {
  struct Case {
    int wins, losses;
    float rate;
  };
  for (const Case& c :
       {Case{0, 0, 1.0f}, Case{3, 1, 0.75f}, Case{0, 4, 0.0f}, Case{1, 2, 1.0f / 3.0f}}) {
    SCOPED_TRACE(testing::Message() << c.wins << " wins, " << c.losses << " losses");
    store->set_int(keys::WinCount, c.wins);
    store->set_int(keys::LossCount, c.losses);
    EXPECT_FLOAT_EQ(stats->CalculateWinrate(), c.rate);
    EXPECT_FLOAT_EQ(stats->WinRate, c.rate);
    EXPECT_EQ(stats->TotalGames(), c.wins + c.losses);
  }
}

TEST_F(Difficulty, ADecidedRaceMovesTheDifficultyByTheWinRateAgainstTheTarget) {
  struct Case {
    const char* what;
    int wins, losses;  // already counting the race just decided
    float before;
    bool win;
    float after;
  };
  const Case cases[] = {
      {"a win above the target raises it", 3, 1, 0.5f, true, 0.6f},
      {"up to the clamp", 3, 1, 0.6f, true, 0.6f},
      {"a loss at or below the target lowers it", 1, 1, 0.5f, false, 0.3f},
      {"down to 0", 1, 1, 0.1f, false, 0.0f},
      {"a win at or below the target leaves it", 1, 1, 0.5f, true, 0.5f},
      {"a loss above the target leaves it", 3, 1, 0.5f, false, 0.5f},
      {"exactly the target counts as below: a loss lowers it", 13, 7, 0.5f, false, 0.3f},
      {"exactly the target counts as below: a win leaves it", 13, 7, 0.5f, true, 0.5f},
      {"unchanged, a value above the clamp still comes down", 3, 1, 0.7f, false, 0.6f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new store per row leaves the sequence index absent, so the 1 expected after a win cannot
    // be left over from an earlier row.
    FreshStore();
    store->set_int(keys::WinCount, c.wins);
    store->set_int(keys::LossCount, c.losses);
    store->set_float(keys::BotDifficulty, c.before);
    stats->ChangeDifficulty(c.win);
    EXPECT_FLOAT_EQ(store->get_float(keys::BotDifficulty), c.after);
    // The sequence moves on with wins only; an absent index counts as 0.
    EXPECT_EQ(store->get_int(keys::SequenialDifficultyIndex), c.win ? 1 : 0);
  }
}

// The stored win makes the order visible. Counting the loss first gives a rate of 1 / 2, below
// 0.65, so 0.5 drops to 0.3. Taking the step first would see one win and no loss, a rate of 1, and
// leave 0.5 alone.
TEST_F(Difficulty, RepeatedLossesStopAtZeroAndEveryRaceCountsBeforeTheStep) {
  store->set_float(keys::BotDifficulty, 0.5f);
  store->set_int(keys::WinCount, 1);
  for (const float expected : {0.3f, 0.1f, 0.0f, 0.0f}) {
    stats->AddLoss();
    // Repeated float subtraction gathers rounding errors, hence the tolerance.
    EXPECT_NEAR(store->get_float(keys::BotDifficulty), expected, 1e-6f);
  }
  EXPECT_EQ(store->get_int(keys::LossCount), 4);

  // 1 win out of 5 plus this one: 2 of 6, still below the target.
  stats->AddWin();
  EXPECT_NEAR(store->get_float(keys::BotDifficulty), 0.0f, 1e-6f);
  EXPECT_EQ(store->get_int(keys::WinCount), 2);
}

// With false, the start values are written just when they are missing, so calling it again does
// not undo a player's progress. The start value of 0.7 lies above the clamp of 0.6, which belongs
// to decided races and is not applied here.
TEST_F(Difficulty, TheStartDifficultyIsWrittenOnFirstUseAndByAReset) {
  stats->InitializeDifficultyLevel(false);
  EXPECT_FLOAT_EQ(store->get_float(keys::BotDifficulty), 0.7f);
  EXPECT_EQ(store->get_int(keys::SequenialDifficultyIndex, -1), 0);

  store->set_float(keys::BotDifficulty, 0.3f);
  store->set_int(keys::SequenialDifficultyIndex, 4);
  stats->InitializeDifficultyLevel(false);
  EXPECT_FLOAT_EQ(store->get_float(keys::BotDifficulty), 0.3f) << "kept once it exists";
  EXPECT_EQ(store->get_int(keys::SequenialDifficultyIndex), 4);

  store->set_int(keys::WinCount, 5);
  store->set_int(keys::LossCount, 2);
  // The reset overwrites existing values: difficulty and sequence index return to their start, and
  // both counters to 0.
  stats->ResetWinrateStats();
  EXPECT_FLOAT_EQ(store->get_float(keys::BotDifficulty), 0.7f);
  EXPECT_EQ(store->get_int(keys::SequenialDifficultyIndex), 0);
  EXPECT_EQ(store->get_int(keys::WinCount), 0);
  EXPECT_EQ(store->get_int(keys::LossCount), 0);
}

// While the index points into the sequence, choosing the bots also puts the difficulty back to
// 0.7. The one band holds 0.6 but not 0.7, so the last pair can come from it only after a win has
// clamped the value.
TEST_F(Difficulty, AFreshPlayerGoesThroughTheOpeningSequenceOneStepPerWin) {
  stats->DifficultySequence = {Band(0, 0, Level::TutorialBot, Level::TutorialBot),
                               Band(0, 0, Level::Idiot, Level::TutorialBot),
                               Band(0, 0, Level::Idiot, Level::Stupid)};
  bands->BotSettings = {Band(0.5f, 0.6f, Level::Normal, Level::AlmostPerfect)};

  stats->ChooseBotsDifficulty(roster);
  EXPECT_EQ(Bots(), Pair(Level::TutorialBot, Level::TutorialBot));
  EXPECT_FLOAT_EQ(stats->GetDifficulty(), 0.7f);

  // The rate is 0 of 1, so 0.7 drops by 0.2 to 0.5. The index stays at 0, which is why the same
  // entry is chosen again.
  stats->AddLoss();
  EXPECT_FLOAT_EQ(stats->GetDifficulty(), 0.5f);
  stats->ChooseBotsDifficulty(roster);
  EXPECT_EQ(Bots(), Pair(Level::TutorialBot, Level::TutorialBot)) << "a loss replays the entry";
  EXPECT_FLOAT_EQ(stats->GetDifficulty(), 0.7f) << "back at the start difficulty";

  const Pair next[] = {{Level::Idiot, Level::TutorialBot}, {Level::Idiot, Level::Stupid}};
  for (const Pair& expected : next) {
    // The first win makes the rate 1 / 2 and the second 2 / 3. The difficulty is clamped to 0.6
    // both times, and choosing the bots then restores 0.7.
    stats->AddWin();
    stats->ChooseBotsDifficulty(roster);
    EXPECT_EQ(Bots(), expected);
    EXPECT_FLOAT_EQ(stats->GetDifficulty(), 0.7f);
  }

  // Past the sequence the bands take the value the last win left: 0.7
  // clamped to 0.6.
  SetBots(Level::Undefined, Level::Undefined);
  // The third win moves the index to 3, one past the last entry, so the bands decide from here on.
  stats->AddWin();
  EXPECT_FLOAT_EQ(stats->GetDifficulty(), 0.6f);
  stats->ChooseBotsDifficulty(roster);
  EXPECT_EQ(Bots(), Pair(Level::Normal, Level::AlmostPerfect));
  EXPECT_FLOAT_EQ(stats->GetDifficulty(), 0.6f) << "the bands do not reset it";
}

// The value 0.3 is the upper bound of the first band and the lower bound of the second, and
// belongs to the first. Neighbouring bands can therefore share a bound without both holding it. A
// difficulty that no band holds changes nothing.
TEST_F(Difficulty, ABandHoldsDifficultiesAboveItsLowerBoundUpToItsUpperBound) {
  bands->BotSettings = {Band(-1.0f, 0.3f, Level::Idiot, Level::Idiot),
                        Band(0.3f, 0.5f, Level::Stupid, Level::NotNormal),
                        Band(0.7f, 1.0f, Level::Perfect, Level::Perfect)};
  struct Case {
    float d;
    Pair pair;
  };
  const Case cases[] = {
      {0.3f, {Level::Idiot, Level::Idiot}},
      {0.31f, {Level::Stupid, Level::NotNormal}},
      {0.5f, {Level::Stupid, Level::NotNormal}},
      {0.6f, {Level::Normal, Level::Normal}},  // in the gap: the scene's profiles stay
      {0.7f, {Level::Normal, Level::Normal}},  // a lower bound alone holds nothing
      {0.0f, {Level::Idiot, Level::Idiot}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "difficulty " << c.d);
    // The bots return to Normal before each row; otherwise the two rows that expect no change
    // would see the previous row's pair.
    SetBots(Level::Normal, Level::Normal);
    store->set_float(keys::BotDifficulty, c.d);
    // The sequence is empty in this test, so index 0 is already past its end and the bands are
    // used at once.
    store->set_int(keys::SequenialDifficultyIndex, 0);
    stats->ChooseBotsDifficulty(roster);
    EXPECT_EQ(Bots(), c.pair);
    EXPECT_FLOAT_EQ(stats->GetDifficulty(), c.d);
  }
}

// At 0.6 the first, second and fourth bands hold the value, while the third ends at 0.5. Each band
// has a pair of its own, so the set of pairs seen tells which bands were drawn.
TEST_F(Difficulty, EveryBandHoldingTheDifficultyIsDrawnAndNoOther) {
  bands->BotSettings = {Band(0.0f, 1.0f, Level::Idiot, Level::Stupid),
                        Band(0.5f, 1.0f, Level::Perfect, Level::Normal),
                        Band(0.0f, 0.5f, Level::NonStop, Level::NonStop),
                        Band(0.2f, 0.8f, Level::Level3, Level::Level4)};
  store->set_float(keys::BotDifficulty, 0.6f);
  std::set<Pair> seen;
  // Choosing from bands leaves the difficulty alone, so the same three candidates apply in all 100
  // rounds. The set drops repeats and ignores the order of the draws.
  for (int i = 0; i < 100; ++i) {
    stats->ChooseBotsDifficulty(roster);
    seen.insert(Bots());
  }
  EXPECT_EQ(seen, (std::set<Pair>{{Level::Idiot, Level::Stupid},
                                  {Level::Perfect, Level::Normal},
                                  {Level::Level3, Level::Level4}}));
}

// With two runners the left profile is applied and the right one is dropped. A roster with just
// the player, or none at all, is accepted and leaves the difficulty at 0.7.
TEST_F(Difficulty, OnlyTheBotsTheRosterHasGetAProfile) {
  stats->DifficultySequence = {Band(0, 0, Level::Idiot, Level::Stupid)};
  // A duel: the player and one bot.
  roster->persScripts.pop_back();
  stats->ChooseBotsDifficulty(roster);
  EXPECT_EQ(roster->persScripts[1]->BotLevel, Level::Idiot);
  EXPECT_EQ(roster->persScripts[0]->BotLevel, Level::Normal) << "the player's runner is left alone";

  roster->persScripts.resize(1);
  stats->ChooseBotsDifficulty(roster);
  stats->ChooseBotsDifficulty(nullptr);
  EXPECT_FLOAT_EQ(stats->GetDifficulty(), 0.7f);
}

// Level 3 is still too early and writes no offset; level 4 switches the statistics on and stores
// the games played so far, 6 + 3 = 9.
TEST_F(Difficulty, GemStatisticsStartAtTheirLevelAndAverageInWholeGems) {
  store->set_int(keys::WinCount, 6);
  store->set_int(keys::LossCount, 3);
  store->set_int(keys::Level, 3);
  stats->CheckGemCalculationLevel();
  EXPECT_FALSE(stats->GemCalculationAllowed());
  EXPECT_FALSE(store->has_key(keys::GemGamesOffset));
  store->set_int(keys::Level, 4);
  stats->CheckGemCalculationLevel();
  EXPECT_TRUE(stats->GemCalculationAllowed());
  EXPECT_EQ(store->get_int(keys::GemCalculationAllowed), 1);
  EXPECT_EQ(store->get_int(keys::GemGamesOffset), 9);

  // Without any games the average is 0, which avoids a division by zero. With 7 gems in 2 games
  // the integer division drops the half and gives 3.
  EXPECT_EQ(stats->AverageGemsPerLevel(), 0) << "no games with gems yet";
  stats->SetTotalGamesWithGems(2);
  stats->SetTotalGemsEarned(7);
  EXPECT_EQ(stats->AverageGemsPerLevel(), 3);
  EXPECT_EQ(stats->AverageGemsPerLevelNum, 3);

  store->set_float(keys::BotDifficulty, 0.25f);
  // The text is compared exactly, so a change to a label, the order of the lines or the number
  // format shows up here. The rate is 6 / 9, printed as 0.6666667.
  EXPECT_EQ(
      stats->StatsString(),
      "Difficulty: 0.25\nMax ifficulty: 0.6\nWinrate: 0.6666667\nWins: 6\nLoss: 3\nTotal games: 9\n"
      "Gem games offset: 9\nGem games: 2\nTotal gems: 7\nGems per level: 3\n");
}

}  // namespace
