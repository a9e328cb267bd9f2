// The shop as a player reaches it, from the real game binary: win the first boss duel (level 10),
// tap the win panel's shop button, drag the carousel to the starting skin and wear it, drag back
// to the new skin and wear that, go back, and the next race's runner is the pirate. The trace says
// what happened; a shot of the shop after the second choice is compared with references/shop.png
// and checked where it matters.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "tests/scenarios/screenshots.h"

namespace {

using scenario::Box;
using scenario::events;
using scenario::Rgb;
using scenario::Shot;

// The shop's palette (0..255), as the shop scene sets it.
constexpr Rgb kWhite = {255, 255, 255};
constexpr Rgb kNavy = {28, 33, 74};
constexpr Rgb kGold = {255, 199, 41};
constexpr Rgb kAppliedCard = {140, 230, 153};
constexpr Rgb kGreenCheck = {41, 184, 84};
// The worn label: a see-through navy pill over the floor.
constexpr Rgb kEquippedPill = {55, 52, 107};
// The pirate's tricorne, black felt.
constexpr Rgb kFelt = {36, 33, 38};

constexpr Box kBackButton = {44, 2146, 194, 2296};
constexpr Box kTitle = {240, 2150, 840, 2290};
constexpr Box kSkinName = {240, 1920, 840, 2060};
constexpr Box kHead = {380, 1540, 700, 1760};
constexpr Box kMiddleCard = {400, 510, 680, 790};
constexpr Box kEquipped = {230, 200, 850, 340};

// Times in seconds: the duel is won at about 43.7 s, the shop opens about 51 s and takes touches
// again 5 s later, after the new skin's reveal.
const char* const kFlow =
    R"(# Win the boss duel, open the shop, wear the starting skin, then the new one again, leave.
50 click GameCanvas/LevelPassedScreen/Panel/Buttons/ShopButton
57 press 0.5 0.278
57.05 press 0.6 0.278
57.1 press 0.7 0.278
57.15 press 0.8 0.278
57.2 release
58.5 click ShopCanvas/Carousel/Content/Purple Skin/Purple Skin
59 click ShopCanvas/Actions/SelectButton
60 press 0.6 0.278
60.05 press 0.5 0.278
60.1 press 0.4 0.278
60.15 release
61.5 click ShopCanvas/Carousel/Content/Pirate Skin/Pirate Skin
62 click ShopCanvas/Actions/SelectButton
64 click ShopCanvas/TopBar/BackButton
)";

class Shop : public scenario::ScreenshotScenario {
 protected:
  std::vector<std::string> Race() {
    std::ofstream(box / "flow.txt") << kFlow;
    return {"--level",    "10",
            "--autoplay", "Perfect",
            "--bots",     "Stupid,Stupid",
            "--script",   (box / "flow.txt").string()};
  }
};

TEST_F(Shop, TheBossSkinIsChosenInTheShopAndWornInTheNextRace) {
  std::vector<std::string> args = {"--store", (box / "store.db").string(), "--seconds", "70"};
  const std::vector<std::string> race = Race();
  args.insert(args.end(), race.begin(), race.end());
  const scenario::GameRun run = scenario::run_game(box, args);
  ASSERT_EQ(run.exit_code, 0) << run.err;

  const std::vector<nlohmann::json> wins = events(run, "win");
  ASSERT_EQ(wins.size(), 1u);
  EXPECT_EQ(wins[0]["level"], 10);
  std::vector<int> scenes;
  for (const nlohmann::json& e : events(run, "scene")) scenes.push_back(e["index"].get<int>());
  EXPECT_EQ(scenes, (std::vector<int>{0, 1, 2, 1})) << "start-up, race, shop, race";

  std::vector<std::string> shop;
  for (const nlohmann::json& e : events(run, "shop"))
    shop.push_back(e["action"].get<std::string>() + " " + e["skin"].get<std::string>());
  EXPECT_EQ(shop,
            (std::vector<std::string>{
                "open Pirate Skin", "select Pirate Skin", "select Purple Skin", "apply Purple Skin",
                "select Pirate Skin", "apply Pirate Skin", "leave Pirate Skin"}));
  EXPECT_EQ(events(run, "shop").front()["newSkin"], true) << "the boss win's reveal";

  // The duel's bot wore the pirate; in the race after the shop the player does.
  const std::vector<nlohmann::json> skins = events(run, "skin");
  ASSERT_GE(skins.size(), 3u);
  const nlohmann::json& last = skins.back();
  EXPECT_EQ(last["runner"], 0);
  EXPECT_EQ(last["skin"], "Pirate Skin");
  EXPECT_GT(last["frame"].get<int>(), events(run, "shop").back()["frame"].get<int>());
  bool botWasPirate = false;
  for (const nlohmann::json& e : skins)
    botWasPirate = botWasPirate || (e["runner"] == 1 && e["skin"] == "Pirate Skin" &&
                                    e["frame"].get<int>() < wins[0]["frame"].get<int>());
  EXPECT_TRUE(botWasPirate);

  // The shop 1.5 s after the second choice: the pirate in its hat on the podium, the card worn.
  int applied = -1;
  for (const nlohmann::json& e : events(run, "shop"))
    if (e["action"] == "apply") applied = e["frame"].get<int>();
  ASSERT_GT(applied, 0);
  args = {"--store",      (box / "second.db").string(), "--frames", std::to_string(applied + 90),
          "--screenshot", (box / "shop.png").string()};
  args.insert(args.end(), race.begin(), race.end());
  const scenario::GameRun shot = scenario::run_game(box, args);
  if (shot.exit_code != 0 && shot.err.find("no OpenGL") != std::string::npos) no_gl = shot.err;
  Shot s;
  if (no_gl.empty()) {
    ASSERT_EQ(shot.exit_code, 0) << shot.err;
    ASSERT_TRUE(eng::read_png((box / "shop.png").string(), &s.width, &s.height, s.rgba));
  }
  SHOT_OR_SKIP(s);
  ASSERT_EQ(s.width * 2340, s.height * 1080) << "a portrait phone's screen";
  EXPECT_GT(s.share(kBackButton, kWhite, 20), 0.4) << "the back button";
  EXPECT_GT(s.share(kBackButton, kNavy, 40), 0.04) << "its arrow";
  EXPECT_GT(s.share(kTitle, kWhite, 20), 0.05) << "the title";
  EXPECT_GT(s.share(kSkinName, kGold, 40), 0.05) << "the skin's name";
  EXPECT_GT(s.share(kHead, kFelt, 30), 0.05) << "the pirate's hat";
  EXPECT_GT(s.share(kMiddleCard, kAppliedCard, 30), 0.3) << "the worn card in the middle";
  EXPECT_GT(s.share(kEquipped, kEquippedPill, 20), 0.4) << "the worn label";
  EXPECT_GT(s.share(kEquipped, kGreenCheck, 40), 0.01) << "its check";
  EXPECT_TRUE(MatchesReference("shop", s));
}

}  // namespace
