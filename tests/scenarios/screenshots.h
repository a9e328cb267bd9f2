// Screenshots of the real game binary for scenario tests: run a headless race to an event, run it
// again frame for frame to some seconds past it and shoot, then compare the shot with its picture
// in tests/scenarios/references/ and look at the pixels that say what it shows.
//
// References are written where missing with HOLDRUN_UPDATE_REFERENCES=1; when what a shot shows
// changes on purpose, delete its reference and write it again. Skipped where the machine cannot
// render offscreen, unless HOLDRUN_REQUIRE_GL=1 (as on CI) says it must.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/render/gl_context.h"
#include "tests/machine_needs.h"
#include "tests/scenarios/run_game.h"

namespace scenario {

using Rgb = std::array<int, 3>;

// A rectangle in the scene's 1080 x 2340 reference canvas, y up from the bottom.
struct Box {
  float x0, y0, x1, y1;
};

struct Shot {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;

  Rgb at(int x, int y) const {
    const size_t i =
        (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
    return {rgba[i], rgba[i + 1], rgba[i + 2]};
  }
  // The share of the box's pixels within `tolerance` of `color` on every channel.
  double share(const Box& b, const Rgb& color, int tolerance = 30) const {
    const float s = static_cast<float>(width) / 1080.0f;
    const int x0 = std::clamp(static_cast<int>(std::lround(b.x0 * s)), 0, width);
    const int x1 = std::clamp(static_cast<int>(std::lround(b.x1 * s)), 0, width);
    const int y0 = std::clamp(height - static_cast<int>(std::lround(b.y1 * s)), 0, height);
    const int y1 = std::clamp(height - static_cast<int>(std::lround(b.y0 * s)), 0, height);
    int near = 0, all = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        const Rgb p = at(x, y);
        bool close = true;
        for (int c = 0; c < 3; ++c) close = close && std::abs(p[c] - color[c]) <= tolerance;
        near += close ? 1 : 0;
        ++all;
      }
    return all ? static_cast<double>(near) / all : 0.0;
  }
  // The share of the whole shot's pixels that `keep` accepts.
  template <class Pred>
  double share_if(Pred keep) const {
    int n = 0;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) n += keep(at(x, y)) ? 1 : 0;
    const int all = width * height;
    return all > 0 ? static_cast<double>(n) / all : 0.0;
  }
};

struct Result {
  nlohmann::json event;  // the "win" or "lose" line
  GameRun run;           // the run to the result
};

class ScreenshotScenario : public ::testing::Test {
 protected:
  // Runs the race to its result (`outcome`), then runs it again, frame for frame the same, until
  // `after` seconds past the result and takes the screenshot there.
  Shot ShootAfter(const std::vector<std::string>& race, const std::string& outcome, double after,
                  Result* result) {
    std::vector<std::string> args = {
        "--store", (box / "first.db").string(), "--until", outcome, "--seconds", "120"};
    args.insert(args.end(), race.begin(), race.end());
    result->run = run_game(box, args);
    EXPECT_EQ(result->run.exit_code, 0) << result->run.err;
    const std::vector<nlohmann::json> found = events(result->run, outcome);
    if (found.size() != 1) {
      ADD_FAILURE() << "no " << outcome << " in the race";
      return {};
    }
    result->event = found.front();
    const int frames =
        result->event["frame"].get<int>() + static_cast<int>(std::lround(after * 60));
    const std::string png = (box / "shot.png").string();
    args = {"--store",      (box / "second.db").string(),
            "--frames",     std::to_string(frames),
            "--screenshot", png};
    args.insert(args.end(), race.begin(), race.end());
    const GameRun shot = run_game(box, args);
    if (shot.exit_code != 0 && shot.err.find("no OpenGL") != std::string::npos) {
      no_gl = shot.err;
      return {};
    }
    EXPECT_EQ(shot.exit_code, 0) << shot.err;
    Shot s;
    EXPECT_TRUE(eng::read_png(png, &s.width, &s.height, s.rgba)) << png;
    return s;
  }

  // Compares with references/<name>.png: a pixel differs when a channel is off by more than
  // 24, and the shot matches while at most 1 % of its pixels differ. A missing reference is
  // written with HOLDRUN_UPDATE_REFERENCES=1; a failing shot is kept as <name>.actual.png.
  static ::testing::AssertionResult MatchesReference(const std::string& name, const Shot& s) {
    const char* root = std::getenv("HOLDRUN_SOURCE_DIR");
    const fs::path dir = fs::path(root ? root : HOLDRUN_SOURCE_DIR) / "tests/scenarios/references";
    const std::string path = (dir / (name + ".png")).string();
    int w = 0, h = 0;
    std::vector<uint8_t> ref;
    if (!eng::read_png(path, &w, &h, ref)) {
      const char* update = std::getenv("HOLDRUN_UPDATE_REFERENCES");
      if (update && std::string(update) == "1") {
        fs::create_directories(dir);
        if (!eng::write_png(path, s.width, s.height, s.rgba))
          return ::testing::AssertionFailure() << "cannot write " << path;
        return ::testing::AssertionSuccess() << "wrote " << path;
      }
      return ::testing::AssertionFailure() << "missing reference " << path
                                           << " (run with HOLDRUN_UPDATE_REFERENCES=1 to write it)";
    }
    const std::string actual = ::testing::TempDir() + name + ".actual.png";
    if (w != s.width || h != s.height) {
      eng::write_png(actual, s.width, s.height, s.rgba);
      return ::testing::AssertionFailure() << path << " is " << w << "x" << h << ", the shot "
                                           << s.width << "x" << s.height << "; shot in " << actual;
    }
    size_t differing = 0;
    for (size_t i = 0; i < ref.size(); i += 4) {
      int d = 0;
      for (size_t c = 0; c < 3; ++c)
        d = std::max(d, std::abs(static_cast<int>(ref[i + c]) - static_cast<int>(s.rgba[i + c])));
      differing += d > 24 ? 1 : 0;
    }
    const double allowed = 0.01 * static_cast<double>(ref.size() / 4);
    if (static_cast<double>(differing) > allowed) {
      eng::write_png(actual, s.width, s.height, s.rgba);
      return ::testing::AssertionFailure() << differing << " pixels differ from " << path
                                           << " (allowed " << allowed << "); shot in " << actual;
    }
    return ::testing::AssertionSuccess();
  }

  Sandbox box;
  std::string no_gl;
};

}  // namespace scenario

// Skips (or fails, where the machine must render) when the game could not draw.
#define SHOT_OR_SKIP(shot)                               \
  do {                                                   \
    if (!no_gl.empty()) HOLDRUN_SKIP_OR_FAIL() << no_gl; \
    ASSERT_GT((shot).width, 0);                          \
  } while (false)
