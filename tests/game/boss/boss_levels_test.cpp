// The boss helper at the race set-up, with stand-in tracks: which levels turn
// into duels and which of those are boss levels, the duel's lanes and track,
// what a win unlocks, and the one helper that outlives every load of the scene.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/random.h"
#include "tests/game/boss/boss_fixture.h"

namespace {

using boss_test::BossFixture;
using boss_test::Entry;
namespace keys = StoredKeys;

using BossSetUp = BossFixture;

struct SetUpCase {
  const char* what;
  std::vector<Entry> entries;
  int level;       // "Level"
  int savedLevel;  // "True Saved Level" and "Cycled Saved Level"
  bool bossLevel;
  size_t runners;
  const char* track;
};

TEST_F(BossSetUp, ListedTracksBecomeDuelsAndOnlyTheUsersOwnLevelIsABossLevel) {
  const std::vector<SetUpCase> cases = {
      {"the level before the boss", {{10, true}}, 9, 9, false, 3, "Track9(Clone)"},
      {"the boss level on its duel track", {{10, true}}, 10, 10, true, 2, "Duel10(Clone)"},
      {"a boss level without a duel track keeps its track",
       {{10, false}},
       10,
       10,
       true,
       2,
       "Track10(Clone)"},
      {"the boss track replayed from the menu", {{10, true}}, 12, 10, false, 2, "Duel10(Clone)"},
      {"an index nobody listed", {{5, true}}, 10, 10, false, 3, "Track10(Clone)"},
  };
  for (const SetUpCase& c : cases) {
    SCOPED_TRACE(c.what);
    entries = c.entries;
    GameManager* gm = Race(c.level, c.savedLevel);
    ASSERT_NE(gm, nullptr);
    EXPECT_EQ(gm->bossLevel, c.bossLevel);
    EXPECT_EQ(gm->persScripts.size(), c.runners);
    ASSERT_NE(gm->playersParentScript.get(), nullptr);
    EXPECT_EQ(gm->playersParentScript->persScripts.size(), c.runners);
    EXPECT_EQ(raceWorld->find_objects_of_type<PersScript>().size(), c.runners);
    EXPECT_EQ(TrackName(gm), c.track);
  }
}

TEST_F(BossSetUp, PastTheTrackListADrawnBossTrackIsADuelButNoBossLevel) {
  // Past the list the level number seeds the draw from 1 .. count - 2.
  entries = {{5, true}};
  int drawsTheBoss = 0, drawsAnother = 0;
  for (int level = trackCount; level < 200 && (!drawsTheBoss || !drawsAnother); ++level) {
    const int drawn = eng::Random(static_cast<uint32_t>(level)).range_int(1, trackCount - 1);
    (drawn == 5 ? drawsTheBoss : drawsAnother) = level;
  }
  ASSERT_NE(drawsTheBoss, 0);
  ASSERT_NE(drawsAnother, 0);

  GameManager* gm = Race(drawsTheBoss, drawsTheBoss);
  ASSERT_NE(gm, nullptr);
  EXPECT_FALSE(gm->bossLevel);
  EXPECT_EQ(gm->persScripts.size(), 2u);
  EXPECT_EQ(TrackName(gm), "Duel5(Clone)");

  gm = Race(drawsAnother, drawsAnother);
  ASSERT_NE(gm, nullptr);
  EXPECT_FALSE(gm->bossLevel);
  EXPECT_EQ(gm->persScripts.size(), 3u);
}

TEST_F(BossSetUp, ABossOnTheLastTrackIsNeverMetPastTheList) {
  // The game's own list: the boss sits on the last track, which is never drawn.
  entries = {{10, true}};
  for (int level = 11; level <= 30; ++level) {
    SCOPED_TRACE(level);
    GameManager* gm = Race(level, level);
    ASSERT_NE(gm, nullptr);
    EXPECT_FALSE(gm->bossLevel);
    EXPECT_EQ(gm->persScripts.size(), 3u);
    EXPECT_NE(TrackName(gm), "Duel10(Clone)");
  }
}

TEST_F(BossSetUp, TheDuelIsThePlayerAgainstTheLeftBotInTheTwoLaneTable) {
  entries = {{10, true}};
  GameManager* gm = Race(10, 10);
  ASSERT_NE(gm, nullptr);
  PlayersParentScript* roster = gm->playersParentScript.get();
  ASSERT_NE(roster, nullptr);

  // Roster order: the player, then the left bot; the right bot's slot has left the roster.
  ASSERT_EQ(roster->persScripts.size(), 2u);
  PersScript* player = roster->persScripts[0].get();
  PersScript* bot = roster->persScripts[1].get();
  ASSERT_TRUE(player && bot);
  EXPECT_TRUE(player->isPlayer);
  EXPECT_FALSE(bot->isPlayer);
  EXPECT_EQ(roster->object()->child_count(), 2u);
  EXPECT_EQ(roster->SlotOf(bot), roster->object()->child(0));
  EXPECT_EQ(roster->SlotOf(player), roster->object()->child(1));

  // The controller's list is in slot order: the bot on the left, the player on the right.
  ASSERT_EQ(gm->persScripts.size(), 2u);
  EXPECT_EQ(gm->persScripts[0].get(), bot);
  EXPECT_EQ(gm->persScripts[1].get(), player);
  EXPECT_FLOAT_EQ(bot->followerOffset.x, -0.75f);
  EXPECT_FLOAT_EQ(player->followerOffset.x, 0.75f);
  EXPECT_FLOAT_EQ(roster->SlotOf(bot)->local_position().x, -0.75f);
  EXPECT_FLOAT_EQ(roster->SlotOf(player)->local_position().x, 0.75f);
  EXPECT_EQ(player->siblingIndex, 1);
  EXPECT_EQ(bot->siblingIndex, 0);

  // The boss wears its skin: the left slot keeps its reference material, no colour is drawn.
  EXPECT_FALSE(roster->changeMainMaterials);
  ASSERT_FALSE(roster->refMaterials.empty());
  EXPECT_EQ(roster->mainMaterials.at(0), roster->refMaterials[0]);
}

TEST_F(BossSetUp, TwoEntriesForOneLevelSetUpTheFirstAndUnlockBoth) {
  entries = {{10, true, "Pirate Skin", "Duel A"}, {10, true, "Zombie Skin", "Duel B"}};
  GameManager* gm = Race(10, 10);
  ASSERT_NE(gm, nullptr);
  EXPECT_TRUE(gm->bossLevel);
  EXPECT_EQ(gm->persScripts.size(), 2u);
  EXPECT_EQ(TrackName(gm), "Duel A(Clone)");

  BossLevelsHelper* helper = BossLevelsHelper::bossLevelsHelper.get();
  ASSERT_NE(helper, nullptr);
  helper->UnlockSkin(10);
  EXPECT_EQ(keys::GetSkinUnlocked(*store, "Pirate Skin"), 1);
  EXPECT_EQ(keys::GetSkinUnlocked(*store, "Zombie Skin"), 1);
  EXPECT_EQ(keys::GetAppliedSkin(*store), "Zombie Skin");
}

TEST(BossLevelsHelper, UnlockSkinWritesTheSkinAndWearsItOnlyForListedLevels) {
  std::unique_ptr<eng::Store> store = eng::Store::open_in_memory();
  SetPrefs(store.get());
  BossLevelsHelper helper;
  LevelsToChange ten;
  ten.levelIndex = 10;
  ten.skinNameToUnlock = "Pirate Skin";
  helper.levelsToChange = {ten};

  helper.UnlockSkin(9);
  helper.UnlockSkin(11);
  EXPECT_FALSE(store->has_key("Pirate Skin"));
  EXPECT_FALSE(store->has_key(keys::AppliedSkin));

  helper.UnlockSkin(10);
  EXPECT_EQ(store->get_int("Pirate Skin", 0), 1);
  EXPECT_EQ(keys::GetAppliedSkin(*store), "Pirate Skin");
  EXPECT_EQ(helper.BossLevelAt(10), &helper.levelsToChange[0]);
  EXPECT_EQ(helper.BossLevelAt(9), nullptr);
  SetPrefs(nullptr);
}

TEST_F(BossSetUp, TheFirstHelperStaysInForceThroughEveryLoad) {
  entries = {{10, true}};
  Race(9, 9);
  BossLevelsHelper* first = BossLevelsHelper::bossLevelsHelper.get();
  ASSERT_NE(first, nullptr);

  // Each load of the scene brings a copy with a list of its own; the first one keeps deciding.
  entries = {{9, false, "Zombie Skin"}};
  for (int load = 0; load < 3; ++load) {
    SCOPED_TRACE(load);
    GameManager* gm = LoadRace();
    ASSERT_NE(gm, nullptr);
    Frame();
    EXPECT_EQ(BossLevelsHelper::bossLevelsHelper.get(), first);
    EXPECT_EQ(raceWorld->find_objects_of_type<BossLevelsHelper>().size(), 1u);
    EXPECT_EQ(first->levelsToChange.at(0).levelIndex, 10);
    EXPECT_FALSE(gm->bossLevel);
    EXPECT_EQ(gm->persScripts.size(), 3u);
  }
}

}  // namespace
