// Vector helpers and the engine's two meanings of vector equality: exact (glm's ==) and
// nearly_equal.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/math/math.h"

namespace eng {
namespace {

// Checks the vector, angle, projection and Color helpers with literal inputs and no shared state.
// Results that must match to the last bit, such as clamped ends, zero results and landing on a
// target, are compared with ==, and results that carry rounding go through nearly_equal or a
// numeric tolerance. The first test fixes what those two comparisons mean, so when it fails,
// failures in the later tests say little.
TEST(Vectors, EqualityIsExactAndNearlyEqualHasATolerance) {
  const vec3 minus_z(0, 0, -1);
  EXPECT_TRUE(minus_z == vec3(0, 0, -1));
  EXPECT_FALSE(minus_z == vec3(0, 1e-8f, -1));
  // Exact means float ==, not identical bits, so 0.0 and -0.0 match.
  EXPECT_TRUE(vec3(0.0f) == vec3(-0.0f, 0.0f, -0.0f));

  // nearly_equal: squared distance below 1e-10, i.e. a distance below 1e-5.
  EXPECT_TRUE(nearly_equal(minus_z, vec3(0, 1e-8f, -1)));
  // The gap of about 9e-6 squares to 8.1e-11, under the limit. The next line's 1.2e-5 squares to
  // 1.44e-10, over it.
  EXPECT_TRUE(nearly_equal(vec3(1, 2, 3), vec3(1, 2, 3.000009f)));
  EXPECT_FALSE(nearly_equal(vec3(1, 2, 3), vec3(1, 2, 3.000012f)));
  EXPECT_FALSE(nearly_equal(vec3(0.0f), vec3(1e-4f, 0, 0)));
  EXPECT_TRUE(nearly_equal(vec2(1, 1), vec2(1, 1.000005f)));
}

TEST(Vectors, NormalizeSafeKeepsTinyVectorsZero) {
  EXPECT_EQ(normalize_safe(vec3(0.0f)), vec3(0.0f));
  // A length of 1e-6 counts as zero, while 2e-4 below is still scaled up to a unit vector, so the
  // cutoff lies between them.
  EXPECT_EQ(normalize_safe(vec3(1e-6f, 0, 0)), vec3(0.0f));
  EXPECT_EQ(normalize_safe(vec2(0.0f)), vec2(0.0f));
  EXPECT_TRUE(nearly_equal(normalize_safe(vec3(3, 4, 0)), vec3(0.6f, 0.8f, 0)));
  EXPECT_TRUE(nearly_equal(normalize_safe(vec3(0, 0, 2e-4f)), vec3(0, 0, 1)));
  EXPECT_TRUE(nearly_equal(normalize_safe(vec2(0, -5)), vec2(0, -1)));
}

TEST(Vectors, MagnitudeAndDistance) {
  EXPECT_FLOAT_EQ(magnitude(vec3(2, 3, 6)), 7);
  EXPECT_FLOAT_EQ(sqr_magnitude(vec3(2, 3, 6)), 49);
  // The difference is (2, 3, 6), whose squares sum to 4 + 9 + 36 = 49.
  EXPECT_FLOAT_EQ(distance(vec3(1, 1, 1), vec3(3, 4, 7)), 7);
  EXPECT_FLOAT_EQ(magnitude(vec2(3, 4)), 5);
}

TEST(Vectors, LerpClampsT) {
  const vec3 a(0, 1, 2), b(10, -1, 4);
  EXPECT_EQ(lerp(a, b, 1.5f), b);
  EXPECT_EQ(lerp(a, b, -1.0f), a);
  EXPECT_TRUE(nearly_equal(lerp(a, b, 0.5f), vec3(5, 0, 3)));
  // b - a is (10, -2, 2), and twice that added to a gives (20, -3, 6).
  EXPECT_TRUE(nearly_equal(lerp_unclamped(a, b, 2.0f), vec3(20, -3, 6)));
}

TEST(Vectors, MoveTowardsLandsExactlyOnTheTarget) {
  // Stepping a runner to a stair target: the last step must put it exactly there.
  const vec3 target(1.7f, -2.3f, 0.9f);
  vec3 p(0.1f, 0.2f, 0.3f);
  const float full = distance(p, target);
  int steps = 0;
  while (p != target && steps < 100) {
    const vec3 next = move_towards(p, target, 0.37f);
    // No step may exceed the requested length; the extra 1e-6 absorbs rounding in the measured
    // distance.
    EXPECT_LE(distance(p, next), 0.37f + 1e-6f);
    p = next;
    ++steps;
  }
  EXPECT_EQ(p, target);
  // The distance is about 3.03, or 8.18 steps of 0.37, so eight full steps and a short ninth are
  // expected.
  EXPECT_EQ(steps, static_cast<int>(std::ceil(full / 0.37f)));

  EXPECT_EQ(move_towards(vec3(1, 2, 3), vec3(1, 2, 3), 0.5f), vec3(1, 2, 3));
  EXPECT_EQ(move_towards(vec3(1, 2, 3), vec3(5, 2, 3), 0.0f), vec3(1, 2, 3));
  EXPECT_TRUE(nearly_equal(move_towards(vec3(0.0f), vec3(0, 0, 10), 2.5f), vec3(0, 0, 2.5f)));
  // The distance equals the step, 0.5, and the result must still be the target itself.
  EXPECT_EQ(move_towards(vec2(0, 0), vec2(0.3f, 0.4f), 0.5f), vec2(0.3f, 0.4f));
}

TEST(Vectors, FlattenDropsHeight) { EXPECT_EQ(flatten(vec3(1, 5, -2)), vec3(1, 0, -2)); }

TEST(Vectors, AngleBetweenInDegrees) {
  struct Case {
    vec3 a, b;
    float expected;
  };
  // The vector (0.5, 0, -1) leans atan(0.5) = 26.565 degrees away from straight back. In the
  // small-angle row the cosine is about 1 - 5e-9, which rounds to 1 in float.
  const Case cases[] = {
      {{1, 0, 0}, {0, 1, 0}, 90},
      {{1, 0, 0}, {-1, 0, 0}, 180},
      {{1, 0, 0}, {1, 1, 0}, 45},
      {{0, 0, 2}, {0, 0, 5}, 0},
      // Wider than a right angle, as in "the push comes from behind".
      {{0, 0, 1}, {0.5f, 0, -1}, 180.0f - 26.565051f},
      // A small angle that acos of the dot product would flatten to 0.
      {{1, 0, 0}, {1, 1e-4f, 0}, 0.0057295779f},
      // Zero vectors have no direction; the angle reads 0.
      {{0, 0, 0}, {1, 0, 0}, 0},
  };
  for (const auto& c : cases) {
    // The tolerance is relative above one degree, 0.018 at 180, and 1e-4 below it. That is still
    // tight enough to reject 0 for the 0.0057 degree row.
    EXPECT_NEAR(angle_between(c.a, c.b), c.expected, 1e-4f * std::max(1.0f, c.expected))
        << c.expected;
  }
  EXPECT_FLOAT_EQ(angle_between(vec2(1, 0), vec2(0, -3)), 90);
  // The third argument is the axis that fixes the sign; swapping the two directions negates the
  // angle.
  EXPECT_NEAR(signed_angle(world_forward, world_right, world_up), 90, 1e-4f);
  EXPECT_NEAR(signed_angle(world_right, world_forward, world_up), -90, 1e-4f);
}

TEST(Vectors, ProjectionsAndScale) {
  EXPECT_TRUE(nearly_equal(project_on_plane(vec3(1, 2, 3), vec3(0, 1, 0)), vec3(1, 0, 3)));
  // The normal need not be unit length: dot 10 over squared length 25, times 5, removes 2 from y.
  EXPECT_TRUE(nearly_equal(project_on_plane(vec3(1, 2, 3), vec3(0, 5, 0)), vec3(1, 0, 3)));
  // A zero normal defines no plane, so the vector comes back unchanged instead of being divided by
  // zero.
  EXPECT_EQ(project_on_plane(vec3(1, 2, 3), vec3(0.0f)), vec3(1, 2, 3));
  EXPECT_TRUE(nearly_equal(project(vec3(1, 2, 3), vec3(2, 0, 0)), vec3(1, 0, 0)));
  EXPECT_EQ(scale(vec3(1, 2, 3), vec3(4, 5, -1)), vec3(4, 10, -3));
  EXPECT_TRUE(nearly_equal(clamp_magnitude(vec3(0, 3, 4), 1), vec3(0, 0.6f, 0.8f)));
  // The length is 0.5, under the limit, so the vector must come back exactly as given, with no
  // rescaling.
  EXPECT_EQ(clamp_magnitude(vec3(0, 0.3f, 0.4f), 1), vec3(0, 0.3f, 0.4f));
  // Pins the axis convention: up (Y) cross forward (Z) gives right (X).
  EXPECT_EQ(cross(world_up, world_forward), world_right);
  EXPECT_FLOAT_EQ(dot(vec3(1, 2, 3), vec3(4, 5, 6)), 32);
}

TEST(Colors, EqualityLerpAndConstants) {
  EXPECT_EQ(Color(), Color::white());
  EXPECT_EQ(Color::clear(), Color(0, 0, 0, 0));
  // Equality has to include alpha, or opaque black would match clear.
  EXPECT_NE(Color::black(), Color::clear());
  EXPECT_EQ(lerp(Color::black(), Color::white(), 2.0f), Color::white());
  EXPECT_EQ(lerp(Color::black(), Color::white(), -1.0f), Color::black());
  // Alpha is blended along with the three colour channels.
  EXPECT_EQ(lerp(Color::clear(), Color::white(), 0.5f), Color(0.5f, 0.5f, 0.5f, 0.5f));
  EXPECT_EQ(Color::red().with_alpha(0.25f), Color(1, 0, 0, 0.25f));
  EXPECT_EQ(Color::white() * Color(0.5f, 0.25f, 1, 0), Color(0.5f, 0.25f, 1, 0));
  EXPECT_EQ(Color::from_vec4(Color::blue().to_vec4()), Color::blue());
}

}  // namespace
}  // namespace eng
