// The runners' lines in the run trace: a `touch` event for every press and
// release that changes a runner's state, and the `state` line that lists
// every runner in roster order.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/trace.h"
#include "game/race/GameSetup.h"
#include "tests/game/runner/runner_fixture.h"

namespace {

using runner_test::RunnerWorld;

// Gives each test a trace file of its own around the runner world: the process-wide tracer is
// opened on it after the world is set up, the test drives runners, and the lines are then read
// back as JSON. Reading back closes the tracer, so a test does everything it wants traced before
// it asks for events.
struct RunnerTrace : RunnerWorld {
  std::string path;

  void SetUp() override {
    RunnerWorld::SetUp();
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // Process id and test name together keep test processes running at the same time from writing
    // to one file.
    path = (std::filesystem::temp_directory_path() /
            ("holdrun_runner_trace_" + std::to_string(getpid()) + "_" + info->name() + ".jsonl"))
               .string();
    std::string error;
    // A fatal failure here skips the test body, but TearDown still runs.
    ASSERT_TRUE(eng::tracer().open(path, &error)) << error;
  }
  void TearDown() override {
    eng::tracer().close();
    std::filesystem::remove(path);
    RunnerWorld::TearDown();
  }

  std::vector<nlohmann::json> Events(const std::string& kind) {
    // Closed before reading, so the file is complete; nothing traced after this call can appear in
    // the result.
    eng::tracer().close();
    std::vector<nlohmann::json> out;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
      nlohmann::json j = nlohmann::json::parse(line);
      // A line without an "event" key yields null here and is skipped, while a line that is not
      // valid JSON throws from parse.
      if (j["event"] == kind) out.push_back(j);
    }
    return out;
  }
};

TEST_F(RunnerTrace, EveryPressAndReleaseOfAnyRunnerIsATouchEvent) {
  BuildTrack({100.0f});
  FinishTrack();
  PersScript* player = AddRunner("Player", true);
  PersScript* right = AddRunner("Right", false, 2);
  Start(player);
  Start(right);
  frames(1);

  player->TouchDown();
  player->TouchDown();  // already held: nothing happens, nothing is traced
  frames(1);
  right->TouchDown();
  frames(1);
  player->TouchUp();
  right->TouchUp();
  right->TouchUp();

  const std::vector<nlohmann::json> touches = Events("touch");
  ASSERT_EQ(touches.size(), 4u);
  // Six calls leave four events: the second press of runner 0 and the second release of runner 2
  // add none.
  const std::vector<std::pair<int, bool>> expected = {{0, true}, {2, true}, {0, false}, {2, false}};
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(touches[i]["runner"], expected[i].first) << i;
    EXPECT_EQ(touches[i]["down"], expected[i].second) << i;
  }
  // One frame runs between the two presses, so their frame numbers must differ.
  EXPECT_LT(touches[0]["frame"].get<int>(), touches[1]["frame"].get<int>());
}

TEST_F(RunnerTrace, TheStateLineListsEveryRunnerInRosterOrder) {
  BuildTrack({100.0f});
  FinishTrack();
  // Added before the player on purpose of order: runner 2 is created first, yet must be listed
  // after runner 0.
  PersScript* right = AddRunner("Right", false, 2);
  PersScript* player = AddRunner("Player", true);
  player->persName = "You";
  Start(right);
  Start(player);
  player->TouchDown();
  frames(30);
  // Set after the last frame, so no update runs between these writes and the trace.
  right->injuredB = right->crowlB = true;

  TraceState();
  const std::vector<nlohmann::json> states = Events("state");
  ASSERT_EQ(states.size(), 1u);
  const nlohmann::json& runners = states[0]["runners"];
  ASSERT_EQ(runners.size(), 2u);

  const nlohmann::json& you = runners[0];
  EXPECT_EQ(you["runner"], 0);
  EXPECT_EQ(you["name"], "You");
  // No frame runs after TraceState, so the live fields still hold the values that were traced.
  EXPECT_FLOAT_EQ(you["overallDistance"].get<float>(), player->overallDistance);
  EXPECT_FLOAT_EQ(you["thisDistance"].get<float>(), player->thisDistance);
  EXPECT_FLOAT_EQ(you["thisSpeed"].get<float>(), player->thisSpeed);
  EXPECT_FLOAT_EQ(you["speedRatio"].get<float>(), 1.0f);
  EXPECT_FLOAT_EQ(you["bendRatio"].get<float>(), player->bendRatio);
  EXPECT_EQ(you["mouseHolded"], true);
  EXPECT_EQ(you["botPhase"], "");
  EXPECT_EQ(you["injuredB"], false);

  const nlohmann::json& bot = runners[1];
  EXPECT_EQ(bot["runner"], 2);
  EXPECT_EQ(bot["name"], "Pers") << "a runner the roster has not named shows its object's name";
  EXPECT_EQ(bot["mouseHolded"], false);
  EXPECT_EQ(bot["injuredB"], true);
  EXPECT_EQ(bot["crowlB"], true);
  EXPECT_EQ(bot["dizzyB"], false);
}

}  // namespace
