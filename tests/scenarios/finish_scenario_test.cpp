// What a won race of level 1 pays, seen from outside: the player (autoplayed, against bots slow
// enough that none comes near the line first and takes the finish scene away) runs past the
// line, climbs the stairs picking up a gem per step, lifts the trophy, and the stored balance ends
// where the race's income says (10 at the line, the stairs' gems, 50 for the trophy). Watching the
// rewarded video on the win panel pays the same again, once.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "run_game.h"

namespace scenario {
namespace {

constexpr int kLineGems = 10;
constexpr int kTrophyGems = 50;
constexpr int kMaxStairsGems = 40;

struct WonRace {
  GameRun run;
  nlohmann::json stairs, trophy, win, store;
};

WonRace WinLevelOne(const Sandbox& box, const std::string& script) {
  WonRace r;
  std::vector<std::string> args = {
      "--store", (box / "S").string(), "--level",   "1",  "--autoplay",  "Perfect",
      "--bots",  "Idiot,Idiot",        "--seconds", "55", "--dump-store"};
  if (!script.empty()) {
    std::ofstream(box / "input.txt") << script;
    args.push_back("--script");
    args.push_back((box / "input.txt").string());
  }
  r.run = run_game(box, args);
  const auto first = [&](const char* kind) {
    const auto all = events(r.run, kind);
    return all.empty() ? nlohmann::json() : all.front();
  };
  r.stairs = first("stairs");
  r.trophy = first("trophy");
  r.win = first("win");
  // The store's dump is the last line on stdout.
  const std::string& out = r.run.out;
  const size_t start = out.rfind('{');
  if (start != std::string::npos)
    r.store = nlohmann::json::parse(out.substr(start), nullptr, false);
  return r;
}

TEST(FinishScenario, AWinnerClimbsTheStairsLiftsTheTrophyAndKeepsEveryGem) {
  Sandbox box;
  const WonRace r = WinLevelOne(box, "");
  ASSERT_EQ(r.run.exit_code, 0) << r.run.err;
  ASSERT_FALSE(r.stairs.is_null()) << "no stairs climb in the trace";
  ASSERT_FALSE(r.trophy.is_null()) << "no trophy in the trace";
  ASSERT_FALSE(r.win.is_null()) << "no win in the trace";

  const int stairsGems = r.stairs["gems"];
  EXPECT_GT(stairsGems, 0);
  EXPECT_LE(stairsGems, kMaxStairsGems);
  EXPECT_GE(r.stairs["steps"].get<int>(), stairsGems);
  EXPECT_EQ(r.trophy["gems"], kTrophyGems);
  // The trophy comes at the top of the stairs, and the win with it.
  EXPECT_LE(r.stairs["frame"].get<int>(), r.trophy["frame"].get<int>());
  EXPECT_LE(r.trophy["frame"].get<int>(), r.win["frame"].get<int>());

  const int income = kLineGems + stairsGems + kTrophyGems;
  EXPECT_EQ(r.win["gems"], income);
  ASSERT_TRUE(r.store.is_object()) << r.run.out;
  EXPECT_EQ(r.store["GemsCount"], income) << "a fresh store starts with no gems";
}

TEST(FinishScenario, AWatchedVideoDoublesTheRaceIncomeOnce) {
  Sandbox box;
  // The win panel comes up a little after the trophy; the offer goes once the video paid.
  const WonRace r = WinLevelOne(box,
                                "0 ad watched\n"
                                "48 click GameCanvas/LevelPassedScreen/Panel/EarningsPanel/"
                                "DoubleEarningsButton\n");
  ASSERT_EQ(r.run.exit_code, 0) << r.run.err;
  ASSERT_FALSE(r.win.is_null());
  ASSERT_LT(r.win["t"].get<double>(), 46.0) << "the panel must be up before the tap";
  const int income = r.win["gems"];
  ASSERT_TRUE(r.store.is_object()) << r.run.out;
  EXPECT_EQ(r.store["GemsCount"], 2 * income);
}

}  // namespace
}  // namespace scenario
