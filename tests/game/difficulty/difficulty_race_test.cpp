// The bots' profiles in the game's own scenes: the opening sequence of a
// fresh player as the race start applies it, race after race, and the
// profiles the bots then drive with.
#include <gtest/gtest.h>

#include <utility>

#include "game/camera/CameraSetter.h"
#include "game/difficulty/GameStatsManager.h"
#include "game/obstacles/ObstacleScript.h"
#include "game/obstacles/ObstacleTypes.h"
#include "game/race/PlayersParentScript.h"
#include "game/runner/PersScript.h"
#include "tests/game/race/race_fixture.h"

namespace race_test {
namespace {

using Level = EBotDifficultyLevel;
using Pair = std::pair<Level, Level>;

// Runner 0 is the player, so the pair is the levels of runners 1 and 2. A missing or short roster
// gives a pair of Undefined, which makes a comparison fail with a readable result instead of
// reading past the end.
struct DifficultyRace : RaceScene {
  static Pair Bots() {
    const PlayersParentScript* roster = PlayersParentScript::playersParentScript.get();
    if (!roster || roster->persScripts.size() < 3) return {Level::Undefined, Level::Undefined};
    return {roster->persScripts[1]->BotLevel, roster->persScripts[2]->BotLevel};
  }
};

TEST_F(DifficultyRace, AFreshPlayerMeetsTheOpeningSequenceAtTheStartDifficulty) {
  GameManager* gm = Boot();
  ASSERT_NE(gm, nullptr);
  EXPECT_EQ(Bots(), Pair(Level::TutorialBot, Level::TutorialBot));
  EXPECT_FLOAT_EQ(store->get_float(keys::BotDifficulty), 0.7f);
  EXPECT_EQ(store->get_int(keys::SequenialDifficultyIndex, -1), 0);

  // The test has made no press to start the race, and leaving it through the restart button still
  // counts as a loss. The stored value has to be read before `UntilRace`, because the next race
  // start writes 0.7 again while the sequence lasts.
  ASSERT_TRUE(Click("GameCanvas/GameScreen/Panel/RestartButton"));
  EXPECT_FLOAT_EQ(store->get_float(keys::BotDifficulty), 0.5f)
      << "a loss, clamped first to 0.6, then lowered";
  // The restart builds a new scene, so the old controller pointer is replaced before it is used
  // again.
  gm = UntilRace(gm);
  ASSERT_NE(gm, nullptr);
  EXPECT_EQ(Bots(), Pair(Level::TutorialBot, Level::TutorialBot)) << "the same entry after a loss";
  EXPECT_FLOAT_EQ(store->get_float(keys::BotDifficulty), 0.7f);

  gm->Win(0);
  gm->LoadNextScene();
  gm = UntilRace(gm);
  ASSERT_NE(gm, nullptr);
  EXPECT_EQ(Bots(), Pair(Level::Idiot, Level::TutorialBot)) << "a win moves the sequence on";
  EXPECT_EQ(store->get_int(keys::SequenialDifficultyIndex), 1);
}

TEST_F(DifficultyRace, OnceTheRaceRunsEachBotDrivesWithTheProfileOfItsLevel) {
  GameManager* gm = Boot();
  ASSERT_NE(gm, nullptr);
  Press(0.5f, 0.25f);
  ASSERT_TRUE(Until([gm] { return gm->gameStarted; }, 6.0));
  // The runners get two frames after the start to take up their profiles before these are
  // inspected.
  Frames(2);
  const PlayersParentScript* roster = PlayersParentScript::playersParentScript.get();
  ASSERT_NE(roster, nullptr);
  ASSERT_EQ(roster->persScripts.size(), 3u);
  const EBotType types[] = {EBotType::Middle, EBotType::Left, EBotType::Right};
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const PersScript* p = roster->persScripts[i].get();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->botType, types[i]);
    // For the player only the runner type is checked; the profile expectations below apply to the
    // two bots, which a fresh player meets as tutorial bots.
    if (i == 0) continue;
    ASSERT_NE(p->ActiveBotSettings.get(), nullptr) << "the runner template lists every profile";
    EXPECT_EQ(p->ActiveBotSettings->Level, Level::TutorialBot);
    EXPECT_TRUE(p->EnableRandomStop) << "the tutorial profile's working copies";
    EXPECT_EQ(p->FailedObstaclesCount, 2);
  }
}

}  // namespace
}  // namespace race_test
