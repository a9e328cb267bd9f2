// Two-bone IK: the end reaches goals in reach, points at goals out of reach, bends towards the
// hint, follows the weights, and HandIK runs on each frame's fresh pose, after animation.
#include <gtest/gtest.h>

#include "anim_fixture.h"
#include "engine/anim/ik.h"

namespace eng::test {
namespace {

// Chest / Shoulder / Elbow / Hand: a 0.3 upper arm and a 0.25 forearm along +X.
struct Arm {
  // Plain pointers to objects made by the World, so an Arm is of no use once that World is gone.
  Object* chest;
  Object* upper;
  Object* lower;
  Object* end;

  // The bend is in degrees about Z. The upper arm stays at the chest's origin, so the shoulder is
  // at (0, 1.5, 0), and a straight arm puts the hand at (0.55, 1.5, 0).
  explicit Arm(World& w, float elbow_bend = 0.0f) {
    chest = w.create_object("Chest");
    chest->set_local_position({0, 1.5f, 0});
    upper = w.create_object("upper_arm.R", chest);
    lower = w.create_object("forearm.R", upper);
    end = w.create_object("hand.R", lower);
    lower->set_local_position({0.3f, 0, 0});
    end->set_local_position({0.25f, 0, 0});
    lower->set_local_rotation(from_euler(0, 0, elbow_bend));
  }
  // The shoulder in world space: solving turns the upper arm about this point and does not move
  // it.
  vec3 a() const { return upper->position(); }
};

TEST(TwoBoneIK, ReachesGoalsInReachAndKeepsBoneLengths) {
  // The hand can get between 0.05 (0.3 - 0.25) and 0.55 (0.3 + 0.25) from the shoulder. The goals
  // include a nearly straight arm at 0.54 and a tightly folded one at about 0.11.
  const vec3 goals[] = {{0.4f, 1.5f, 0.1f},  {0.1f, 1.2f, 0.3f},   {-0.2f, 1.7f, 0.2f},
                        {0.54f, 1.5f, 0.0f}, {0.0f, 1.45f, -0.1f}, {0.2f, 1.9f, -0.3f}};
  for (float bend : {0.0f, 40.0f}) {  // from a straight arm and from a bent one
    for (const vec3& goal : goals) {
      World w;
      Arm arm(w, bend);
      // Rotation weight 0 leaves the identity rotation unused. The hint matters for the straight
      // arm, which has no bend of its own to tell which way the elbow should go.
      solve_two_bone_ik(*arm.upper, *arm.lower, *arm.end, goal, quat(), 1.0f, 0.0f, vec3(0, -1, 0));
      const std::string what = "bend " + std::to_string(bend) + " goal " + std::to_string(goal.x) +
                               "," + std::to_string(goal.y) + "," + std::to_string(goal.z);
      EXPECT_LT(distance(arm.end->position(), goal), 1e-3f) << what;
      // The solver may only turn the bones; reaching the goal by moving or stretching one would
      // change these distances.
      EXPECT_NEAR(distance(arm.a(), arm.lower->position()), 0.3f, 1e-5f) << what;
      EXPECT_NEAR(distance(arm.lower->position(), arm.end->position()), 0.25f, 1e-5f) << what;
    }
  }
}

TEST(TwoBoneIK, PointsAtGoalsOutOfReach) {
  // The last goal is 0.56 from the shoulder, just 0.01 past full reach, where a solver is most
  // likely to miss the limit.
  for (const vec3& goal : {vec3(2, 1.5f, 1), vec3(-1, 3, 0), vec3(0, 1.5f, 0.56f)}) {
    World w;
    Arm arm(w, 25.0f);
    solve_two_bone_ik(*arm.upper, *arm.lower, *arm.end, goal, quat(), 1.0f, 0.0f);
    const vec3 towards = normalize_safe(goal - arm.a());
    EXPECT_LT(distance(normalize_safe(arm.end->position() - arm.a()), towards), 1e-3f);
    EXPECT_LT(distance(normalize_safe(arm.lower->position() - arm.a()), towards),
              1e-3f);  // straight
    // Fully stretched the arm is 0.3 + 0.25 = 0.55 long, however far away the goal is.
    EXPECT_NEAR(distance(arm.end->position(), arm.a()), 0.55f, 1e-4f);
  }
}

TEST(TwoBoneIK, TheElbowBendsTowardsTheHint) {
  // At 0.35 along X the elbow sits about 0.21 along the line and 0.21 off it, far enough out for
  // its direction to be clear. All the hints are at right angles to that line, so the elbow can
  // match them fully.
  const vec3 goal(0.35f, 1.5f, 0.0f);
  for (const vec3& hint : {vec3(0, 1, 0), vec3(0, -1, 0), vec3(0, 0, 1)}) {
    World w;
    Arm arm(w);
    solve_two_bone_ik(*arm.upper, *arm.lower, *arm.end, goal, quat(), 1.0f, 0.0f, hint);
    const vec3 line = normalize_safe(goal - arm.a());
    // Takes out the part along the shoulder-to-goal line, leaving only the direction in which the
    // elbow sticks out.
    const vec3 elbow = normalize_safe(project_on_plane(arm.lower->position() - arm.a(), line));
    EXPECT_GT(dot(elbow, hint), 0.999f) << hint.x << "," << hint.y << "," << hint.z;
    EXPECT_LT(distance(arm.end->position(), goal), 1e-3f);
  }
}

TEST(TwoBoneIK, WeightsBlendPositionAndRotation) {
  World w;
  Arm arm(w, 30.0f);
  // Read before solving, because a partial weight blends from the pose the arm has at the call.
  const vec3 start = arm.end->position();
  const vec3 goal(0.1f, 1.3f, 0.3f);
  const quat turn = from_euler(0, 90, 0);
  solve_two_bone_ik(*arm.upper, *arm.lower, *arm.end, goal, turn, 0.5f, 0.0f);
  EXPECT_LT(distance(arm.end->position(), lerp(start, goal, 0.5f)), 1e-3f);
  // Each solve starts from the pose the last one left, so the rotation and position to compare
  // with are taken again here.
  const quat before = arm.end->rotation();
  const vec3 at = arm.end->position();
  solve_two_bone_ik(*arm.upper, *arm.lower, *arm.end, goal, turn, 0.0f, 0.5f);
  EXPECT_LT(angle(arm.end->rotation(), slerp(before, turn, 0.5f)), 0.05f);
  // Compared exactly: with position weight 0 only the hand turns, about its own origin, so its
  // position must not shift even by rounding.
  EXPECT_EQ(arm.end->position(), at);
  solve_two_bone_ik(*arm.upper, *arm.lower, *arm.end, goal, turn, 1.0f, 1.0f);
  EXPECT_LT(angle(arm.end->rotation(), turn), 0.05f);
  EXPECT_LT(distance(arm.end->position(), goal), 1e-3f);
  // Zero weights leave the pose alone.
  const vec3 now = arm.end->position();
  const quat now_rot = arm.end->rotation();
  // The goal is far from the hand, so any leftover influence would show; the exact comparisons
  // demand an untouched pose.
  solve_two_bone_ik(*arm.upper, *arm.lower, *arm.end, vec3(1, 1, 1), quat(), 0.0f, 0.0f);
  EXPECT_EQ(arm.end->position(), now);
  EXPECT_EQ(arm.end->rotation(), now_rot);
}

TEST(HandIKTest, RunsAfterAnimationEveryFrameWithTheHintInChestSpace) {
  World w;
  Arm arm(w);
  // The chest faces along -X (turned 180 degrees), and the arm swings by animation every frame.
  arm.chest->set_local_rotation(from_euler(0, 180, 0));
  auto* player = arm.chest->add<ClipPlayer>();
  auto swing = make_clip("swing", 1.0f);
  // The key moves the upper arm each frame, so the arm has to be solved again each time and cannot
  // keep last frame's answer.
  curve(*swing, "upper_arm.R", "rotation.z", Curve::linear(0, -30, 1, 30));
  player->add_clip(swing);
  player->clip = "swing";
  player->play();
  Object* bar = w.create_object("Bar");
  // About 0.39 from the shoulder, so within reach, and on the -X side where the turned chest
  // points the arm.
  bar->set_position({-0.3f, 1.3f, 0.15f});
  bar->set_rotation(from_euler(0, 0, 45));
  auto* ik = arm.chest->add<HandIK>();
  ik->right.upper = arm.upper;
  ik->right.lower = arm.lower;
  ik->right.end = arm.end;
  ik->right.goal = bar;
  ik->right.hint = vec3(0, 0, 1);  // chest forward: world -Z here
  ik->set_weights(HandIK::Hand::Right, 1.0f, 1.0f);
  auto* probe = arm.chest->add<Gate>();
  int checked = 0;
  // Checks from the late hook of a component added after HandIK, so the solved pose is tested
  // within each frame.
  probe->late = [&](Gate&) {
    ++checked;
    EXPECT_LT(distance(arm.end->position(), bar->position()), 1e-3f);
    EXPECT_LT(angle(arm.end->rotation(), bar->rotation()), 0.05f);
    const vec3 line = normalize_safe(bar->position() - arm.a());
    const vec3 elbow = normalize_safe(project_on_plane(arm.lower->position() - arm.a(), line));
    // The hint is not at right angles to the arm's line here, so it is flattened onto the same
    // plane as the elbow before the two are compared.
    EXPECT_GT(dot(elbow, normalize_safe(project_on_plane(vec3(0, 0, -1), line))), 0.999f);
  };
  run_frames(w, 40);
  // Makes sure the checks in the callback really ran, once per frame.
  EXPECT_EQ(checked, 40);
  // At weight 0 the keyed bones show their clip pose again.
  ik->set_weights(HandIK::Hand::Right, 0.0f, 0.0f);
  // The probe's expectations hold only at full weight, so it is switched off before the next
  // frame.
  probe->late = nullptr;
  w.frame(kFrame);
  const float t = wrap_time(player->state("swing")->time(), 1.0f);
  // The linear curve gives -30 + 60t, for example 0 degrees at t = 0.5. Only the upper arm is
  // keyed, so only its rotation is compared.
  EXPECT_LT(angle(arm.upper->local_rotation(), from_euler(0, 0, -30 + 60 * t)), 0.05f);
}

}  // namespace
}  // namespace eng::test
