// The developer tools in the real game binary: a race recorded from an input script and replayed
// from its clip runs the same, frame for frame; a press on the open menu starts no race; the menu
// opened with its key over a running race, as a phone shows it; and the options' checks.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "tests/scenarios/screenshots.h"

namespace {

using scenario::Box;
using scenario::events;
using scenario::GameRun;
using scenario::Rgb;
using scenario::Shot;

struct DevMenuScenario : scenario::ScreenshotScenario {
  GameRun Run(const std::vector<std::string>& args) { return scenario::run_game(box, args); }
  // Each frame's runners' track distances, from the state lines.
  static std::vector<std::pair<int, std::vector<double>>> Positions(const GameRun& r) {
    std::vector<std::pair<int, std::vector<double>>> out;
    for (const nlohmann::json& e : events(r, "state")) {
      std::vector<double> d;
      for (const nlohmann::json& runner : e["runners"]) d.push_back(runner["overallDistance"]);
      out.emplace_back(e["frame"].get<int>(), d);
    }
    return out;
  }
  // The run's events other than the state lines, the log and the store's writes.
  static std::vector<std::string> Happenings(const GameRun& r) {
    std::vector<std::string> out;
    for (const nlohmann::json& e : r.trace)
      if (e["event"] != "state" && e["event"] != "log" && e["event"] != "store")
        out.push_back(e.dump());
    return out;
  }
};

TEST_F(DevMenuScenario, AReplayedRecordingRunsTheRecordedRaceFrameForFrame) {
  // Pressed during the camera's fly-in (the race starts when it ends, the runner held), let go in
  // front of the first obstacle, pressed again to the finish.
  std::ofstream(box / "race.txt") << "2.5 press\n9 release\n10 press\n";
  const std::string clip = (box / "race.clip.json").string();
  const std::vector<std::string> race = {"--level", "1",   "--trace-every", "1",
                                         "--until", "win", "--seconds",     "90"};
  std::vector<std::string> args = {"--store",        (box / "rec.db").string(),
                                   "--script",       (box / "race.txt").string(),
                                   "--record-input", clip};
  args.insert(args.end(), race.begin(), race.end());
  const GameRun recorded = Run(args);
  ASSERT_EQ(recorded.exit_code, 0) << recorded.err;
  ASSERT_EQ(events(recorded, "win").size(), 1u);

  // The clip: a press, a release and a press, at the level's time.
  std::ifstream in(clip);
  ASSERT_TRUE(in) << clip;
  const nlohmann::json saved = nlohmann::json::parse(in);
  ASSERT_EQ(saved["events"].size(), 3u) << saved.dump();
  EXPECT_EQ(saved["events"][0]["name"], "SimulateMouseDown");
  EXPECT_EQ(saved["events"][1]["name"], "SimulateMouseUp");
  EXPECT_EQ(saved["events"][2]["name"], "SimulateMouseDown");
  EXPECT_LT(saved["events"][0]["time"].get<double>(), 2.5) << "counted from the level's start";

  args = {"--store", (box / "rep.db").string(), "--replay-input", clip};
  args.insert(args.end(), race.begin(), race.end());
  const GameRun replayed = Run(args);
  ASSERT_EQ(replayed.exit_code, 0) << replayed.err;
  const auto a = Positions(recorded), b = Positions(replayed);
  ASSERT_GT(a.size(), 1000u);
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) {
    ASSERT_EQ(a[i].first, b[i].first);
    ASSERT_EQ(a[i].second, b[i].second) << "frame " << a[i].first;
  }
  EXPECT_GT(a.back().second.front(), 100.0) << "the player ran the race";
  EXPECT_EQ(Happenings(recorded), Happenings(replayed)) << "the same touches, cuts and win";
}

TEST_F(DevMenuScenario, APressOnTheOpenMenuStartsNoRace) {
  std::ofstream(box / "press.txt") << "5 press\n7 release\n";
  const std::vector<std::string> press = {
      "--level", "1", "--script", (box / "press.txt").string(), "--seconds", "9"};
  std::vector<std::string> args = {"--store", (box / "open.db").string(), "--dev-menu"};
  args.insert(args.end(), press.begin(), press.end());
  const GameRun open = Run(args);
  ASSERT_EQ(open.exit_code, 0) << open.err;
  EXPECT_TRUE(events(open, "race_start").empty());
  EXPECT_TRUE(events(open, "touch").empty());

  args = {"--store", (box / "closed.db").string()};
  args.insert(args.end(), press.begin(), press.end());
  const GameRun closed = Run(args);
  ASSERT_EQ(closed.exit_code, 0) << closed.err;
  EXPECT_EQ(events(closed, "race_start").size(), 1u) << "without the menu the same press starts it";
}

// The menu opened with the desktop's key over an autoplayed race, on a phone's 1080 x 2340 layout:
// coral section headers, the swatches showing the level's own fog and sea.
TEST_F(DevMenuScenario, TheMenuOverARaceReadsOnAPhone) {
  std::ofstream(box / "key.txt") << "12 key F1 down\n12.1 key F1 up\n";
  const std::string png = (box / "menu.png").string();
  const GameRun r = Run({"--store", (box / "menu.db").string(), "--level", "1", "--autoplay",
                         "Perfect", "--bots", "Normal,Normal", "--script",
                         (box / "key.txt").string(), "--frames", "840", "--screenshot", png});
  if (r.exit_code != 0 && r.err.find("no OpenGL") != std::string::npos) no_gl = r.err;
  Shot s;
  if (no_gl.empty()) {
    ASSERT_EQ(r.exit_code, 0) << r.err;
    ASSERT_TRUE(eng::read_png(png, &s.width, &s.height, s.rgba)) << png;
  }
  SHOT_OR_SKIP(s);
  EXPECT_EQ(events(r, "race_start").size(), 1u) << "the race runs under the menu";

  constexpr Rgb kHeader = {214, 87, 75};
  constexpr Rgb kFog = {204, 232, 255};
  constexpr Rgb kSea = {26, 115, 199};
  EXPECT_GT(s.share({72, 2165, 960, 2192}, kHeader), 0.8) << "the first section's header";
  EXPECT_GT(s.share({860, 425, 980, 450}, kFog), 0.8) << "the fog swatch";
  EXPECT_GT(s.share({860, 115, 980, 140}, kSea), 0.8) << "the water's swatch";
  EXPECT_TRUE(MatchesReference("devmenu_over_race", s));
}

TEST_F(DevMenuScenario, TheRecordingOptionsAreChecked) {
  std::ofstream(box / "bad.json") << R"({"events": [{"time": -1, "name": "SimulateMouseDown"}]})";
  const GameRun bad = Run({"--store", (box / "bad.db").string(), "--replay-input",
                           (box / "bad.json").string(), "--frames", "2"});
  EXPECT_EQ(bad.exit_code, 2);
  EXPECT_NE(bad.err.find("bad.json"), std::string::npos) << bad.err;
  EXPECT_NE(bad.err.find("/events/0/time"), std::string::npos) << bad.err;

  const GameRun both =
      Run({"--store", (box / "both.db").string(), "--record-input", (box / "x.json").string(),
           "--replay-input", (box / "bad.json").string(), "--frames", "2"});
  EXPECT_EQ(both.exit_code, 2) << both.err;

  const GameRun unwritable = Run({"--store", (box / "w.db").string(), "--record-input",
                                  "/nonexistent-folder/clip.json", "--frames", "200"});
  EXPECT_EQ(unwritable.exit_code, 1) << "the recording could not be saved";
  EXPECT_NE(unwritable.err.find("/nonexistent-folder/clip.json"), std::string::npos)
      << unwritable.err;
}

}  // namespace
