// Sound and vibration as a new player meets them in the real game binary: a fresh install starts
// with sound on and vibration off, so the first race is felt nowhere; switching vibration on in
// the settings panel (clicks from an input script) makes the next race pulse, and the switch holds
// over a restart of the game. And the settings panel's picture.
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

// The controls a player taps, by their object paths.
constexpr const char* kMenuSettingsButton = "GameCanvas/LevelMenu/SettingsButton";
constexpr const char* kVibroButton = "SettingsCanvas/SettingsPanel/Window/VibroButton";
constexpr const char* kOkButton = "SettingsCanvas/SettingsPanel/Window/OkButton";

// A race the player's runner runs by itself, on level 1.
const std::vector<std::string> kRace = {"--level", "1",      "--autoplay",
                                        "Perfect", "--bots", "Idiot,Idiot"};

struct Settings : scenario::ScreenshotScenario {
  GameRun Run(const std::vector<std::string>& extra, const std::string& store = "S") {
    std::vector<std::string> args = {"--store", (box / store).string(), "--dump-store"};
    args.insert(args.end(), kRace.begin(), kRace.end());
    args.insert(args.end(), extra.begin(), extra.end());
    GameRun r = scenario::run_game(box, args);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    return r;
  }
  static nlohmann::json Store(const GameRun& r) {
    return r.out.empty() ? nlohmann::json::object() : nlohmann::json::parse(r.out);
  }
  // The pulses felt from the race's start on (the engine's set-up calls are no pulses).
  static std::vector<std::string> Pulses(const GameRun& r) {
    std::vector<std::string> kinds;
    bool racing = false;
    for (const nlohmann::json& e : r.trace) {
      racing = racing || e["event"] == "race_start";
      if (racing && e["event"] == "haptic") kinds.push_back(e["kind"]);
    }
    return kinds;
  }
  static int Count(const std::vector<std::string>& kinds, const std::string& kind) {
    int n = 0;
    for (const std::string& k : kinds) n += k == kind ? 1 : 0;
    return n;
  }
};

TEST_F(Settings, VibrationStartsOffAndTheSwitchHoldsOverARestart) {
  // A fresh install: sound on, vibration off, and not one pulse in the whole first race.
  const GameRun first = Run({"--until", "win", "--seconds", "90"});
  EXPECT_EQ(Store(first)["Sound"], 1);
  EXPECT_EQ(Store(first)["Vibro"], 0);
  ASSERT_EQ(events(first, "win").size(), 1u);
  EXPECT_TRUE(Pulses(first).empty());
  for (const nlohmann::json& h : events(first, "haptic")) EXPECT_EQ(h["kind"], "release") << h;

  // The next start: the settings panel from the level menu, vibration on, OK; then the race.
  std::ofstream(box / "vibro.txt") << "2.5 click " << kMenuSettingsButton << "\n"
                                   << "3 click " << kVibroButton << "\n"
                                   << "3.3 click " << kOkButton << "\n";
  const GameRun second = Run({"--script", (box / "vibro.txt").string(), "--seconds", "12"});
  EXPECT_EQ(Store(second)["Vibro"], 1);
  EXPECT_EQ(Store(second)["Sound"], 1);
  ASSERT_EQ(events(second, "race_start").size(), 1u) << "the race started after the clicks";
  const std::vector<std::string> felt = Pulses(second);
  EXPECT_EQ(Count(felt, "medium"), 1) << "the start";
  EXPECT_GT(Count(felt, "transient"), 10) << "the footsteps";

  // Started again without touching the settings: still on.
  const GameRun third = Run({"--seconds", "12"});
  EXPECT_EQ(Store(third)["Vibro"], 1);
  EXPECT_EQ(Pulses(third), felt) << "the same race, felt the same";
}

// The panel over the waiting race, on a fresh install: the sound switch on (green), the vibration
// switch off (grey), the coral title band and OK button on the navy window.
TEST_F(Settings, ThePanelShowsBothSwitchesWithTheirStates) {
  std::ofstream(box / "open.txt") << "2.5 click " << kMenuSettingsButton << "\n";
  const std::string png = (box / "panel.png").string();
  const GameRun r = scenario::run_game(
      box, {"--store", (box / "P").string(), "--level", "1", "--script",
            (box / "open.txt").string(), "--frames", "330", "--screenshot", png});
  if (r.exit_code != 0 && r.err.find("no OpenGL") != std::string::npos) no_gl = r.err;
  Shot s;
  if (no_gl.empty()) {
    ASSERT_EQ(r.exit_code, 0) << r.err;
    ASSERT_TRUE(eng::read_png(png, &s.width, &s.height, s.rgba)) << png;
  }
  SHOT_OR_SKIP(s);

  constexpr Rgb kNavy = {28, 33, 74};
  constexpr Rgb kCoral = {240, 89, 69};
  constexpr Rgb kOn = {41, 186, 128};
  constexpr Rgb kOff = {92, 99, 133};
  EXPECT_GT(s.share({110, 950, 970, 995}, kNavy), 0.9) << "the window";
  EXPECT_GT(s.share({110, 1520, 970, 1560}, kCoral), 0.9) << "the title band";
  EXPECT_GT(s.share({200, 1140, 480, 1190}, kOn), 0.9) << "sound on";
  EXPECT_GT(s.share({600, 1140, 880, 1190}, kOff), 0.9) << "vibration off";
  EXPECT_GT(s.share({230, 800, 850, 830}, kCoral), 0.9) << "the OK button";
  EXPECT_TRUE(MatchesReference("settings_panel", s));
}

}  // namespace
