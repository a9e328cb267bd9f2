// The level menu as a player meets it, from real headless runs of the game binary: a level picked
// in the menu by a tap is the level the next race plays, on its own track; and the menu's look,
// shot on a store at level 9 (level 8 behind, the level to play marked in the middle, the locked
// boss level ahead) and compared with its picture in references/.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "tests/scenarios/screenshots.h"

namespace {

using scenario::Box;
using scenario::events;
using scenario::Result;
using scenario::Rgb;
using scenario::Shot;

// The menu's palette, as the game scene sets it (0..255).
constexpr Rgb kGold = {255, 209, 66};      // the card of the level to play
constexpr Rgb kWhite = {255, 255, 255};    // a reached card; the lock and the icons
constexpr Rgb kBossCard = {224, 95, 106};  // a locked boss card (its tint under the locked shade)
constexpr Rgb kShop = {255, 158, 46};      // the shop button
constexpr Rgb kSettings = {92, 115, 158};  // the settings button
// The race's own settings button, which the menu's stands in for.
constexpr Rgb kRaceSettings = {204, 204, 204};

// In the 1080 x 2340 canvas, y up: the foot of each card beside its number, the boss card's lock,
// the two buttons at the top right.
constexpr Box kPlayedCardFoot = {398, 1482, 452, 1568};
constexpr Box kReachedCardFoot = {58, 1482, 112, 1568};
constexpr Box kBossCardFoot = {738, 1482, 1022, 1568};
constexpr Box kBossLock = {840, 1705, 920, 1785};
constexpr Box kSettingsButton = {880, 2140, 1040, 2300};
constexpr Box kShopButton = {880, 1955, 1040, 2115};

const std::string kLevelTap = "GameCanvas/LevelMenu/Strip/Content/Level_4/Button Level 4";

using LevelMenu = scenario::ScreenshotScenario;

TEST_F(LevelMenu, ALevelPickedInTheMenuIsTheLevelThatStarts) {
  const std::string script = (box / "pick.txt").string();
  {
    std::ofstream f(script);
    // Level 4 of the six reached, then a touch on the lower part of the screen, held.
    f << "3 click " << kLevelTap << "\n7 press 0.5 0.25\n";
  }
  const scenario::GameRun run =
      run_game(box, {"--store", (box / "s.db").string(), "--cohort", "LevelSelection", "--level",
                     "6", "--script", script, "--until", "race_start", "--seconds", "40"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::vector<nlohmann::json> picks = events(run, "menu");
  ASSERT_EQ(picks.size(), 1u);
  EXPECT_EQ(picks[0]["action"], "level");
  EXPECT_EQ(picks[0]["level"], 4);
  EXPECT_EQ(picks[0]["cycled"], 4);
  std::vector<int> scenes;
  for (const nlohmann::json& e : events(run, "scene")) scenes.push_back(e["index"].get<int>());
  EXPECT_EQ(scenes, (std::vector<int>{0, 1, 1}))
      << "the game scene loads again with the level picked";
  const std::vector<nlohmann::json> starts = events(run, "race_start");
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_EQ(starts[0]["level"], 4);
  EXPECT_EQ(starts[0]["track"], 4);
  EXPECT_GT(starts[0]["frame"].get<int>(), picks[0]["frame"].get<int>());
}

TEST_F(LevelMenu, TheMenuShowsTheLevelsAroundTheOneToPlay) {
  Result r;
  // Nine seconds in: the camera has come to rest behind the runners, who wait for the touch.
  const Shot s = ShootAfter({"--cohort", "LevelSelection", "--level", "9"}, "scene", 9.0, &r);
  SHOT_OR_SKIP(s);
  EXPECT_GT(s.share(kPlayedCardFoot, kGold), 0.7) << "the level to play is marked";
  EXPECT_GT(s.share(kReachedCardFoot, kWhite, 12), 0.7) << "level 8 behind it, reached";
  EXPECT_GT(s.share(kBossCardFoot, kBossCard, 36), 0.6)
      << "the boss level ahead, in the boss colour";
  EXPECT_GT(s.share(kBossLock, kWhite, 20), 0.15) << "its lock";
  EXPECT_GT(s.share(kSettingsButton, kSettings, 30), 0.4) << "the settings button";
  EXPECT_GT(s.share(kSettingsButton, kWhite, 20), 0.08) << "its icon";
  EXPECT_GT(s.share(kShopButton, kShop, 30), 0.5) << "the shop button";
  EXPECT_GT(s.share(kShopButton, kWhite, 20), 0.08) << "its icon and label";
  EXPECT_LT(s.share({880, 1960, 1040, 2100}, kRaceSettings, 8), 0.05)
      << "the race's settings button is away";
  EXPECT_TRUE(MatchesReference("level_menu", s));
}

}  // namespace
