/*
 * Checks the text scripts that feed timed input to a game, from the bytes of a line to what the
 * world sees on a frame. The parse tests give the same text to InputScript, which accepts or
 * refuses a whole script, and to ScriptReader, which hands out one line at a time with its fields.
 * The apply tests run a headless backend, a world and a script together and record the input each
 * frame showed. A script is applied after the backend's pump and before the world's frame, and the
 * expected frame numbers depend on that order. Times in seconds and frame numbers share one
 * timeline of 60 frames a second.
 */
#include "engine/platform/input_script.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/platform/backends/headless/headless_ads.h"
#include "engine/platform/backends/headless/headless_backend.h"
#include "engine/platform/services.h"
#include "trace_capture.h"

namespace eng::test {
namespace {

// The lines of a good script, read the way the game reads them as they come due.
std::vector<ScriptLine> read_all(std::istream& in) {
  ScriptReader reader(in, "script.txt");
  std::vector<ScriptLine> out;
  ScriptLine line;
  std::string error;
  // Reading goes on after a bad line, which fails the test but is left out of the result, so only
  // End stops the loop.
  for (ScriptReader::Result r; (r = reader.next(&line, &error)) != ScriptReader::Result::End;) {
    EXPECT_EQ(r, ScriptReader::Result::Line) << error;
    if (r == ScriptReader::Result::Line) out.push_back(line);
  }
  return out;
}

std::vector<ScriptLine> read_all(const std::string& text) {
  std::istringstream in(text);
  return read_all(in);
}

// Reads the text twice: InputScript shows that the whole script is accepted and counts one line,
// then the reader gives the fields to compare. If nothing was read, a default line comes back, so
// a failing case does not index an empty vector.
ScriptLine parse_one(const std::string& text) {
  InputScript s;
  std::string error;
  EXPECT_TRUE(s.parse(text, "script.txt", &error)) << text << ": " << error;
  EXPECT_EQ(s.line_count(), 1u) << text;
  const std::vector<ScriptLine> lines = read_all(text);
  return lines.empty() ? ScriptLine{} : lines[0];
}

TEST(InputScriptParse, ValidLines) {
  struct Case {
    const char* text;
    bool by_frame;
    double time;
    uint64_t frame;
    ScriptAction action;
  };
  // A line is timed either by seconds or by frame, and the field it does not use must stay 0. The
  // last case shows that tabs, extra spaces and the carriage return of a Windows line ending are
  // ignored.
  const Case cases[] = {
      {"2.5 press", false, 2.5, 0, ScriptAction::Press},
      {"0 release", false, 0.0, 0, ScriptAction::Release},
      {"1e-1 release", false, 0.1, 0, ScriptAction::Release},
      {"f150 press 0.1 0.9", true, 0.0, 150, ScriptAction::Press},
      {"f0 quit", true, 0.0, 0, ScriptAction::Quit},
      {"3 key Space down", false, 3.0, 0, ScriptAction::Key},
      {"4 tap 1 0", false, 4.0, 0, ScriptAction::Tap},
      {"5 click Canvas/Main Menu/Play", false, 5.0, 0, ScriptAction::Click},
      {"6 ad watched", false, 6.0, 0, ScriptAction::Ad},
      {"  \t7   quit  \r", false, 7.0, 0, ScriptAction::Quit},
  };
  for (const Case& c : cases) {
    const ScriptLine l = parse_one(c.text);
    EXPECT_EQ(l.by_frame, c.by_frame) << c.text;
    EXPECT_EQ(l.time, c.time) << c.text;
    EXPECT_EQ(l.frame, c.frame) << c.text;
    EXPECT_EQ(l.action, c.action) << c.text;
  }

  const ScriptLine press = parse_one("1 press");
  // A press without coordinates lands in the middle of the width, a quarter of the way up.
  EXPECT_EQ(press.x, 0.5f);
  EXPECT_EQ(press.y, 0.25f);
  const ScriptLine at = parse_one("1 press 0.1 0.9");
  EXPECT_EQ(at.x, 0.1f);
  EXPECT_EQ(at.y, 0.9f);
  const ScriptLine key = parse_one("1 key Y up");
  EXPECT_EQ(key.key, Key::Y);
  EXPECT_FALSE(key.down);
  EXPECT_TRUE(parse_one("1 key F down").down);
  // Spaces around the path are dropped, but those inside it belong to the object's name and stay.
  EXPECT_EQ(parse_one("5 click  Canvas/Main Menu/Play  ").path, "Canvas/Main Menu/Play");
  EXPECT_TRUE(parse_one("1 ad watched").watched);
  EXPECT_FALSE(parse_one("1 ad skipped").watched);
}

TEST(InputScriptParse, BlankLinesAndCommentsKeepLineNumbers) {
  const std::vector<ScriptLine> lines = read_all("# warm-up\n\n0.5 press\r\n   # hold\n1 release");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].line, 3);
  EXPECT_EQ(lines[1].line, 5);
}

TEST(InputScriptParse, ErrorsNameTheFileAndLine) {
  struct Case {
    const char* line;
    const char* message;
  };
  // Numbers are stricter than C's own parsing: hexadecimal and nan are refused, though 1e-1 is
  // accepted above. Key names are case sensitive, so "space" is unknown while "Space" is a key.
  const Case cases[] = {
      {"1 jump", "unknown action 'jump'"},
      {"1", "missing action after the time"},
      {"x press", "bad time 'x' (expected seconds or fN)"},
      {"0x10 press", "bad time '0x10' (expected seconds or fN)"},
      {"fx press", "bad frame 'fx' (expected fN, N a whole number)"},
      {"f1.5 press", "bad frame 'f1.5' (expected fN, N a whole number)"},
      {"-1 press", "time -1 is negative"},
      {"1 press 0.5", "press takes no arguments or both x and y"},
      {"1 press 0.5 abc", "bad number 'abc'"},
      {"1 press nan 0.5", "bad number 'nan'"},
      {"1 tap 1.5 0.5", "coordinate 1.5 is outside 0..1"},
      {"1 tap 0.5 -0.1", "coordinate -0.1 is outside 0..1"},
      {"1 tap 0.5", "tap needs x and y"},
      {"1 release now", "release takes no arguments"},
      {"1 key Q down", "unknown key 'Q'"},
      {"1 key space down", "unknown key 'space'"},
      {"1 key Space sideways", "key state must be down or up, not 'sideways'"},
      {"1 key Space", "key needs NAME and down or up"},
      {"1 click", "click needs a PATH"},
      {"1 ad", "ad needs watched or skipped"},
      {"1 ad maybe", "ad needs watched or skipped"},
      {"1 quit now", "quit takes no arguments"},
  };
  for (const Case& c : cases) {
    InputScript s;
    std::string error;
    // The bad line is line 3, after a comment and a good line.
    EXPECT_FALSE(s.parse(std::string("# test\n0 press\n") + c.line + "\n", "script.txt", &error))
        << c.line;
    EXPECT_EQ(error, std::string("script.txt:3: ") + c.message);
    EXPECT_EQ(s.line_count(), 0u) << "a bad script keeps nothing";
    EXPECT_TRUE(s.finished());
  }
}

TEST(InputScriptParse, TimeMustNotGoBackwards) {
  struct Case {
    const char* text;
    const char* message;
  };
  // Each line is compared with the one before it. In the second case frame 151 ends at 151 / 60,
  // about 2.517 s, which is after 2.5 s; in the third, frame 120 ends at 2 s, which is before 3 s.
  // The message quotes both times as the script wrote them.
  const Case cases[] = {
      {"0 press\n2 release\n1 press\n", "s.txt:3: time 1 comes before the previous line's 2"},
      // Frames order against seconds at the headless rate: frame 150 ends at 2.5 s.
      {"f151 press\n2.5 release\n", "s.txt:2: time 2.5 comes before the previous line's f151"},
      {"3 press\nf120 release\n", "s.txt:2: time f120 comes before the previous line's 3"},
  };
  for (const Case& c : cases) {
    InputScript s;
    std::string error;
    EXPECT_FALSE(s.parse(c.text, "s.txt", &error));
    EXPECT_EQ(error, c.message);
  }
  InputScript same;
  std::string error;
  // Equal times are allowed, also across the two notations: f60 is 1 s and f150 is 2.5 s.
  EXPECT_TRUE(same.parse("1 press\n1 release\nf60 press\n1 release\nf150 press\n2.5 release\n",
                         "s.txt", &error))
      << error;
}

TEST(InputScriptParse, EveryBadLineIsReported) {
  InputScript s;
  std::string error;
  EXPECT_FALSE(s.parse("1 jump\n2 press\n3 tap 2 2\n", "s.txt", &error));
  EXPECT_EQ(error, "s.txt:1: unknown action 'jump'\ns.txt:3: coordinate 2 is outside 0..1");
}

TEST(InputScriptParse, LoadsFilesAndNamesThem) {
  const std::string path = scratch_path("script.txt");
  {
    // The inner scope closes the stream, so the text is on disk before load_file reads it.
    std::ofstream out(path);
    out << "0.5 press\n1 fly\n";
  }
  InputScript s;
  std::string error;
  EXPECT_FALSE(s.load_file(path, &error));
  EXPECT_EQ(error, path + ":2: unknown action 'fly'");
  {
    std::ofstream out(path);
    out << "0.5 press\n";
  }
  // The same object is used again after a failed load: the new file replaces the old result, and
  // its one line is all that counts.
  EXPECT_TRUE(s.load_file(path, &error)) << error;
  EXPECT_EQ(s.line_count(), 1u);
  std::remove(path.c_str());
  EXPECT_FALSE(s.load_file(path, &error));
  // A file that cannot be opened has no line to name, so the message carries only the path.
  EXPECT_EQ(error, path + ": cannot read the script");
}

// What a file that is not plain UTF-8 text gets: each case is given as text and as a file, and the
// message names the script and the line (and the column, counted in characters, for bad bytes).
TEST(InputScriptParse, BytesThatAreNotPlainTextAreNamedWithTheirPlace) {
  using namespace std::string_literals;
  struct Case {
    const char* what;
    std::string text;
    std::string message;  // after "NAME:"
  };
  // Texts with NUL bytes need the s suffix, since a plain literal would end at the first NUL when
  // made into a string. The byte-order marks stand in their own literals because a hex escape
  // would otherwise swallow the 0 that follows. Columns start at 1 and count characters: in "1
  // click Menü/" the ü is two bytes but one column, which puts the bad byte at 14 and not 15.
  const Case cases[] = {
      {"a UTF-8 byte-order mark",
       "\xEF\xBB\xBF"
       "0 press\n1 release\n",
       "1: the script starts with a byte-order mark; save it as UTF-8 without one"},
      {"UTF-16, read no further",
       "\xFF\xFE"
       "0\0 \0p\0r\0e\0s\0s\0\n\0x\0"s,
       "1: the script is UTF-16 (it starts with a UTF-16 byte-order mark); save it as UTF-8 text"},
      {"a NUL byte", "0 press\n1 click Canvas/P\0lay\n"s,
       "2: NUL byte at column 17 (a script is plain text)"},
      {"a NUL byte in a comment", "# \0\n"s, "1: NUL byte at column 3 (a script is plain text)"},
      {"Latin-1 in a comment", "0 press\n# caf\xE9 break\n",
       "2: invalid UTF-8 at column 6 (a script is UTF-8 text)"},
      {"columns count characters", "1 click Menü/\xFF\n",
       "1: invalid UTF-8 at column 14 (a script is UTF-8 text)"},
      {"an overlong form", "# \xC0\xAF\n", "1: invalid UTF-8 at column 3 (a script is UTF-8 text)"},
      {"a surrogate", "# \xED\xA0\x80\n", "1: invalid UTF-8 at column 3 (a script is UTF-8 text)"},
      {"past U+10FFFF", "# \xF4\x90\x80\x80\n",
       "1: invalid UTF-8 at column 3 (a script is UTF-8 text)"},
      {"cut off at the end of the file", "0 press\n#\xE3\x81",
       "2: invalid UTF-8 at column 2 (a script is UTF-8 text)"},
      {"a line over the limit",
       "0 press\n#" + std::string(kMaxScriptLineBytes, 'x') + "\n1 release\n",
       "2: the line is longer than 4096 bytes"},
  };
  const std::string path = scratch_path("script.txt");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    InputScript s;
    std::string error;
    EXPECT_FALSE(s.parse(c.text, "script.txt", &error));
    EXPECT_EQ(error, "script.txt:" + c.message);
    EXPECT_EQ(s.line_count(), 0u);
    // The temporary stream closes at the end of this statement, before the file is loaded. Binary
    // mode keeps the bytes exactly as given.
    std::ofstream(path, std::ios::binary) << c.text;
    EXPECT_FALSE(s.load_file(path, &error));
    EXPECT_EQ(error, path + ":" + c.message);
  }
  std::remove(path.c_str());

  // What is fine: UTF-8 in names and comments, and a line right at the limit.
  InputScript s;
  std::string error;
  // The # and 4095 x's make exactly 4096 bytes, the longest line allowed; the table's last case
  // has one byte more.
  EXPECT_TRUE(s.parse(
      "# ゲーム\n1 click Canvas/Menü/Play\n#" + std::string(kMaxScriptLineBytes - 1, 'x') + "\n",
      "script.txt", &error))
      << error;
  EXPECT_EQ(s.line_count(), 1u);
}

// A script is read in pieces, never whole: lines that straddle two pieces come out intact, and an
// overlong line is skipped to its end without being kept.
TEST(InputScriptParse, LongFilesAreReadLineByLine) {
  const std::string path = scratch_path("long.txt");
  const int kLines = 30000;  // a few hundred KiB: several of the reader's pieces
  {
    std::ofstream out(path, std::ios::binary);
    for (int i = 0; i < kLines; ++i)
      out << 'f' << i << (i % 2 ? " release" : " press 0.125 0.5") << '\n';
    out << "# " << std::string(200000, 'x') << '\n' << 'f' << kLines << " quit\n";
  }
  InputScript s;
  std::string error;
  EXPECT_FALSE(s.load_file(path, &error));
  EXPECT_EQ(error,
            path + ":" + std::to_string(kLines + 1) + ": the line is longer than 4096 bytes");

  {
    std::ofstream out(path, std::ios::binary);
    for (int i = 0; i < kLines; ++i)
      out << 'f' << i << (i % 2 ? " release" : " press 0.125 0.5") << '\n';
  }
  ASSERT_TRUE(s.load_file(path, &error)) << error;
  EXPECT_EQ(s.line_count(), static_cast<size_t>(kLines));
  // InputScript has confirmed only the count, so the file is read again through ScriptReader to
  // compare each line's fields.
  std::ifstream in(path, std::ios::binary);
  const std::vector<ScriptLine> lines = read_all(in);
  ASSERT_EQ(lines.size(), static_cast<size_t>(kLines));
  for (int i = 0; i < kLines; ++i) {
    const ScriptLine& l = lines[static_cast<size_t>(i)];
    // Lines count from 1 and the frames written to the file from 0, so line i + 1 holds frame i. A
    // piece boundary that lost or split a line would show up here as a shift.
    ASSERT_EQ(l.line, i + 1);
    ASSERT_EQ(l.frame, static_cast<uint64_t>(i));
    ASSERT_EQ(l.action, i % 2 ? ScriptAction::Release : ScriptAction::Press) << "line " << i + 1;
    if (i % 2 == 0) {
      ASSERT_EQ(l.x, 0.125f) << "line " << i + 1;
    }
  }
  std::remove(path.c_str());
}

TEST(InputScriptParse, AFileFullOfBadLinesListsTheFirstOnes) {
  std::string text;
  // Five more bad lines than are listed: the surplus is summed up in one closing message that has
  // no line number.
  for (int i = 0; i < kMaxScriptErrors + 5; ++i) text += "1 jump\n";
  InputScript s;
  std::string error;
  EXPECT_FALSE(s.parse(text, "s.txt", &error));
  std::string expected;
  for (int i = 1; i <= kMaxScriptErrors; ++i)
    expected += "s.txt:" + std::to_string(i) + ": unknown action 'jump'\n";
  EXPECT_EQ(error, expected + "s.txt: 5 more bad lines");
}

// Runs frames the way the app does, recording what the world's input showed on each.
struct ScriptRun {
  World world;
  HeadlessBackend backend;
  InputScript script;
  // One input event as a frame showed it. The position is filled in for the pointer only; key
  // events leave it at its default.
  struct Seen {
    uint64_t frame;
    std::string what;
    vec2 at;
  };
  std::vector<Seen> seen;

  explicit ScriptRun(const std::string& text) {
    std::string error;
    // The constructor uses EXPECT because gtest's fatal assertions cannot be used in constructors.
    // A script that does not parse fails the test here, yet the run goes on.
    EXPECT_TRUE(backend.open(BackendConfig{}, &error)) << error;
    EXPECT_TRUE(script.parse(text, "run.txt", &error)) << error;
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) {
      backend.pump(world);
      // Applied between pump and frame, so that a line is visible in the very frame it is due.
      // After world.frame it would show one frame late.
      script.apply(world, backend.frame_time());
      world.frame(backend.frame_time());
      const Input& in = world.input();
      // Read after world.frame, which makes the first frame number 1.
      const uint64_t f = world.time().frame_count();
      // Within one frame the entries follow the order of these checks, not the order in which the
      // events arrived: a press is recorded before a release even if the release came first.
      if (in.pointer_pressed()) seen.push_back({f, "pressed", in.pointer_position()});
      if (in.pointer_released()) seen.push_back({f, "released", in.pointer_position()});
      if (in.key_down(Key::Space)) seen.push_back({f, "space down", {}});
      if (in.key_up(Key::Space)) seen.push_back({f, "space up", {}});
      backend.end_frame(world);
    }
  }
};

// "Time has come" means the frame whose end reaches the line's time: at 1/60 s, 2.5 s is frame 150
// (its unscaled time reads 2.5 during the frame), the same frame as f150.
TEST(InputScriptApply, SecondsLandOnTheFrameWhoseEndReachesThem) {
  // At 60 frames a second 2.75 s is frame 165. Seconds and frames are mixed on purpose, as both
  // must land on the same timeline.
  ScriptRun r("2.5 press\nf151 release\n2.75 key Space down\nf180 key Space up\n");
  r.frames(200);
  ASSERT_EQ(r.seen.size(), 4u);
  EXPECT_EQ(r.seen[0].frame, 150u);
  EXPECT_EQ(r.seen[0].what, "pressed");
  EXPECT_EQ(r.seen[0].at, vec2(540.0f, 585.0f)) << "0.5 0.25 on 1080x2340, origin bottom left";
  EXPECT_EQ(r.seen[1].frame, 151u);
  EXPECT_EQ(r.seen[1].what, "released");
  EXPECT_EQ(r.seen[2].frame, 165u);
  EXPECT_EQ(r.seen[2].what, "space down");
  EXPECT_EQ(r.seen[3].frame, 180u);
  EXPECT_EQ(r.seen[3].what, "space up");
  EXPECT_TRUE(r.script.finished());
}

TEST(InputScriptApply, TimeZeroAndFrameZeroAndOneAreTheFirstFrame) {
  // 0.01 s falls inside the first frame, which ends at about 0.0167 s. No frame 0 is ever run, so
  // lines for it are due on frame 1. Running three frames shows that the press is fed only once.
  for (const char* text : {"0 press", "f0 press", "f1 press", "0.01 press"}) {
    ScriptRun r(text);
    r.frames(3);
    ASSERT_EQ(r.seen.size(), 1u) << text;
    EXPECT_EQ(r.seen[0].frame, 1u) << text;
  }
}

TEST(InputScriptApply, CoordinatesBecomePixelsFromTheBottomLeft) {
  ScriptRun r("f1 press 0.25 0.75\nf2 release\nf3 press 0 0\nf4 release\nf5 press 1 1\n");
  r.frames(5);
  ASSERT_EQ(r.seen.size(), 5u);
  // On the 1080 x 2340 screen, 0.25 * 1080 = 270 and 0.75 * 2340 = 1755. The presses are entries
  // 0, 2 and 4, with the releases in between.
  EXPECT_EQ(r.seen[0].at, vec2(270.0f, 1755.0f));
  EXPECT_EQ(r.seen[2].at, vec2(0.0f, 0.0f));
  EXPECT_EQ(r.seen[4].at, vec2(1080.0f, 2340.0f));
}

TEST(InputScriptApply, TapReleasesOnTheNextFrameWhereItPressed) {
  ScriptRun r("f10 tap 0.25 0.75\n");
  // Stops one frame short of the tap, so nothing may have been fed yet.
  r.frames(9);
  EXPECT_TRUE(r.seen.empty());
  EXPECT_FALSE(r.script.finished());
  r.frames(1);
  ASSERT_EQ(r.seen.size(), 1u);
  EXPECT_EQ(r.seen[0].what, "pressed");
  EXPECT_TRUE(r.world.input().pointer_held());
  EXPECT_FALSE(r.script.finished()) << "the release is still to come";
  r.frames(1);
  ASSERT_EQ(r.seen.size(), 2u);
  EXPECT_EQ(r.seen[1].frame, 11u);
  EXPECT_EQ(r.seen[1].what, "released");
  // A tap has no release line of its own, so the release must reuse the position of the press.
  EXPECT_EQ(r.seen[1].at, vec2(270.0f, 1755.0f));
  EXPECT_FALSE(r.world.input().pointer_held());
  EXPECT_TRUE(r.script.finished());
}

TEST(InputScriptApply, LinesOfOneFrameGoInFileOrder) {
  ScriptRun r("1 press 0.1 0.1\n1 release\n1 press 0.9 0.9\n");
  r.frames(60);
  // Down, up, down inside one frame: the frame sees the press and the release, and the pointer
  // ends held at the last press.
  ASSERT_EQ(r.seen.size(), 2u);
  EXPECT_EQ(r.seen[0].frame, 60u);
  EXPECT_EQ(r.seen[1].frame, 60u);
  EXPECT_TRUE(r.world.input().pointer_held());
  // The last press wins: 0.9 * 1080 = 972 and 0.9 * 2340 = 2106. The first press, at 0.1 0.1,
  // leaves no trace here.
  EXPECT_EQ(r.world.input().press_position(), vec2(972.0f, 2106.0f));
}

TEST(InputScriptApply, ClicksGoToTheHandlerAndAFailureStopsTheScript) {
  ScriptRun r("f2 click Canvas/Start Screen/Play\nf3 click Canvas/Nope\nf4 press\n");
  std::vector<std::pair<uint64_t, std::string>> clicks;
  std::vector<std::string> errors;
  r.script.set_click_handler([&](std::string_view path, std::string* why) {
    // The handler runs inside apply, before world.frame counts the new frame, so the frame being
    // prepared is the count plus one.
    clicks.emplace_back(r.world.time().frame_count() + 1, std::string(path));
    if (path == "Canvas/Nope") {
      *why = "no such object";
      return false;
    }
    return true;
  });
  r.script.set_error_handler([&](const std::string& m) { errors.push_back(m); });
  // Runs well past frame 4, so the press after the failed click would have been seen if the script
  // had gone on. The error is reported once, not again on each later frame.
  r.frames(10);
  ASSERT_EQ(clicks.size(), 2u);
  EXPECT_EQ(clicks[0], (std::pair<uint64_t, std::string>{2, "Canvas/Start Screen/Play"}));
  EXPECT_EQ(clicks[1].first, 3u);
  EXPECT_EQ(errors,
            std::vector<std::string>{"run.txt:2: click 'Canvas/Nope' failed: no such object"});
  EXPECT_TRUE(r.script.failed());
  EXPECT_TRUE(r.seen.empty()) << "nothing after a failed click is fed";
}

TEST(InputScriptApply, ClickWithoutAHandlerIsARuntimeError) {
  ScriptRun r("f1 click Canvas/Play\n");
  std::vector<std::string> errors;
  r.script.set_error_handler([&](const std::string& m) { errors.push_back(m); });
  r.frames(1);
  // The click is an error when it comes due, not when the script is parsed: the same text is
  // accepted by the constructor.
  EXPECT_EQ(errors, std::vector<std::string>{
                        "run.txt:1: click 'Canvas/Play': nothing handles clicks in this run"});
}

TEST(InputScriptApply, QuitRequestsTheWorldToQuit) {
  ScriptRun r("f3 quit\n");
  r.frames(2);
  EXPECT_FALSE(r.world.quit_requested());
  r.frames(1);
  EXPECT_TRUE(r.world.quit_requested());
}

TEST(InputScriptApply, AdAnswersGoToTheAdsServiceForTheNextRewardedVideo) {
  HeadlessAds ads;
  // Makes ads the service that the script finds while this scope lives. It is declared after ads,
  // so it is destroyed first and does not outlast the object it points to.
  ServicesScope scope(Services{&ads});
  ScriptRun r("f1 ad watched\nf1 ad skipped\n");
  r.frames(1);
  // Both lines are due on frame 1, and with no video showing their answers wait in the queue.
  EXPECT_EQ(ads.queued_answers(), 2u);

  std::vector<bool> answers;
  auto record = [&](bool watched) { answers.push_back(watched); };
  ads.show_rewarded(record);
  EXPECT_TRUE(answers.empty()) << "the answer never comes inside the call";
  r.frames(1);  // the backend's pump delivers it between frames
  EXPECT_EQ(answers, std::vector<bool>{true});
  ads.show_rewarded(record);
  ads.show_rewarded(record);  // the queue is empty now: this one is never answered
  r.frames(5);
  // Answers are used up in script order, one for each video: the first gets watched, the second
  // skipped. The third finds none left and stays unanswered however many frames pass.
  EXPECT_EQ(answers, (std::vector<bool>{true, false}));
  EXPECT_EQ(ads.unanswered_rewarded(), 1);
}

}  // namespace
}  // namespace eng::test
