// The level-check command on the shipped content, on copies of it with one thing broken, and its
// --json lengths against the ones the game itself traces when it builds each track.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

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

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Wraps the text in single quotes, inside which the shell expands nothing. A quote in the text
// closes the string, adds an escaped quote and opens it again, so it's becomes 'it'\''s'; an empty
// argument still arrives, as ''.
std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

struct Result {
  int exit_code = -1;
  std::string out, err;
};

// A scratch folder per test.
struct Scratch : ::testing::Test {
  fs::path dir;
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The process id and test name keep parallel runs out of each other's folder. The id can come
    // round again, hence the removal of leftovers before the folder is made.
    dir = fs::temp_directory_path() / ("holdrun_level_check_" + std::to_string(getpid()) + "_" + info->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  // Both output files are overwritten by the next call, so their text is read into the Result
  // before returning; an earlier Result stays valid after a later command.
  Result Command(const std::string& binary, const std::vector<std::string>& args) {
    std::string cmd = Quote(binary);
    for (const std::string& a : args) cmd += " " + Quote(a);
    // The redirection signs stay outside the quotes, or the shell would pass them on as arguments.
    cmd += " >" + Quote((dir / "out.txt").string()) + " 2>" + Quote((dir / "err.txt").string());
    const int status = std::system(cmd.c_str());
    Result r;
    // system() returns a wait status, not the exit code itself. An abnormal end gives -1, which
    // matches none of the codes the tests expect.
    r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = ReadFile(dir / "out.txt");
    r.err = ReadFile(dir / "err.txt");
    return r;
  }
  Result LevelCheck(const std::vector<std::string>& args) { return Command(LEVEL_CHECK_BINARY, args); }
};

TEST_F(Scratch, ShippedContentIsClean) {
  const Result r = LevelCheck({});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  // Exit code 0 is not enough here: a mere warning on stderr also fails the test.
  EXPECT_EQ(r.err, "");
  EXPECT_NE(r.out.find("10 tracks in " + kContent.string() + ": no problems"), std::string::npos) << r.out;

  // A bad option gives the same code 2 as broken content, which is why the broken cases below also
  // look for their message.
  EXPECT_EQ(LevelCheck({"--no-such-option"}).exit_code, 2);
}

TEST_F(Scratch, ABrokenCopyFailsNamingTheFileAndJsonPath) {
  struct Case {
    const char* what;
    const char* file;  // under content/
    std::string from, to;
    std::string expected;  // the start of a line of stderr, after the copy's content folder
  };
  // Each `from` must occur word for word in the shipped file. Some expected texts stop at an
  // opening bracket or before a path, leaving the rest of the message free. In the finish case the
  // edited file is a shared piece, while the error is looked for under a track that needs its
  // finish zone.
  const Case cases[] = {
      {"a value of the wrong type", "tracks/track03.json", R"("mirror": true)", R"("mirror": "yes")",
       "tracks/track03.json:/segments/0/mirror: expected true or false, got a string"},
      {"an unknown field in a shared piece", "templates/track/segments/slide_down.json", R"("timeToChange": 0.8)",
       R"("timeToChang": 0.8)",
       "templates/track/segments/slide_down.json:/zones/1/timeToChang: unknown field 'timeToChang' on CameraSetter "
       "(did you mean 'timeToChange'?)"},
      {"a step at a join", "tracks/track02.json", "[[0, 0, 0], [0, 0, 30], [-6, 0, 60]",
       "[[0, -2, 0], [0, 0, 30], [-6, 0, 60]",
       "tracks/track02.json:/segments/1: the segment starts 2.00 lower than the previous one ends (runners fall at a "
       "step over 0.5; give it \"fall\": true if the drop is meant)"},
      {"a zone past its segment's end", "tracks/track10.json", R"({"at": 139, "name": "Obstacle Slot", "camera": "side"})",
       R"({"at": 190, "name": "Obstacle Slot", "camera": "side"})",
       "tracks/track10.json:/segments/1/zones/3/at: the zone at 190.00 lies past the end of its segment 'Spiral' ("},
      {"no finish zone", "templates/track/segments/finish_run.json", R"("tag": "Finish", )", "",
       "tracks/track01.json: no zone is tagged \"Finish\", so the race would end at the scene's finishDistance"},
      {"a dangling reference in the track list", "scenes/game.json", R"("tpl:tracks/track05")", R"("tpl:tracks/track5")",
       "scenes/game.json:/objects/3/components/0/trackParents/5: unknown template 'tracks/track5' (no file "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path copy = dir / "content";
    // A fresh copy per case, so that one case's damage cannot show up in the next.
    fs::remove_all(copy);
    fs::copy(kContent, copy, fs::copy_options::recursive);
    std::string text = ReadFile(copy / c.file);
    const size_t at = text.find(c.from);
    ASSERT_NE(at, std::string::npos) << "the shipped file changed: " << c.file;
    // Replaces the first occurrence alone; later ones keep the shipped text.
    text.replace(at, c.from.size(), c.to);
    // The unnamed stream is closed at the end of this statement, so the whole text is on disk
    // before the checker starts.
    std::ofstream(copy / c.file, std::ios::binary) << text;

    const Result r = LevelCheck({copy.string()});
    EXPECT_EQ(r.exit_code, 2);
    // The leading newline ties the match to the start of a line, and stderr gets one in front
    // below so that its first line can match too. Joining with an empty path adds the trailing
    // separator.
    const std::string line = "\n" + (copy / "").string() + c.expected;
    EXPECT_NE(("\n" + r.err).find(line), std::string::npos) << "expected a line\n  " << line.substr(1) << "\ngot\n" << r.err;
  }

  // The same step is fine where the segment says the drop is meant.
  const fs::path copy = dir / "content";
  fs::remove_all(copy);
  fs::copy(kContent, copy, fs::copy_options::recursive);
  std::string text = ReadFile(copy / "tracks/track02.json");
  const std::string from = R"("nodes": [[0, 0, 0], [0, 0, 30], [-6, 0, 60])";
  ASSERT_NE(text.find(from), std::string::npos);
  // The first node drops to y = -2 exactly as in the failing case above, so the added "fall" is
  // what turns exit code 2 into 0.
  text.replace(text.find(from), from.size(), R"("fall": true, "nodes": [[0, -2, 0], [0, 0, 30], [-6, 0, 60])");
  std::ofstream(copy / "tracks/track02.json", std::ios::binary) << text;
  const Result r = LevelCheck({copy.string()});
  EXPECT_EQ(r.exit_code, 0) << r.err;
}

// The format's documentation shows a complete track; it must load and pass as it stands.
TEST_F(Scratch, TheDocumentedExampleIsAGoodTrack) {
  const std::string doc = ReadFile(kContent / "tracks/FORMAT.md");
  const size_t open = doc.find("```jsonc\n");
  ASSERT_NE(open, std::string::npos);
  // Skips the nine characters of the opening fence, newline included. The search for the closing
  // fence starts from there, so it cannot find the opening one.
  const size_t start = open + 9;
  const size_t close = doc.find("\n```", start);
  ASSERT_NE(close, std::string::npos);
  const fs::path copy = dir / "content";
  fs::copy(kContent, copy, fs::copy_options::recursive);
  std::ofstream(copy / "tracks/example.json") << doc.substr(start, close - start);
  // The example's obstacle, until the obstacles exist.
  fs::create_directories(copy / "templates/obstacles");
  std::ofstream(copy / "templates/obstacles/saw.json") << R"({"name": "Saw", "components": [{"type": "ObstacleScript"}]})";

  const Result r = LevelCheck({"--json", copy.string()});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const json report = json::parse(r.out);
  bool found = false;
  for (const json& t : report["tracks"]) {
    if (t["name"] != "tracks/example") continue;
    found = true;
    EXPECT_EQ(t["lengths"].size(), 3u);
    // Stops the test on a wrong count, because indexing a const JSON array past its end is not
    // checked. These counts follow the documented example and change with it.
    ASSERT_EQ(t["zones"].size(), 8u);
    EXPECT_EQ(t["zones"][3]["action"], "Slide");
  }
  // Without this, a report that left the example out would pass, as the loop would check nothing.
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
    // Levels count from 1 and the report from 0, so this also pins the report's order. Levels
    // below 10 get a zero: level 3 is track03, level 10 is track10.
    EXPECT_EQ(track["name"], "tracks/track" + std::string(level < 10 ? "0" : "") + std::to_string(level));
    const std::string trace = (dir / ("trace" + std::to_string(level) + ".jsonl")).string();
    // Removes the store the previous level's run used, so that saved progress cannot influence
    // this one.
    fs::remove(dir / "store");
    const Result game = Command(HOLDRUN_BINARY, {"--headless", "--store", (dir / "store").string(), "--level",
                                              std::to_string(level), "--until", "track", "--trace", trace});
    ASSERT_EQ(game.exit_code, 0) << game.err;
    json event;
    std::istringstream lines(ReadFile(trace));
    for (std::string line; std::getline(lines, line);)
      if (json e = json::parse(line); e["event"] == "track") event = e;
    ASSERT_FALSE(event.is_null()) << "no track event";
    EXPECT_EQ(event["index"], level);
    // Compared without a tolerance: both programs have to arrive at the same numbers.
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
    // For a track 300 long, the finish has to lie beyond 240 and no further than 292.
    EXPECT_GT(finish, length - 60.0f);
    EXPECT_LE(finish, length - 8.0f);
    float previous = 0.0f;
    int slots = 0;
    // Far enough below zero for the first slot to pass the spacing check, even at distance 0.
    float lastSlot = -100.0f;
    for (const json& z : track["zones"]) {
      // Equal distances are allowed. Starting from 0 also rejects a negative distance on the first
      // zone.
      EXPECT_GE(z["trueDistance"].get<float>(), previous) << z["name"];
      previous = z["trueDistance"];
      if (!z["action"].get<std::string>().empty()) ++actions;
      if (z["name"] == "Obstacle Slot") {
        ++slots;
        // `previous` already holds this zone's own distance here, so the difference is the gap
        // between two slots, whatever other zones lie between them.
        EXPECT_GE(previous - lastSlot, 25.0f) << "slots at least 25 apart";
        lastSlot = previous;
      }
    }
    EXPECT_GE(slots, 6);
    EXPECT_LE(slots, 10);
  }
  // Counted over all the tracks together, so a single track may have no action.
  EXPECT_GE(actions, 3);
}

}  // namespace
