// The offscreen context and its helpers: pixels come back top row first, PNGs round-trip, and a
// broken shader reports the stage and the driver's message.
#include <gtest/gtest.h>

#include "engine/render/gl.h"
#include "engine/render/shader.h"
#include "gl_test_support.h"
#include "tests/machine_needs.h"

namespace {

using namespace eng;
using render_test::Frame;

// Checks the offscreen GL context, the PNG reader and writer and the shader builder against
// results worked out by hand. Tests that need GL use the GlTest fixture and end early when no
// context can be made; the PNG and empty-size tests are plain TESTs. Pixels pass from GL through
// read_rgba into a Frame, whose at() counts rows from the top.
class GlContextTest : public render_test::GlTest {};

TEST_F(GlContextTest, ReadsPixelsTopRowFirst) {
  std::string why;
  auto ctx = create_offscreen_context(8, 6, &why);
  if (!ctx) HOLDRUN_SKIP_OR_FAIL() << "no offscreen GL context: " << why;
  ASSERT_TRUE(ctx->make_current());
  EXPECT_EQ(ctx->width(), 8);
  EXPECT_FALSE(ctx->renderer_name().empty());
  glClearColor(0, 0, 1, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  // The top two rows red (GL's y runs upwards).
  glEnable(GL_SCISSOR_TEST);
  // GL rows 4 and 5 of 6 become rows 0 and 1 once flipped, so row 2 must still be blue.
  glScissor(0, 4, 8, 2);
  glClearColor(1, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glDisable(GL_SCISSOR_TEST);
  Frame f{8, 6, {}};
  ctx->read_rgba(f.rgba);
  // Frame::at does not check its index, so the size has to hold before pixels are read.
  ASSERT_EQ(f.rgba.size(), 8u * 6u * 4u);
  EXPECT_EQ(f.at(3, 0), (std::array<int, 4>{255, 0, 0, 255}));
  EXPECT_EQ(f.at(3, 1), (std::array<int, 4>{255, 0, 0, 255}));
  EXPECT_EQ(f.at(3, 2), (std::array<int, 4>{0, 0, 255, 255}));
}

TEST(Png, RoundTripsAndRefusesBadInput) {
  const std::string path = ::testing::TempDir() + "round_trip.png";
  std::vector<uint8_t> rgba;
  // Red runs 0, 40, up to 200, so each pixel is different and a swapped row or column would show.
  for (int i = 0; i < 3 * 2; ++i)
    rgba.insert(rgba.end(), {static_cast<uint8_t>(i * 40), 7, 200, 255});
  ASSERT_TRUE(write_png(path, 3, 2, rgba));
  int w = 0, h = 0;
  std::vector<uint8_t> back;
  ASSERT_TRUE(read_png(path, &w, &h, back));
  EXPECT_EQ(w, 3);
  EXPECT_EQ(h, 2);
  EXPECT_EQ(back, rgba);
  // 4 x 4 needs 64 bytes and rgba holds 24.
  EXPECT_FALSE(write_png(path, 4, 4, rgba)) << "too few bytes for the size";
  EXPECT_FALSE(write_png(::testing::TempDir() + "no/such/dir/x.png", 3, 2, rgba));
  EXPECT_FALSE(read_png(::testing::TempDir() + "missing.png", &w, &h, back));
}

TEST(OffscreenContext, RefusesAnEmptySize) {
  std::string why;
  EXPECT_EQ(create_offscreen_context(0, 10, &why), nullptr);
  // The message tells a refusal over the size from a null returned for another reason.
  EXPECT_NE(why.find("size"), std::string::npos) << why;
}

TEST_F(GlContextTest, ShaderErrorsNameTheStage) {
  OPEN_OR_SKIP(4, 4);
  ShaderProgram p;
  std::string error;
  const char* vs = "in vec3 a_position; void main() { gl_Position = vec4(a_position, 1.0); }";
  EXPECT_FALSE(
      p.build(vs, "out vec4 c; void main() { c = undefined_thing; }", {}, {"a_position"}, &error));
  EXPECT_NE(error.find("fragment shader"), std::string::npos) << error;
  // The same program object builds again after the failure, with TINT replaced by 1.
  EXPECT_TRUE(
      p.build(vs, "out vec4 c; void main() { c = vec4(TINT); }", {"TINT"}, {"a_position"}, &error))
      << "defines are set to 1: " << error;
  EXPECT_EQ(p.uniform("no_such_uniform"), -1);
}

}  // namespace
