// Blades that hurt, seen from the outside: a player who holds through level 3
// runs into the obstacles, is cut, crawls, regrows after its revive time and
// loses; the same level played by the bot driver's Perfect profile is never
// cut and wins well ahead of the one who held.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/scenarios/run_game.h"

namespace {

using nlohmann::json;
using scenario::GameRun;
using scenario::Sandbox;

std::vector<json> Of(const GameRun& r, const std::string& kind, int runner) {
  std::vector<json> out;
  for (const json& e : scenario::events(r, kind))
    if (e.value("runner", -1) == runner) out.push_back(e);
  return out;
}

double FinishTime(const GameRun& r, int runner) {
  for (const json& f : scenario::events(r, "finish"))
    if (f["runner"] == runner) return f["t"].get<double>();
  return -1.0;
}

TEST(Cutting, APlayerWhoHoldsThroughLevelThreeIsCutCrawlsRegrowsAndLoses) {
  Sandbox box;
  std::ofstream(box / "hold.txt") << "2.5 press\n";
  const GameRun r = scenario::run_game(
      box, {"--store", (box / "S").string(), "--script", (box / "hold.txt").string(), "--seconds",
            "60", "--level", "3", "--bots", "Normal,Normal", "--trace-every", "10"});
  ASSERT_EQ(r.exit_code, 0) << r.err;

  const std::vector<json> cuts = Of(r, "cut", 0);
  ASSERT_FALSE(cuts.empty()) << "a holding player meets a blade while it can cut";
  for (const json& c : cuts) {
    EXPECT_GT(c["leftTriangles"].get<int>(), 0);
    EXPECT_GT(c["rightTriangles"].get<int>(), 0);
  }
  const std::vector<json> injuries = Of(r, "injury", 0);
  ASSERT_FALSE(injuries.empty());

  // Crawling shows in the state lines. The first injured spell (a press knocks the runner
  // down, it crawls on) ends in a regrowth no earlier than the revive time after it began; a
  // later one may end sooner, since a slide heals a runner at once.
  bool crawled = false;
  double reviveTime = 0.0;
  for (const json& s : scenario::events(r, "state"))
    for (const json& runner : s["runners"])
      if (runner["runner"] == 0) {
        crawled = crawled || runner["crowlB"].get<bool>();
        reviveTime = runner["reviveTime"].get<double>();
      }
  EXPECT_TRUE(crawled);
  ASSERT_GT(reviveTime, 0.0);
  const std::vector<json> heals = Of(r, "regenerate", 0);
  ASSERT_FALSE(heals.empty());
  EXPECT_GE(heals[0]["t"].get<double>() - injuries[0]["t"].get<double>(), reviveTime - 1.0 / 60.0);
  // Every cut is healed again before the race ends.
  EXPECT_GE(heals.size(), cuts.size());

  ASSERT_EQ(scenario::events(r, "lose").size(), 1u);
  EXPECT_TRUE(scenario::events(r, "win").empty());
}

TEST(Cutting, ThePerfectProfileAtThePlayersPlaceIsNeverCutAndFinishesWellAheadOfAHolder) {
  Sandbox holdBox, autoBox;
  std::ofstream(holdBox / "hold.txt") << "2.5 press\n";
  const GameRun held = scenario::run_game(
      holdBox, {"--store", (holdBox / "S").string(), "--script", (holdBox / "hold.txt").string(),
                "--seconds", "70", "--level", "3", "--bots", "Normal,Normal"});
  const GameRun perfect = scenario::run_game(
      autoBox, {"--store", (autoBox / "S").string(), "--seconds", "70", "--level", "3", "--bots",
                "Normal,Normal", "--autoplay", "Perfect"});
  ASSERT_EQ(held.exit_code, 0) << held.err;
  ASSERT_EQ(perfect.exit_code, 0) << perfect.err;

  EXPECT_TRUE(Of(perfect, "cut", 0).empty());
  EXPECT_TRUE(Of(perfect, "injury", 0).empty());
  ASSERT_EQ(scenario::events(perfect, "win").size(), 1u);
  const double perfectTime = FinishTime(perfect, 0);
  ASSERT_GT(perfectTime, 0.0);
  // The holder loses in advance and never reaches the line, or does so much later.
  const double heldTime = FinishTime(held, 0);
  if (heldTime > 0.0) {
    EXPECT_GT(heldTime - perfectTime, 5.0);
  }
  EXPECT_FALSE(scenario::events(held, "lose").empty());
}

// Bots that never let go run into every blade's bad moment, and still get to the line.
TEST(Cutting, NonStopBotsAreCutAndStillFinish) {
  size_t botCuts = 0;
  for (const int level : {3, 4, 5}) {
    SCOPED_TRACE(level);
    Sandbox box;
    std::ofstream(box / "start.txt") << "f600 press\nf601 release\n";
    const GameRun r = scenario::run_game(
        box, {"--store", (box / "S").string(), "--script", (box / "start.txt").string(),
              "--seconds", "90", "--level", std::to_string(level), "--bots", "NonStop,NonStop"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    botCuts += Of(r, "cut", 1).size() + Of(r, "cut", 2).size();
    EXPECT_FALSE(Of(r, "injury", 1).empty() && Of(r, "injury", 2).empty()) << "no bot was hurt";
    EXPECT_GE(FinishTime(r, 1), 0.0);
    EXPECT_GE(FinishTime(r, 2), 0.0);
  }
  EXPECT_GE(botCuts, 1u);
}

}  // namespace
