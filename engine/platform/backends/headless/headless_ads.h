// Ads and analytics for tests and headless runs: every call is recorded and traced (`ad` {call,
// ...}, `analytics` {name, ...}); rewarded videos are answered from the input script's queue of
// `ad watched` / `ad skipped`, and with an empty queue the answer never comes unless a default is
// set. Callbacks are delivered from update(), between frames, as a real provider's would be.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "engine/platform/ads.h"

namespace eng {

class HeadlessAds : public Ads {
 public:
  struct Call {
    std::string call;  // "game_started", "show_rewarded", "analytics", ...
    AnalyticsFields
        fields;  // the call's arguments (for "analytics": name, then the event's fields)
  };

  void game_started(std::string_view level_text) override;
  void game_finished(bool completed, int score, std::string_view level_text) override;
  void show_interstitial() override;
  bool is_rewarded_available() override;
  void show_rewarded(std::function<void(bool watched)> done) override;
  void show_banner() override;
  void hide_banner() override;
  void show_consent_banner() override;
  void is_consent_applicable(std::function<void(bool applicable)> answer) override;
  void show_consent_settings(std::function<void()> closed) override;
  void cross_promo_show() override;
  void cross_promo_hide() override;
  std::optional<std::string> cohort() override;
  void analytics_event(std::string_view name, const AnalyticsFields& fields) override;
  void queue_scripted_answer(bool watched) override { answers_.push_back(watched); }
  void update(float unscaled_dt) override;

  // --- test set-up ---
  void set_rewarded_available(bool available) { rewarded_available_ = available; }
  // The answer when the script's queue is empty; none (the default) means no callback at all.
  void set_default_rewarded_answer(std::optional<bool> answer) { default_answer_ = answer; }
  void set_consent_applicable(bool applicable) { consent_applicable_ = applicable; }
  void set_cohort(std::optional<std::string> cohort) { cohort_ = std::move(cohort); }

  // --- inspection ---
  const std::vector<Call>& calls() const { return calls_; }
  // How many recorded calls have this name.
  int count(std::string_view call) const;
  size_t queued_answers() const { return answers_.size(); }
  // Rewarded videos shown whose answer has not come (and may never).
  int unanswered_rewarded() const { return unanswered_; }
  bool banner_visible() const { return banner_; }
  bool cross_promo_visible() const { return cross_promo_; }
  void clear_calls() { calls_.clear(); }

 private:
  void record(std::string call, AnalyticsFields fields = {});

  std::vector<Call> calls_;
  std::deque<bool> answers_;
  std::vector<std::function<void()>> due_;
  std::optional<bool> default_answer_;
  std::optional<std::string> cohort_;
  int unanswered_ = 0;
  bool rewarded_available_ = true;
  bool consent_applicable_ = false;
  bool banner_ = false;
  bool cross_promo_ = false;
};

}  // namespace eng
