// The timing bake on motions small enough to work out by hand: a wall across the lane for part of
// a 2 s loop, met by a runner going a steady 10 units a second. Its body (radius 0.35) touches a
// wall 1 deep at the zone's origin from depth -0.85 to 0.85, so a runner setting off from -5 is in
// the wall's way from 0.415 s to 0.585 s after it starts; the windows must hold exactly the starts
// that keep that stretch clear of the wall, less the bake's margin, and never a start more.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/anim/clip.h"
#include "engine/math/curve.h"
#include "tools/generators/obstacle_bake.h"

namespace {

using eng::vec3;
using obstacle_bake::Box;
using obstacle_bake::Window;

obstacle_bake::Runner steady_runner() {
  obstacle_bake::Runner r;
  r.min_speed = 10.0f;
  r.max_speed = 10.0f;
  r.speed_curve = eng::Curve::constant(1.0f);
  return r;
}

Box wall(float x, float width) {
  Box b;
  b.pose = eng::trs({x, 0.9f, 0.0f}, eng::quat(1, 0, 0, 0), vec3(1.0f));
  b.size = {width, 1.8f, 1.0f};
  return b;
}

// The wall stands while the loop time is in [from, to).
obstacle_bake::Motion wall_between(float from, float to, float x = 0.0f, float width = 7.0f) {
  return [=](float t, std::vector<Box>& out) {
    if (t >= from && t < to) out.push_back(wall(x, width));
  };
}

obstacle_bake::Setup steady_setup(float lane_x = 0.0f) {
  obstacle_bake::Setup s;
  s.loop_length = 2.0f;
  s.lane_x = lane_x;
  s.start_z = {-5.0f};
  s.end_z = 2.0f;
  s.world_speeds = {1.0f};
  s.speed_factors = {1.0f};
  s.start_delay_frames = {0};
  return s;
}

struct Case {
  const char* what;
  float from, to;  // when the wall stands
  float animation_speed;
  std::vector<float> starts;
  std::vector<Window> expected;  // exact, margin included
};

// The bake steps its starts and samples the motion in 1/120 s and 1/240 s, and rounds every
// doubt towards "blocked": its windows may come out a little narrower than the exact ones, never
// wider.
constexpr float kSlack = 0.025f;

TEST(ObstacleBake, WindowsAreTheStartsThatMissTheWall) {
  const std::vector<Case> cases = {
      {"wall in the first half", 0.0f, 1.0f, 1.0f, {-5.0f}, {{0.635f, 1.365f}}},
      {"wall in the second half: the window runs over the loop's end",
       1.0f,
       2.0f,
       1.0f,
       {-5.0f},
       {{0.0f, 0.365f}, {1.635f, 2.0f}}},
      {"the loop played twice as fast", 0.0f, 1.0f, 2.0f, {-5.0f}, {{0.22f, 0.78f}}},
      {"two places to set off from: both must be safe",
       0.0f,
       1.0f,
       1.0f,
       {-5.0f, -3.0f},
       {{0.835f, 1.365f}}},
      {"a gap too short to use once the margins are off", 0.0f, 1.7f, 1.0f, {-5.0f}, {}},
  };
  const obstacle_bake::Runner runner = steady_runner();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    obstacle_bake::Setup setup = steady_setup();
    setup.animation_speed = c.animation_speed;
    setup.start_z = c.starts;
    const std::vector<Window> got =
        obstacle_bake::safe_windows(wall_between(c.from, c.to), runner, setup);
    ASSERT_EQ(got.size(), c.expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
      const Window& e = c.expected[i];
      // The loop's own ends stay where they are; real edges may only move inwards.
      if (e.start == 0.0f)
        EXPECT_EQ(got[i].start, 0.0f);
      else {
        EXPECT_GE(got[i].start, e.start - 1e-4f);
        EXPECT_LE(got[i].start, e.start + kSlack);
      }
      if (e.end == setup.loop_length)
        EXPECT_EQ(got[i].end, setup.loop_length);
      else {
        EXPECT_LE(got[i].end, e.end + 1e-4f);
        EXPECT_GE(got[i].end, e.end - kSlack);
      }
    }
  }
}

TEST(ObstacleBake, ALaneTheBoxNeverReachesIsSafeAllLoop) {
  // A wall over the right half of the road only: the middle lane's body (out to x = 0.35) misses a
  // wall from x = 0.5 on, the right lane's does not.
  const obstacle_bake::Motion motion = wall_between(0.0f, 1.0f, 2.0f, 3.0f);
  const obstacle_bake::Runner runner = steady_runner();
  const std::vector<Window> middle =
      obstacle_bake::safe_windows(motion, runner, steady_setup(0.0f));
  ASSERT_EQ(middle.size(), 1u);
  EXPECT_EQ(middle[0].start, 0.0f);
  EXPECT_EQ(middle[0].end, 2.0f);
  EXPECT_EQ(obstacle_bake::safe_windows(motion, runner, steady_setup(1.5f)).size(), 1u);
  EXPECT_LT(obstacle_bake::safe_windows(motion, runner, steady_setup(1.5f))[0].end, 2.0f);
}

TEST(ObstacleBake, TheReachOfATurnedBoxMatchesABruteForceSearch) {
  // The body's axis at each depth, tried point by point against the box grown by the radius along
  // its own axes: the depths where some point is inside are the reach.
  const obstacle_bake::Runner runner = steady_runner();
  struct Turned {
    vec3 position, euler, size;
    float lane;
  };
  const std::vector<Turned> boxes = {
      {{0.3f, 1.2f, 0.4f}, {0, 0, 35}, {2.0f, 0.9f, 0.12f}, 0.0f},    // a swinging blade, tilted
      {{3.0f, 1.3f, 2.0f}, {0, 50, 0}, {6.4f, 0.06f, 0.34f}, -1.5f},  // an arm turned about y
      {{0.0f, 2.6f, 0.0f}, {20, 0, 0}, {7.6f, 1.4f, 2.0f}, 1.5f},     // a block tipped forward
      {{0.0f, 3.5f, 0.0f}, {0, 0, 0}, {7.6f, 1.4f, 2.0f}, 0.0f},      // a block over the heads
  };
  for (const Turned& t : boxes) {
    Box b;
    b.pose = eng::trs(t.position, eng::from_euler(t.euler), vec3(1.0f));
    b.size = t.size;
    const eng::mat4 to_box = eng::inverse(b.pose);
    const vec3 half = t.size * 0.5f + vec3(runner.radius);
    bool any = false;
    float lo = 1e9f, hi = -1e9f;
    for (float z = -8.0f; z <= 8.0f; z += 0.005f)
      for (float y = runner.radius; y <= runner.height - runner.radius; y += 0.005f) {
        const vec3 p = eng::multiply_point(to_box, {t.lane, y, z});
        if (std::abs(p.x) <= half.x && std::abs(p.y) <= half.y && std::abs(p.z) <= half.z) {
          any = true;
          lo = std::min(lo, z);
          hi = std::max(hi, z);
          break;
        }
      }
    float z0 = 0.0f, z1 = 0.0f;
    const bool reached = obstacle_bake::blocked_range(b, t.lane, runner, z0, z1);
    ASSERT_EQ(reached, any) << t.position.y;
    if (!any) continue;
    EXPECT_NEAR(z0, lo, 0.01f);
    EXPECT_NEAR(z1, hi, 0.01f);
  }
}

TEST(ObstacleBake, AClipThatKeysAnObjectTheHierarchyLacksIsRefused) {
  eng::AnimationClip clip("obstacles/test_loop");
  clip.set_length(2.0f);
  clip.set_wrap_mode(eng::WrapMode::Loop);
  ASSERT_TRUE(clip.add_curve("Arm/Blade", "position.x", eng::Curve::linear(0, 0, 2, 1)));
  const std::vector<obstacle_bake::ClipPose::Node> nodes = {{"Saw", -1, {}, {}},
                                                            {"Arm", 0, {}, {}}};
  const obstacle_bake::ClipPose pose(nodes, 0, clip);
  EXPECT_FALSE(pose.ok());
  EXPECT_NE(pose.error().find("Arm/Blade"), std::string::npos) << pose.error();

  const std::vector<obstacle_bake::ClipPose::Node> fixed = {
      {"Saw", -1, {}, {}}, {"Arm", 0, {}, {}}, {"Blade", 1, {0, 2, 0}, {}}};
  const obstacle_bake::ClipPose ok(fixed, 0, clip);
  EXPECT_TRUE(ok.ok()) << ok.error();
  // Half way through the loop the keyed axis is at 0.5 and the unkeyed ones stay as authored.
  const vec3 p = eng::multiply_point(ok.to_zone(2, 1.0f), vec3(0.0f));
  EXPECT_NEAR(p.x, 0.5f, 1e-5f);
  EXPECT_NEAR(p.y, 2.0f, 1e-5f);
}

}  // namespace
