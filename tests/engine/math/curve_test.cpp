// Keyframed curves: Hermite segments against values worked out by hand, end holding, steps, and the
// helper shapes.
#include <gtest/gtest.h>

#include <limits>

#include "engine/math/curve.h"

namespace eng {
namespace {

constexpr float inf = std::numeric_limits<float>::infinity();

TEST(Curves, EmptyAndSingleKey) {
  EXPECT_EQ(Curve().evaluate(0.3f), 0.0f);
  const Curve one({{0.5f, 7.0f, 3.0f, -3.0f}});
  for (float t : {-10.0f, 0.0f, 0.5f, 0.75f, 100.0f}) EXPECT_EQ(one.evaluate(t), 7.0f) << t;
}

TEST(Curves, HermiteUsesLeftOutAndRightInTangentsScaledBySegmentLength) {
  // Segment of length 2 from (0, 0) leaving with slope 2 to (2, 1) arriving with slope -1. With
  // s = t / 2 the value is h10(s) * 4 + h01(s) * 1 + h11(s) * -2; the tangents nobody uses are set
  // to wild values to show they are ignored.
  const Curve c({{0, 0, 99, 2}, {2, 1, -1, -99}});
  struct Case {
    float t, expected;
  };
  const Case cases[] = {
      {0.5f, 0.8125f}, {1.0f, 1.25f}, {1.5f, 1.3125f}, {0.0f, 0.0f}, {2.0f, 1.0f}};
  for (const auto& k : cases) EXPECT_FLOAT_EQ(c.evaluate(k.t), k.expected) << k.t;
}

TEST(Curves, PicksTheSegmentAroundT) {
  const Curve c({{0, 0, 0, 0}, {1, 10, 0, 0}, {3, 4, 0, 0}});
  EXPECT_EQ(c.evaluate(1.0f), 10.0f);
  EXPECT_FLOAT_EQ(c.evaluate(0.5f), 5.0f);  // zero tangents: the midpoint is the average
  EXPECT_FLOAT_EQ(c.evaluate(2.0f), 7.0f);
  // s = 0.25 in the second segment: h00 = 0.84375, h01 = 0.15625.
  EXPECT_FLOAT_EQ(c.evaluate(1.5f), 0.84375f * 10.0f + 0.15625f * 4.0f);
}

TEST(Curves, EndValuesHoldOutsideTheKeys) {
  const Curve c({{0.2f, 3, 5, 5}, {0.8f, -1, 5, 5}});
  EXPECT_EQ(c.evaluate(0.2f), 3.0f);
  EXPECT_EQ(c.evaluate(-4.0f), 3.0f);
  EXPECT_EQ(c.evaluate(0.8f), -1.0f);
  EXPECT_EQ(c.evaluate(12.0f), -1.0f);
  EXPECT_EQ(c.start_time(), 0.2f);
  EXPECT_EQ(c.end_time(), 0.8f);
}

TEST(Curves, InfiniteTangentIsAStep) {
  const Curve out_step({{0, 1, 0, inf}, {1, 5, 0, 0}});
  EXPECT_EQ(out_step.evaluate(0.5f), 1.0f);
  EXPECT_EQ(out_step.evaluate(0.999f), 1.0f);
  EXPECT_EQ(out_step.evaluate(1.0f), 5.0f);
  const Curve in_step({{0, 1, 0, 0}, {1, 5, -inf, 0}});
  EXPECT_EQ(in_step.evaluate(0.5f), 1.0f);
}

TEST(Curves, KeysAreSortedByTime) {
  Curve c({{2, 20, 0, 0}, {0, 0, 0, 0}});
  EXPECT_EQ(c.keys()[0].time, 0.0f);
  EXPECT_EQ(c.add_key({1, 10, 0, 0}), 1);
  // A key at an existing time goes after the keys already there.
  EXPECT_EQ(c.add_key({1, 11, 0, 0}), 2);
  ASSERT_EQ(c.key_count(), 4);
  EXPECT_EQ(c.keys()[1].value, 10.0f);
  EXPECT_EQ(c.keys()[2].value, 11.0f);
  EXPECT_EQ(c.keys()[3].time, 2.0f);
  c.remove_key(1);
  EXPECT_EQ(c.key_count(), 3);
  EXPECT_EQ(c.keys()[1].value, 11.0f);
}

TEST(Curves, HelperShapes) {
  const Curve line = Curve::linear(0, 2, 4, 10);
  EXPECT_FLOAT_EQ(line.evaluate(1), 4);
  EXPECT_FLOAT_EQ(line.evaluate(3), 8);
  EXPECT_EQ(line.evaluate(-1), 2.0f);
  EXPECT_EQ(line.evaluate(5), 10.0f);

  const Curve flat = Curve::constant(0.7f);
  for (float t : {-1.0f, 0.0f, 0.4f, 1.0f, 3.0f}) EXPECT_EQ(flat.evaluate(t), 0.7f);

  const Curve ease = Curve::ease_in_out(1, 0, 3, 10);
  EXPECT_FLOAT_EQ(ease.evaluate(2), 5);
  // Flat at both ends: 1 % into the segment moves only 3 s^2 of the way.
  EXPECT_NEAR(ease.evaluate(1.02f), 10.0f * (3 * 0.0001f - 2 * 0.000001f), 1e-5f);
  EXPECT_NEAR(ease.evaluate(2.98f), 10.0f - 10.0f * (3 * 0.0001f - 2 * 0.000001f), 1e-4f);
}

}  // namespace
}  // namespace eng
