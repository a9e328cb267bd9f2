// The binary's command line from the outside: every option that could never stop a run, or that
// names a file nothing can be written to, is refused with a message that says why; --until with a
// limit; where the game's log lines go; what leaving says when the store cannot take its writes.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <set>

#include "engine/store/store.h"
#include "run_game.h"

namespace scenario {
namespace {

TEST(CommandLine, BadOptionsAndUnwritableFilesExitWithAMessageThatSaysWhy) {
  Sandbox box;
  const std::string store = (box / "S").string();
  const std::string u64 = "18446744073709551615";
  struct Case {
    std::vector<std::string> args;
    int exit_code;
    std::string message;  // part of stderr
  };
  const std::string frames_range = "--frames wants a whole number of frames from 1 to " + u64;
  const std::string seconds_range =
      "--seconds wants a number of seconds above 0 and at most 1000000000";
  const std::string events = "--until wants one of the trace's events (ad, analytics, blade,";
  const std::vector<Case> cases = {
      // Stops that never stop, and numbers out of their range.
      {{"--frames", "-1"}, 2, frames_range + ", got '-1'"},
      {{"--frames", "18446744073709551616"}, 2, frames_range + ", got '18446744073709551616'"},
      {{"--frames", "0"}, 2, frames_range},
      {{"--frames", "x"}, 2, frames_range + ", got 'x'"},
      {{"--frames", "3 "}, 2, frames_range},
      {{"--seconds", "nan"}, 2, seconds_range + ", got 'nan'"},
      {{"--seconds", "inf"}, 2, seconds_range},
      {{"--seconds", "-1"}, 2, seconds_range},
      {{"--seconds", "0"}, 2, seconds_range},
      {{"--seconds", "1e400"}, 2, seconds_range},
      {{"--until", ""}, 2, events},
      {{"--until", "wins"}, 2, events},
      {{"--trace-every", "-1"},
       2,
       "--trace-every wants a whole number of frames from 0 (no state lines) to 2147483647"},
      {{"--seed", "4294967296"},
       2,
       "--seed wants a whole number from 0 to 4294967295, got '4294967296'"},
      {{"--level", "0"}, 2, "--level wants a whole number from 1 to 1000000, got '0'"},
      {{"--frames", "3", "--seconds", "1"}, 2, "--frames excludes --seconds"},
      {{"--no-such-flag"}, 2, "--no-such-flag"},
      {{"--bots", "Perfect"}, 2, "--bots wants LEFT,RIGHT"},
      {{"--script", (box / "missing.txt").string()}, 2, "missing.txt"},
      // An empty path would mean the player's own store, or no file at all.
      {{"--store", ""}, 2, "--store wants a file path, got an empty one"},
      {{"--trace", ""}, 2, "--trace wants a file path, got an empty one"},
      {{"--log", ""}, 2, "--log wants a file path, got an empty one"},
      {{"--screenshot", ""}, 2, "--screenshot wants a file path, got an empty one"},
      // Files that cannot be written stop the run at once, or fail it at the end.
      {{"--store", store, "--trace", "/dev/full", "--frames", "5"},
       1,
       "cannot write the trace to /dev/full: No space left on device"},
      {{"--store", store, "--trace", (box / "no" / "t.jsonl").string(), "--frames", "5"},
       1,
       "cannot write the trace to " + (box / "no" / "t.jsonl").string() +
           ": No such file or directory"},
      {{"--store", store, "--log", "/dev/full", "--seconds", "3"},
       1,
       "cannot write the log to /dev/full: No space left on device"},
      {{"--store", store, "--screenshot", "/dev/full", "--frames", "1"}, 1, "--screenshot: "},
      // --until with a limit: an event never seen is a failure that says so.
      {{"--store", store, "--until", "win", "--frames", "10"},
       1,
       "--until win: no 'win' event in 10 frames (0.17 s)"},
      {{"--store", store, "--until", "race_start", "--seconds", "1.5"},
       1,
       "--until race_start: no 'race_start' event in 90 frames (1.50 s)"},
      {{"--store", store, "--until", "scene", "--frames", "10"}, 0, ""},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& a : c.args) shown += " '" + a + "'";
    SCOPED_TRACE(shown);
    const GameRun r = run_game(box, c.args);
    EXPECT_EQ(r.exit_code, c.exit_code) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
}

// A screenshot of a run that could render names the file it could not fill. Skipped where this
// machine has no offscreen OpenGL at all, unless HOLDRUN_REQUIRE_GL=1 (as on CI) says it must.
TEST(CommandLine, AScreenshotToAFullDeviceSaysSo) {
  Sandbox box;
  const GameRun ok = run_game(box, {"--store", (box / "S").string(), "--frames", "1",
                                    "--screenshot", (box / "shot.png").string()});
  const char* require = std::getenv("HOLDRUN_REQUIRE_GL");
  if (ok.exit_code != 0 && ok.err.find("no OpenGL") != std::string::npos &&
      !(require && std::string(require) == "1"))
    GTEST_SKIP() << ok.err;
  ASSERT_EQ(ok.exit_code, 0) << ok.err;
  const GameRun full = run_game(
      box, {"--store", (box / "S").string(), "--frames", "1", "--screenshot", "/dev/full"});
  EXPECT_EQ(full.exit_code, 1);
  EXPECT_NE(full.err.find("--screenshot: cannot write /dev/full: No space left on device"),
            std::string::npos)
      << full.err;
}

// Every kind of event the sources emit is one --until accepts: the list it prints is complete.
TEST(CommandLine, UntilKnowsEveryEventTheGameEmits) {
  std::set<std::string> emitted;
  for (const char* room : {"engine", "game", "apps"}) {
    for (const auto& entry :
         fs::recursive_directory_iterator(fs::path(HOLDRUN_SOURCE_DIR) / room)) {
      if (entry.path().extension() != ".cpp") continue;
      const std::string text = read_file(entry.path());
      for (const std::string call : {"trace(\"", "emit_raw(\"", "emit(\""}) {
        for (size_t at = text.find(call); at != std::string::npos; at = text.find(call, at + 1)) {
          const size_t begin = at + call.size();
          emitted.insert(text.substr(begin, text.find('"', begin) - begin));
        }
      }
    }
  }
  ASSERT_GE(emitted.size(), 20u);
  Sandbox box;
  const GameRun r = run_game(box, {"--until", "no such event"});
  ASSERT_EQ(r.exit_code, 2);
  const size_t open = r.err.find('('), close = r.err.find(')');
  ASSERT_LT(open, close) << r.err;
  std::set<std::string> listed;
  std::istringstream list(r.err.substr(open + 1, close - open - 1));
  for (std::string kind; std::getline(list, kind, ',');)
    listed.insert(kind.substr(kind.find_first_not_of(' ')));
  for (const std::string& kind : emitted)
    EXPECT_TRUE(listed.count(kind)) << kind << " is missing from: " << r.err;
}

TEST(CommandLine, UntilStopsAfterTheFirstEventOfThatKind) {
  Sandbox box;
  GameRun r = run_game(box, {"--store", (box / "S").string(), "--until", "scene"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  ASSERT_FALSE(r.trace.empty());
  EXPECT_EQ(r.trace.back()["event"], "scene");
  EXPECT_EQ(r.trace.back()["frame"], 0);

  // The same with a limit it stays under: the run ends with the frame of the event.
  std::ofstream(box / "press.txt") << "2.5 press\n";
  GameRun race =
      run_game(box, {"--store", (box / "S2").string(), "--script", (box / "press.txt").string(),
                     "--until", "race_start", "--seconds", "30"});
  ASSERT_EQ(race.exit_code, 0) << race.err;
  const auto starts = events(race, "race_start");
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_EQ(race.trace.back()["frame"], starts[0]["frame"]);
}

// The obstacles' "INITIALIZED" lines (warnings, as the game logs them) and its info lines are in
// the trace and in --log, and on the terminal only with --verbose.
TEST(CommandLine, LogLinesGoToTheTraceAndTheLogFileAndToTheTerminalOnlyWhenVerbose) {
  Sandbox box;
  const std::string store = (box / "S").string();
  const std::string log = (box / "game.log").string();
  const GameRun quiet = run_game(box, {"--store", store, "--seconds", "3", "--log", log});
  ASSERT_EQ(quiet.exit_code, 0) << quiet.err;
  EXPECT_EQ(quiet.err, "");
  bool traced = false;
  for (const auto& e : events(quiet, "log"))
    traced = traced || (e["level"] == "warning" && e["text"] == "Saw Obstacle INITIALIZED");
  EXPECT_TRUE(traced);
  const std::string logged = read_file(log);
  EXPECT_NE(logged.find("warning: Saw Obstacle INITIALIZED\n"), std::string::npos) << logged;
  EXPECT_NE(logged.find("info: G_EWorld Speed is: 1\n"), std::string::npos) << logged;

  const GameRun verbose = run_game(box, {"--store", store, "--seconds", "3", "--verbose"});
  ASSERT_EQ(verbose.exit_code, 0) << verbose.err;
  EXPECT_NE(verbose.err.find("warning: Saw Obstacle INITIALIZED\n"), std::string::npos)
      << verbose.err;
  EXPECT_NE(verbose.err.find("info: G_EWorld Speed is: 1\n"), std::string::npos) << verbose.err;
}

// Another program holds the store's write lock for the whole run: the game plays on from memory
// and, leaving, names what it could not save and fails.
TEST(CommandLine, LeavingNamesTheKeysTheStoreCouldNotSave) {
  Sandbox box;
  const std::string store = (box / "S").string();
  eng::Store::open(store, nullptr)->set_int("GemsCount", 5);
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(store.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK)
      << sqlite3_errmsg(db);
  const GameRun r = run_game(box, {"--store", store, "--frames", "2", "--dump-store"});
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  EXPECT_EQ(r.exit_code, 1) << r.err;
  EXPECT_NE(r.err.find("could not save to " + store + ": "), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("FirstLaunchOf1.3"), std::string::npos) << r.err;
  EXPECT_EQ(nlohmann::json::parse(r.out)["GemsCount"], 5) << "the game ran on what it had read";
}

}  // namespace
}  // namespace scenario
