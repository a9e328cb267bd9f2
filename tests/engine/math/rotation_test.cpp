// Rotations: the one Euler order, Euler read-back in [0, 360) that rebuilds the same rotation (also
// at pitch ±90), look rotations of degenerate directions, and the interpolation helpers.
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <vector>

#include "engine/math/math.h"

namespace eng {
namespace {

// Checks the engine's quaternion helpers largely by the rotation they produce or where they send a
// vector, since q and -q are the same rotation. The first tests pin from_euler to fixed axes and
// to a product of single turns; later ones use it to build inputs and expected results, so a
// change in its convention shows up across the tests. Exact comparison is kept for results that
// must match exactly, such as the identity returned for a zero direction. Angles are in degrees.
bool finite(const quat& q) {
  return std::isfinite(q.w) && std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z);
}

testing::AssertionResult same_rotation(const quat& a, const quat& b) {
  if (nearly_equal(a, b)) return testing::AssertionSuccess();
  return testing::AssertionFailure() << "rotations differ by " << angle(a, b) << " degrees";
}

// The tolerance is an absolute distance, and the test is written with <= so that a NaN in either
// vector fails it.
testing::AssertionResult near_vec(const vec3& a, const vec3& b, float tol = 1e-5f) {
  if (distance(a, b) <= tol) return testing::AssertionSuccess();
  return testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x
                                     << ", " << b.y << ", " << b.z << ")";
}

TEST(Rotations, SingleAxisConventions) {
  // Positive yaw turns forward towards right; positive pitch tips forward down; positive roll turns
  // right towards up.
  EXPECT_TRUE(near_vec(from_euler(0, 90, 0) * world_forward, world_right));
  EXPECT_TRUE(near_vec(from_euler(90, 0, 0) * world_forward, -world_up));
  EXPECT_TRUE(near_vec(from_euler(0, 0, 90) * world_right, world_up));
  EXPECT_TRUE(
      same_rotation(from_euler(0, 90, 0), quat(glm::angleAxis(glm::radians(90.0f), world_up))));
}

TEST(Rotations, EulerOrderIsRollThenPitchThenYaw) {
  const vec3 deg(-30, -10, 55);
  const quat yaw = angle_axis(deg.y, world_up);
  const quat pitch = angle_axis(deg.x, world_right);
  const quat roll = angle_axis(deg.z, world_forward);
  // In a quaternion product the right-hand factor acts first, so this is roll, then pitch, then
  // yaw.
  EXPECT_TRUE(same_rotation(from_euler(deg), yaw * pitch * roll));
  // Applying the three turns one after the other to a vector gives the same result.
  const vec3 v(0.3f, -0.5f, 0.8f);
  EXPECT_TRUE(near_vec(from_euler(deg) * v, yaw * (pitch * (roll * v))));
  // Any other order is a different rotation for these angles.
  const quat reversed_order = roll * pitch * yaw;
  EXPECT_FALSE(nearly_equal(from_euler(deg), reversed_order));
}

TEST(Rotations, EulerReadBackIsInZeroTo360) {
  struct Case {
    vec3 in, expected;
  };
  // Inputs may lie outside one turn: 740 is 20 after two full turns, and -370 becomes 350 when 720
  // is added.
  const Case cases[] = {
      {{0, 0, 0}, {0, 0, 0}},           {{0, -0.5f, 0}, {0, 359.5f, 0}},
      {{-30, -10, 55}, {330, 350, 55}}, {{10, 740, -370}, {10, 20, 350}},
      {{-2, 0, 0}, {358, 0, 0}},        {{0, 0, -0.25f}, {0, 0, 359.75f}},
      {{45, 180, 0}, {45, 180, 0}},
  };
  for (const auto& c : cases) {
    const vec3 e = euler_angles(from_euler(c.in));
    // near_vec does not wrap angles, so reading 359.999 where 0 is expected fails.
    EXPECT_TRUE(near_vec(e, c.expected, 2e-3f)) << c.in.x << " " << c.in.y << " " << c.in.z;
  }
  // An unrotated axis reads exactly 0, never 360 or a float crumb.
  EXPECT_EQ(euler_angles(quat(1, 0, 0, 0)), vec3(0.0f));
  EXPECT_EQ(euler_angles(from_euler(0, 37, 0)).x, 0.0f);
  EXPECT_EQ(euler_angles(from_euler(0, 37, 0)).z, 0.0f);
}

TEST(Rotations, EulerReadBackNearThreeSixtyStaysBelowIt) {
  // A heading just left of straight ahead reads just under 360: the game accepts |h| < 3 or h >
  // 357.
  for (float yaw : {-0.001f, -0.01f, -1.0f, -2.99f, 359.999f}) {
    const float h = euler_angles(from_euler(0, yaw, 0)).y;
    EXPECT_GE(h, 0.0f) << yaw;
    EXPECT_LT(h, 360.0f) << yaw;
    // 360 is added first because fmod keeps the sign of its dividend: -2.99 alone would stay
    // -2.99, but 357.01 comes out this way. For 359.999 the sum 719.999 folds back to 359.999.
    EXPECT_NEAR(h, std::fmod(yaw + 360.0f, 360.0f), 2e-3f) << yaw;
  }
}

TEST(Rotations, EulerRoundTripsIncludingPitchNearNinety) {
  std::vector<float> pitches = {0,      12,      45,     89,      89.9f, 89.99f, 89.999f,
                                90,     90.001f, 90.01f, 91,      135,   180,    -45,
                                -89.9f, -89.99f, -90,    -90.01f, 270,   269.99f};
  const float others[] = {0, 17, -33, 90, 179, -179, 250, 359.5f};
  for (float p : pitches) {
    for (float y : others) {
      for (float r : others) {
        const quat q = from_euler(p, y, r);
        const vec3 e = euler_angles(q);
        for (int i = 0; i < 3; ++i) {
          EXPECT_GE(e[i], 0.0f);
          EXPECT_LT(e[i], 360.0f);
        }
        // Pitch reads within [-90, 90], folded into [0, 90] and [270, 360).
        EXPECT_TRUE(e.x <= 90.0f + 1e-3f || e.x >= 270.0f - 1e-3f) << e.x;
        // Rotations are compared, not angles, because a pitch past 90 reads back as another
        // triple: (135, 0, 0) is the same turn as (45, 180, 180).
        EXPECT_TRUE(same_rotation(from_euler(e), q)) << p << " " << y << " " << r;
      }
    }
  }
}

// At pitch 90 or -90, yaw and roll turn about the same vertical axis, so only their combination
// can be recovered: 30 - 20 = 10 at pitch 90, and 30 + 20 = 50 at pitch -90. The read-back puts
// all of it into yaw and leaves roll at 0.
TEST(Rotations, GimbalLockPutsTheFreeTurnIntoYaw) {
  const vec3 up_e = euler_angles(from_euler(90, 30, 20));
  EXPECT_NEAR(up_e.x, 90, 1e-3f);
  EXPECT_NEAR(up_e.y, 10, 1e-2f);
  EXPECT_NEAR(up_e.z, 0, 1e-2f);
  const vec3 down_e = euler_angles(from_euler(-90, 30, 20));
  EXPECT_NEAR(down_e.x, 270, 1e-3f);
  EXPECT_NEAR(down_e.y, 50, 1e-2f);
  EXPECT_NEAR(down_e.z, 0, 1e-2f);
}

TEST(Rotations, LookRotation) {
  // No direction: identity, exactly.
  EXPECT_EQ(look_rotation(vec3(0.0f)), quat(1, 0, 0, 0));
  // Not zero, but so short that it counts as no direction.
  EXPECT_EQ(look_rotation(vec3(1e-7f, 0, 0)), quat(1, 0, 0, 0));
  EXPECT_TRUE(same_rotation(look_rotation(world_forward), quat(1, 0, 0, 0)));
  EXPECT_TRUE(same_rotation(look_rotation(vec3(3, 0, 0)), from_euler(0, 90, 0)));
  EXPECT_TRUE(same_rotation(look_rotation(vec3(0, 0, -1)), from_euler(0, 180, 0)));

  const vec3 dir = glm::normalize(vec3(1, 0.5f, -2));
  const quat q = look_rotation(dir);
  EXPECT_TRUE(near_vec(q * world_forward, dir));
  EXPECT_NEAR(dot(q * world_right, world_up), 0.0f, 1e-6f);  // no roll
  // A level right axis would also fit an upside-down result; this rules that out.
  EXPECT_GT((q * world_up).y, 0.0f);

  // Forward along up: still a proper rotation that faces it.
  for (const vec3& f : {vec3(0, 1, 0), vec3(0, -5, 0)}) {
    // Forward and up are parallel, so their cross product is zero and gives no right axis.
    // Normalising it would yield NaN, which the finite and unit-length checks catch.
    const quat v = look_rotation(f);
    EXPECT_TRUE(finite(v));
    EXPECT_NEAR(glm::length(v), 1.0f, 1e-6f);
    EXPECT_TRUE(near_vec(v * world_forward, glm::normalize(f)));
  }
  // A custom up.
  const quat side = look_rotation(world_right, vec3(0, 0, 1));
  EXPECT_TRUE(near_vec(side * world_forward, world_right));
  EXPECT_TRUE(near_vec(side * world_up, vec3(0, 0, 1)));
}

TEST(Rotations, AngleAxisAndFromTo) {
  EXPECT_EQ(angle_axis(45, vec3(0.0f)), quat(1, 0, 0, 0));
  EXPECT_TRUE(same_rotation(angle_axis(90, vec3(0, 2, 0)), from_euler(0, 90, 0)));

  struct Case {
    vec3 a, b;
  };
  // Opposite vectors have endless half turns between them, so the loop checks only where the first
  // vector lands, not which axis was chosen.
  const Case cases[] = {
      {world_right, world_up},
      {world_forward, -world_forward},
      {world_up, -world_up},
      {world_right, -world_right},
      {vec3(1, 2, 3), vec3(-3, 0.5f, 2)},
      {vec3(0, 0, 2), vec3(0, 0, 7)},
  };
  for (const auto& c : cases) {
    const quat q = from_to_rotation(c.a, c.b);
    EXPECT_TRUE(finite(q));
    EXPECT_TRUE(near_vec(q * glm::normalize(c.a), glm::normalize(c.b)));
  }
  EXPECT_EQ(from_to_rotation(vec3(0.0f), world_up), quat(1, 0, 0, 0));
}

TEST(Rotations, RotateTowardsStepsAndLandsExactly) {
  const quat from(1, 0, 0, 0);
  const quat to = from_euler(0, 90, 0);
  const quat step = rotate_towards(from, to, 30);
  EXPECT_NEAR(angle(from, step), 30, 1e-3f);
  EXPECT_NEAR(angle(step, to), 60, 1e-3f);
  // A step larger than the 90 degrees left must not overshoot; the result equals the target
  // exactly.
  EXPECT_EQ(rotate_towards(from, to, 100), to);
  quat q = from;
  int steps = 0;
  // Turns of 25, 25, 25 and the last 15 make four steps. The exact != ends the loop only if the
  // last step lands on the target itself; the cap of 10 stops it otherwise.
  while (q != to && steps < 10) {
    q = rotate_towards(q, to, 25);
    ++steps;
  }
  EXPECT_EQ(q, to);
  EXPECT_EQ(steps, 4);
}

TEST(Rotations, InterpolationClampsAndTakesTheShortArc) {
  const quat a(1, 0, 0, 0);
  const quat b = from_euler(0, 90, 0);
  EXPECT_TRUE(same_rotation(slerp(a, b, 0.5f), from_euler(0, 45, 0)));
  EXPECT_TRUE(same_rotation(slerp(a, b, 2.0f), b));
  EXPECT_TRUE(same_rotation(slerp(a, b, -1.0f), a));
  // Without the clamp, t = 2 carries on past b to twice 90 degrees.
  EXPECT_TRUE(same_rotation(slerp_unclamped(a, b, 2.0f), from_euler(0, 180, 0)));
  EXPECT_TRUE(same_rotation(lerp(a, b, 0.5f), from_euler(0, 45, 0)));
  EXPECT_TRUE(same_rotation(lerp(a, b, 3.0f), b));
  // 350 degrees of yaw stored as the negated quaternion: half way is -5, not 175.
  const quat far = -from_euler(0, 350, 0);
  EXPECT_TRUE(same_rotation(slerp(a, far, 0.5f), from_euler(0, -5, 0)));
  EXPECT_TRUE(same_rotation(lerp(a, far, 0.5f), from_euler(0, -5, 0)));
}

TEST(Rotations, AngleBetweenRotations) {
  EXPECT_NEAR(angle(quat(1, 0, 0, 0), from_euler(0, 90, 0)), 90, 1e-3f);
  EXPECT_NEAR(angle(from_euler(10, 20, 30), -from_euler(10, 20, 30)), 0, 1e-3f);
  // 200 degrees one way is 160 the other, and the smaller is expected.
  EXPECT_NEAR(angle(from_euler(0, 0, 0), from_euler(0, 200, 0)), 160, 1e-3f);
  // Small angles stay accurate.
  EXPECT_NEAR(angle(quat(1, 0, 0, 0), angle_axis(0.001f, world_up)), 0.001f, 2e-5f);
}

TEST(Rotations, InverseUndoes) {
  const quat q = from_euler(20, -70, 33);
  EXPECT_TRUE(same_rotation(q * inverse(q), quat(1, 0, 0, 0)));
  const vec3 v(1, 2, 3);
  EXPECT_TRUE(near_vec(inverse(q) * rotate(q, v), v));
  // Compared exactly, so rotate must give the same floats as the operator, not just a close
  // result.
  EXPECT_EQ(rotate(q, v), q * v);
}

}  // namespace
}  // namespace eng
