// Whole races of the real binary, driven by input scripts: a fresh player who
// presses and holds, several races clicked through one after another, and a
// race the player never runs.
//
// Bots stop before each obstacle and wait for their moment. On the first
// levels the bots are slow enough that a player who holds all the way is
// still first over the line although the blades hurt, and one who stands
// loses to the first bot that arrives.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/store/store.h"
#include "run_game.h"

namespace scenario {
namespace {

// One race as the trace shows it, from its game scene's load to the next.
struct RaceSeen {
  nlohmann::json start;  // race_start, or null
  std::vector<nlohmann::json> finishes;
  std::string outcome;  // "win", "lose" or empty
  int outcomeFrame = -1;
};

std::vector<RaceSeen> Races(const GameRun& r) {
  std::vector<RaceSeen> races;
  for (const nlohmann::json& e : r.trace) {
    const std::string kind = e["event"];
    if (kind == "scene" && e["index"] == 1) races.emplace_back();
    if (races.empty()) continue;
    RaceSeen& race = races.back();
    if (kind == "race_start") {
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

// Finish events are numbered in order; a won race has the player first, a
// lost one never has the player (it stops where it stands).
void ExpectFinishesFitTheOutcome(const RaceSeen& race) {
  ASSERT_FALSE(race.finishes.empty());
  for (size_t i = 0; i < race.finishes.size(); ++i)
    EXPECT_EQ(race.finishes[i]["order"], static_cast<int>(i) + 1);
  const bool playerFinished = std::any_of(race.finishes.begin(), race.finishes.end(),
                                          [](const nlohmann::json& f) { return f["runner"] == 0; });
  if (race.outcome == "win") {
    EXPECT_EQ(race.finishes.front()["runner"], 0);
  } else {
    EXPECT_FALSE(playerFinished);
    // A bot over the line first loses the player the race at once, before that bot's finish.
    EXPECT_LT(race.outcomeFrame, race.finishes.front()["frame"].get<int>());
  }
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
  const GameRun r = run_game(box, {"--store", (box / "S").string(), "--script",
                                   (box / "hold.txt").string(), "--seconds", "45", "--dump-store"});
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

  // Holding all the way beats bots that wait at every obstacle.
  EXPECT_EQ(race.outcome, "win");
  ExpectFinishesFitTheOutcome(race);
  EXPECT_EQ(events(r, "win").size() + events(r, "lose").size(), 1u);

  // The store after the race (and the quit, which writes the current level back).
  const nlohmann::json dump = nlohmann::json::parse(r.out);
  EXPECT_EQ(dump["Level"], 2);
  EXPECT_EQ(dump.value("Cycled Level", 1), 2);
  EXPECT_EQ(dump["True Saved Level"], 2);
  EXPECT_EQ(dump["Cycled Saved Level"], 2);
  EXPECT_EQ(dump["Stars1"], 3) << "no slices, no kicks";
  // 10 for coming first, the stairs' gems and the trophy's 50: what the win reports.
  EXPECT_EQ(dump["GemsCount"], events(r, "win").at(0)["gems"]);
  EXPECT_GT(dump["GemsCount"].get<int>(), 10 + 50) << "first over the line, up the stairs";
  EXPECT_EQ(dump["WinCount"], 1);
  EXPECT_EQ(dump["QuickStart"], 0);
}

TEST(Race, ClickingThroughSeveralRacesMovesTheCountersAsTheyAreWonAndGivenUp) {
  Sandbox box;
  const std::string store = PreparedStore(box, 1000);
  // Race 1 (level 1): a speed purchase, then the player holds to the line: a win; next. Race 2
  // (level 2): the player runs a little and stands; the first bot home loses it the race;
  // restart. Race 3 (level 2 again, a quick restart): another purchase, a hold, a win; next.
  std::ofstream(box / "races.txt")
      << "2.2 click GameCanvas/GameScreen/Panel/SpeedUpgradeButton\n"
         "2.5 press\n"
         "40 release\n"
         "41 click GameCanvas/LevelPassedScreen/Panel/Buttons/NextButton\n"
         "43 press\n"
         "50 release\n"
         "105 click GameCanvas/LevelLostScreen/Panel/ButtonPanel/RestartButton\n"
         "106 click GameCanvas/GameScreen/Panel/SpeedUpgradeButton\n"
         "107 press\n"
         "145 release\n"
         "149 click GameCanvas/LevelPassedScreen/Panel/Buttons/NextButton\n";
  const GameRun r = run_game(box, {"--store", store, "--script", (box / "races.txt").string(),
                                   "--seconds", "152", "--dump-store"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(SceneIndices(r), (std::vector<int>{0, 1, 1, 1, 1}));

  const std::vector<RaceSeen> races = Races(r);
  ASSERT_EQ(races.size(), 4u);
  const std::vector<std::string> planned = {"win", "lose", "win"};
  const std::vector<std::pair<int, int>> levelAndTrack = {{1, 1}, {2, 2}, {2, 2}};
  for (size_t i = 0; i < planned.size(); ++i) {
    SCOPED_TRACE(i + 1);
    const RaceSeen& race = races[i];
    EXPECT_EQ(race.outcome, planned[i]);
    ExpectFinishesFitTheOutcome(race);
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
  // The bots' difficulty as the store saw it from the first race on. Each race of the opening
  // sequence starts at 0.7 (its start is the scene's set-up, so the waiting fourth scene writes
  // it too); the first win (win rate 1, above the 0.65 target) raises it to 0.8, held at the
  // race's 0.6 ceiling; the loss (rate 1/2) takes 0.2 off the 0.7; the last win (rate 2/3)
  // raises and clamps again. Only wins move on through the sequence.
  std::vector<double> difficulty;
  bool raced = false;
  for (const auto& e : r.trace) {
    raced = raced || e["event"] == "race_start";
    if (raced && e["event"] == "store" && e["key"] == "botDifficulty")
      difficulty.push_back(e["value"]);
  }
  const std::vector<double> expected = {0.6, 0.7, 0.5, 0.7, 0.6, 0.7};
  ASSERT_EQ(difficulty.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i)
    EXPECT_NEAR(difficulty[i], expected[i], 1e-6) << "write " << i;
  EXPECT_EQ(dump["sequenialDifficultyIndex"], 2);
  EXPECT_EQ(dump["Stars1"], 3);
  // Holding through level 2 runs into a blade once: a star goes with the first injury.
  EXPECT_EQ(dump["Stars2"], 2);
  // Two speed levels (200 and 400 gems), and each race won's income (the line, the stairs, the
  // trophy).
  int income = 0;
  for (const auto& e : events(r, "win")) income += e["gems"].get<int>();
  EXPECT_EQ(events(r, "win").size(), 2u);
  EXPECT_EQ(dump["GemsCount"], 1000 - 200 - 400 + income);
  int interstitials = 0;
  for (const auto& e : events(r, "ad")) interstitials += e["call"] == "show_interstitial" ? 1 : 0;
  EXPECT_EQ(interstitials, 3);
}

TEST(Race, APlayerWhoNeverRunsLosesInAdvanceAndTheLoseScreenRestarts) {
  Sandbox box;
  // One frame of touch opens the gate once the camera has landed; the runner stands from then on.
  std::ofstream(box / "tap.txt") << "f600 press\n"
                                    "f601 release\n"
                                    "64 click GameCanvas/LevelLostScreen/Panel/RestartPanel\n";
  const GameRun r = run_game(box, {"--store", (box / "S").string(), "--script",
                                   (box / "tap.txt").string(), "--seconds", "66", "--dump-store"});
  ASSERT_EQ(r.exit_code, 0) << "the click reached the lose screen: " << r.err;
  EXPECT_EQ(SceneIndices(r), (std::vector<int>{0, 1, 1}));

  const std::vector<RaceSeen> races = Races(r);
  ASSERT_GE(races.size(), 1u);
  const RaceSeen& race = races[0];
  ASSERT_FALSE(race.start.is_null());
  EXPECT_EQ(race.outcome, "lose");
  ASSERT_GE(race.finishes.size(), 1u);
  EXPECT_NE(race.finishes.front()["runner"], 0);
  EXPECT_LT(race.outcomeFrame, race.finishes.front()["frame"].get<int>())
      << "lost before the bot's finish";
  for (const auto& f : race.finishes)
    EXPECT_NE(f["runner"], 0) << "the player never reaches the line";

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
