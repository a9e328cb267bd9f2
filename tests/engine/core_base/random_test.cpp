// The shared generator: a seed fixes the sequence (pinned against stored values, so a change of
// algorithm or of draw order shows up), integer ranges exclude the maximum, float ranges include
// both ends, and the geometric draws stay where they promise.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <map>
#include <set>
#include <vector>

#include "engine/core/random.h"

namespace eng {
namespace {

TEST(Random, SeedGivesTheStoredSequence) {
  Random r(12345);
  const std::uint32_t expected[] = {0x89f4befdu, 0x94e95a78u, 0x7a8293bcu, 0xf0f3ccf8u,
                                    0x4b9122d4u, 0x1e0a0912u, 0x56075c69u, 0xcd7786e3u};
  for (std::uint32_t e : expected) EXPECT_EQ(r.next_u32(), e);

  // The same pinning for the derived draws, in the order a level set-up would make them.
  Random level(2024);
  const int ints[] = {12, 31, 78, 3, 73, 72, 83, 7};
  for (int e : ints) EXPECT_EQ(level.range_int(0, 100), e);
  const float floats[] = {271.722046f, 293.752014f, 246.429321f,
                          24.5115662f, 195.826599f, -159.684631f};
  for (float e : floats) EXPECT_EQ(level.range_float(-360.0f, 360.0f), e);
  const float units[] = {0.860692739f, 0.015676083f, 0.924916148f, 0.454576939f};
  for (float e : units) EXPECT_EQ(level.value(), e);
  EXPECT_EQ(level.inside_unit_sphere(), vec3(-0.306990564f, 0.114500403f, 0.749396682f));
}

TEST(Random, ReseedingRestartsAndSeedsDiffer) {
  Random r(77);
  std::vector<std::uint32_t> first;
  for (int i = 0; i < 16; ++i) first.push_back(r.next_u32());
  r.seed(77);
  for (std::uint32_t v : first) EXPECT_EQ(r.next_u32(), v);
  Random other(78);
  int same = 0;
  for (std::uint32_t v : first) same += other.next_u32() == v ? 1 : 0;
  EXPECT_EQ(same, 0);
}

TEST(Random, StateSnapshotsRestoreTheSequence) {
  Random r(5);
  r.next_u32();
  const Random::State saved = r.state();
  const std::uint32_t a = r.next_u32();
  const std::uint32_t b = r.next_u32();
  r.set_state(saved);
  EXPECT_EQ(r.next_u32(), a);
  EXPECT_EQ(r.next_u32(), b);
  // An all-zero state would be stuck at zero for ever; it is refused in favour of seed 0.
  r.set_state({0, 0, 0, 0});
  EXPECT_EQ(r.state(), Random(0).state());
}

TEST(Random, IntegerRangesNeverReturnTheMaximum) {
  struct Case {
    int a, b;
  };
  // [1, count - 1) shuffles, [0, count) picks, [1, 6) and a span across zero.
  const Case cases[] = {{0, 2}, {1, 6}, {1, 9}, {0, 3}, {-3, 3}, {-360, 360}};
  Random r(1);
  for (const auto& c : cases) {
    std::set<int> seen;
    for (int i = 0; i < 20000; ++i) {
      const int v = r.range_int(c.a, c.b);
      ASSERT_GE(v, c.a);
      ASSERT_LT(v, c.b);
      seen.insert(v);
    }
    EXPECT_EQ(static_cast<int>(seen.size()), c.b - c.a) << "[" << c.a << ", " << c.b << ")";
  }
}

TEST(Random, EmptyIntegerRangeGivesTheMinimum) {
  Random r(3);
  EXPECT_EQ(r.range_int(5, 5), 5);
  EXPECT_EQ(r.range_int(5, 3), 5);
  EXPECT_EQ(r.range_int(0, 1), 0);
  for (int i = 0; i < 1000; ++i) {
    const int v = r.range_int(INT_MIN, INT_MAX);
    ASSERT_LT(v, INT_MAX);
  }
}

TEST(Random, IntegerRangesAreEven) {
  Random r(9);
  std::map<int, int> counts;
  const int draws = 60000;
  for (int i = 0; i < draws; ++i) ++counts[r.range_int(0, 6)];
  for (const auto& [value, n] : counts) EXPECT_NEAR(n, draws / 6, draws / 6 / 20) << value;
}

TEST(Random, RawBitsMapOntoBothEndsOfTheUnitRange) {
  EXPECT_EQ(Random::unit_from_bits(0u), 0.0f);
  EXPECT_EQ(Random::unit_from_bits(0xffffffffu), 1.0f);
  EXPECT_EQ(Random::unit_from_bits(0x000000ffu), 0.0f);  // only the top 24 bits count
  EXPECT_EQ(Random::unit_exclusive_from_bits(0u), 0.0f);
  EXPECT_EQ(Random::unit_exclusive_from_bits(0xffffffffu), 1.0f - 1.0f / 16777216.0f);
  EXPECT_LT(Random::unit_exclusive_from_bits(0xffffffffu), 1.0f);
}

TEST(Random, FloatRangesReachBothEndsExactly) {
  struct Case {
    float a, b;
  };
  // The game's literal ranges, ranges whose upper end a + (b - a) * 1 misses by a rounding step
  // (-38.32..11.6 gives 11.5999985, -49.14..3.03 gives 3.02999878), and a reversed one.
  const Case cases[] = {{0.3f, 0.4f},     {20, 30},         {0.9f, 1.15f},    {0.5f, 1.5f},
                        {1.2f, 2},        {0.05f, 0.1f},    {40, 60},         {-360, 360},
                        {-38.32f, 11.6f}, {-49.14f, 3.03f}, {-36.7f, 38.07f}, {1e-8f, 1e8f},
                        {1, -1}};
  const float top = Random::unit_from_bits(0xffffffffu);
  const float almost = Random::unit_from_bits(0xfffffeffu);
  for (const auto& c : cases) {
    EXPECT_EQ(Random::range_from_unit(c.a, c.b, Random::unit_from_bits(0u)), c.a)
        << c.a << ".." << c.b;
    EXPECT_EQ(Random::range_from_unit(c.a, c.b, top), c.b) << c.a << ".." << c.b;
    const float v = Random::range_from_unit(c.a, c.b, almost);
    EXPECT_GE(v, std::min(c.a, c.b));
    EXPECT_LE(v, std::max(c.a, c.b));
  }
}

TEST(Random, TinyFloatRangeDrawsBothEnds) {
  // Two adjacent floats: every draw is one end or the other, and both come up.
  const float a = 1.0f;
  const float b = std::nextafter(1.0f, 2.0f);
  Random r(11);
  int low = 0, high = 0;
  for (int i = 0; i < 1000; ++i) {
    const float v = r.range_float(a, b);
    ASSERT_TRUE(v == a || v == b) << v;
    (v == a ? low : high)++;
  }
  EXPECT_GT(low, 100);
  EXPECT_GT(high, 100);
}

TEST(Random, UnitDrawsStayInTheirIntervals) {
  Random r(13);
  for (int i = 0; i < 100000; ++i) {
    const float v = r.value();
    ASSERT_GE(v, 0.0f);
    ASSERT_LE(v, 1.0f);
    const float e = r.value_exclusive();
    ASSERT_GE(e, 0.0f);
    ASSERT_LT(e, 1.0f);
    const float f = r.range_float(0.3f, 0.4f);
    ASSERT_GE(f, 0.3f);
    ASSERT_LE(f, 0.4f);
  }
}

TEST(Random, GeometricDraws) {
  Random r(21);
  vec3 sphere_sum(0.0f);
  vec2 circle_sum(0.0f);
  std::set<int> quadrants;
  const int n = 20000;
  for (int i = 0; i < n; ++i) {
    const vec3 s = r.inside_unit_sphere();
    ASSERT_LE(dot(s, s), 1.0f);
    sphere_sum += s;
    const vec2 c = r.inside_unit_circle();
    ASSERT_LE(dot(c, c), 1.0f);
    circle_sum += c;
    const vec3 u = r.on_unit_sphere();
    ASSERT_NEAR(magnitude(u), 1.0f, 1e-6f);
    const vec3 h = r.horizontal_direction();
    ASSERT_EQ(h.y, 0.0f);
    ASSERT_NEAR(magnitude(h), 1.0f, 1e-6f);
    quadrants.insert((h.x >= 0 ? 1 : 0) + (h.z >= 0 ? 2 : 0));
  }
  // Centred on the origin, not bunched in a corner.
  EXPECT_LT(magnitude(sphere_sum / static_cast<float>(n)), 0.02f);
  EXPECT_LT(magnitude(circle_sum / static_cast<float>(n)), 0.02f);
  EXPECT_EQ(quadrants.size(), 4u);
}

TEST(Random, SharedGeneratorIsResetForEveryoneBySeeding) {
  Random& shared = shared_random();
  EXPECT_EQ(&shared, &shared_random());
  // The track builder and the menu picture both seed with the level and draw in the same order.
  auto track_builder = [] { return shared_random().range_int(1, 9); };
  auto menu_picture = [] { return shared_random().range_int(1, 9); };
  shared_random().seed(42);
  const int a1 = track_builder(), a2 = track_builder(), a3 = track_builder();
  shared_random().seed(42);
  EXPECT_EQ(menu_picture(), a1);
  EXPECT_EQ(menu_picture(), a2);
  EXPECT_EQ(menu_picture(), a3);
}

}  // namespace
}  // namespace eng
