// Whole races of the real binary, driven by input scripts: a fresh player who
// presses and holds, several races clicked through one after another, and a
// race the player never runs.
//
// Until the bot driver arrives every bot holds from the start to its finish,
// and the tracks' obstacle slots are empty, so every runner that holds runs
// its whole race at full speed: the first over the line is the runner with
// the highest speed multiplier. The game logs each runner's multiplier at
// set-up (and again when a speed purchase slows the bots), so the tests read
// the winner off the log instead of assuming one.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "engine/store/store.h"
#include "run_game.h"

namespace scenario {
namespace {

// The player's spawn slot; bots stand left (slot 0) and right (slot 2).
constexpr int kPlayerSlot = 1;

int RosterIndexOfSlot(int slot) { return slot == kPlayerSlot ? 0 : (slot == 0 ? 1 : 2); }

// One race as the trace shows it, from its game scene's load to the next.
struct RaceSeen {
  std::map<int, double> speedBySlot;  // the last multiplier logged before the start
  nlohmann::json start;               // race_start, or null
  std::vector<nlohmann::json> finishes;
  std::string outcome;  // "win", "lose" or empty
  int outcomeFrame = -1;

  // The slot of the fastest runner; -1 when two share the top speed.
  int FastestSlot() const {
    int best = -1;
    double top = -1.0;
    bool tie = false;
    for (const auto& [slot, speed] : speedBySlot) {
      if (speed > top) {
        top = speed;
        best = slot;
        tie = false;
      } else if (speed == top) {
        tie = true;
      }
    }
    return tie ? -1 : best;
  }
  std::string ExpectedOutcome() const { return FastestSlot() == kPlayerSlot ? "win" : "lose"; }
};

std::vector<RaceSeen> Races(const GameRun& r) {
  static const std::regex speed(R"((?:Recalculation )?G_EPlayer (\d) Speed is: (\S+))");
  std::vector<RaceSeen> races;
  for (const nlohmann::json& e : r.trace) {
    const std::string kind = e["event"];
    if (kind == "scene" && e["index"] == 1) races.emplace_back();
    if (races.empty()) continue;
    RaceSeen& race = races.back();
    std::smatch m;
    if (kind == "log" && race.start.is_null()) {
      const std::string text = e["text"];
      if (std::regex_match(text, m, speed)) race.speedBySlot[std::stoi(m[1])] = std::stod(m[2]);
    } else if (kind == "race_start") {
      race.start = e;
    } else if (kind == "finish") {
      race.finishes.push_back(e);
    } else if ((kind == "win" || kind == "lose") && race.outcome.empty()) {
      race.outcome = kind;
      race.outcomeFrame = e["frame"];
    }
  }
  return races;
}

// The runners' finish events, in order, as the speeds say: faster first; the
// player finishes only when it won (a player who lost in advance stops).
void ExpectFinishesFollowTheSpeeds(const RaceSeen& race) {
  ASSERT_EQ(race.speedBySlot.size(), 3u);
  ASSERT_FALSE(race.finishes.empty());
  double previous = 1e9;
  for (size_t i = 0; i < race.finishes.size(); ++i) {
    const nlohmann::json& f = race.finishes[i];
    EXPECT_EQ(f["order"], static_cast<int>(i) + 1);
    int slot = -1;
    for (const auto& [s, v] : race.speedBySlot)
      if (RosterIndexOfSlot(s) == f["runner"]) slot = s;
    ASSERT_GE(slot, 0) << f.dump();
    const double v = race.speedBySlot.at(slot);
    EXPECT_LE(v, previous) << f.dump();
    previous = v;
  }
  const int first = race.finishes.front()["runner"];
  EXPECT_EQ(first, RosterIndexOfSlot(race.FastestSlot()));
  const bool playerFinished = std::any_of(race.finishes.begin(), race.finishes.end(),
                                          [](const nlohmann::json& f) { return f["runner"] == 0; });
  EXPECT_EQ(playerFinished, race.outcome == "win");
}

std::vector<int> SceneIndices(const GameRun& r) {
  std::vector<int> out;
  for (const auto& e : events(r, "scene")) out.push_back(e["index"]);
  return out;
}

// A store that has been through the first launch, then given `gems`.
std::string PreparedStore(Sandbox& box, int gems) {
  const std::string store = (box / "S").string();
  const GameRun first = run_game(box, {"--store", store, "--frames", "2"});
  EXPECT_EQ(first.exit_code, 0) << first.err;
  eng::Store::open(store, nullptr)->set_int("GemsCount", gems);
  return store;
}

TEST(Race, AFreshPlayerWhoPressesAtTwoAndAHalfSecondsAndHoldsRunsOneRace) {
  Sandbox box;
  std::ofstream(box / "hold.txt") << "2.5 press\n";
  const GameRun r = run_game(box, {"--store", (box / "S").string(), "--script", (box / "hold.txt").string(),
                                   "--seconds", "45", "--dump-store"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(SceneIndices(r), (std::vector<int>{0, 1}));

  const std::vector<RaceSeen> races = Races(r);
  ASSERT_EQ(races.size(), 1u);
  const RaceSeen& race = races[0];
  ASSERT_FALSE(race.start.is_null());
  EXPECT_EQ(race.start["level"], 1);
  EXPECT_EQ(race.start["track"], 1);
  // The press comes while the camera still flies in; the race starts when it lands.
  EXPECT_GT(race.start["t"].get<double>(), 2.5 + 0.5);
  const int touchFrame = events(r, "touch").at(0)["frame"];
  EXPECT_EQ(touchFrame, race.start["frame"].get<int>()) << "the start's touch holds the player";

  ASSERT_NE(race.FastestSlot(), -1) << "the speeds must decide the race";
  EXPECT_EQ(race.outcome, race.ExpectedOutcome());
  ExpectFinishesFollowTheSpeeds(race);
  EXPECT_EQ(events(r, "win").size() + events(r, "lose").size(), 1u);

  // The store after the race (and the quit, which writes the current level back).
  const nlohmann::json dump = nlohmann::json::parse(r.out);
  const bool won = race.outcome == "win";
  EXPECT_EQ(dump["Level"], won ? 2 : 1);
  EXPECT_EQ(dump.value("Cycled Level", 1), won ? 2 : 1);
  EXPECT_EQ(dump["True Saved Level"], won ? 2 : 1);
  EXPECT_EQ(dump["Cycled Saved Level"], won ? 2 : 1);
  if (won) {
    EXPECT_EQ(dump["Stars1"], 3) << "no slices, no kicks";
    EXPECT_EQ(dump["GemsCount"], 10) << "first over the line";
    EXPECT_EQ(dump["WinCount"], 1);
  } else {
    EXPECT_FALSE(dump.contains("Cycled Level")) << "a loss moves no counter";
    EXPECT_FALSE(dump.contains("Stars1"));
    EXPECT_FALSE(dump.contains("GemsCount"));
    EXPECT_FALSE(dump.contains("WinCount"));
    EXPECT_FALSE(dump.contains("LossCount")) << "counted only when the race is given up";
    // A bot over the line first loses the player the race at once, before that bot's finish.
    EXPECT_LT(race.outcomeFrame, race.finishes.front()["frame"].get<int>());
  }
  EXPECT_EQ(dump["QuickStart"], 0);
}

TEST(Race, ClickingThroughSeveralRacesMovesTheCountersAsTheyAreWonAndGivenUp) {
  Sandbox box;
  const std::string store = PreparedStore(box, 1000);
  // Race 1 (level 1): a speed purchase makes the player faster and, on the level it was bought
  // on, the bots slower: a win; next. Race 2 (level 2): no purchase, a bot runs faster than
  // the player: a loss; restart. Race 3 (level 2 again, a quick restart): another purchase, a
  // win; next. Each race has 40 s, more than any of them takes.
  std::ofstream(box / "races.txt") << "2.2 click GameCanvas/GameScreen/Panel/SpeedUpgradeButton\n"
                                      "2.5 press\n"
                                      "40 release\n"
                                      "41 click GameCanvas/LevelPassedScreen/Panel/Buttons/NextButton\n"
                                      "43 press\n"
                                      "80 release\n"
                                      "81 click GameCanvas/LevelLostScreen/Panel/ButtonPanel/RestartButton\n"
                                      "82 click GameCanvas/GameScreen/Panel/SpeedUpgradeButton\n"
                                      "83 press\n"
                                      "120 release\n"
                                      "121 click GameCanvas/LevelPassedScreen/Panel/Buttons/NextButton\n";
  const GameRun r = run_game(box, {"--store", store, "--script", (box / "races.txt").string(), "--seconds", "124",
                                   "--dump-store"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(SceneIndices(r), (std::vector<int>{0, 1, 1, 1, 1}));

  const std::vector<RaceSeen> races = Races(r);
  ASSERT_EQ(races.size(), 4u);
  const std::vector<std::string> planned = {"win", "lose", "win"};
  const std::vector<std::pair<int, int>> levelAndTrack = {{1, 1}, {2, 2}, {2, 2}};
  for (size_t i = 0; i < planned.size(); ++i) {
    SCOPED_TRACE(i + 1);
    const RaceSeen& race = races[i];
    ASSERT_NE(race.FastestSlot(), -1);
    EXPECT_EQ(race.ExpectedOutcome(), planned[i]) << "the speeds of this race";
    EXPECT_EQ(race.outcome, planned[i]);
    ExpectFinishesFollowTheSpeeds(race);
    ASSERT_FALSE(race.start.is_null());
    EXPECT_EQ(race.start["level"], levelAndTrack[i].first);
    EXPECT_EQ(race.start["track"], levelAndTrack[i].second);
  }
  EXPECT_TRUE(races[3].start.is_null()) << "the last scene waits for a touch";

  // Two wins (levels 1 and 2), one loss given up by the restart; next leads to the newest
  // level; the quit writes it back into the current level.
  const nlohmann::json dump = nlohmann::json::parse(r.out);
  EXPECT_EQ(dump["Level"], 3);
  EXPECT_EQ(dump["Cycled Level"], 3);
  EXPECT_EQ(dump["True Saved Level"], 3);
  EXPECT_EQ(dump["Cycled Saved Level"], 3);
  EXPECT_EQ(dump["WinCount"], 2);
  EXPECT_EQ(dump["LossCount"], 1);
  EXPECT_EQ(dump["Stars1"], 3);
  EXPECT_EQ(dump["Stars2"], 3);
  // Two speed levels (200 and 400 gems), 10 gems for each race won.
  EXPECT_EQ(dump["GemsCount"], 1000 - 200 - 400 + 10 + 10);
  int interstitials = 0;
  for (const auto& e : events(r, "ad")) interstitials += e["call"] == "show_interstitial" ? 1 : 0;
  EXPECT_EQ(interstitials, 3);
}

TEST(Race, APlayerWhoNeverRunsLosesInAdvanceAndTheLoseScreenRestarts) {
  Sandbox box;
  // One frame of touch opens the gate once the camera has landed; the runner stands from then on.
  std::ofstream(box / "tap.txt") << "f600 press\n"
                                    "f601 release\n"
                                    "50 click GameCanvas/LevelLostScreen/Panel/RestartPanel\n";
  const GameRun r = run_game(box, {"--store", (box / "S").string(), "--script", (box / "tap.txt").string(),
                                   "--seconds", "52", "--dump-store"});
  ASSERT_EQ(r.exit_code, 0) << "the click reached the lose screen: " << r.err;
  EXPECT_EQ(SceneIndices(r), (std::vector<int>{0, 1, 1}));

  const std::vector<RaceSeen> races = Races(r);
  ASSERT_GE(races.size(), 1u);
  const RaceSeen& race = races[0];
  ASSERT_FALSE(race.start.is_null());
  EXPECT_EQ(race.outcome, "lose");
  ASSERT_GE(race.finishes.size(), 1u);
  EXPECT_NE(race.finishes.front()["runner"], 0);
  EXPECT_LT(race.outcomeFrame, race.finishes.front()["frame"].get<int>()) << "lost before the bot's finish";
  for (const auto& f : race.finishes) EXPECT_NE(f["runner"], 0) << "the player never reaches the line";

  std::vector<bool> playerTouches;
  for (const auto& t : events(r, "touch"))
    if (t["runner"] == 0) playerTouches.push_back(t["down"]);
  EXPECT_EQ(playerTouches, (std::vector<bool>{true, false}));
  bool earlyStop = false;
  for (const auto& l : events(r, "log")) earlyStop = earlyStop || l["text"] == "Early Stop";
  EXPECT_TRUE(earlyStop) << "stopped where it stood";
  int losses = 0;
  for (const auto& e : events(r, "ad"))
    if (e["call"] == "game_finished") {
      EXPECT_EQ(e["completed"], false);
      ++losses;
    }
  EXPECT_EQ(losses, 1);

  const nlohmann::json dump = nlohmann::json::parse(r.out);
  EXPECT_EQ(dump["LossCount"], 1) << "the restart gave the race up";
  EXPECT_EQ(dump["Level"], 1);
}

}  // namespace
}  // namespace scenario
