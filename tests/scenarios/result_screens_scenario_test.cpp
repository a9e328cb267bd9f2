// The finish and the race's result screens as a player sees them: the climb up the finish stairs,
// the trophy raised on the podium, the win panel in English and in Japanese, the lose panel and the
// boss win, each shot from a real headless run of the game binary some seconds after its event.
// Each shot is compared with its picture in references/ and checked where it matters: the opaque
// cards and buttons in their colours with their ink on them, star shapes rather than squares, the
// gem icon's colour next to the earnings, the hand under the next button, and nothing of the race
// (its settings and restart buttons, the player's name label) over the panel. The checks look only
// at the panels' own opaque areas and at colours the dimmed race behind them never has, so they
// hold when the world behind the panel changes (screenshots.h says how references are rewritten).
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

// The result screens' palette, as the game scene sets it (0..255).
constexpr Rgb kNavy = {28, 33, 74};       // cards
constexpr Rgb kGold = {255, 199, 41};     // title band, earned stars, boss texts
constexpr Rgb kGem = {64, 217, 255};      // the gem icon
constexpr Rgb kPink = {237, 56, 133};     // the double-earnings button
constexpr Rgb kGreen = {41, 184, 84};     // the next button
constexpr Rgb kLight = {245, 245, 250};   // the win panel's restart button
constexpr Rgb kPurple = {140, 77, 230};   // the shop button
constexpr Rgb kBossBand = {77, 28, 133};  // the boss panel
constexpr Rgb kCoral = {237, 84, 69};     // the lose panel's band and restart button
constexpr Rgb kWhite = {255, 255, 255};   // labels and icons on the buttons
// The race's own round buttons (settings top right, restart top left): white discs.
constexpr Rgb kRaceButton = {255, 255, 255};
// The player's name label on level 1 (its background, in the player's colour).
constexpr Rgb kNameLabel = {237, 107, 199};

// Lit gold, as the trophy shows it: strong red, middling green, little blue.
bool Golden(const Rgb& p) { return p[0] > 150 && p[1] > 90 && p[1] < 210 && p[2] < 90; }

constexpr Box kScreen = {0, 0, 1080, 2340};
// The win panel.
constexpr Box kTitleBand = {70, 1788, 1010, 1922};
constexpr Box kStars[3] = {{195, 1515, 385, 1705}, {430, 1525, 650, 1745}, {695, 1515, 885, 1705}};
constexpr Box kEarnings = {60, 870, 1020, 1310};
constexpr Box kGemIcon = {360, 1120, 510, 1270};
constexpr Box kEarnedNumber = {530, 1110, 970, 1280};
constexpr Box kDoubleButton = {270, 915, 810, 1075};
constexpr Box kNextButton = {220, 415, 860, 615};
constexpr Box kRestartButton = {455, 149, 625, 319};
constexpr Box kHandBelowNext = {655, 250, 895, 410};
// The boss win.
constexpr Box kBossPanel = {0, 2025, 1080, 2195};
// The lose panel.
constexpr Box kLoseBand = {100, 1758, 980, 1892};
constexpr Box kLoseCard = {100, 1310, 980, 1740};
// The race's screen, where its settings and restart buttons sit.
constexpr Box kSettingsButton = {880, 2140, 1040, 2300};
constexpr Box kRaceRestartButton = {40, 2140, 200, 2300};
// The race's gem counter, top middle, and its gem icon.
constexpr Box kCounterGemIcon = {380, 2160, 500, 2280};

// The corners of a star's box: a star leaves them empty, a square would fill them.
std::vector<Box> Corners(const Box& b) {
  const float w = (b.x1 - b.x0) * 0.2f, h = (b.y1 - b.y0) * 0.2f;
  return {{b.x0, b.y0, b.x0 + w, b.y0 + h},
          {b.x1 - w, b.y0, b.x1, b.y0 + h},
          {b.x0, b.y1 - h, b.x0 + w, b.y1},
          {b.x1 - w, b.y1 - h, b.x1, b.y1}};
}

class ResultScreens : public scenario::ScreenshotScenario {
 protected:
  // The gems the store held last at or before the result: the race's income, from a fresh store.
  static int StoredGemsAtResult(const Result& r) {
    int gems = 0;
    for (const nlohmann::json& e : events(r.run, "store"))
      if (e["key"] == "GemsCount" && e["frame"].get<int>() <= r.event["frame"].get<int>())
        gems = e["value"].get<int>();
    return gems;
  }

  // Nothing of the race over the panel: its settings and restart buttons are gone, and the
  // player's name label shows nowhere.
  // With the bots' small view up its white frame fills the settings button's corner, so that
  // corner says nothing there.
  static void ExpectNoRaceControls(const Shot& s, bool botsViewInTheCorner = false) {
    if (!botsViewInTheCorner) {
      EXPECT_LT(s.share(kSettingsButton, kRaceButton, 12), 0.2) << "the settings button";
    }
    EXPECT_LT(s.share(kRaceRestartButton, kRaceButton, 12), 0.2) << "the race's restart button";
    EXPECT_LT(s.share(kScreen, kNameLabel, 16), 0.0005) << "the name label";
  }

  // The win panel's card, earnings and buttons, as a level that pays shows them.
  static void ExpectWinPanel(const Shot& s) {
    EXPECT_GT(s.share(kTitleBand, kGold), 0.5) << "the title's band";
    EXPECT_GT(s.share(kTitleBand, kNavy, 40), 0.015) << "the title on it";
    for (const Box& star : kStars) {
      EXPECT_GT(s.share(star, kGold), 0.15) << "an earned star";
      for (const Box& corner : Corners(star))
        EXPECT_LT(s.share(corner, kGold), 0.15) << "a star's corner: a star, not a square";
    }
    EXPECT_GT(s.share(kEarnings, kNavy, 12), 0.4) << "the earnings' card";
    EXPECT_GT(s.share(kGemIcon, kGem), 0.2) << "the gem icon left of the earnings";
    EXPECT_GT(s.share(kEarnedNumber, kWhite, 20), 0.05) << "the earned gems";
    EXPECT_GT(s.share(kDoubleButton, kPink), 0.5) << "the double-earnings button";
    EXPECT_GT(s.share(kDoubleButton, kWhite, 20), 0.06) << "its video icon and x2";
    EXPECT_GT(s.share(kNextButton, kGreen), 0.5) << "the next button";
    EXPECT_GT(s.share(kNextButton, kWhite, 20), 0.02) << "its label and arrow";
    EXPECT_GT(s.share(kRestartButton, kLight, 6), 0.5) << "the restart button";
    EXPECT_GT(s.share(kRestartButton, kNavy, 40), 0.05) << "its icon";
  }
};

// The result screens are shot on the phone's portrait screen.
#define PORTRAIT_SHOT_OR_SKIP(shot)                                                      \
  do {                                                                                   \
    SHOT_OR_SKIP(shot);                                                                  \
    ASSERT_EQ((shot).width * 2340, (shot).height * 1080) << "a portrait phone's screen"; \
  } while (false)

// Against bots too slow to come near the line first, so the player plays the whole finish scene:
// the run past the line, the stairs, the trophy.
const std::vector<std::string> kLevelOneWin = {"--level", "1",      "--autoplay",
                                               "Perfect", "--bots", "Idiot,Idiot"};

TEST_F(ResultScreens, TheClimbShowsTheStairsTheGemsAndNothingOfTheRace) {
  Result r;
  // Two seconds past the line: on the stairs, with the bots' small view up.
  const Shot s = ShootAfter(kLevelOneWin, "finish", 2.0, &r);
  PORTRAIT_SHOT_OR_SKIP(s);
  EXPECT_EQ(r.event["runner"], 0) << "the player is over the line first";
  EXPECT_GT(s.share(kCounterGemIcon, kGem), 0.1) << "the gem counter's icon";
  ExpectNoRaceControls(s, /*botsViewInTheCorner=*/true);
  EXPECT_TRUE(MatchesReference("finish_climb", s));
}

TEST_F(ResultScreens, ThePodiumShowsTheTrophyRaised) {
  Result r;
  const Shot s = ShootAfter(kLevelOneWin, "trophy", 1.0, &r);
  PORTRAIT_SHOT_OR_SKIP(s);
  EXPECT_EQ(r.event["gems"], 50);
  EXPECT_GT(s.share_if(Golden), 0.03) << "the trophy, large in the picture";
  EXPECT_GT(s.share(kCounterGemIcon, kGem), 0.1) << "the gem counter counting up";
  ExpectNoRaceControls(s);
  EXPECT_TRUE(MatchesReference("finish_podium", s));
}

TEST_F(ResultScreens, TheWinPanelShowsStarsGemsTheOfferAndTheHand) {
  Result r;
  // 12 s on: the stars are in, the late buttons are up and the first level's hand points.
  const Shot s = ShootAfter(kLevelOneWin, "win", 12.0, &r);
  PORTRAIT_SHOT_OR_SKIP(s);
  EXPECT_EQ(r.event["level"], 1);
  ASSERT_TRUE(r.event.contains("gems")) << r.event.dump();
  // The line's 10, the stairs' gems and the trophy's 50.
  EXPECT_GT(r.event["gems"].get<int>(), 60);
  EXPECT_EQ(r.event["gems"].get<int>(), StoredGemsAtResult(r)) << "what the race stored";
  ExpectWinPanel(s);
  EXPECT_GT(s.share(kHandBelowNext, kWhite, 20), 0.12) << "the hand at the next button";
  ExpectNoRaceControls(s);
  EXPECT_TRUE(MatchesReference("win_panel_en", s));
}

TEST_F(ResultScreens, TheWinPanelInJapaneseKeepsItsLayout) {
  std::vector<std::string> race = kLevelOneWin;
  race.insert(race.end(), {"--lang", "Japanese"});
  Result r;
  const Shot s = ShootAfter(race, "win", 12.0, &r);
  PORTRAIT_SHOT_OR_SKIP(s);
  ExpectWinPanel(s);
  ExpectNoRaceControls(s);
  EXPECT_TRUE(MatchesReference("win_panel_ja", s));
}

TEST_F(ResultScreens, TheLosePanelShowsThePlaceAndTheRestartButton) {
  std::ofstream(box / "hit.txt") << "6.0 press\n";
  Result r;
  const Shot s = ShootAfter(
      {"--level", "1", "--bots", "Normal,Normal", "--script", (box / "hit.txt").string()}, "lose",
      3.0, &r);
  PORTRAIT_SHOT_OR_SKIP(s);
  EXPECT_GT(s.share(kLoseBand, kCoral), 0.5) << "the card's band";
  EXPECT_GT(s.share(kLoseBand, kWhite, 20), 0.02) << "its flag";
  EXPECT_GT(s.share(kLoseCard, kNavy, 12), 0.5) << "the card";
  EXPECT_GT(s.share(kLoseCard, kWhite, 20), 0.04) << "the place on it";
  EXPECT_GT(s.share(kNextButton, kCoral), 0.5) << "the restart button";
  EXPECT_GT(s.share(kNextButton, kWhite, 20), 0.04) << "its icon and label";
  EXPECT_LT(s.share(kScreen, kGold), 0.001) << "nothing of the win panel";
  EXPECT_LT(s.share(kScreen, kGreen), 0.001);
  ExpectNoRaceControls(s);
  EXPECT_TRUE(MatchesReference("lose_panel", s));
}

TEST_F(ResultScreens, TheBossWinShowsTheBossPanelAndOnlyTheShop) {
  // The first boss duel, against a bot that cannot keep up.
  Result r;
  const Shot s = ShootAfter({"--level", "10", "--autoplay", "Perfect", "--bots", "Stupid,Stupid"},
                            "win", 4.0, &r);
  PORTRAIT_SHOT_OR_SKIP(s);
  EXPECT_EQ(r.event["level"], 10);
  EXPECT_EQ(r.event["gems"], 0) << "a duel pays no gems";
  EXPECT_GT(s.share(kBossPanel, kBossBand), 0.5) << "the boss panel";
  EXPECT_GT(s.share(kBossPanel, kGold), 0.05) << "its trophies and text";
  for (const Box& star : kStars) EXPECT_GT(s.share(star, kGold), 0.15) << "the stars";
  EXPECT_GT(s.share(kNextButton, kPurple), 0.5) << "the shop button in the next button's place";
  EXPECT_GT(s.share(kNextButton, kWhite, 20), 0.04) << "its icon and label";
  EXPECT_LT(s.share(kScreen, kGreen), 0.001) << "no next button";
  EXPECT_LT(s.share(kRestartButton, kLight, 6), 0.1) << "no restart button";
  EXPECT_LT(s.share(kEarnings, kNavy, 8), 0.05) << "no earnings card";
  EXPECT_LT(s.share(kScreen, kGem), 0.001) << "no gems";
  EXPECT_LT(s.share(kScreen, kPink), 0.001) << "no offer to double them";
  ExpectNoRaceControls(s);
  EXPECT_TRUE(MatchesReference("boss_win_panel", s));
}

}  // namespace
