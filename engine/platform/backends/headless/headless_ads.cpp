// Recording ads backend; see headless_ads.h.
#include "engine/platform/backends/headless/headless_ads.h"

#include <utility>

#include "engine/core/trace.h"

namespace eng {

void HeadlessAds::record(std::string call, AnalyticsFields fields) {
  if (tracer().is_open()) {
    AnalyticsFields line;
    line.reserve(fields.size() + 1);
    line.emplace_back("call", call);
    line.insert(line.end(), fields.begin(), fields.end());
    tracer().emit_raw("ad", analytics_json_members(line));
  }
  calls_.push_back({std::move(call), std::move(fields)});
}

int HeadlessAds::count(std::string_view call) const {
  int n = 0;
  for (const Call& c : calls_) n += c.call == call ? 1 : 0;
  return n;
}

void HeadlessAds::game_started(std::string_view level_text) {
  record("game_started", {{"level", level_text}});
}

void HeadlessAds::game_finished(bool completed, int score, std::string_view level_text) {
  record("game_finished", {{"completed", completed}, {"score", score}, {"level", level_text}});
}

void HeadlessAds::show_interstitial() { record("show_interstitial"); }

bool HeadlessAds::is_rewarded_available() {
  record("is_rewarded_available", {{"available", rewarded_available_}});
  return rewarded_available_;
}

void HeadlessAds::show_rewarded(std::function<void(bool watched)> done) {
  record("show_rewarded");
  // Paired with an answer now, delivered at the next update: a real video takes its time, and the
  // game must never be re-entered from inside its own call.
  // An answer queued later never reaches a video already shown: the script says `ad watched`
  // before the click that opens the video it answers.
  std::optional<bool> answer = default_answer_;
  if (!answers_.empty()) {
    answer = answers_.front();
    answers_.pop_front();
  }
  if (!answer) {
    ++unanswered_;
    return;
  }
  due_.push_back([this, done = std::move(done), watched = *answer] {
    record("rewarded_result", {{"watched", watched}});
    if (done) done(watched);
  });
}

void HeadlessAds::show_banner() {
  banner_ = true;
  record("show_banner");
}

void HeadlessAds::hide_banner() {
  banner_ = false;
  record("hide_banner");
}

void HeadlessAds::show_consent_banner() { record("show_consent_banner"); }

void HeadlessAds::is_consent_applicable(std::function<void(bool applicable)> answer) {
  record("is_consent_applicable");
  const bool applicable = consent_applicable_;
  due_.push_back([answer = std::move(answer), applicable] {
    if (answer) answer(applicable);
  });
}

void HeadlessAds::show_consent_settings(std::function<void()> closed) {
  record("show_consent_settings");
  due_.push_back([closed = std::move(closed)] {
    if (closed) closed();
  });
}

void HeadlessAds::cross_promo_show() {
  cross_promo_ = true;
  record("cross_promo_show");
}

void HeadlessAds::cross_promo_hide() {
  cross_promo_ = false;
  record("cross_promo_hide");
}

std::optional<std::string> HeadlessAds::cohort() {
  record("cohort", {{"cohort", cohort_ ? *cohort_ : std::string()}});
  return cohort_;
}

void HeadlessAds::analytics_event(std::string_view name, const AnalyticsFields& fields) {
  if (tracer().is_open()) {
    AnalyticsFields line;
    line.reserve(fields.size() + 1);
    // "name", not "event": the trace line's own "event" key already says "analytics".
    line.emplace_back("name", name);
    line.insert(line.end(), fields.begin(), fields.end());
    tracer().emit_raw("analytics", analytics_json_members(line));
  }
  AnalyticsFields recorded;
  recorded.reserve(fields.size() + 1);
  recorded.emplace_back("name", name);
  recorded.insert(recorded.end(), fields.begin(), fields.end());
  calls_.push_back({"analytics", std::move(recorded)});
}

void HeadlessAds::update(float) {
  // Callbacks may call back in (a new video from inside a result): those wait for the next update.
  std::vector<std::function<void()>> now;
  now.swap(due_);
  for (auto& f : now) f();
}

}  // namespace eng
