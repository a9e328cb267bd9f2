// The analytics log writer; see desktop_ads.h.
#include "engine/platform/backends/desktop/desktop_ads.h"

#include <fmt/format.h>

#include <algorithm>
#include <ctime>

#include "engine/core/log.h"
#include "engine/core/trace.h"

namespace eng {

DesktopAds::DesktopAds(const std::string& log_path) {
  file_ = std::fopen(log_path.c_str(), "ab");
  if (!file_) log_warning(fmt::format("Analytics: cannot write {}; events are not kept", log_path));
}

DesktopAds::~DesktopAds() {
  if (file_) std::fclose(file_);
}

void DesktopAds::write(std::string_view kind, std::string_view name,
                       const AnalyticsFields& fields) {
  if (tracer().is_open()) {
    AnalyticsFields t{{kind == "ad" ? "call" : "name", name}};
    t.insert(t.end(), fields.begin(), fields.end());
    tracer().emit_raw(kind, analytics_json_members(t));
  }
  if (!file_) return;
  // Wall-clock time is fine here: the log is for people, never read back by the simulation.
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &utc);
  AnalyticsFields line{{"time", stamp}, {kind == "ad" ? "call" : "event", name}};
  line.insert(line.end(), fields.begin(), fields.end());
  const std::string text = "{" + analytics_json_members(line) + "}\n";
  std::fwrite(text.data(), 1, text.size(), file_);
  // One line per call survives a crash right after it.
  std::fflush(file_);
}

void DesktopAds::game_started(std::string_view level_text) {
  write("ad", "game_started", {{"level", level_text}});
}

void DesktopAds::game_finished(bool completed, int score, std::string_view level_text) {
  write("ad", "game_finished", {{"completed", completed}, {"score", score}, {"level", level_text}});
}

AdScreenLayout ad_screen_layout(int width, int height) {
  const float w = static_cast<float>(std::max(width, 1));
  const float h = static_cast<float>(std::max(height, 1));
  // Sized from the shorter side so the button stays a thumb's size in portrait and landscape.
  const float unit = std::min(w, h);
  const float margin = 0.04f * unit;
  AdScreenLayout l;
  const float button = 0.12f * unit;
  l.close = {w - margin - button, h - margin - button, button, button};
  l.progress = {margin, margin + 0.04f * h, w - 2.0f * margin, 0.025f * unit};
  const float panel_w = w - 2.0f * margin;
  const float panel_h = std::min(panel_w * 9.0f / 16.0f, h - 4.0f * button);
  l.panel = {margin, (h - panel_h) * 0.5f, panel_w, panel_h};
  return l;
}

void DesktopAds::show_interstitial() {
  write("ad", "show_interstitial", {});
  screens_.push_back({{AdScreen::Kind::Interstitial, interstitial_seconds_, 0.0f}, nullptr, false});
}

void DesktopAds::show_rewarded(std::function<void(bool watched)> done) {
  write("ad", "show_rewarded", {});
  bool skip = false;
  if (!scripted_.empty()) {
    skip = !scripted_.front();
    scripted_.pop_front();
  }
  screens_.push_back({{AdScreen::Kind::Rewarded, rewarded_seconds_, 0.0f}, std::move(done), skip});
}

void DesktopAds::finish_screen(bool watched) {
  if (screens_.empty()) return;
  Showing done = std::move(screens_.front());
  screens_.pop_front();
  if (done.screen.kind == AdScreen::Kind::Interstitial) {
    write("ad", "interstitial_closed", {{"watched", watched}});
    return;
  }
  write("ad", "rewarded_result", {{"watched", watched}});
  // Like a provider's answer, it reaches the game from update(), never inside the player's press.
  pending_.push_back({0.0f, [done = std::move(done.done), watched] {
                        if (done) done(watched);
                      }});
}

void DesktopAds::close_screen() { finish_screen(false); }

bool DesktopAds::press(vec2 p, int width, int height) {
  if (screens_.empty()) return false;
  if (ad_screen_layout(width, height).close.contains(p)) close_screen();
  return true;
}

void DesktopAds::show_banner() { write("ad", "show_banner", {}); }
void DesktopAds::hide_banner() { write("ad", "hide_banner", {}); }
void DesktopAds::show_consent_banner() { write("ad", "show_consent_banner", {}); }

void DesktopAds::is_consent_applicable(std::function<void(bool applicable)> answer) {
  write("ad", "is_consent_applicable", {});
  // No consent law applies to a game with no provider.
  pending_.push_back({0.0f, [answer = std::move(answer)] {
                        if (answer) answer(false);
                      }});
}

void DesktopAds::show_consent_settings(std::function<void()> closed) {
  write("ad", "show_consent_settings", {});
  pending_.push_back({0.0f, [closed = std::move(closed)] {
                        if (closed) closed();
                      }});
}

void DesktopAds::cross_promo_show() { write("ad", "cross_promo_show", {}); }
void DesktopAds::cross_promo_hide() { write("ad", "cross_promo_hide", {}); }

void DesktopAds::analytics_event(std::string_view name, const AnalyticsFields& fields) {
  write("analytics", name, fields);
}

void DesktopAds::update(float unscaled_dt) {
  // Only the front screen is on show, so only its clock runs; the next starts from zero.
  if (!screens_.empty()) {
    Showing& front = screens_.front();
    front.screen.elapsed += std::max(unscaled_dt, 0.0f);
    if (front.skip)
      finish_screen(false);
    else if (front.screen.elapsed >= front.screen.length)
      finish_screen(true);
  }
  std::vector<std::function<void()>> fire;
  for (auto it = pending_.begin(); it != pending_.end();) {
    it->remaining -= unscaled_dt;
    if (it->remaining <= 0.0f) {
      fire.push_back(std::move(it->fire));
      it = pending_.erase(it);
    } else {
      ++it;
    }
  }
  // Fired after the sweep, so a callback that shows another video does not disturb the list.
  for (auto& f : fire) f();
}

}  // namespace eng
