// The services a program meets before it installs its own: they accept every call and do nothing.
// No ad is ever available (a rewarded video that is asked for anyway counts as skipped, answered on
// the next update as a real provider would), nothing vibrates and no sound plays. Apps and the test
// programs install a backend's services at start-up.
#include "engine/platform/ads.h"
#include "engine/platform/audio.h"
#include "engine/platform/haptics.h"
#include "engine/platform/localization.h"
#include "engine/platform/services.h"

namespace eng {

namespace {

class QuietAds : public Ads {
 public:
  void game_started(std::string_view) override {}
  void game_finished(bool, int, std::string_view) override {}
  void show_interstitial() override {}
  bool is_rewarded_available() override { return false; }
  void show_rewarded(std::function<void(bool)> done) override { pending_ = std::move(done); }
  void show_banner() override {}
  void hide_banner() override {}
  void show_consent_banner() override {}
  void is_consent_applicable(std::function<void(bool)> answer) override {
    if (answer) answer(false);
  }
  void show_consent_settings(std::function<void()> closed) override {
    if (closed) closed();
  }
  void cross_promo_show() override {}
  void cross_promo_hide() override {}
  std::optional<std::string> cohort() override { return std::nullopt; }
  void analytics_event(std::string_view, const AnalyticsFields&) override {}
  void update(float) override {
    if (!pending_) return;
    auto done = std::move(pending_);
    pending_ = nullptr;
    done(false);
  }

 private:
  std::function<void(bool)> pending_;
};

class QuietHaptics : public Haptics {
 public:
  void initialize() override {}
  void release() override {}
  bool supported() const override { return false; }
  void play(HapticPreset) override {}
  void transient(float, float) override {}
  void continuous(float, float, float) override {}
};

class QuietAudio : public Audio {
 public:
  SoundId load_sound(const std::string&, std::vector<float>, int) override { return {}; }
  SoundId find_sound(const std::string&) const override { return {}; }
  VoiceId play(SoundId, float, bool) override { return {}; }
  void stop(SoundId) override {}
  void stop(VoiceId) override {}
  bool is_playing(SoundId) const override { return false; }
  bool is_playing(VoiceId) const override { return false; }
  void set_volume(VoiceId, float) override {}
};

}  // namespace

Services default_services() {
  static QuietAds ads;
  static QuietHaptics haptics;
  static Localization localization;
  static QuietAudio audio;
  return Services{&ads, &haptics, &localization, &audio};
}

}  // namespace eng
