// Whole-game runs of the real binary: first launch, migrations across
// restarts, a killed process, a damaged store, bad content files and input
// scripts. The command line and repeatability have files of their own.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "engine/store/store.h"
#include "run_game.h"

namespace scenario {
namespace {

// The keys a first launch must write, in this order. The test compares them position by position
// with the start of the trace's store events, so adding, dropping or moving a default in the game
// needs the same change here. The two migration markers that follow are checked separately.
const std::vector<std::string> kFirstLaunchOrder = {"ScreenShots",
                                                    "Button Tutorial Shown",
                                                    "Start On Timer",
                                                    "Start Timer",
                                                    "Pers In Use",
                                                    "Level",
                                                    "Time Scale",
                                                    "Acceleration",
                                                    "Deceleration",
                                                    "Max Speed",
                                                    "Crowl Speed",
                                                    "Start Setting",
                                                    "Haptic By Step",
                                                    "Haptic Line Distance",
                                                    "Haptic Line Intensity",
                                                    "Haptic Line Sharpness",
                                                    "Hit Haptic Intensity",
                                                    "Hit Haptic Sharpness",
                                                    "Slice Haptic Intensity",
                                                    "Slice Haptic Sharpness",
                                                    "Saw Haptic Intensity",
                                                    "Saw Haptic Sharpness",
                                                    "Saw Haptic Duration"};

// Keeps the order of the trace and any repeats: a key written twice appears twice, which lets
// callers check positions as well as presence.
std::vector<std::string> store_keys_written(const GameRun& r) {
  std::vector<std::string> keys;
  for (const auto& e : events(r, "store")) keys.push_back(e["key"]);
  return keys;
}

TEST(Startup, FirstLaunchWritesTheDefaultsInOrderAndShowsTheGameSceneAfterTwoSeconds) {
  Sandbox box;
  const std::string store = (box / "S").string();
  // Three seconds leave room for the two-second loading scene and for the game scene to appear
  // before the run ends.
  GameRun r = run_game(box, {"--store", store, "--seconds", "3", "--dump-store"});
  ASSERT_EQ(r.exit_code, 0) << r.err;

  const auto scenes = events(r, "scene");
  ASSERT_EQ(scenes.size(), 2u);
  EXPECT_EQ(scenes[0]["index"], 0);
  EXPECT_EQ(scenes[0]["frame"], 0);
  EXPECT_EQ(scenes[1]["index"], 1);
  // At 60 frames a second, 2 s is 120 frames, and one more makes 121. The time check below is the
  // same bound in seconds, about 2.0167, less a small tolerance for rounding.
  EXPECT_GE(scenes[1]["frame"].get<int>(), 121) << "at least 2 s plus a frame";
  EXPECT_GE(scenes[1]["t"].get<double>(), 2.0 + 1.0 / 60.0 - 1e-4);

  std::vector<std::string> keys = store_keys_written(r);
  // Must stop the test when it fails: the slice below takes 23 keys and the checks after it read
  // indices 23 and 24, so fewer than 25 entries would be read past the end.
  ASSERT_GE(keys.size(), kFirstLaunchOrder.size() + 2);
  std::vector<std::string> first(keys.begin(),
                                 keys.begin() + static_cast<long>(kFirstLaunchOrder.size()));
  EXPECT_EQ(first, kFirstLaunchOrder);
  EXPECT_EQ(keys[kFirstLaunchOrder.size()], "SetDefaultSettings");
  EXPECT_EQ(keys[kFirstLaunchOrder.size() + 1], "FirstLaunchOf1.3");
  for (const auto& e : events(r, "store")) {
    // Only writes of frame 0 are held to the integer type; later ones are not checked.
    if (e["frame"] == 0) {
      EXPECT_EQ(e["type"], "int");
    }
  }

  // Parsing the whole of stdout also proves that the run prints nothing there except the dump,
  // since stray text would make the parse throw.
  const auto dump = nlohmann::json::parse(r.out);
  EXPECT_EQ(dump["SetDefaultSettings"], 0);
  EXPECT_EQ(dump["FirstLaunchOf1.3"], 1);
  EXPECT_EQ(dump["Max Speed"], 120);
  EXPECT_FALSE(dump.contains("SpeeedUpgradeLevel"));

  // The same values straight from the file, as any SQLite tool reads them.
  if (std::system("command -v sqlite3 >/dev/null 2>&1") == 0) {
    const std::string out = (box / "q.txt").string();
    // The query asks for the upgrade key too, although it should be absent: if it were there, it
    // would add a third row and the exact comparison would fail. Ordering by key makes the output
    // predictable.
    const std::string q =
        "sqlite3 " + quote(store) +
        " \"select key || '=' || value from prefs where key in "
        "('SetDefaultSettings','FirstLaunchOf1.3','SpeeedUpgradeLevel') order by key\" > " +
        quote(out);
    ASSERT_EQ(std::system(q.c_str()), 0);
    EXPECT_EQ(read_file(out), "FirstLaunchOf1.3=1\nSetDefaultSettings=0\n");
  }
}

TEST(Startup, MigrationsHoldAcrossRestarts) {
  Sandbox box;
  const std::string store = (box / "S").string();
  {
    // The inner block ends this handle's life before the game process opens the same file.
    auto s = eng::Store::open(store, nullptr);
    s->set_int("ReviveTimeLevel", 3);
    s->set_int("SetDefaultSettings", 0);  // an older install: defaults long written
    s->set_text("Applied Skin", "Sphered Skin");
  }
  GameRun first = run_game(box, {"--store", store, "--frames", "2", "--dump-store"});
  ASSERT_EQ(first.exit_code, 0) << first.err;
  auto dump = nlohmann::json::parse(first.out);
  EXPECT_EQ(dump["SpeeedUpgradeLevel"], 3);
  EXPECT_EQ(dump["FirstLaunchOf1.3"], 1);
  EXPECT_EQ(dump["Applied Skin"], "Purple Skin");
  EXPECT_FALSE(dump.contains("Max Speed")) << "the defaults do not run again";

  {
    // These values make a repeated migration visible: a second copy would turn the 1 into a 5. The
    // old skin name is put back so that the repair has something to do again.
    auto s = eng::Store::open(store, nullptr);
    s->set_int("ReviveTimeLevel", 5);
    s->set_int("SpeeedUpgradeLevel", 1);
    s->set_text("Applied Skin", "Sphered Skin");
  }
  GameRun second = run_game(box, {"--store", store, "--frames", "2", "--dump-store"});
  ASSERT_EQ(second.exit_code, 0) << second.err;
  dump = nlohmann::json::parse(second.out);
  EXPECT_EQ(dump["SpeeedUpgradeLevel"], 1) << "the upgrade copy runs once per install";
  EXPECT_EQ(dump["Applied Skin"], "Purple Skin") << "the skin repair runs at every start";
  // The marker is already stored, so the second start must not write it again, not even with the
  // same value.
  for (const std::string& k : store_keys_written(second)) {
    EXPECT_NE(k, "FirstLaunchOf1.3");
  }
}

TEST(Startup, ARevivelevelOfOneIsNotCopied) {
  Sandbox box;
  const std::string store = (box / "S").string();
  // The handle is a temporary that is gone at the end of this statement, before the game starts. A
  // level of 1 is the boundary case; the test above shows that 3 is copied.
  eng::Store::open(store, nullptr)->set_int("ReviveTimeLevel", 1);
  GameRun r = run_game(box, {"--store", store, "--frames", "1", "--dump-store"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_FALSE(nlohmann::json::parse(r.out).contains("SpeeedUpgradeLevel"));
}

// SIGKILL cannot be caught, so the game gets no chance to flush or close anything. Whatever the
// reopened store holds must have been made durable by the writes themselves.
TEST(Store, AWriteSurvivesAProcessKilledRightAfterIt) {
  Sandbox box;
  const std::string store = (box / "S").string();
  const std::string trace = (box / "T").string();
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // The very long run time keeps the game alive until it is killed. The argument list is
    // variadic, so its end needs a null of pointer type.
    execl(HOLDRUN_BINARY, HOLDRUN_BINARY, "--headless", "--store", store.c_str(), "--trace",
          trace.c_str(), "--seconds", "100000", static_cast<char*>(nullptr));
    // Reached only if the exec fails. _exit skips the exit handlers and stdio buffers the child
    // inherited from the test process, which would otherwise run or print twice.
    _exit(127);
  }
  // Kill it the moment the trace shows the last migration write.
  bool seen = false;
  // Up to 2000 polls 5 ms apart give the game about ten seconds to get there.
  for (int i = 0; i < 2000 && !seen; ++i) {
    seen = read_file(trace).find("FirstLaunchOf1.3") != std::string::npos;
    if (!seen) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // Killing and reaping come before the assertions, so a run that timed out still leaves no child
  // process behind.
  kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(seen);
  // False if the child ended by itself, for example with 127 after a failed exec, in which case
  // the checks below would prove nothing about a kill.
  ASSERT_TRUE(WIFSIGNALED(status));
  auto s = eng::Store::open(store, nullptr);
  EXPECT_EQ(s->get_int("FirstLaunchOf1.3"), 1);
  // The fallback of 1 differs from the expected 0, so a lost key cannot pass for a stored zero.
  EXPECT_EQ(s->get_int("SetDefaultSettings", 1), 0);
  // The last of the defaults, so finding it shows that the writes reached the end of the list.
  EXPECT_EQ(s->get_int("Saw Haptic Duration"), 10);
}

TEST(Store, AGarbageStoreIsReportedKeptAndReplaced) {
  Sandbox box;
  const std::string store = (box / "S").string();
  const std::string garbage(4096, '\x5a');
  {
    // The block closes the stream, so all the bytes are in the file before the game opens it.
    std::ofstream f(store, std::ios::binary);
    f << garbage;
  }
  GameRun r = run_game(box, {"--store", store, "--frames", "2", "--dump-store"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.err.find(store), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("damaged-1"), std::string::npos) << r.err;
  EXPECT_EQ(read_file(store + ".damaged-1"), garbage) << "the damaged file is kept as it was";
  EXPECT_EQ(nlohmann::json::parse(r.out)["FirstLaunchOf1.3"], 1)
      << "the game started on a fresh store";
}

// A copy of the game's content with one file changed.
struct BrokenContent {
  Sandbox& box;
  fs::path root;
  explicit BrokenContent(Sandbox& b) : box(b), root(b / "content") {
    // Copies into the sandbox, so edits never touch the source tree. This overload throws if the
    // copy fails.
    fs::copy(fs::path(HOLDRUN_SOURCE_DIR) / "content", root, fs::copy_options::recursive);
  }
  // Changes only the first occurrence of `from`, and fails the test if there is none, so an edit
  // to the content cannot quietly turn the case into a run on intact files. The ASSERT macro needs
  // the void return type, and on failure it leaves just this method.
  void replace(const std::string& file, const std::string& from, const std::string& to) {
    std::string text = read_file(root / file);
    const size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // game is started.
    std::ofstream(root / file, std::ios::binary) << text;
  }
  std::string env() const { return "HOLDRUN_CONTENT=" + quote(root.string()); }
};

TEST(Content, AWrongFieldNameOrTypeStopsTheGameWithFilePathAndExpectation) {
  struct Case {
    const char* from;
    const char* to;
    const char* expect_path;
    const char* expect_text;
  };
  // One case misspells the key, the other keeps it and gives a string for a number. The paths
  // count from zero: the fourth object, its second component. Reordering loading.json means
  // updating them.
  for (const Case& c : {Case{"\"loadingDuration\": 2", "\"loadingDuraton\": 2",
                             "/objects/3/components/1/loadingDuraton", "unknown field"},
                        Case{"\"loadingDuration\": 2", "\"loadingDuration\": \"two\"",
                             "/objects/3/components/1/loadingDuration", "expected a number"}}) {
    // A new sandbox for each case gives it an unedited copy of the content and no store left by
    // the case before, which the last check relies on.
    Sandbox box;
    BrokenContent content(box);
    content.replace("scenes/loading.json", c.from, c.to);
    GameRun r = run_game(box, {"--store", (box / "S").string(), "--frames", "5"}, content.env());
    EXPECT_EQ(r.exit_code, 2) << r.err;
    EXPECT_NE(r.err.find("loading.json"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(c.expect_path), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(c.expect_text), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(box / "S")) << "nothing runs before the content is known good";
  }
}

TEST(Scripts, ABadScriptNamesItsLineAndAClickReachesTheRestartButton) {
  Sandbox box;
  // The first line is valid and the second has an unknown action, so the reported line number must
  // be 2 and not just the start of the file.
  std::ofstream(box / "bad.txt") << "0.5 press\n1.0 jump\n";
  GameRun bad =
      run_game(box, {"--store", (box / "S").string(), "--script", (box / "bad.txt").string()});
  EXPECT_EQ(bad.exit_code, 2);
  EXPECT_NE(bad.err.find("bad.txt:2"), std::string::npos) << bad.err;

  // The game scene appears just after 2 s, so a click at 2.5 s finds it loaded and leaves half a
  // second for the restart.
  std::ofstream(box / "click.txt") << "2.5 click GameCanvas/GameScreen/Panel/RestartButton\n";
  GameRun r = run_game(box, {"--store", (box / "S").string(), "--script",
                             (box / "click.txt").string(), "--seconds", "3"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const auto scenes = events(r, "scene");
  ASSERT_EQ(scenes.size(), 3u) << "loading, game, and the game again after the restart";
  EXPECT_EQ(scenes[2]["index"], 1);
  bool quick = false;
  for (const auto& e : events(r, "store"))
    if (e["key"] == "QuickStart" && e["value"] == 1) quick = true;
  EXPECT_TRUE(quick);
  // Counts the calls instead of noting that one happened, so an advert shown twice for the single
  // restart fails too.
  int interstitials = 0;
  for (const auto& e : events(r, "ad"))
    if (e["call"] == "show_interstitial") ++interstitials;
  EXPECT_EQ(interstitials, 1) << "an interstitial on each restart";

  std::ofstream(box / "hidden.txt")
      << "2.5 click GameCanvas/LevelPassedScreen/Panel/Buttons/NextButton\n";
  GameRun hidden = run_game(box, {"--store", (box / "S").string(), "--script",
                                  (box / "hidden.txt").string(), "--seconds", "3"});
  // The script itself is well formed, so the exit code is 1, unlike the 2 given for a script that
  // does not parse.
  EXPECT_EQ(hidden.exit_code, 1) << "a click on a hidden control is a runtime error";
  EXPECT_NE(hidden.err.find("hidden.txt:1"), std::string::npos) << hidden.err;
}

}  // namespace
}  // namespace scenario
