// Ads and analytics on desktop (and later the web): no provider, so every call is appended as one
// JSON line to an analytics log (next to the store), and a rewarded video counts as watched after
// a short wait. It needs no SDL, so it lives in the base platform library where tests reach it.
#pragma once

#include <cstdio>
#include <deque>
#include <string>
#include <vector>

#include "engine/platform/ads.h"

namespace eng {

class DesktopAds : public Ads {
 public:
  // Appends to `log_path`; when it cannot be opened the calls are dropped with one warning.
  explicit DesktopAds(const std::string& log_path);
  ~DesktopAds() override;
  DesktopAds(const DesktopAds&) = delete;
  DesktopAds& operator=(const DesktopAds&) = delete;

  void game_started(std::string_view level_text) override;
  void game_finished(bool completed, int score, std::string_view level_text) override;
  void show_interstitial() override;
  bool is_rewarded_available() override { return true; }
  void show_rewarded(std::function<void(bool watched)> done) override;
  void show_banner() override;
  void hide_banner() override;
  void show_consent_banner() override;
  void is_consent_applicable(std::function<void(bool applicable)> answer) override;
  void show_consent_settings(std::function<void()> closed) override;
  void cross_promo_show() override;
  void cross_promo_hide() override;
  std::optional<std::string> cohort() override { return std::nullopt; }
  void analytics_event(std::string_view name, const AnalyticsFields& fields) override;
  // A script's answer replaces the default "watched" of the next video.
  void queue_scripted_answer(bool watched) override { scripted_.push_back(watched); }
  void update(float unscaled_dt) override;

  // Seconds a rewarded video "plays" before it counts as watched.
  void set_rewarded_seconds(float s) { rewarded_seconds_ = s; }
  bool is_open() const { return file_ != nullptr; }

 private:
  void write(std::string_view kind, std::string_view name, const AnalyticsFields& fields);

  struct Pending {
    float remaining = 0.0f;
    std::function<void()> fire;
  };
  std::FILE* file_ = nullptr;
  std::deque<bool> scripted_;
  std::vector<Pending> pending_;
  float rewarded_seconds_ = 1.5f;
};

}  // namespace eng
