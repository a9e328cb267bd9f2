// The --bots launch option: only profile names pass, and a forced pair
// replaces the difficulty choice at the race start without touching the
// stored difficulty. The option is process-wide, so these tests have an
// executable of their own.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "game/race/GameSetup.h"
#include "game/race/PlayersParentScript.h"
#include "game/runner/PersScript.h"
#include "tests/game/race/race_fixture.h"
#include "tests/scenarios/run_game.h"

namespace race_test {
namespace {

using Level = EBotDifficultyLevel;

TEST(ForcedBots, OnlyTwoProfileNamesAreAccepted) {
  for (const char* bad : {"Foo,Bar", "Perfect,Bar", "perfect,NonStop", "Perfect", "Perfect,",
                          ",NonStop", "Perfect,NonStop,Idiot", "Perfect, NonStop"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(SetForcedBotProfiles(bad));
  }
  EXPECT_FALSE(ForcedBotProfiles().has_value()) << "a rejected text forces nothing";
  EXPECT_TRUE(SetForcedBotProfiles("TutorialBot,Level11"));
}

TEST(ForcedBots, TheGameRefusesUnknownProfileNames) {
  scenario::Sandbox box;
  for (const char* bad : {"Foo,Bar", "Perfect,Foo"}) {
    SCOPED_TRACE(bad);
    const scenario::GameRun r = scenario::run_game(box, {"--bots", bad, "--frames", "1"});
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_NE(r.err.find(bad), std::string::npos) << r.err;
  }
  const scenario::GameRun ok = scenario::run_game(
      box, {"--store", (box / "S").string(), "--bots", "Perfect,NonStop", "--frames", "1"});
  EXPECT_EQ(ok.exit_code, 0) << ok.err;
}

struct ForcedRace : RaceScene {};

TEST_F(ForcedRace, ForcedProfilesReplaceTheDifficultyChoice) {
  ASSERT_TRUE(SetForcedBotProfiles("Perfect,NonStop"));
  GameManager* gm = Boot();
  ASSERT_NE(gm, nullptr);
  const PlayersParentScript* roster = PlayersParentScript::playersParentScript.get();
  ASSERT_NE(roster, nullptr);
  ASSERT_EQ(roster->persScripts.size(), 3u);
  EXPECT_EQ(roster->persScripts[1]->BotLevel, Level::Perfect);
  EXPECT_EQ(roster->persScripts[2]->BotLevel, Level::NonStop);
  EXPECT_FALSE(store->has_key(keys::BotDifficulty))
      << "the choice, and the store's first use, are skipped";
  EXPECT_FALSE(store->has_key(keys::SequenialDifficultyIndex));
}

}  // namespace
}  // namespace race_test
