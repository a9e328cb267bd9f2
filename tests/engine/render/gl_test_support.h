// The GL side of the render tests: an offscreen context per test (the test skips, naming the
// reason, where none can be made) and the comparison of a frame with a reference PNG.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/gl_context.h"
#include "engine/render/renderer.h"
#include "tests/machine_needs.h"

namespace render_test {

struct Frame {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;
  std::array<int, 4> at(int x, int y) const {  // x from the left, y from the top
    const size_t i =
        (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
    return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
  }
};

// Opens a w x h context for the test, or ends the test (skipped or failed) when it cannot.
#define OPEN_OR_SKIP(w, h)                        \
  do {                                            \
    open(w, h);                                   \
    if (IsSkipped() || HasFatalFailure()) return; \
  } while (false)

class GlTest : public ::testing::Test {
 protected:
  void open(int w, int h) {
    std::string why;
    context_ = eng::create_offscreen_context(w, h, &why);
    if (!context_) HOLDRUN_SKIP_OR_FAIL() << "no offscreen GL context: " << why;
    ASSERT_TRUE(context_->make_current());
    renderer_ = std::make_unique<eng::FrameRenderer>();
    std::string error;
    ASSERT_TRUE(renderer_->init(&error)) << error;
  }
  Frame draw(eng::World& world) {
    renderer_->render(world, {context_->width(), context_->height()});
    Frame f{context_->width(), context_->height(), {}};
    context_->read_rgba(f.rgba);
    return f;
  }

  std::unique_ptr<eng::GlContext> context_;
  std::unique_ptr<eng::FrameRenderer> renderer_;
};

inline int channel_distance(const std::array<int, 4>& a, const std::array<int, 4>& b) {
  int d = 0;
  for (int i = 0; i < 3; ++i) d = std::max(d, std::abs(a[i] - b[i]));
  return d;
}

// Compares with references/<name>.png: a pixel differs when a colour channel is off by more than
// `tolerance`, and the frame matches while at most `share` of its pixels differ. A missing
// reference is written only when HOLDRUN_UPDATE_REFERENCES=1; the failing frame is written next to
// the test binary as <name>.actual.png to look at.
inline ::testing::AssertionResult matches_reference(const std::string& name, const Frame& f,
                                                    int tolerance = 12, double share = 0.01) {
  const char* root = std::getenv("HOLDRUN_SOURCE_DIR");
  const std::filesystem::path dir =
      std::filesystem::path(root ? root : HOLDRUN_SOURCE_DIR) / "tests/engine/render/references";
  const std::string path = (dir / (name + ".png")).string();
  const char* update = std::getenv("HOLDRUN_UPDATE_REFERENCES");
  int w = 0, h = 0;
  std::vector<uint8_t> ref;
  if (!eng::read_png(path, &w, &h, ref)) {
    if (update && std::string(update) == "1") {
      std::filesystem::create_directories(dir);
      if (!eng::write_png(path, f.width, f.height, f.rgba))
        return ::testing::AssertionFailure() << "cannot write " << path;
      return ::testing::AssertionSuccess() << "wrote " << path;
    }
    return ::testing::AssertionFailure()
           << "missing reference " << path << " (run with HOLDRUN_UPDATE_REFERENCES=1 to write it)";
  }
  const std::string actual = ::testing::TempDir() + name + ".actual.png";
  if (w != f.width || h != f.height) {
    eng::write_png(actual, f.width, f.height, f.rgba);
    return ::testing::AssertionFailure()
           << path << " is " << w << "x" << h << ", the frame " << f.width << "x" << f.height;
  }
  size_t differing = 0;
  int worst = 0;
  for (size_t i = 0; i < ref.size(); i += 4) {
    int d = 0;
    for (size_t c = 0; c < 3; ++c)
      d = std::max(d, std::abs(static_cast<int>(ref[i + c]) - static_cast<int>(f.rgba[i + c])));
    worst = std::max(worst, d);
    if (d > tolerance) ++differing;
  }
  const double allowed = share * static_cast<double>(ref.size() / 4);
  if (static_cast<double>(differing) > allowed) {
    eng::write_png(actual, f.width, f.height, f.rgba);
    return ::testing::AssertionFailure()
           << differing << " pixels differ from " << path << " by more than " << tolerance
           << " (allowed " << allowed << ", worst " << worst << "); frame in " << actual;
  }
  return ::testing::AssertionSuccess();
}

}  // namespace render_test
