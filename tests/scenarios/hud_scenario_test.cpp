// The race's screen as a player sees it a couple of seconds into level 1, on a 9:19.5 phone held
// upright and on a 16:9 window: the round restart and settings buttons with their icons, the
// outlined progress bar with its level badge, each compared with its picture in references/ and
// measured against the screen's shorter side, which the screen's layout scales by. No button of
// the race shows a letter standing in for an icon, neither in the scene nor on the screen.
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/scenarios/screenshots.h"

namespace {

using scenario::Rgb;
using scenario::Shot;

constexpr Rgb kNavy = {28, 33, 74};  // the controls' rims and icons
constexpr Rgb kWhite = {255, 255, 255};

// The layout's reference: its shorter side is 1080 units.
constexpr float kShorter = 1080.0f;
// Where the controls sit, in units from the top-left or top-right corner (see the game scene).
constexpr float kButtonInset = 40.0f, kButtonSize = 160.0f;
constexpr float kBarFromTop = 294.0f, kBarHeight = 56.0f;

bool Near(const Rgb& p, const Rgb& c, int tolerance) {
  for (int i = 0; i < 3; ++i)
    if (std::abs(p[i] - c[i]) > tolerance) return false;
  return true;
}

class Hud : public scenario::ScreenshotScenario {
 protected:
  // Level 1 with the player holding from 6 s, shot at 8 s.
  Shot Shoot(const std::string& size) {
    const auto script = box / "hold.txt";
    std::ofstream(script) << "6.0 press\n";
    const std::string png = (box / "hud.png").string();
    const scenario::GameRun run = scenario::run_game(
        box, {"--store", (box / "s.db").string(), "--seconds", "8", "--level", "1", "--script",
              script.string(), "--bots", "Normal,Normal", "--size", size, "--screenshot", png});
    if (run.exit_code != 0 && run.err.find("no OpenGL") != std::string::npos) {
      no_gl = run.err;
      return {};
    }
    EXPECT_EQ(run.exit_code, 0) << run.err;
    Shot s;
    EXPECT_TRUE(eng::read_png(png, &s.width, &s.height, s.rgba)) << png;
    return s;
  }

  // Walking from (x, y) (pixels, y down) along (dx, dy), from `from` pixels out to `to`: the
  // distance to the end of the first run of pixels near `color`, -1 when there is none. The rim
  // of a control, whatever lies beyond it.
  static int RimEnd(const Shot& s, int x, int y, int dx, int dy, int from, int to,
                    const Rgb& color) {
    int end = -1;
    for (int k = from; k <= to; ++k) {
      const int px = x + dx * k, py = y + dy * k;
      if (px < 0 || py < 0 || px >= s.width || py >= s.height) break;
      // Close to the colour itself: dark scenery beside a navy rim is not the rim.
      if (Near(s.at(px, py), color, 10))
        end = k;
      else if (end >= 0)
        break;
    }
    return end;
  }

  // The share of pixels near `color` in a square of `half` pixels about (x, y).
  static double ShareAround(const Shot& s, int x, int y, int half, const Rgb& color,
                            int tolerance) {
    int n = 0, all = 0;
    for (int py = std::max(0, y - half); py <= std::min(s.height - 1, y + half); ++py)
      for (int px = std::max(0, x - half); px <= std::min(s.width - 1, x + half); ++px) {
        n += Near(s.at(px, py), color, tolerance) ? 1 : 0;
        ++all;
      }
    return all ? static_cast<double>(n) / all : 0.0;
  }

  // The controls measured in the shot, each as a share of its shorter side.
  static void ExpectControlsInProportion(const Shot& s) {
    const float shorter = static_cast<float>(std::min(s.width, s.height));
    const float unit = shorter / kShorter;
    const auto px = [&](float units) { return static_cast<int>(std::lround(units * unit)); };
    const int tolerance = std::max(2, px(6.0f));
    const int centre = px(kButtonInset + kButtonSize / 2);
    const int radius = px(kButtonSize / 2);
    // The buttons: a navy rim reaching out to its radius from the centre, white inside it, and
    // not a square: the corners of its box are not the disc's white.
    struct Button {
      const char* what;
      int x;
      int out;  // the way out of the screen's side
    };
    for (const Button& b :
         {Button{"restart", centre, -1}, Button{"settings", s.width - 1 - centre, 1}}) {
      SCOPED_TRACE(b.what);
      // Past the icon in the middle, out to the rim.
      const int from = radius * 6 / 10;
      EXPECT_NEAR(RimEnd(s, b.x, centre, b.out, 0, from, 2 * radius, kNavy), radius, tolerance)
          << "the rim's reach across";
      EXPECT_NEAR(RimEnd(s, b.x, centre, 0, -1, from, 2 * radius, kNavy), radius, tolerance)
          << "the rim's reach up";
      const int inner = px(kButtonSize / 2 - 20.0f);
      EXPECT_GT(ShareAround(s, b.x - b.out * inner, centre, px(6.0f), kWhite, 8), 0.8)
          << "the disc's white inside the rim";
      const int corner = px(kButtonSize / 2 - 10.0f);
      for (int cx : {-1, 1})
        for (int cy : {-1, 1})
          EXPECT_LT(ShareAround(s, b.x + cx * corner, centre + cy * corner, px(6.0f), kWhite, 8),
                    0.3)
              << "the corner of its box: a disc, not a square";
    }
    // The progress bar: centred across, its rim reaching half its height up and down.
    const int bar_y = px(kBarFromTop);
    for (int up_or_down : {-1, 1})
      EXPECT_NEAR(RimEnd(s, s.width / 2, bar_y, 0, up_or_down, 0, px(kBarHeight), kNavy),
                  px(kBarHeight / 2), tolerance);
    // The level badge left of it: navy, with the number's white on it.
    const int badge_x = s.width / 2 - px(350.0f + 66.0f);
    EXPECT_GT(ShareAround(s, badge_x, bar_y, px(40.0f), kNavy, 24), 0.4) << "the level badge";
    EXPECT_GT(ShareAround(s, badge_x, bar_y, px(40.0f), kWhite, 40), 0.05) << "its number";
  }
};

// Every button under the race's screens, and the texts in it: a text of one or two letters is a
// letter standing in for an icon.
TEST(HudScene, NoButtonOfTheRaceShowsALetterForAnIcon) {
  std::ifstream in(std::string(HOLDRUN_SOURCE_DIR) + "/content/scenes/game.json");
  std::stringstream text;
  text << in.rdbuf();
  const nlohmann::json scene = nlohmann::json::parse(text.str(), nullptr, true, true);
  std::vector<std::string> found;
  int buttons = 0;
  std::function<void(const nlohmann::json&, const std::string&, bool)> walk =
      [&](const nlohmann::json& o, const std::string& path, bool in_button) {
        const std::string here = path + "/" + o.value("name", "");
        bool button = in_button;
        for (const auto& c : o.value("components", nlohmann::json::array())) {
          if (c.value("type", "") == "Button") button = true, ++buttons;
          if (in_button && c.value("type", "") == "Text") {
            const std::string t = c.value("text", "");
            const bool letters =
                !t.empty() && t.size() <= 2 && std::all_of(t.begin(), t.end(), [](char ch) {
                  return std::isalpha(static_cast<unsigned char>(ch));
                });
            if (letters) found.push_back(here + ": \"" + t + "\"");
          }
        }
        for (const auto& child : o.value("children", nlohmann::json::array()))
          walk(child, here, button);
      };
  for (const auto& root : scene["objects"])
    if (root.value("name", "") == "GameCanvas")
      for (const auto& screen : root["children"])
        if (screen.value("name", "") == "GameScreen" ||
            screen.value("name", "") == "MainSceneScreen")
          walk(screen, "GameCanvas", false);
  EXPECT_GE(buttons, 3) << "restart, home and settings at least";
  EXPECT_TRUE(found.empty()) << ::testing::PrintToString(found);
}

TEST_F(Hud, PortraitPhoneKeepsTheControlsInProportion) {
  const Shot s = Shoot("450x975");
  SHOT_OR_SKIP(s);
  ASSERT_EQ(s.width, 450);
  ASSERT_EQ(s.height, 975);
  ExpectControlsInProportion(s);
  EXPECT_TRUE(MatchesReference("hud_portrait", s));
}

TEST_F(Hud, LandscapeWindowKeepsTheControlsInProportion) {
  const Shot s = Shoot("1280x720");
  SHOT_OR_SKIP(s);
  ASSERT_EQ(s.width, 1280);
  ASSERT_EQ(s.height, 720);
  ExpectControlsInProportion(s);
  EXPECT_TRUE(MatchesReference("hud_landscape", s));
}

TEST_F(Hud, ABadSizeIsRefusedBeforeTheFirstFrame) {
  for (const char* size : {"1280", "1280x", "x720", "0x720", "1280x8193", "1280x720x2", "1280X720",
                           "-1280x720", " 1280x720"}) {
    const scenario::GameRun run = scenario::run_game(
        box, {"--store", (box / "s.db").string(), "--frames", "1", "--size", size});
    EXPECT_EQ(run.exit_code, 2) << size;
    EXPECT_NE(run.err.find("--size wants WIDTHxHEIGHT"), std::string::npos)
        << size << ": " << run.err;
    EXPECT_NE(run.err.find(std::string("got '") + size + "'"), std::string::npos) << run.err;
    EXPECT_TRUE(scenario::events(run, "scene").empty()) << size << ": no frame ran";
  }
}

}  // namespace
