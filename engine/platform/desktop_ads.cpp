// The analytics log writer; see desktop_ads.h.
#include "engine/platform/desktop_ads.h"

#include <fmt/format.h>

#include <ctime>

#include "engine/core/log.h"
#include "engine/core/trace.h"

namespace eng {

// Plays the part of an ad and analytics provider by writing down what the game asks for. Calls go
// through write(), which sends them to the trace if it is open and to the log file as a line of
// JSON. Requests that need an answer put a callback in pending_, and update() runs it once its
// time is up, so a caller never gets its answer from inside its own request.
DesktopAds::DesktopAds(const std::string& log_path) {
  // Appending keeps the lines of earlier runs. If the file cannot be opened, file_ stays null and
  // write() still traces.
  file_ = std::fopen(log_path.c_str(), "ab");
  if (!file_) log_warning(fmt::format("Analytics: cannot write {}; events are not kept", log_path));
}

DesktopAds::~DesktopAds() {
  if (file_) std::fclose(file_);
}

// The kind decides the key that holds the name: "call" for ads in both outputs, otherwise "name"
// in the trace and "event" in the log.
void DesktopAds::write(std::string_view kind, std::string_view name, const AnalyticsFields& fields) {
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
  // With a four-digit year the stamp takes 20 characters and the terminator, so 32 is enough.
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

void DesktopAds::show_interstitial() { write("ad", "show_interstitial", {}); }

void DesktopAds::show_rewarded(std::function<void(bool watched)> done) {
  write("ad", "show_rewarded", {});
  bool watched = true;
  if (!scripted_.empty()) {
    // Scripted results are used up one per video, in order; once they run out, a video counts as
    // watched.
    watched = scripted_.front();
    scripted_.pop_front();
  }
  // The outcome is settled now but written only when the time is up, and before done() runs, so
  // whatever done() logs comes after the result.
  pending_.push_back({rewarded_seconds_, [this, done = std::move(done), watched] {
                        write("ad", "rewarded_result", {{"watched", watched}});
                        if (done) done(watched);
                      }});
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
  // A delay of zero still waits for the next update(), even one with a step of 0.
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
  std::vector<std::function<void()>> fire;
  for (auto it = pending_.begin(); it != pending_.end();) {
    it->remaining -= unscaled_dt;
    // With 0.5 s to wait and steps of 0.2, the entry is left with 0.3, then 0.1, and fires on the
    // third update.
    if (it->remaining <= 0.0f) {
      // Moved out before the erase destroys the entry. Callbacks due in the same update run in the
      // order they were requested.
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
