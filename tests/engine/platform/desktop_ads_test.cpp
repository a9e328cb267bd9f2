// The desktop placeholder ad screens as a model: how long they show, what closing them means for a
// rewarded video, one at a time, and where their close button sits. The window tests draw them.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "engine/platform/backends/desktop/desktop_ads.h"
#include "trace_capture.h"

namespace eng::test {
namespace {

class AdScreens : public ::testing::Test {
 protected:
  void SetUp() override {
    ads.set_rewarded_seconds(2.0f);
    ads.set_interstitial_seconds(1.0f);
  }
  void TearDown() override { std::remove(path.c_str()); }
  std::vector<std::string> calls() {
    std::vector<std::string> out;
    std::ifstream in(path);
    for (std::string l; std::getline(in, l);) {
      const size_t at = l.find("\"call\":\"");
      if (at != std::string::npos) out.push_back(l.substr(at + 8, l.find('"', at + 8) - at - 8));
    }
    return out;
  }
  // The centre of the close button on a 450 x 975 screen.
  vec2 close_button() const {
    const AdRect r = ad_screen_layout(450, 975).close;
    return {r.x + r.width * 0.5f, r.y + r.height * 0.5f};
  }

  // Removed before the log opens: the log appends, and a run before may have left one.
  static std::string fresh(const std::string& p) {
    std::remove(p.c_str());
    return p;
  }
  std::string path = fresh(scratch_path("analytics.jsonl"));
  DesktopAds ads{path};
};

TEST_F(AdScreens, ShowOneAtATimeAndCloseByThemselvesAtTheirEnd) {
  std::vector<bool> answers;
  ads.show_interstitial();
  ads.show_rewarded([&](bool w) { answers.push_back(w); });
  ASSERT_NE(ads.screen(), nullptr);
  EXPECT_EQ(ads.screen()->kind, AdScreen::Kind::Interstitial);
  ads.update(0.5f);
  EXPECT_FLOAT_EQ(ads.screen()->progress(), 0.5f);
  ads.update(0.6f);
  ASSERT_NE(ads.screen(), nullptr);
  EXPECT_EQ(ads.screen()->kind, AdScreen::Kind::Rewarded);
  EXPECT_EQ(ads.screen()->elapsed, 0.0f)
      << "the waiting video starts when it shows, not when asked for";
  ads.update(1.9f);
  EXPECT_TRUE(answers.empty());
  ads.update(0.2f);
  EXPECT_EQ(answers, std::vector<bool>{true});
  EXPECT_EQ(ads.screen(), nullptr);
  EXPECT_EQ(calls(), (std::vector<std::string>{"show_interstitial", "show_rewarded",
                                               "interstitial_closed", "rewarded_result"}));
}

TEST_F(AdScreens, ClosingARewardedVideoEarlyIsNotWatchedAndAnswersOnTheNextUpdate) {
  std::vector<bool> answers;
  ads.show_rewarded([&](bool w) { answers.push_back(w); });
  ads.update(0.5f);
  EXPECT_TRUE(ads.press({10.0f, 10.0f}, 450, 975)) << "a press anywhere on the ad is the ad's";
  EXPECT_NE(ads.screen(), nullptr) << "only the close button closes it";
  EXPECT_TRUE(ads.press(close_button(), 450, 975));
  EXPECT_EQ(ads.screen(), nullptr);
  EXPECT_TRUE(answers.empty()) << "the answer never arrives inside the press";
  ads.update(0.0f);
  EXPECT_EQ(answers, std::vector<bool>{false});
  EXPECT_FALSE(ads.press(close_button(), 450, 975)) << "with no ad the game gets its presses";
}

TEST_F(AdScreens, AScriptedSkipClosesTheVideoAtOnce) {
  std::vector<bool> answers;
  ads.queue_scripted_answer(false);
  ads.queue_scripted_answer(true);
  ads.show_rewarded([&](bool w) { answers.push_back(w); });
  ads.show_rewarded([&](bool w) { answers.push_back(w); });
  ads.update(0.01f);
  EXPECT_EQ(answers, std::vector<bool>{false});
  ads.update(2.0f);
  EXPECT_EQ(answers, (std::vector<bool>{false, true}));
}

// The close button stays a thumb's size in the screen's top right, clear of the rest, on a phone,
// the portrait window, a landscape desktop and a tiny window.
TEST(AdScreenLayout, KeepsTheCloseButtonInTheTopRightClearOfTheRest) {
  struct Size {
    int w, h;
  };
  const Size sizes[] = {{1080, 2340}, {450, 975}, {1280, 720}, {90, 60}};
  auto overlaps = [](const AdRect& a, const AdRect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height &&
           b.y < a.y + a.height;
  };
  for (const Size& s : sizes) {
    const AdScreenLayout l = ad_screen_layout(s.w, s.h);
    const float w = static_cast<float>(s.w), h = static_cast<float>(s.h);
    EXPECT_GT(l.close.x, w * 0.5f) << s.w << "x" << s.h;
    EXPECT_GT(l.close.y, h * 0.5f) << s.w << "x" << s.h;
    EXPECT_LE(l.close.x + l.close.width, w) << s.w << "x" << s.h;
    EXPECT_LE(l.close.y + l.close.height, h) << s.w << "x" << s.h;
    EXPECT_NEAR(l.close.width, 0.12f * std::min(w, h), 0.01f) << s.w << "x" << s.h;
    EXPECT_FALSE(overlaps(l.close, l.panel)) << s.w << "x" << s.h;
    EXPECT_FALSE(overlaps(l.close, l.progress)) << s.w << "x" << s.h;
    EXPECT_FALSE(overlaps(l.panel, l.progress)) << s.w << "x" << s.h;
    EXPECT_GT(l.panel.height, 0.0f) << s.w << "x" << s.h;
  }
}

}  // namespace
}  // namespace eng::test
