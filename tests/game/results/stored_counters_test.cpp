// Counters a player's store can bring to the int limits (gems, levels, the win and loss counts):
// every step of a race that adds to one keeps it at the limit instead of overflowing. The
// sanitizer build stops at an overflow, so getting through each step is part of the check.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "game/difficulty/GameStatsManager.h"
#include "game/race/StoredKeys.h"
#include "tests/game/results/results_fixture.h"

namespace results_test {
namespace {

namespace keys = StoredKeys;

// A race controller as the race set-up leaves it for a store at the top of every counter.
void AtTheLimit(ResultsWorld& r) {
  for (std::string_view key :
       {keys::GemsCount, keys::Level, keys::TrueSavedLevel, keys::CycledLevel,
        keys::CycledSavedLevel, keys::WinCount, keys::LossCount, keys::SequenialDifficultyIndex}) {
    r.store->set_int(key, INT_MAX);
  }
  // With a difficulty stored, the win steps the opening sequence on instead of starting it anew.
  r.store->set_float(keys::BotDifficulty, 0.3f);
  r.race->startGemCount = INT_MAX;
  r.race->level = INT_MAX;
  r.race->trueSavedLevel = INT_MAX;
  r.race->cycledLevel = INT_MAX;
  r.race->cycledSavedLevel = INT_MAX;
  r.race->maxCycledLevel = 10;
}

TEST(StoredCounters, GemsPickedUpSavedAndDoubledStayAtTheLimit) {
  ResultsWorld r;
  AtTheLimit(r);
  r.race->SaveGems(10);
  EXPECT_EQ(r.store->get_int(keys::GemsCount), INT_MAX);
  r.race->PickUpGem(true);
  r.race->PickUpGem(false);
  EXPECT_EQ(r.store->get_int(keys::GemsCount), INT_MAX);
  EXPECT_EQ(r.race->startGemCount, INT_MAX);
  EXPECT_EQ(r.gemText->text, std::to_string(INT_MAX));
  EXPECT_EQ(r.race->earnedGemCount, 11) << "the race's own earnings still count up";

  r.race->DoubleEarnings();
  EXPECT_EQ(r.store->get_int(keys::GemsCount), INT_MAX);
}

TEST(StoredCounters, AWinAtTheTopLevelStaysThereAndCountsTheWin) {
  ResultsWorld r;
  auto* stats = r.w.create_object("GameStatsManager")->add<GameStatsManager>();
  AtTheLimit(r);
  r.race->Win(0);
  EXPECT_EQ(r.store->get_int(keys::Level), INT_MAX);
  EXPECT_EQ(r.store->get_int(keys::TrueSavedLevel), INT_MAX);
  EXPECT_EQ(r.store->get_int(keys::CycledSavedLevel), 1) << "the track cycle wraps as ever";
  EXPECT_EQ(r.store->get_int(keys::CycledLevel), 1);
  EXPECT_EQ(r.store->get_int(keys::WinCount), INT_MAX);
  EXPECT_EQ(r.store->get_int(keys::SequenialDifficultyIndex), INT_MAX);

  r.race->NextLevelButton();
  EXPECT_EQ(r.store->get_int(keys::Level), INT_MAX);

  stats->AddLoss();
  EXPECT_EQ(r.store->get_int(keys::LossCount), INT_MAX);
  EXPECT_FLOAT_EQ(stats->CalculateWinrate(), 0.5f);
  EXPECT_EQ(stats->TotalGames(), INT_MAX);
  EXPECT_NE(stats->StatsString().find("Total games: " + std::to_string(INT_MAX)),
            std::string::npos);
}

}  // namespace
}  // namespace results_test
