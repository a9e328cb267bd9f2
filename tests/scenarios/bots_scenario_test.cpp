// Whole races against the shipped tracks, driven from the outside: the bots'
// timing checked against the windows level-check reports for the same
// tracks, blades that touch a runner while they can cut, bots that never stop,
// and a player who never runs losing everywhere.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>

#include "tests/scenarios/run_game.h"

namespace {

using nlohmann::json;
using scenario::GameRun;
using scenario::Sandbox;

// One frame of touch after the camera has landed starts the race; the
// player's runner then stands for the rest of it.
constexpr const char* kStartOnly = "f600 press\nf601 release\n";

// level-check --json, read once: per track name, its obstacles in track order.
const json& Tracks() {
  static const json tracks = [] {
    std::string text;
    FILE* p = ::popen((scenario::quote(LEVEL_CHECK_BINARY) + " --json 2>/dev/null").c_str(), "r");
    char buf[4096];
    for (size_t n; p && (n = std::fread(buf, 1, sizeof buf, p)) > 0;) text.append(buf, n);
    if (p) ::pclose(p);
    const json report = json::parse(text);
    json byName = json::object();
    for (const json& t : report["tracks"]) byName[t["name"].get<std::string>()] = t;
    return byName;
  }();
  return tracks;
}

std::string TrackName(int index) {
  char name[32];
  std::snprintf(name, sizeof name, "tracks/track%02d", index);
  return name;
}

GameRun Race(const Sandbox& box, int level, const std::string& bots, int seconds, bool everyFrame) {
  std::ofstream(box / "start.txt") << kStartOnly;
  std::vector<std::string> args = {
      "--store",   (box / "S").string(),    "--script", (box / "start.txt").string(),
      "--seconds", std::to_string(seconds), "--level",  std::to_string(level)};
  if (!bots.empty()) args.insert(args.end(), {"--bots", bots});
  if (everyFrame) args.insert(args.end(), {"--trace-every", "1"});
  return scenario::run_game(box, args);
}

// Bot roster index 1 is the left bot, 2 the right one.
const char* Lane(int runner) { return runner == 1 ? "Left" : "Right"; }

class PerfectBots : public ::testing::TestWithParam<int> {};

TEST_P(PerfectBots, StopInSafeZonesAndGoOnlyInsideTheirWindows) {
  const int level = GetParam();
  Sandbox box;
  const GameRun r = Race(box, level, "Perfect,Perfect", 75, true);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const auto starts = scenario::events(r, "race_start");
  ASSERT_EQ(starts.size(), 1u);
  const json& track = Tracks().at(TrackName(starts[0]["track"].get<int>()));
  const json& obstacles = track["obstacles"];
  ASSERT_GE(obstacles.size(), 6u) << track["name"];

  std::map<int, std::string> phase;
  std::map<int, bool> held;
  int passes = 0, stops = 0;
  const json* previous = nullptr;
  for (const json& e : r.trace) {
    // Once the race is decided the obstacles stop and the bots' timing no longer matters.
    if (e["event"] == "lose" || e["event"] == "win") break;
    if (e["event"] != "state") continue;
    for (const json& runner : e["runners"]) {
      const int who = runner["runner"];
      if (who == 0) continue;
      const std::string now = runner["botPhase"];
      const int index = runner["obstacleIndex"];
      const bool down = runner["mouseHolded"];
      if (index < static_cast<int>(obstacles.size())) {
        const json& o = obstacles[static_cast<size_t>(index)];
        const json& mine = o["bots"][Lane(who)];
        // A release only ever happens in the stretch before an obstacle.
        if (held.count(who) && held[who] && !down) {
          ++stops;
          EXPECT_EQ(now, "InStartSafeZone") << "runner " << who << " frame " << e["frame"];
          EXPECT_GE(runner["overallDistance"].get<float>(),
                    mine["safeZoneStart"].get<float>() - 0.01f)
              << "runner " << who << " stopped before obstacle " << index << "'s safe zone, frame "
              << e["frame"];
        }
        // Leaving the safe zone: the loop time this frame (or the one the bot
        // read, a frame earlier) lies in one of this lane's windows.
        if (phase[who] == "InStartSafeZone" && now == "RunningThroughObstacle") {
          ++passes;
          const auto loopTime = [&](const json& state) {
            return state["obstacles"][static_cast<size_t>(index)]["CurrentAnimationTime"]
                .get<float>();
          };
          bool inside = false;
          for (const json* s : {&e, previous}) {
            if (!s) continue;
            for (const json& w : mine["windows"])
              inside = inside || (w["start"].get<float>() <= loopTime(*s) &&
                                  loopTime(*s) <= w["end"].get<float>());
          }
          EXPECT_TRUE(inside) << "runner " << who << " went through obstacle " << index
                              << " at loop time " << loopTime(e) << ", frame " << e["frame"]
                              << "; windows " << mine["windows"];
        }
      }
      phase[who] = now;
      held[who] = down;
    }
    previous = &e;
  }
  EXPECT_GT(passes, 0);
  EXPECT_GT(stops, 0) << "Perfect bots wait for their windows somewhere";

  // Going only inside windows means never touching a blade while it can cut.
  const auto lost = scenario::events(r, "lose");
  const int decided = lost.empty() ? INT32_MAX : lost[0]["frame"].get<int>();
  for (const json& b : scenario::events(r, "blade")) {
    if (b["runner"] == 0 || b["frame"].get<int>() >= decided) continue;
    EXPECT_TRUE(b["safe"].get<bool>()) << b;
  }
  // Nothing hurts a bot that goes only inside its windows, on any shipped track (once the race
  // is decided the obstacles stand still wherever they were, and that no longer counts).
  for (const char* kind : {"cut", "injury"})
    for (const json& e : scenario::events(r, kind))
      if (e["frame"].get<int>() < decided) {
        EXPECT_EQ(e["runner"], 0) << e;
      }
  // A bot gets to the end (and with that the race is lost for a player who stands).
  EXPECT_FALSE(scenario::events(r, "finish").empty());
  EXPECT_EQ(scenario::events(r, "lose").size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Tracks, PerfectBots, ::testing::Range(1, 11));

TEST(NonStopBots, NeverLetGoFromTheStartToTheFinish) {
  Sandbox box;
  const GameRun r = Race(box, 4, "NonStop,NonStop", 60, false);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  std::map<int, int> downs;
  for (const json& t : scenario::events(r, "touch")) {
    const int who = t["runner"];
    if (who == 0) continue;
    EXPECT_TRUE(t["down"].get<bool>()) << "a NonStop bot let go: " << t;
    ++downs[who];
  }
  EXPECT_EQ(downs[1], 1);
  EXPECT_EQ(downs[2], 1);
  EXPECT_EQ(scenario::events(r, "finish").size(), 2u);
}

// A player who holds through the obstacles slips past the blades' warning volumes: the boost
// fires from level 2 on, never on the first level. (From level 3 on a holding player is hurt by
// the first obstacle, and a hurt runner gets no boost.)
TEST(NearMiss, HoldingThroughTheObstaclesBoostsThePlayerFromLevelTwo) {
  for (const int level : {1, 2}) {
    Sandbox box;
    std::ofstream(box / "hold.txt") << "2.5 press\n";
    const GameRun r = scenario::run_game(
        box, {"--store", (box / "S").string(), "--script", (box / "hold.txt").string(), "--seconds",
              "40", "--level", std::to_string(level)});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const auto boosts = scenario::events(r, "near_miss");
    if (level == 1) {
      EXPECT_TRUE(boosts.empty());
    } else {
      EXPECT_FALSE(boosts.empty());
      for (const json& b : boosts) EXPECT_EQ(b["runner"], 0) << "bots get no boost";
    }
  }
}

class StandingPlayer : public ::testing::TestWithParam<int> {};

// A fresh player who starts the race and never runs: the opening bots finish
// every track and the race is lost.
TEST_P(StandingPlayer, LosesToTheBotsOnEveryTrack) {
  Sandbox box;
  const GameRun r = Race(box, GetParam(), "", 90, false);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(scenario::events(r, "lose").size(), 1u);
  EXPECT_TRUE(scenario::events(r, "win").empty());
  std::map<int, bool> finished;
  for (const json& f : scenario::events(r, "finish")) finished[f["runner"].get<int>()] = true;
  EXPECT_TRUE(finished[1] || finished[2]) << "a bot finishes track " << GetParam();
  EXPECT_FALSE(finished[0]);
}

INSTANTIATE_TEST_SUITE_P(Tracks, StandingPlayer, ::testing::Range(1, 11));

}  // namespace
