// The level-check command on the shipped content, on copies of it with one thing broken, and its
// --json lengths against the ones the game itself traces when it builds each track.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "tests/command_scratch.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Starts the level-check and game binaries as child processes and judges them by exit code,
// captured output and the JSON they write. Command() builds a quoted shell line, sends both
// streams to files in the test's scratch folder and returns their text in a Result, which the
// tests search or parse. Broken or extended content is made by copying the content folder into the
// scratch folder and editing the copy, so the source tree is read and not written. The last test
// runs both programs on the same levels and compares their figures.
const fs::path kContent = fs::path(HOLDRUN_SOURCE_DIR) / "content";

using test_support::ReadFile;
using test_support::Result;

// A scratch folder per test.
struct Scratch : test_support::CommandScratch {
  Scratch() : CommandScratch("holdrun_level_check") {}
  Result Command(const std::string& binary, const std::vector<std::string>& args) {
    return Run(binary, args);
  }
  Result LevelCheck(const std::vector<std::string>& args) {
    return Command(LEVEL_CHECK_BINARY, args);
  }
};

TEST_F(Scratch, ShippedContentIsClean) {
  const Result r = LevelCheck({});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_NE(r.out.find("10 tracks in " + kContent.string() + ": no problems"), std::string::npos)
      << r.out;

  EXPECT_EQ(LevelCheck({"--no-such-option"}).exit_code, 2);

  // After the summary, a table per track: each obstacle with its lanes' windows, every one of
  // them with the runner in view; --views adds the points checked.
  const size_t table =
      r.out.find("\ntracks/track01 (" + (kContent / "tracks/track01.json").string());
  EXPECT_NE(table, std::string::npos) << r.out;
  EXPECT_NE(r.out.find("  0 Press "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(" L[0.00-0.62 2.15-2.60] M["), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("OUT OF VIEW"), std::string::npos) << r.out;
  const Result views = LevelCheck({"--views"});
  EXPECT_EQ(views.exit_code, 0) << views.err;
  EXPECT_NE(views.out.find("       at   24.50 preset 0: feet ("), std::string::npos) << views.out;
}

// A zone whose camera preset looks away from the runner fails the check at the first point past
// the zone's start, naming the track file, the obstacle and the distance; the same zone with the
// camera merely lower still passes.
TEST_F(Scratch, ACameraTurnedAwayFromTheRunnerFails) {
  const std::string zone =
      R"({"at": 68, "name": "Obstacle Slot", "obstacle": "obstacles/saw_slow", "setAnimationOffset": 0.45)";
  struct Case {
    const char* what;
    std::string camera;
    std::string expected;  // empty when the check passes
  };
  const Case cases[] = {
      {"turned round", R"({"preset": "race", "rotation": [20, 180, 0]})",
       "tracks/track01.json: obstacle 1 ('"},
      {"looking at the sky", R"({"preset": "race", "rotation": [-60, 0, 0]})",
       "tracks/track01.json: obstacle 1 ('"},
      {"a little lower", R"({"preset": "race", "position": [0, 5, -9]})", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path copy = dir / "content";
    fs::remove_all(copy);
    fs::copy(kContent, copy, fs::copy_options::recursive);
    std::string text = ReadFile(copy / "tracks/track01.json");
    const size_t at = text.find(zone);
    ASSERT_NE(at, std::string::npos) << "the shipped track changed";
    text.insert(at + zone.size(), ", \"camera\": " + c.camera);
    std::ofstream(copy / "tracks/track01.json", std::ios::binary) << text;

    const Result r = LevelCheck({copy.string()});
    if (c.expected.empty()) {
      EXPECT_EQ(r.exit_code, 0) << r.err;
      continue;
    }
    EXPECT_EQ(r.exit_code, 2);
    const std::string line = "\n" + (copy / "").string() + c.expected;
    const size_t found = ("\n" + r.err).find(line);
    ASSERT_NE(found, std::string::npos) << "expected a line\n  " << line.substr(1) << "\ngot\n"
                                        << r.err;
    const std::string rest = r.err.substr(found);
    // The saw's stretch is checked from 63.45 every half unit; its preset starts at 68, so the
    // first point seen through it is 68.45.
    EXPECT_NE(rest.find("'): the runner leaves the camera's view at 68.45 along the path: its "),
              std::string::npos)
        << rest;
    EXPECT_NE(r.out.find("  1 Saw "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("OUT OF VIEW"), std::string::npos) << r.out;
  }
}

TEST_F(Scratch, ABrokenCopyFailsNamingTheFileAndJsonPath) {
  struct Case {
    const char* what;
    const char* file;  // under content/
    std::string from, to;
    std::string expected;  // the start of a line of stderr, after the copy's content folder
  };
  const Case cases[] = {
      {"a value of the wrong type", "tracks/track03.json", R"("mirror": true)",
       R"("mirror": "yes")",
       "tracks/track03.json:/segments/0/mirror: expected true or false, got a string"},
      {"an unknown field in a shared piece", "templates/track/segments/slide_down.json",
       R"("timeToChange": 0.8)", R"("timeToChang": 0.8)",
       "templates/track/segments/slide_down.json:/zones/1/timeToChang: unknown field 'timeToChang' "
       "on CameraSetter "
       "(did you mean 'timeToChange'?)"},
      {"a step at a join", "tracks/track02.json", "[[0, 0, 0], [0, 0, 30], [-6, 0, 60]",
       "[[0, -2, 0], [0, 0, 30], [-6, 0, 60]",
       "tracks/track02.json:/segments/1: the segment starts 2.00 lower than the previous one ends "
       "(runners fall at a "
       "step over 0.5; give it \"fall\": true if the drop is meant)"},
      {"a zone past its segment's end", "tracks/track10.json",
       R"({"at": 139, "name": "Obstacle Slot", "camera": "side"})",
       R"({"at": 190, "name": "Obstacle Slot", "camera": "side"})",
       "tracks/track10.json:/segments/1/zones/3/at: the zone at 190.00 lies past the end of its "
       "segment 'Spiral' ("},
      {"no finish zone", "templates/track/segments/finish_run.json", R"("tag": "Finish", )", "",
       "tracks/track01.json: no zone is tagged \"Finish\", so the race would end at the scene's "
       "finishDistance"},
      {"a dangling reference in the track list", "scenes/game.json", R"("tpl:tracks/track05")",
       R"("tpl:tracks/track5")",
       "scenes/game.json:/objects/3/components/0/trackParents/5: unknown template 'tracks/track5' "
       "(no file "},
      {"a text without quotes in a localization table", "loc/Japanese.json",
       R"("Game.Level": "レベル")", R"("Game.Level": レベル)",
       "loc/Japanese.json: line 2, column 17: expected the text of 'Game.Level' in double quotes, "
       "got 'レ'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path copy = dir / "content";
    fs::remove_all(copy);
    fs::copy(kContent, copy, fs::copy_options::recursive);
    std::string text = ReadFile(copy / c.file);
    const size_t at = text.find(c.from);
    ASSERT_NE(at, std::string::npos) << "the shipped file changed: " << c.file;
    text.replace(at, c.from.size(), c.to);
    std::ofstream(copy / c.file, std::ios::binary) << text;

    const Result r = LevelCheck({copy.string()});
    EXPECT_EQ(r.exit_code, 2);
    const std::string line = "\n" + (copy / "").string() + c.expected;
    EXPECT_NE(("\n" + r.err).find(line), std::string::npos)
        << "expected a line\n  " << line.substr(1) << "\ngot\n"
        << r.err;
  }

  // The same step is fine where the segment says the drop is meant.
  const fs::path copy = dir / "content";
  fs::remove_all(copy);
  fs::copy(kContent, copy, fs::copy_options::recursive);
  std::string text = ReadFile(copy / "tracks/track02.json");
  const std::string from = R"("nodes": [[0, 0, 0], [0, 0, 30], [-6, 0, 60])";
  ASSERT_NE(text.find(from), std::string::npos);
  text.replace(text.find(from), from.size(),
               R"("fall": true, "nodes": [[0, -2, 0], [0, 0, 30], [-6, 0, 60])");
  std::ofstream(copy / "tracks/track02.json", std::ios::binary) << text;
  const Result r = LevelCheck({copy.string()});
  EXPECT_EQ(r.exit_code, 0) << r.err;
}

// Input that used to crash, hang or pass unnoticed: each gets an error naming the file, the place
// and what is wrong, from level-check (which fails) and from the game (which stops on a bad track,
// and logs a bad mesh or sound, with its file, into the trace as it loads them).
TEST_F(Scratch, BadInputGetsAClearErrorNeverACrashOrAHang) {
  struct Case {
    const char* what;
    std::function<void(const fs::path& copy)> damage;
    std::string check;  // a line of level-check's stderr, after the copy's content folder
    std::string game;   // what the game's stderr says, after the copy's content folder
  };
  auto edit = [](const char* file, std::string from, std::string to) {
    return [=](const fs::path& copy) {
      std::string text = ReadFile(copy / file);
      const size_t at = text.find(from);
      ASSERT_NE(at, std::string::npos) << "the shipped file changed: " << file;
      text.replace(at, from.size(), to);
      std::ofstream(copy / file, std::ios::binary) << text;
    };
  };
  auto write = [](const char* file, std::string bytes) {
    return [=](const fs::path& copy) { std::ofstream(copy / file, std::ios::binary) << bytes; };
  };
  auto remove = [](const char* file) {
    return [=](const fs::path& copy) { ASSERT_TRUE(fs::remove(copy / file)); };
  };
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  std::string nodes = "[0, 0, 0]";
  for (int i = 1; i <= 1000; ++i) nodes += ", [0, 0, " + std::to_string(i * 10) + "]";
  const char* kTrack = "tracks/track01.json";
  const std::string at = "tracks/track01.json:/segments/0/zones/1/at: ";
  const Case cases[] = {
      {"a track nested 100,000 deep", write(kTrack, "{\"segments\": " + deep + "}"),
       "tracks/track01.json: nested deeper than 256 levels of arrays and objects at line 1, column "
       "269",
       ""},
      {"a template nested 100,000 deep",
       edit("templates/track/finish.json", "{", "{\"deep\": " + deep + ", "),
       "templates/track/finish.json: nested deeper than 256 levels of arrays and objects at line ",
       ""},
      {"a zone at nan", edit(kTrack, R"("at": 30)", R"("at": "nan")"),
       at + "expected a finite number, got nan", ""},
      {"a zone at inf", edit(kTrack, R"("at": 30)", R"("at": "inf")"),
       at + "expected a finite number, got inf", ""},
      {"a zone at 1e30", edit(kTrack, R"("at": 30)", R"("at": 1e30)"),
       at + "expected a number from -1e+06 to 1e+06, got 1e+30", ""},
      {"a node at 1e38", edit(kTrack, "[0, 0, 40]", "[0, 0, 1e38]"),
       "tracks/track01.json:/segments/0/nodes/1: [2]: expected a number from -1e+06 to 1e+06, got "
       "1e+38",
       ""},
      {"a node's roll not a number",
       edit(kTrack, "[0, 0, 40]", R"({"position": [0, 0, 40], "up_twist": "nan"})"),
       "tracks/track01.json:/segments/0/nodes/1/up_twist: expected a finite number, got nan", ""},
      {"a thousand and one nodes", edit(kTrack, "[[0, 0, 0], [0, 0, 40]", "[" + nodes),
       "tracks/track01.json:/segments/0/nodes: expected at most 1000 nodes in a segment, got 1005",
       ""},
      {"a segment too long to race", edit(kTrack, "[0, 0, 40]", "[0, 0, 150000]"),
       "tracks/track01.json:/segments/0/nodes: the nodes make a segment ", ""},
      {"a missing mesh", remove("generated/meshes/runner/shoe.mesh"),
       "generated/meshes/runner/shoe.mesh: no mesh named 'runner/shoe' (the file does not exist)",
       "generated/meshes/runner/shoe.mesh: no mesh named 'runner/shoe' (the file does not exist)"},
      {"a damaged mesh", write("generated/meshes/obstacles/saw_disc.mesh", "HRMS\x01"),
       "generated/meshes/obstacles/saw_disc.mesh: the file ends inside its header",
       "generated/meshes/obstacles/saw_disc.mesh: the file ends inside its header"},
      {"a missing sound", remove("generated/sounds/gem.wav"),
       "generated/sounds/gem.wav: missing: the game plays the sound 'gem'",
       "generated/sounds/gem.wav: missing: the game plays the sound 'gem'"},
      {"a damaged sound", write("generated/sounds/hit.wav", std::string("RIFF\x04\0\0\0WAVE", 12)),
       "generated/sounds/hit.wav: not a sound the game can play: no format chunk",
       "generated/sounds/hit.wav: no format chunk"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path copy = dir / "content";
    fs::remove_all(copy);
    fs::copy(kContent, copy, fs::copy_options::recursive);
    c.damage(copy);
    const std::string root = (copy / "").string();

    const Result r = LevelCheck({copy.string()});
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_NE(("\n" + r.err).find("\n" + root + c.check), std::string::npos)
        << "expected a line\n  " << root + c.check << "\ngot\n"
        << r.err;

    // The game stops at a bad track or template with the same words; a bad mesh or sound is an
    // error line in its log (and so in the trace), and the race comes up without it.
    fs::remove(dir / "store");
    const std::string trace = (dir / "trace.jsonl").string();
    const Result game =
        Command("/usr/bin/env",
                {"HOLDRUN_CONTENT=" + copy.string(), HOLDRUN_BINARY, "--headless", "--store",
                 (dir / "store").string(), "--level", "1", "--until", "track", "--trace", trace});
    if (c.game.empty()) {
      EXPECT_EQ(game.exit_code, 2);
      EXPECT_NE(game.err.find("holdrun: " + root + c.check), std::string::npos) << game.err;
      continue;
    }
    EXPECT_EQ(game.exit_code, 0) << game.err;
    EXPECT_NE(game.err.find("error: " + root + c.game), std::string::npos) << game.err;
    bool traced = false;
    std::istringstream lines(ReadFile(trace));
    for (std::string line; std::getline(lines, line);)
      if (json e = json::parse(line);
          e["event"] == "log" && e["level"] == "error" && e["text"] == root + c.game)
        traced = true;
    EXPECT_TRUE(traced) << "no error line in the trace for " << root + c.game;
  }
}

// The format's documentation shows a complete track; it must load and pass as it stands.
TEST_F(Scratch, TheDocumentedExampleIsAGoodTrack) {
  const std::string doc = ReadFile(kContent / "tracks/FORMAT.md");
  const size_t open = doc.find("```jsonc\n");
  ASSERT_NE(open, std::string::npos);
  const size_t start = open + 9;
  const size_t close = doc.find("\n```", start);
  ASSERT_NE(close, std::string::npos);
  const fs::path copy = dir / "content";
  fs::copy(kContent, copy, fs::copy_options::recursive);
  std::ofstream(copy / "tracks/example.json") << doc.substr(start, close - start);
  // The example's obstacle, until the obstacles exist.
  fs::create_directories(copy / "templates/obstacles");
  std::ofstream(copy / "templates/obstacles/saw.json")
      << R"({"name": "Saw", "components": [{"type": "ObstacleScript"}]})";

  const Result r = LevelCheck({"--json", copy.string()});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const json report = json::parse(r.out);
  bool found = false;
  for (const json& t : report["tracks"]) {
    if (t["name"] != "tracks/example") continue;
    found = true;
    EXPECT_EQ(t["lengths"].size(), 3u);
    ASSERT_EQ(t["zones"].size(), 8u);
    EXPECT_EQ(t["zones"][3]["action"], "Slide");
  }
  EXPECT_TRUE(found);
}

// The lengths level-check prints are the ones the game traces when a race builds the track.
TEST_F(Scratch, JsonLengthsMatchWhatTheGameBuilds) {
  const Result check = LevelCheck({"--json"});
  ASSERT_EQ(check.exit_code, 0) << check.err;
  const json report = json::parse(check.out);
  ASSERT_EQ(report["tracks"].size(), 10u);
  for (int level = 1; level <= 10; ++level) {
    SCOPED_TRACE("level " + std::to_string(level));
    const json& track = report["tracks"][level - 1];
    EXPECT_EQ(track["name"],
              "tracks/track" + std::string(level < 10 ? "0" : "") + std::to_string(level));
    const std::string trace = (dir / ("trace" + std::to_string(level) + ".jsonl")).string();
    fs::remove(dir / "store");
    const Result game =
        Command(HOLDRUN_BINARY, {"--headless", "--store", (dir / "store").string(), "--level",
                                 std::to_string(level), "--until", "track", "--trace", trace});
    ASSERT_EQ(game.exit_code, 0) << game.err;
    json event;
    std::istringstream lines(ReadFile(trace));
    for (std::string line; std::getline(lines, line);)
      if (json e = json::parse(line); e["event"] == "track") event = e;
    ASSERT_FALSE(event.is_null()) << "no track event";
    EXPECT_EQ(event["index"], level);
    EXPECT_EQ(event["lengths"], track["lengths"]);
    EXPECT_EQ(event["overallTrackLength"], track["overallTrackLength"]);
  }

  // Each track: 250 to 450 long, two or three segments, the finish zone near the end with room
  // after it, and its zones in running order.
  int actions = 0;
  for (const json& track : report["tracks"]) {
    SCOPED_TRACE(track["name"].get<std::string>());
    const float length = track["overallTrackLength"];
    EXPECT_GE(length, 250.0f);
    EXPECT_LE(length, 450.0f);
    EXPECT_GE(track["lengths"].size(), 2u);
    EXPECT_LE(track["lengths"].size(), 3u);
    const float finish = track["finishDistance"];
    EXPECT_GT(finish, length - 60.0f);
    EXPECT_LE(finish, length - 8.0f);
    float previous = 0.0f;
    int slots = 0;
    float lastSlot = -100.0f;
    for (const json& z : track["zones"]) {
      EXPECT_GE(z["trueDistance"].get<float>(), previous) << z["name"];
      previous = z["trueDistance"];
      if (!z["action"].get<std::string>().empty()) ++actions;
      if (z["name"] == "Obstacle Slot") {
        ++slots;
        EXPECT_GE(previous - lastSlot, 25.0f) << "slots at least 25 apart";
        lastSlot = previous;
      }
    }
    EXPECT_GE(slots, 6);
    EXPECT_LE(slots, 10);
  }
  EXPECT_GE(actions, 3);
}

}  // namespace
