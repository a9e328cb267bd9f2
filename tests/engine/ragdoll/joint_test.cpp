// Joints: a hinge holds its body at the anchor and inside its limits, keeps doing so after a body
// is rebuilt, and locked axes stay locked.
#include <gtest/gtest.h>

#include "engine/physics/joint.h"
#include "physics_fixture.h"

namespace eng::test {
namespace {

class JointTest : public PhysicsTest {
 protected:
  // A kinematic anchor at (0, 3, 0) and a 1 m bar hanging from it along -y, hinged about x at
  // its top end (the body's centre is the bar's middle, so gravity swings it).
  void make_pendulum(vec3 lower, vec3 upper, JointKind kind = JointKind::Hinge) {
    anchor = object("Anchor", {0, 3, 0});
    anchor->add<SphereCollider>()->radius = 0.05f;
    anchor->add<Rigidbody>()->is_kinematic = true;
    bar = dynamic_box("Bar", {0, 2.5f, 0}, {0.1f, 1.0f, 0.1f});
    joint = bar->object()->add<Joint>();
    joint->anchor = {0, 0.5f, 0};
    joint->connected_body = anchor->get<Rigidbody>();
    joint->kind = kind;
    joint->angular_lower = lower;
    joint->angular_upper = upper;
  }
  float anchor_gap() const {
    return distance(bar->object()->transform_point(joint->anchor), anchor->position());
  }

  Object* anchor = nullptr;
  Rigidbody* bar = nullptr;
  Joint* joint = nullptr;
};

TEST_F(JointTest, HingeHoldsTheAnchorAndStaysInsideItsLimits) {
  make_pendulum({0, 0, 0}, {30, 0, 0});
  // Spin it hard both ways about x (and try to twist it about the locked axes).
  bar->set_angular_velocity({20, 5, 5});
  float lo = 1e9f, hi = -1e9f;
  for (int i = 0; i < 100; ++i) {
    steps(1);
    const vec3 a = joint->current_angles();
    lo = std::min(lo, a.x);
    hi = std::max(hi, a.x);
    ASSERT_NEAR(a.y, 0.0f, 3.0f) << "step " << i;
    ASSERT_NEAR(a.z, 0.0f, 3.0f) << "step " << i;
    ASSERT_LT(anchor_gap(), 0.03f) << "step " << i;
  }
  EXPECT_GT(hi, 25.0f);  // it did reach the upper limit
  EXPECT_LT(hi, 34.0f);
  EXPECT_GT(lo, -4.0f);
  // At rest it hangs at the lower limit, where gravity puts it.
  bar->set_angular_velocity({-20, 0, 0});
  steps(100);
  EXPECT_NEAR(joint->current_angles().x, 0.0f, 3.0f);
}

TEST_F(JointTest, KeepsHoldingAfterItsBodiesAreRebuilt) {
  make_pendulum({-60, 0, 0}, {60, 0, 0});
  steps(2);
  // Kinematic and back rebuilds the bar's simulated body; off and on the anchor's.
  bar->is_kinematic = true;
  steps(1);
  bar->is_kinematic = false;
  anchor->get<Rigidbody>()->set_enabled(false);
  steps(1);
  anchor->get<Rigidbody>()->set_enabled(true);
  bar->set_velocity({0, 0, 3});
  steps(50);
  EXPECT_LT(anchor_gap(), 0.03f);
  EXPECT_GT(bar->object()->position().y, 1.5f);  // hangs, not fallen away
}

TEST_F(JointTest, WithoutAConnectedBodyItHoldsToTheWorld) {
  make_pendulum({0, 0, 0}, {0, 0, 0}, JointKind::Fixed);
  joint->connected_body = nullptr;
  bar->object()->set_position({2, 5, 0});
  joint->capture_connected_frame();
  steps(50);
  expect_near(bar->object()->position(), {2, 5, 0}, 0.02f);
  EXPECT_NEAR(joint->current_angles().x, 0.0f, 2.0f);
  EXPECT_LT(angle(bar->object()->rotation(), quat(1, 0, 0, 0)), 2.0f);
}

}  // namespace
}  // namespace eng::test
