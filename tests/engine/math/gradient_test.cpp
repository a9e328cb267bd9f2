// Colour gradients: defaults, linear blends with independent colour and alpha keys, and clamping of
// both t and key times.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/math/gradient.h"

namespace eng {
namespace {

testing::AssertionResult near_color(const Color& a, const Color& b) {
  const float d = std::max(
      {std::fabs(a.r - b.r), std::fabs(a.g - b.g), std::fabs(a.b - b.b), std::fabs(a.a - b.a)});
  if (d < 1e-5f) return testing::AssertionSuccess();
  return testing::AssertionFailure()
         << "(" << a.r << ", " << a.g << ", " << a.b << ", " << a.a << ") vs (" << b.r << ", "
         << b.g << ", " << b.b << ", " << b.a << ")";
}

TEST(Gradients, NoKeysIsOpaqueWhiteAndOneKeyIsConstant) {
  EXPECT_EQ(Gradient().evaluate(0.3f), Color::white());
  const Gradient g({{Color::red(), 0.3f}}, {{0.5f, 0.8f}});
  for (float t : {0.0f, 0.3f, 0.9f, 1.0f}) EXPECT_EQ(g.evaluate(t), Color(1, 0, 0, 0.5f)) << t;
  EXPECT_EQ(Gradient({}, {{0.25f, 0.5f}}).evaluate(0.1f), Color(1, 1, 1, 0.25f));
  EXPECT_EQ(Gradient::solid(Color(0.2f, 0.4f, 0.6f, 0.8f)).evaluate(0.5f),
            Color(0.2f, 0.4f, 0.6f, 0.8f));
}

TEST(Gradients, ColourAndAlphaBlendIndependently) {
  // The guide line: white throughout, alpha 0 -> 1 -> 0; here with a colour fade on its own keys.
  const Gradient g({{Color::white(), 0.0f}, {Color::black(), 0.8f}}, {{0, 0}, {1, 0.5f}, {0, 1}});
  EXPECT_TRUE(near_color(g.evaluate(0.25f), Color(0.6875f, 0.6875f, 0.6875f, 0.5f)));
  EXPECT_TRUE(near_color(g.evaluate(0.5f), Color(0.375f, 0.375f, 0.375f, 1)));
  EXPECT_TRUE(near_color(g.evaluate(0.9f), Color(0, 0, 0, 0.2f)));
  EXPECT_TRUE(near_color(Gradient::two_colors(Color::clear(), Color::red()).evaluate(0.5f),
                         Color(0.5f, 0, 0, 0.5f)));
}

TEST(Gradients, TIsClampedToZeroOne) {
  const Gradient g({{Color::red(), 0.0f}, {Color::blue(), 1.0f}}, {{0.2f, 0.0f}, {0.9f, 1.0f}});
  EXPECT_EQ(g.evaluate(-1.0f), g.evaluate(0.0f));
  EXPECT_EQ(g.evaluate(2.0f), g.evaluate(1.0f));
  EXPECT_EQ(g.evaluate(2.0f), Color(0, 0, 1, 0.9f));
}

TEST(Gradients, KeyTimesBeyondOneActAsOne) {
  // Alpha keys built at posRatio + maxVisibleRatio can pass 1: a key at 1.3 acts as a key at 1.
  const Gradient g({}, {{0, 0.4f}, {1, 0.9f}, {0, 1.3f}});
  EXPECT_FLOAT_EQ(g.evaluate(0.65f).a, 0.5f);
  EXPECT_FLOAT_EQ(g.evaluate(0.95f).a,
                  0.5f);  // half way from 0.9 to 1.0, not 1/8 of the way to 1.3
  EXPECT_FLOAT_EQ(g.evaluate(1.0f).a, 0.0f);
  // And a key before 0 acts as a key at 0.
  const Gradient early({{Color::black(), -0.5f}, {Color::white(), 0.5f}}, {});
  EXPECT_TRUE(near_color(early.evaluate(0.25f), Color(0.5f, 0.5f, 0.5f, 1)));
  // Two keys clamped onto 1: the later one wins at 1.
  const Gradient both({}, {{1, 0}, {0.5f, 1.2f}, {0.25f, 1.5f}});
  EXPECT_FLOAT_EQ(both.evaluate(1.0f).a, 0.25f);
  EXPECT_FLOAT_EQ(both.evaluate(0.5f).a, 0.75f);
}

TEST(Gradients, KeysAreKeptSorted) {
  Gradient g;
  g.add_alpha_key({1, 1});
  g.add_alpha_key({0, 0});
  g.add_color_key({Color::red(), 0.7f});
  g.add_color_key({Color::green(), 0.2f});
  EXPECT_EQ(g.alpha_keys()[0].time, 0.0f);
  EXPECT_EQ(g.color_keys()[0].color, Color::green());
  EXPECT_TRUE(near_color(g.evaluate(0.45f), Color(0.5f, 0.5f, 0, 0.45f)));
}

}  // namespace
}  // namespace eng
