// Ads and analytics on desktop (and later the web): no provider, so every call is appended as one
// JSON line to an analytics log (next to the store), and an interstitial or a rewarded video is a
// short placeholder screen the player watches to the end or closes. The screen is only a model
// here (what shows, how far it got, where its close button is); the desktop backend draws it over
// the frame and hands it the player's presses. It needs no SDL, so it lives in the base platform
// library where tests reach it.
#pragma once

#include <algorithm>
#include <cstdio>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "engine/math/math.h"
#include "engine/platform/ads.h"

namespace eng {

// Rectangles in pixels, origin at the bottom left like the pointer.
struct AdRect {
  float x = 0, y = 0, width = 0, height = 0;
  bool contains(vec2 p) const {
    return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height;
  }
};

// Where a placeholder screen's parts sit on a width x height screen: the close button at the top
// right, the progress bar near the bottom, and the panel standing for the video in between.
struct AdScreenLayout {
  AdRect close;
  AdRect progress;
  AdRect panel;
};
AdScreenLayout ad_screen_layout(int width, int height);

struct AdScreen {
  enum class Kind { Interstitial, Rewarded };
  Kind kind = Kind::Interstitial;
  float length = 0.0f;   // seconds to the end
  float elapsed = 0.0f;  // seconds shown so far
  float progress() const { return length > 0.0f ? std::min(elapsed / length, 1.0f) : 1.0f; }
};

class DesktopAds : public Ads {
 public:
  // Appends to `log_path`; when it cannot be opened the calls are dropped with one warning.
  explicit DesktopAds(const std::string& log_path);
  ~DesktopAds() override;
  DesktopAds(const DesktopAds&) = delete;
  DesktopAds& operator=(const DesktopAds&) = delete;

  void game_started(std::string_view level_text) override;
  void game_finished(bool completed, int score, std::string_view level_text) override;
  // Opens a placeholder screen; one asked for while another shows waits its turn.
  void show_interstitial() override;
  bool is_rewarded_available() override { return true; }
  // The answer is true when the screen ran to its end, false when the player closed it first.
  void show_rewarded(std::function<void(bool watched)> done) override;
  void show_banner() override;
  void hide_banner() override;
  void show_consent_banner() override;
  void is_consent_applicable(std::function<void(bool applicable)> answer) override;
  void show_consent_settings(std::function<void()> closed) override;
  void cross_promo_show() override;
  void cross_promo_hide() override;
  // The cohort it reports: none unless set (the game's --cohort).
  std::optional<std::string> cohort() override { return cohort_; }
  void set_cohort(std::optional<std::string> cohort) { cohort_ = std::move(cohort); }
  void analytics_event(std::string_view name, const AnalyticsFields& fields) override;
  // A script's answer decides the next video: watched plays it to the end, skipped closes it at
  // the next update, as if the player had.
  void queue_scripted_answer(bool watched) override { scripted_.push_back(watched); }
  // Advances the screen on show (closing it at its end) and delivers due callbacks.
  void update(float unscaled_dt) override;

  // The placeholder on screen, or null.
  const AdScreen* screen() const { return screens_.empty() ? nullptr : &screens_.front().screen; }
  // Closes the screen on show before its end (a rewarded video then counts as not watched).
  void close_screen();
  // A press at `p` on a width x height screen while a placeholder shows: the close button closes
  // it. True when a screen took the press (the game must not see it).
  bool press(vec2 p, int width, int height);

  // Seconds a rewarded video / an interstitial "plays".
  void set_rewarded_seconds(float s) { rewarded_seconds_ = s; }
  void set_interstitial_seconds(float s) { interstitial_seconds_ = s; }
  bool is_open() const { return file_ != nullptr; }

 private:
  void write(std::string_view kind, std::string_view name, const AnalyticsFields& fields);

  struct Pending {
    float remaining = 0.0f;
    std::function<void()> fire;
  };
  struct Showing {
    AdScreen screen;
    std::function<void(bool watched)> done;  // rewarded only
    bool skip = false;                       // a script's "skipped": close at the next update
  };
  void finish_screen(bool watched);

  std::FILE* file_ = nullptr;
  std::deque<bool> scripted_;
  std::vector<Pending> pending_;
  std::deque<Showing> screens_;
  float rewarded_seconds_ = 5.0f;
  float interstitial_seconds_ = 3.0f;
  std::optional<std::string> cohort_;
};

}  // namespace eng
