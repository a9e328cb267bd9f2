// Advertising and analytics as the game sees them: start/finish events, interstitials, rewarded
// videos, banners, cross-promotion, consent and the player's test cohort. Game code reaches the
// current backend through eng::services().ads. Every answer that a real provider gives later
// (a rewarded video's result, consent) arrives through a callback, never inside the call itself,
// and may never arrive: the game must stay safe when it does not.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

namespace eng {

using AnalyticsValue = std::variant<int64_t, double, bool, std::string>;

struct AnalyticsField {
  template <class T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>, int> = 0>
  AnalyticsField(std::string k, T v) : key(std::move(k)), value(static_cast<int64_t>(v)) {}
  // Kept as the double of the float's shortest text, so 0.2f logs as 0.2.
  AnalyticsField(std::string k, float v);
  AnalyticsField(std::string k, double v) : key(std::move(k)), value(v) {}
  AnalyticsField(std::string k, bool v) : key(std::move(k)), value(v) {}
  AnalyticsField(std::string k, const char* v) : key(std::move(k)), value(std::string(v)) {}
  AnalyticsField(std::string k, std::string_view v) : key(std::move(k)), value(std::string(v)) {}
  AnalyticsField(std::string k, std::string v) : key(std::move(k)), value(std::move(v)) {}
  std::string key;
  AnalyticsValue value;
};
using AnalyticsFields = std::vector<AnalyticsField>;

// `fields` as JSON object members ("\"a\":1,\"b\":\"x\""), in the order given.
std::string analytics_json_members(const AnalyticsFields& fields);

class Ads {
 public:
  virtual ~Ads() = default;

  // A race began / ended; level_text is the level as the game shows it.
  virtual void game_started(std::string_view level_text) = 0;
  virtual void game_finished(bool completed, int score, std::string_view level_text) = 0;
  virtual void show_interstitial() = 0;
  virtual bool is_rewarded_available() = 0;
  // `done(true)` when the player watched to the end, `done(false)` when skipped; possibly never.
  virtual void show_rewarded(std::function<void(bool watched)> done) = 0;
  virtual void show_banner() = 0;
  virtual void hide_banner() = 0;
  virtual void show_consent_banner() = 0;
  virtual void is_consent_applicable(std::function<void(bool applicable)> answer) = 0;
  virtual void show_consent_settings(std::function<void()> closed) = 0;
  virtual void cross_promo_show() = 0;
  virtual void cross_promo_hide() = 0;
  // The player's test cohort name, when the provider assigned one.
  virtual std::optional<std::string> cohort() = 0;
  virtual void analytics_event(std::string_view name, const AnalyticsFields& fields) = 0;

  // An input script's `ad watched` / `ad skipped`: the answer to the next rewarded video.
  // Backends whose player answers for real ignore it.
  virtual void queue_scripted_answer(bool /*watched*/) {}
  // Delivers callbacks that are due; `unscaled_dt` is the real time since the last call.
  // Backends call it through update_services() from pump().
  virtual void update(float /*unscaled_dt*/) {}
};

}  // namespace eng
