// Gradient noise: 0.5 on the lattice, inside [0, 1], smooth, and pinned to stored values so the
// terrain of a level never changes under our feet.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/math/noise.h"

namespace eng {
namespace {

// Checks perlin(x, y) purely through its return value, with no state shared between tests. Lattice
// points, fixed samples, a dense sweep, cell borders and the repeat distance are checked
// separately. The lattice comparison is exact, also for negative coordinates and around 256.
TEST(Noise, HalfOnLatticePoints) {
  const float points[][2] = {{0, 0}, {1, 0}, {-3, 7}, {255, 256}, {1000, -1000}, {-1, -1}};
  for (const auto& p : points) EXPECT_EQ(perlin(p[0], p[1]), 0.5f) << p[0] << ", " << p[1];
}

TEST(Noise, StoredValues) {
  struct Case {
    float x, y, expected;
  };
  const Case cases[] = {
      {0.3f, 0.7f, 0.602581203f},
      {12.25f, -3.5f, 0.728393555f},
      {-100.1f, 42.42f, 0.685689688f},
      {1000.5f, 0.125f, 0.554473877f},
  };
  for (const auto& c : cases) EXPECT_FLOAT_EQ(perlin(c.x, c.y), c.expected) << c.x << ", " << c.y;
}

TEST(Noise, StaysInRangeAndVaries) {
  // Each starts at the opposite end of the range, so the first sample replaces both.
  float lo = 1.0f, hi = 0.0f;
  for (float x = -20.0f; x < 20.0f; x += 0.173f) {
    for (float y = -20.0f; y < 20.0f; y += 0.191f) {
      const float n = perlin(x, y);
      ASSERT_GE(n, 0.0f);
      ASSERT_LE(n, 1.0f);
      lo = std::min(lo, n);
      hi = std::max(hi, n);
    }
  }
  EXPECT_LT(lo, 0.25f);
  EXPECT_GT(hi, 0.75f);
}

TEST(Noise, ContinuousAcrossCellBorders) {
  for (int k = -5; k <= 5; ++k) {
    for (float y : {0.1f, 0.5f, 2.7f}) {
      const float x = static_cast<float>(k);
      // The two samples lie 0.002 apart, so a difference above 0.01 means a jump at the border.
      EXPECT_NEAR(perlin(x - 1e-3f, y), perlin(x + 1e-3f, y), 1e-2f) << x << ", " << y;
      EXPECT_NEAR(perlin(y, x - 1e-3f), perlin(y, x + 1e-3f), 1e-2f) << y << ", " << x;
    }
  }
}

TEST(Noise, RepeatsEvery256) {
  EXPECT_EQ(perlin(0.25f, 0.75f), perlin(256.25f, 0.75f));
  // 0.75 - 256 = -255.25, so this covers the repeat in y and on the negative side.
  EXPECT_EQ(perlin(0.25f, 0.75f), perlin(0.25f, -255.25f));
}

}  // namespace
}  // namespace eng
