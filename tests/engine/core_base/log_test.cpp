// The log: exact captured lines, nesting, sinks and their ordering, stderr echo, background
// threads, and the text forms of floats and bools.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/log.h"

namespace eng {
namespace {

// A capture records what is logged while it is in scope. Comparing the whole list checks text,
// level and order together, and that nothing else was logged.
TEST(Log, CaptureRecordsExactLinesWithLevels) {
  LogCapture capture;
  log_warning("Saw NOT INITIALIZED");
  log_error("Trigger collider not found!");
  log_info("CUT ERROR " + format_bool(false));
  const std::vector<LogLine> expected = {
      {LogLevel::Warning, "Saw NOT INITIALIZED"},
      {LogLevel::Error, "Trigger collider not found!"},
      {LogLevel::Info, "CUT ERROR False"},
  };
  EXPECT_EQ(capture.lines(), expected);
  EXPECT_EQ(capture.texts(),
            (std::vector<std::string>{"Saw NOT INITIALIZED", "Trigger collider not found!",
                                      "CUT ERROR False"}));
  EXPECT_TRUE(capture.contains("Trigger collider not found!"));
  EXPECT_TRUE(capture.contains(LogLevel::Error, "Trigger collider not found!"));
  EXPECT_FALSE(capture.contains(LogLevel::Info, "Trigger collider not found!"));
  EXPECT_FALSE(capture.contains("Trigger collider not found"));  // whole lines only
  capture.clear();
  EXPECT_TRUE(capture.lines().empty());
  log_info("after clear");
  EXPECT_EQ(capture.texts(), std::vector<std::string>{"after clear"});
}

// An inner capture sees only the lines logged during its own life, and it doesn't take them away
// from the outer one.
TEST(Log, CapturesNest) {
  LogCapture outer;
  log_info("one");
  {
    LogCapture inner;
    log_info("two");
    EXPECT_EQ(inner.texts(), std::vector<std::string>{"two"});
  }
  log_info("three");
  EXPECT_EQ(outer.texts(), (std::vector<std::string>{"one", "two", "three"}));
}

// Info lies below the default echo level, so only the other two lines reach stderr, each prefixed
// with its level. Every CaptureStderr here is paired with a GetCapturedStderr before the next one
// begins.
TEST(Log, WarningsAndErrorsEchoToStderrOnlyWithoutACapture) {
  testing::internal::CaptureStderr();
  log_info("quiet");
  log_warning("careful");
  log_error("broken");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "warning: careful\nerror: broken\n");

  testing::internal::CaptureStderr();
  {
    // While a capture is alive the echo is suppressed, even for errors.
    LogCapture capture;
    log_error("captured instead");
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

  testing::internal::CaptureStderr();
  set_log_to_stderr(false);
  log_error("switched off");
  // The switch is global, so it is put back before the next part relies on the echo.
  set_log_to_stderr(true);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

  // The lowest level echoed: errors only, or every line.
  testing::internal::CaptureStderr();
  // The threshold is global too. It is raised, then lowered, and finally returned to Warning so
  // that later tests see the usual behaviour.
  set_stderr_log_level(LogLevel::Error);
  log_warning("hidden");
  log_error("shown");
  set_stderr_log_level(LogLevel::Info);
  log_info("all of them");
  set_stderr_log_level(LogLevel::Warning);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "error: shown\ninfo: all of them\n");
}

TEST(Log, SinksReceiveLinesUntilRemoved) {
  std::vector<std::string> got;
  const int id = add_log_sink([&](LogLevel level, std::string_view text) {
    // The text arrives as a view, so it is copied into a string to be kept.
    got.push_back(std::string(log_level_name(level)) + " " + std::string(text));
  });
  const int other = add_log_sink([](LogLevel, std::string_view) {});
  EXPECT_NE(id, other);
  // Keeps the error below off stderr. Sinks still get their lines while a capture is alive.
  LogCapture quiet;
  log_info("a");
  log_error("b");
  remove_log_sink(id);
  log_info("c");
  remove_log_sink(other);
  remove_log_sink(other);  // removing twice is harmless
  EXPECT_EQ(got, (std::vector<std::string>{"info a", "error b"}));
}

// The first sink logs from inside its own call. If that line were delivered on the spot, the
// recorder, added second, would see "pong" before "ping"; it has to wait until every sink has had
// the current line.
TEST(Log, ALineLoggedFromASinkComesAfterTheCurrentLine) {
  LogCapture capture;
  std::vector<std::string> second;
  const int echo = add_log_sink([](LogLevel, std::string_view text) {
    // Answers only "ping", so its own "pong" doesn't set off another line.
    if (text == "ping") log_info("pong");
  });
  const int recorder =
      add_log_sink([&](LogLevel, std::string_view text) { second.emplace_back(text); });
  log_info("ping");
  remove_log_sink(echo);
  remove_log_sink(recorder);
  EXPECT_EQ(capture.texts(), (std::vector<std::string>{"ping", "pong"}));
  EXPECT_EQ(second, (std::vector<std::string>{"ping", "pong"}));
}

TEST(Log, ASinkMayRemoveItself) {
  LogCapture capture;
  int calls = 0;
  // Declared before the sink and captured by reference, because the sink needs the number that
  // add_log_sink returns only after the lambda has been made.
  int id = 0;
  id = add_log_sink([&](LogLevel, std::string_view) {
    ++calls;
    // Removes the sink while a line is being delivered. That line must still reach the capture,
    // and the next must not reach this sink.
    remove_log_sink(id);
  });
  log_info("x");
  log_info("y");
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(capture.texts(), (std::vector<std::string>{"x", "y"}));
}

// Lines from different threads may interleave freely, but each must arrive whole and each thread's
// own lines must keep their order.
TEST(Log, BackgroundThreadsLogWholeLinesInTheirOwnOrder) {
  LogCapture capture;
  constexpr int threads = 4;
  constexpr int per_thread = 500;
  std::vector<std::thread> workers;
  for (int t = 0; t < threads; ++t) {
    workers.emplace_back([t] {
      for (int i = 0; i < per_thread; ++i)
        log_info("Cutting thread " + std::to_string(t) + " " + std::to_string(i));
    });
  }
  // Once the workers are joined nothing more can be logged, so the total must be exactly 4 * 500 =
  // 2000.
  for (auto& w : workers) w.join();
  const std::vector<std::string> texts = capture.texts();
  ASSERT_EQ(texts.size(), static_cast<std::size_t>(threads * per_thread));
  // Holds the number expected next from each thread. A lost, repeated or reordered line makes that
  // thread's number differ.
  std::vector<int> next(threads, 0);
  for (const std::string& line : texts) {
    int t = -1, i = -1;
    // Both numbers must parse, so a line broken up by another thread fails here, before its thread
    // number is used as an index.
    ASSERT_EQ(std::sscanf(line.c_str(), "Cutting thread %d %d", &t, &i), 2) << line;
    ASSERT_EQ(i, next[static_cast<std::size_t>(t)]) << line;
    ++next[static_cast<std::size_t>(t)];
  }
}

TEST(Log, FloatsPrintInShortestRoundTripForm) {
  struct Case {
    float v;
    const char* text;
  };
  // The shortest digits that read back to the same float. The sum 0.3f + 0.6f isn't the float
  // nearest 0.9 and needs eight digits. 123456789 is stored as 123456792, for which 12345679
  // followed by a zero is enough. The smallest subnormal needs a single digit.
  const Case cases[] = {
      {1.0f, "1"},
      {0.1f, "0.1"},
      {12.5f, "12.5"},
      {-0.0f, "-0"},
      {0.0f, "0"},
      {-3.25f, "-3.25"},
      {100.0f, "100"},
      {0.3f + 0.6f, "0.90000004"},
      {1e20f, "1e+20"},
      {1e-7f, "1e-07"},
      {3.4028235e38f, "3.4028235e+38"},
      {1.4e-45f, "1e-45"},
      {123456789.0f, "123456790"},
  };
  for (const auto& c : cases) EXPECT_EQ(format_float(c.v), c.text);
  EXPECT_EQ(format_float(std::numeric_limits<float>::infinity()), "inf");
  EXPECT_EQ(format_float(-std::numeric_limits<float>::infinity()), "-inf");
  EXPECT_EQ(format_float(std::numeric_limits<float>::quiet_NaN()), "nan");

  // Every printed float reads back to itself.
  for (std::uint32_t bits = 0x00000001u; bits < 0x7f800000u; bits += 0x00a3d70bu) {
    float f;
    // Turns the bit pattern into a float. The loop starts at the smallest subnormal and stays
    // below 0x7f800000, which is infinity, so its roughly 200 samples spread over the finite
    // positive range; the negated value covers the other sign.
    std::memcpy(&f, &bits, sizeof f);
    EXPECT_EQ(std::strtof(format_float(f).c_str(), nullptr), f) << format_float(f);
    EXPECT_EQ(std::strtof(format_float(-f).c_str(), nullptr), -f) << format_float(-f);
  }
}

TEST(Log, DoublesPrintInShortestRoundTripForm) {
  EXPECT_EQ(format_double(1.0), "1");
  EXPECT_EQ(format_double(0.1), "0.1");
  EXPECT_EQ(format_double(12.5), "12.5");
  EXPECT_EQ(format_double(-0.0), "-0");
  EXPECT_EQ(format_double(1.0 / 3.0), "0.3333333333333333");
  EXPECT_EQ(format_double(1e300), "1e+300");
  // Widening 0.1f to double is exact, so the result is the float's own value and not the double
  // nearest 0.1. It needs more digits to read back.
  EXPECT_EQ(format_double(static_cast<double>(0.1f)), "0.10000000149011612");
  // Checks the round trip without fixing the text. 1e-320 and 5e-324 are subnormal, and the latter
  // is the smallest positive double.
  for (double d : {2.0167, 1e-320, 6.02214076e23, -123.456, 5e-324}) {
    EXPECT_EQ(std::strtod(format_double(d).c_str(), nullptr), d) << format_double(d);
  }
}

// The capital letter is part of the text that log lines are compared against, so "true" and
// "false" would not match.
TEST(Log, BoolsPrintCapitalised) {
  EXPECT_EQ(format_bool(true), "True");
  EXPECT_EQ(format_bool(false), "False");
  EXPECT_EQ("CUT ERROR " + format_bool(true), "CUT ERROR True");
}

}  // namespace
}  // namespace eng
