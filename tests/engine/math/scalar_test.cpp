// Scalar rules the game's numbers depend on: clamped lerps, sign(0), ties-to-even rounding and the
// remainder that keeps the dividend's sign.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

#include "engine/math/math.h"

namespace eng {
namespace {

// Calls the scalar functions of the math header with literal arguments and compares the results,
// so the tests share no state and can run in any order. Most cases sit in small tables walked by a
// loop that prints the inputs on failure. Lerp3 serves two tables with different meanings: for
// lerp, t is the fraction and expected the value, while for inverse_lerp, t is the value to locate
// and expected the fraction. Loops in the wrapping and stepping tests check a range or an end
// point over many calls.
struct Lerp3 {
  float a, b, t, expected;
};

TEST(Scalars, LerpClampsT) {
  const Lerp3 cases[] = {
      {0, 10, 0.5f, 5}, {0, 10, -1, 0}, {0, 10, 2, 10}, {10, 0, 0.25f, 7.5f}, {-4, 4, 1.0001f, 4},
  };
  for (const auto& c : cases)
    EXPECT_FLOAT_EQ(lerp(c.a, c.b, c.t), c.expected) << c.a << " " << c.b << " " << c.t;
  // Extrapolates past the end, 0 + (10 - 0) * 2 = 20, where lerp would stop at 10.
  EXPECT_FLOAT_EQ(lerp_unclamped(0, 10, 2), 20);
  EXPECT_FLOAT_EQ(lerp_unclamped(0, 10, -0.5f), -5);
}

TEST(Scalars, InverseLerpClampsAndAcceptsReversedBounds) {
  // With reversed bounds the signs cancel: (20 - 25) / (10 - 25) = 1/3. A value of 30 gives 5 /
  // -15, which is negative and clamps to 0.
  const Lerp3 cases[] = {
      {0, 10, 5, 0.5f},
      {0, 10, -5, 0},
      {0, 10, 15, 1},
      // Reversed bounds, as in a fade from b + 20 down to b + 5.
      {25, 10, 20, 1.0f / 3.0f},
      {25, 10, 30, 0},
      {25, 10, 5, 1},
      // Equal bounds give 0 rather than NaN.
      {3, 3, 3, 0},
      {3, 3, 10, 0},
  };
  for (const auto& c : cases) {
    EXPECT_FLOAT_EQ(inverse_lerp(c.a, c.b, c.t), c.expected) << c.a << " " << c.b << " " << c.t;
  }
}

TEST(Scalars, ClampAndClamp01) {
  EXPECT_EQ(clamp(5.0f, 0.0f, 3.0f), 3.0f);
  EXPECT_EQ(clamp(-5.0f, 0.0f, 3.0f), 0.0f);
  EXPECT_EQ(clamp(7, 1, 5), 5);
  EXPECT_EQ(clamp01(1.5f), 1.0f);
  EXPECT_EQ(clamp01(-0.5f), 0.0f);
  EXPECT_EQ(clamp01(0.25f), 0.25f);
}

TEST(Scalars, AddSaturatedStopsAtTheIntLimits) {
  EXPECT_EQ(add_saturated(40, 2), 42);
  EXPECT_EQ(add_saturated(INT_MAX, 1), INT_MAX);
  EXPECT_EQ(add_saturated(INT_MAX - 1, 5), INT_MAX);
  EXPECT_EQ(add_saturated(INT_MAX, INT_MAX), INT_MAX);
  EXPECT_EQ(add_saturated(INT_MIN, -1), INT_MIN);
  // The exact sum fits in an int, so nothing is clamped even though both operands sit at a limit.
  EXPECT_EQ(add_saturated(INT_MIN, INT_MAX), -1);
  EXPECT_EQ(add_saturated(INT_MAX, -1), INT_MAX - 1);
}

TEST(Scalars, SignOfZeroIsPlusOne) {
  EXPECT_EQ(sign(0.0f), 1.0f);
  // Negative zero compares equal to zero, so a version that read the sign bit would give -1 and
  // fail here.
  EXPECT_EQ(sign(-0.0f), 1.0f);
  EXPECT_EQ(sign(2.5f), 1.0f);
  EXPECT_EQ(sign(-1e-30f), -1.0f);
  EXPECT_EQ(sign(-7.0f), -1.0f);
}

TEST(Scalars, RoundingTiesGoToEven) {
  struct Case {
    float x, expected;
  };
  // 2.5 lies midway between 2 and 3 and goes to the even 2, where std::round would give 3. 3.5
  // goes to 4 under both rules.
  const Case cases[] = {
      {0.5f, 0},
      {1.5f, 2},
      {2.5f, 2},
      {3.5f, 4},
      {4.5f, 4},
      {-0.5f, -0},
      {-1.5f, -2},
      {-2.5f, -2},
      // Near-ties are not ties.
      {2.4999998f, 2},
      {2.5000002f, 3},
      {0.49999997f, 0},
      {-0.49999997f, 0},
      // Already whole, including values where every float is whole.
      {7.0f, 7},
      {8388609.0f, 8388609.0f},
      {1e10f, 1e10f},
  };
  // EXPECT_EQ treats 0.0 and -0.0 as equal, so the sign of a zero result is not checked here.
  for (const auto& c : cases) EXPECT_EQ(round_half_even(c.x), c.expected) << c.x;
  EXPECT_EQ(round_to_int(2.5f), 2);
  EXPECT_EQ(round_to_int(-3.5f), -4);
  EXPECT_EQ(round_to_int(6.5f), 6);
  EXPECT_EQ(round_to_int(6.51f), 7);
  // Converting an out-of-range float to int is undefined in C++, so large values must pin to the
  // limits and NaN must have a fixed answer.
  EXPECT_EQ(round_to_int(1e20f), INT_MAX);
  EXPECT_EQ(round_to_int(-1e20f), INT_MIN);
  EXPECT_EQ(round_to_int(std::numeric_limits<float>::quiet_NaN()), 0);
}

TEST(Scalars, RemainderKeepsTheDividendsSign) {
  EXPECT_FLOAT_EQ(fmod_keep_sign(-0.5f, 2), -0.5f);
  EXPECT_FLOAT_EQ(fmod_keep_sign(5.5f, 2), 1.5f);
  // The quotient is truncated towards zero: -5.5 = -2 * 2 - 1.5.
  EXPECT_FLOAT_EQ(fmod_keep_sign(-5.5f, 2), -1.5f);
  EXPECT_FLOAT_EQ(fmod_keep_sign(5.5f, -2), 1.5f);
}

TEST(Scalars, WrapTimeFixesNegativeRemaindersIntoTheLoop) {
  struct Case {
    float t, length, expected;
  };
  // For -7.25 in a loop of 3 the remainder is -1.25, and adding 3 gives 1.75. For -1e-9 that same
  // addition rounds to exactly 2 in float, which lies outside the half-open range.
  const Case cases[] = {
      {-0.5f, 2, 1.5f},
      {4.5f, 2, 0.5f},
      {2, 2, 0},
      {-2, 2, 0},
      {0, 2, 0},
      {1.25f, 2, 1.25f},
      {-7.25f, 3, 1.75f},
      // A remainder a hair below zero must not come back as the length itself.
      {-1e-9f, 2, 0},
      // A loop of no length has one place to be.
      {5, 0, 0},
      {5, -1, 0},
  };
  for (const auto& c : cases) {
    const float w = wrap_time(c.t, c.length);
    EXPECT_FLOAT_EQ(w, c.expected) << c.t << " mod " << c.length;
    // The remainder of -2 by 2 is -0.0, which passes the equality check above, so the sign bit is
    // tested separately.
    EXPECT_FALSE(std::signbit(w)) << c.t << " mod " << c.length;
  }
  for (float t = -50.0f; t < 50.0f; t += 0.37f) {
    const float w = wrap_time(t, 1.3f);
    EXPECT_GE(w, 0.0f) << t;
    EXPECT_LT(w, 1.3f) << t;
  }
}

TEST(Scalars, PingPongBounces) {
  EXPECT_FLOAT_EQ(ping_pong(0.5f, 1), 0.5f);
  EXPECT_FLOAT_EQ(ping_pong(1.5f, 1), 0.5f);
  EXPECT_FLOAT_EQ(ping_pong(2.25f, 1), 0.25f);
  // The motion repeats every 2 * length: -0.25 wraps to 1.75, and the way back gives 2 - 1.75 =
  // 0.25.
  EXPECT_FLOAT_EQ(ping_pong(-0.25f, 1), 0.25f);
}

TEST(Scalars, MoveTowardsLandsExactlyOnTheTarget) {
  EXPECT_EQ(move_towards(0.0f, 10.0f, 3.0f), 3.0f);
  EXPECT_EQ(move_towards(0.0f, -10.0f, 3.0f), -3.0f);
  EXPECT_EQ(move_towards(9.0f, 10.0f, 3.0f), 10.0f);
  EXPECT_EQ(move_towards(4.0f, 4.0f, 0.0f), 4.0f);
  // Stepping repeatedly ends on the target bit for bit, not one rounding error short of it.
  float x = 0.1f;
  const float target = 0.7f;
  int steps = 0;
  // The cap turns a step that never reaches the target into a failure instead of an endless loop.
  // The gap is 0.6 / 0.07 = 8.57 steps, so the ninth lands.
  while (x != target && steps < 100) {
    x = move_towards(x, target, 0.07f);
    ++steps;
  }
  EXPECT_EQ(x, target);
  EXPECT_LE(steps, 9);
}

TEST(Scalars, Approximately) {
  EXPECT_TRUE(approximately(1.0f, 1.0f + 1e-7f));
  EXPECT_FALSE(approximately(1.0f, 1.0001f));
  // The tolerance grows with the operands: 0.5 passes at a million, while 0.0001 fails at 1.
  EXPECT_TRUE(approximately(1e6f, 1e6f + 0.5f));
  EXPECT_TRUE(approximately(0.0f, 1e-7f));
  EXPECT_FALSE(approximately(0.0f, 1e-5f));
}

TEST(Scalars, DeltaAngleTakesTheShortWay) {
  struct Case {
    float from, to, expected;
  };
  // Results lie in [-180, 180), so an exact half turn reads -180. From 10 to 350 is 340, less a
  // full turn, -20.
  const Case cases[] = {{10, 350, -20}, {350, 10, 20},  {0, 180, -180},
                        {0, 540, -180}, {30, -30, -60}, {0, 90, 90}};
  for (const auto& c : cases)
    EXPECT_FLOAT_EQ(delta_angle(c.from, c.to), c.expected) << c.from << " -> " << c.to;
}

}  // namespace
}  // namespace eng
