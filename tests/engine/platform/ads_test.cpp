/*
 * Drives two ad back ends through the calls a game makes. The headless one keeps a list of calls
 * and traces them as JSON, while the desktop one appends JSON lines to a log file. Answers to
 * rewarded videos come from update() rather than from the call that shows the video, so the tests
 * show, check that nothing has arrived, then step time by hand. Answers queued beforehand script
 * what a video reports, and a default or silence covers the rest. The desktop tests that write
 * share one scratch path and remove the file when done.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/platform/backends/desktop/desktop_ads.h"
#include "engine/platform/backends/headless/headless_ads.h"
#include "trace_capture.h"

namespace eng::test {
namespace {

// Drops the arguments so that a whole session compares as one vector; the arguments are checked
// through the trace lines instead.
std::vector<std::string> call_names(const HeadlessAds& ads) {
  std::vector<std::string> out;
  for (const auto& c : ads.calls()) out.push_back(c.call);
  return out;
}

TEST(HeadlessAds, RecordsAndTracesEveryCall) {
  TraceCapture trace;
  HeadlessAds ads;
  ads.set_cohort("fast_start");
  ads.game_started("3");
  ads.game_finished(true, 100, "3");
  ads.show_interstitial();
  EXPECT_TRUE(ads.is_rewarded_available());
  ads.show_banner();
  EXPECT_TRUE(ads.banner_visible());
  ads.hide_banner();
  ads.cross_promo_show();
  EXPECT_TRUE(ads.cross_promo_visible());
  ads.cross_promo_hide();
  ads.show_consent_banner();
  EXPECT_EQ(ads.cohort(), std::optional<std::string>("fast_start"));
  ads.analytics_event("level_up", {{"level", 4}, {"ratio", 0.2f}, {"boss", false}});

  // Queries such as is_rewarded_available and cohort are recorded like commands, whereas
  // set_cohort, banner_visible and cross_promo_visible leave no entry. That gives the 11 names
  // here and the 11 trace lines below.
  EXPECT_EQ(call_names(ads),
            (std::vector<std::string>{"game_started", "game_finished", "show_interstitial",
                                      "is_rewarded_available", "show_banner", "hide_banner",
                                      "cross_promo_show", "cross_promo_hide", "show_consent_banner",
                                      "cohort", "analytics"}));
  EXPECT_EQ(ads.count("show_banner"), 1);
  const std::vector<std::string> lines = trace.lines();
  ASSERT_EQ(lines.size(), 11u);
  EXPECT_EQ(lines[0], R"({"frame":0,"t":0,"event":"ad","call":"game_started","level":"3"})");
  EXPECT_EQ(
      lines[1],
      R"({"frame":0,"t":0,"event":"ad","call":"game_finished","completed":true,"score":100,"level":"3"})");
  EXPECT_EQ(lines[3],
            R"({"frame":0,"t":0,"event":"ad","call":"is_rewarded_available","available":true})");
  EXPECT_EQ(lines[9], R"({"frame":0,"t":0,"event":"ad","call":"cohort","cohort":"fast_start"})");
  // An analytics event is traced under its own event kind with the parameters flattened in the
  // order given. The float 0.2f must print as 0.2, not as its widened double value.
  EXPECT_EQ(
      lines[10],
      R"({"frame":0,"t":0,"event":"analytics","name":"level_up","level":4,"ratio":0.2,"boss":false})");
}

TEST(HeadlessAds, RewardedVideosTakeScriptedAnswersInOrder) {
  HeadlessAds ads;
  std::vector<bool> answers;
  auto record = [&](bool w) { answers.push_back(w); };
  ads.queue_scripted_answer(false);
  ads.queue_scripted_answer(true);
  ads.show_rewarded(record);
  ads.show_rewarded(record);
  // Even with answers already queued, show_rewarded must return before its callback runs.
  EXPECT_TRUE(answers.empty());
  ads.update(1.0f / 60.0f);
  EXPECT_EQ(answers, (std::vector<bool>{false, true}));
  // Delivering an answer is itself recorded, as a call of its own besides the two shows.
  EXPECT_EQ(ads.count("rewarded_result"), 2);
}

TEST(HeadlessAds, WithoutAnAnswerTheCallbackNeverComes) {
  HeadlessAds ads;
  int calls = 0;
  ads.show_rewarded([&](bool) { ++calls; });
  // 600 frames of 1/60 s are ten simulated seconds, enough to show that no time-out answers on its
  // own.
  for (int i = 0; i < 600; ++i) ads.update(1.0f / 60.0f);
  // An answer queued after the video was shown belongs to the next video, not this one.
  ads.queue_scripted_answer(true);
  ads.update(1.0f / 60.0f);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(ads.unanswered_rewarded(), 1);
  EXPECT_EQ(ads.queued_answers(), 1u);
}

TEST(HeadlessAds, DefaultAnswerAndAvailabilityAreConfigurable) {
  HeadlessAds ads;
  ads.set_rewarded_available(false);
  EXPECT_FALSE(ads.is_rewarded_available());
  ads.set_default_rewarded_answer(false);
  std::vector<bool> answers;
  // This video gets its answer settled when shown, from the default. Were answers picked during
  // update(), it would take the scripted true queued on the next line and the result would be
  // {true, false}.
  ads.show_rewarded([&](bool w) { answers.push_back(w); });
  ads.queue_scripted_answer(true);
  ads.show_rewarded([&](bool w) { answers.push_back(w); });
  ads.update(0.0f);
  EXPECT_EQ(answers, (std::vector<bool>{false, true})) << "a scripted answer wins over the default";
}

TEST(HeadlessAds, ConsentAnswersArriveOnUpdate) {
  HeadlessAds ads;
  ads.set_consent_applicable(true);
  std::vector<std::string> got;
  ads.is_consent_applicable([&](bool a) { got.push_back(a ? "applicable" : "not applicable"); });
  ads.show_consent_settings([&] { got.push_back("closed"); });
  EXPECT_TRUE(got.empty());
  // A step of zero length is enough: delivery depends on update() being called, not on time
  // passing, and follows the order of the requests.
  ads.update(0.0f);
  EXPECT_EQ(got, (std::vector<std::string>{"applicable", "closed"}));
}

TEST(HeadlessAds, ACallbackThatShowsAnotherVideoIsAnsweredLater) {
  HeadlessAds ads;
  ads.queue_scripted_answer(true);
  ads.queue_scripted_answer(true);
  int answers = 0;
  // The function has a name so that it can pass itself on; it is captured by reference and must
  // outlive the updates below. The counter ends the chain after the second video.
  std::function<void(bool)> again = [&](bool) {
    if (++answers == 1) ads.show_rewarded(again);
  };
  ads.show_rewarded(again);
  // Both answers are already queued, so an update that kept going until nothing was pending would
  // reach 2 here. A video shown from inside a callback has to wait for the following update.
  ads.update(0.0f);
  EXPECT_EQ(answers, 1);
  ads.update(0.0f);
  EXPECT_EQ(answers, 2);
}

// A file that cannot be opened gives an empty vector, which the caller's check on the line count
// then catches.
std::vector<std::string> read_lines(const std::string& path) {
  std::vector<std::string> out;
  std::ifstream in(path);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

// The time stamp varies; everything after it must not.
std::string without_time(const std::string& line) {
  // For example {"time":"T","call":"x"} becomes {"call":"x"}: the search starts after the prefix,
  // and the two characters of the closing quote and comma are skipped. A line lacking the stamp
  // comes back marked, so the comparison fails and shows it.
  const std::string prefix = R"({"time":")";
  if (line.rfind(prefix, 0) != 0) return "no time: " + line;
  const size_t end = line.find("\",", prefix.size());
  return end == std::string::npos ? line : "{" + line.substr(end + 2);
}

TEST(DesktopAds, AppendsEveryCallToTheAnalyticsLog) {
  const std::string path = scratch_path("analytics.jsonl");
  // The log is opened for appending, so lines left by an earlier run would upset the count of
  // three.
  std::remove(path.c_str());
  {
    // The inner scope destroys this instance before the second one opens the same path, as two
    // runs of a game would.
    DesktopAds ads(path);
    ASSERT_TRUE(ads.is_open());
    ads.game_started("7");
    ads.analytics_event("shop_open", {{"coins", 120}});
  }
  {
    DesktopAds ads(path);  // appends, never truncates
    ads.game_finished(false, 100, "7");
  }
  const std::vector<std::string> lines = read_lines(path);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(without_time(lines[0]), R"({"call":"game_started","level":"7"})");
  EXPECT_EQ(without_time(lines[1]), R"({"event":"shop_open","coins":120})");
  EXPECT_EQ(without_time(lines[2]),
            R"({"call":"game_finished","completed":false,"score":100,"level":"7"})");
  std::remove(path.c_str());
}

TEST(DesktopAds, RewardedVideosCountAsWatchedAfterAShortWait) {
  const std::string path = scratch_path("analytics.jsonl");
  DesktopAds ads(path);
  ads.set_rewarded_seconds(1.0f);
  std::vector<bool> answers;
  ads.show_rewarded([&](bool w) { answers.push_back(w); });
  ads.update(0.5f);
  EXPECT_TRUE(answers.empty());
  // 0.5 + 0.6 = 1.1 s passes the one second set above, so the wait adds up over updates.
  ads.update(0.6f);
  EXPECT_EQ(answers, std::vector<bool>{true});
  ads.queue_scripted_answer(false);
  ads.show_rewarded([&](bool w) { answers.push_back(w); });
  ads.update(1.0f);
  EXPECT_EQ(answers, (std::vector<bool>{true, false})) << "a script's answer replaces the default";
  std::remove(path.c_str());
}

TEST(DesktopAds, AnUnwritableLogIsWarnedAboutAndCallsStillWork) {
  // Must be listening before the service is built, because the warning comes from the constructor.
  LogCapture log;
  DesktopAds ads("/nonexistent-dir/analytics.jsonl");
  EXPECT_FALSE(ads.is_open());
  EXPECT_TRUE(log.contains(
      LogLevel::Warning,
      "Analytics: cannot write /nonexistent-dir/analytics.jsonl; events are not kept"));
  // With no file open this call has nowhere to write, yet it must return normally and leave the
  // callbacks below working.
  ads.game_started("1");
  bool closed = false;
  ads.show_consent_settings([&] { closed = true; });
  ads.update(0.0f);
  EXPECT_TRUE(closed);
}

}  // namespace
}  // namespace eng::test
