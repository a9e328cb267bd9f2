// Ragdolls over a runner-like skeleton: the humanoid description, snapping, falling and resting on
// the ground with the joints holding, a push, the blend back to the animated pose, and
// bit-identical runs.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/physics/ragdoll.h"
#include "physics_fixture.h"

namespace eng::test {
namespace {

constexpr int kRagdollLayer = 12;

// The runner's bones (names, order and rest positions as the body generator lays them out),
// under a root scaled 1.2, standing with its feet at `feet`.
Object* runner_skeleton(World& w, const vec3& feet) {
  Object* body = w.create_object("Runner");
  body->set_position(feet);
  Object* rig = w.create_object("metarig.067", body);
  rig->set_local_scale(vec3(1.2f));
  auto bone = [&](const char* name, Object* parent, vec3 at) {
    Object* o = w.create_object(name, parent);
    o->set_position(feet + at);
    return o;
  };
  Object* hips = bone("spine", rig, {0, 0.95f, 0});
  Object* s1 = bone("spine.001", hips, {0, 1.08f, 0});
  Object* s2 = bone("spine.002", s1, {0, 1.22f, 0});
  Object* chest = bone("spine.004", s2, {0, 1.38f, 0});
  Object* head = bone("spine.006", chest, {0, 1.56f, 0});
  bone("Indication_Pivot", head, {0, 1.97f, 0});
  for (int side : {-1, 1}) {
    const std::string s = side < 0 ? "L" : "R";
    const float x = static_cast<float>(side);
    Object* upper = bone(("upper_arm." + s).c_str(), chest, {x * 0.235f, 1.46f, 0});
    Object* fore = bone(("forearm." + s).c_str(), upper, {x * 0.26f, 1.19f, 0});
    Object* hand = bone(("hand." + s).c_str(), fore, {x * 0.27f, 0.95f, 0});
    bone(("hand." + s + ".005").c_str(), hand, {x * 0.275f, 0.82f, 0});
  }
  for (int side : {-1, 1}) {
    const std::string s = side < 0 ? "L" : "R";
    const float x = static_cast<float>(side) * 0.10f;
    Object* thigh = bone(("thigh." + s).c_str(), hips, {x, 0.88f, 0});
    Object* shin = bone(("shin." + s).c_str(), thigh, {x, 0.48f, 0});
    bone(("foot." + s).c_str(), shin, {x, 0.09f, 0});
  }
  return body;
}

// Stands in for the animator: writes a fixed local pose into the bones every update (before the
// late steps, as the animation pass does).
class PoseWriter : public Component {
  ENG_COMPONENT(PoseWriter)
 public:
  std::vector<std::pair<Object*, quat>> pose;
  void on_update() override {
    for (auto& [bone, q] : pose) bone->set_local_rotation(q);
  }
};

class RagdollTest : public PhysicsTest {
 protected:
  RagdollTest() {
    Object* ground = box("Ground", {0, -0.5f, 0}, {40, 1, 40})->object();
    ground->set_layer(9);
    skeleton = runner_skeleton(w, {0, 0.3f, 0});
    rig = skeleton->find_child("metarig.067");
    rd = skeleton->add<Ragdoll>();
    HumanoidRagdollOptions opt;
    opt.layer = kRagdollLayer;
    EXPECT_TRUE(rd->build(humanoid_ragdoll(*rig, opt)));
  }

  // Everything below y = 0 is the ground.
  void expect_above_ground(float tol) {
    for (size_t i = 0; i < rd->size(); ++i) {
      const Bounds b = rd->collider(i)->bounds();
      EXPECT_GT(b.min().y, -tol) << rd->body_object(i)->name();
    }
  }
  // Every joint inside its limits and at its anchor.
  void expect_joints_hold(float angle_tol, float gap_tol) {
    for (size_t i = 1; i < rd->size(); ++i) {
      const Joint* j = rd->joint(i);
      ASSERT_NE(j, nullptr);
      const vec3 a = j->current_angles();
      vec3 lo = j->angular_lower, hi = j->angular_upper;
      if (j->kind == JointKind::Hinge) lo.y = hi.y = lo.z = hi.z = 0.0f;
      for (int k = 0; k < 3; ++k) {
        EXPECT_GE(a[k], lo[k] - angle_tol) << rd->body_object(i)->name() << " axis " << k;
        EXPECT_LE(a[k], hi[k] + angle_tol) << rd->body_object(i)->name() << " axis " << k;
      }
      const Object* parent = j->connected_body->object();
      const vec3 there = parent->position() + parent->rotation() * j->connected_anchor();
      const Object* self = rd->body_object(i);
      const vec3 here = self->position() + self->rotation() * j->anchor;
      EXPECT_LT(distance(here, there), gap_tol) << self->name();
    }
  }
  void go_limp() {
    rd->snap_to_pose();
    rd->set_ragdoll();
  }

  Object* skeleton = nullptr;
  Object* rig = nullptr;
  Ragdoll* rd = nullptr;
};

TEST_F(RagdollTest, HumanoidFromTheRunnersBoneNames) {
  const char* names[] = {"spine",     "spine.002",   "spine.004", "upper_arm.L",
                         "forearm.L", "upper_arm.R", "forearm.R", "thigh.L",
                         "shin.L",    "thigh.R",     "shin.R"};
  const char* parents[] = {"",          "spine",       "spine.002", "spine.004", "upper_arm.L",
                           "spine.004", "upper_arm.R", "spine",     "thigh.L",   "spine",
                           "thigh.R"};
  ASSERT_EQ(rd->size(), 11u);
  ASSERT_NE(rd->container(), nullptr);
  EXPECT_EQ(rd->container()->name(), "Ragdoll");
  EXPECT_FALSE(rd->bodies_active());
  EXPECT_TRUE(rd->is_animated());
  for (size_t i = 0; i < rd->size(); ++i) {
    SCOPED_TRACE(names[i]);
    EXPECT_EQ(rd->bone(i)->name(), names[i]);
    EXPECT_EQ(rd->body_object(i)->name(), names[i]);
    EXPECT_EQ(rd->body_object(i)->parent(), rd->container());
    EXPECT_EQ(rd->body_object(i)->layer(), kRagdollLayer);
    expect_near(rd->body_object(i)->position(),
                rd->bone(i)->transform_direction(rd->body_offset(i)) + rd->bone(i)->position(),
                1e-5f);
    if (i == 0) {
      EXPECT_EQ(rd->joint(i), nullptr);
    } else {
      ASSERT_NE(rd->joint(i), nullptr);
      EXPECT_EQ(rd->joint(i)->connected_body->object()->name(), parents[i]);
    }
  }
  EXPECT_EQ(rd->joint(4)->kind, JointKind::Hinge);  // elbow
  EXPECT_EQ(rd->joint(8)->kind, JointKind::Hinge);  // knee
  // Inactive bodies cost the physics world nothing: a ray through the body hits only the ground.
  RaycastHit hit;
  ASSERT_TRUE(phys.ray_cast({0, 5, 0}, {0, -1, 0}, 10, hit));
  EXPECT_EQ(hit.object()->name(), "Ground");
}

TEST_F(RagdollTest, RejectsBrokenDescriptions) {
  RagdollDesc good = humanoid_ragdoll(*rig);
  struct Case {
    const char* what;
    std::function<void(RagdollDesc&)> spoil;
  } cases[] = {
      {"empty", [](RagdollDesc& d) { d.bones.clear(); }},
      {"missing bone", [](RagdollDesc& d) { d.bones[3].bone = nullptr; }},
      {"parent not earlier", [](RagdollDesc& d) { d.bones[2].parent = 5; }},
      {"second root", [](RagdollDesc& d) { d.bones[2].parent = -1; }},
      {"root with a parent", [](RagdollDesc& d) { d.bones[0].parent = 0; }},
  };
  for (const Case& c : cases) {
    RagdollDesc d = good;
    c.spoil(d);
    EXPECT_FALSE(rd->build(d)) << c.what;
    EXPECT_EQ(rd->size(), 0u) << c.what;
    EXPECT_EQ(rd->container(), nullptr) << c.what;
  }
  EXPECT_TRUE(rd->build(good));
}

TEST_F(RagdollTest, SnapToPosePutsTheBodiesOnTheBones) {
  // An animated pose: moved, turned, an elbow and a knee bent.
  skeleton->set_position({1, 0.5f, 2});
  skeleton->set_rotation(angle_axis(70, {0, 1, 0}));
  rd->bone(4)->set_local_rotation(angle_axis(-60, {1, 0, 0}));
  rd->bone(8)->set_local_rotation(angle_axis(45, {1, 0, 0}));
  rd->body(0)->set_velocity({1, 2, 3});
  rd->snap_to_pose();
  for (size_t i = 0; i < rd->size(); ++i) {
    const vec3 at = rd->bone(i)->position() + rd->bone(i)->rotation() * rd->body_offset(i);
    expect_near(rd->body_object(i)->position(), at, 1e-5f, rd->bone(i)->name());
    EXPECT_LT(angle(rd->body_object(i)->rotation(), rd->bone(i)->rotation()), 0.01f)
        << rd->bone(i)->name();
    EXPECT_EQ(rd->body(i)->velocity(), vec3(0.0f));
    EXPECT_EQ(rd->body(i)->angular_velocity(), vec3(0.0f));
  }
}

TEST_F(RagdollTest, FallsAndComesToRestOnTheGroundWithJointsHolding) {
  go_limp();
  EXPECT_TRUE(rd->is_ragdolled());
  EXPECT_TRUE(rd->bodies_active());
  // A little tip so it does not stay balanced on its feet.
  rd->set_velocity({0, 0, 1.0f});
  for (int i = 0; i < 200; ++i) {
    steps(1);
    // Bodies pressed against a stop by the weight above them may sink a few degrees past it.
    if (i % 10 == 0) {
      SCOPED_TRACE(i);
      expect_joints_hold(10.0f, 0.05f);
    }
  }
  EXPECT_LT(rd->root_speed(), 0.1f);
  EXPECT_LT(rd->root_turn_speed(), 0.3f);
  expect_above_ground(0.03f);
  // A limb the body lies on is pressed a few degrees past its stop.
  expect_joints_hold(8.0f, 0.03f);
  // It fell over: the hips are down near the ground.
  EXPECT_LT(rd->body_object(0)->position().y, 0.4f);
  // The bones follow the bodies.
  for (size_t i = 0; i < rd->size(); ++i)
    EXPECT_LT(angle(rd->bone(i)->rotation(), rd->body_object(i)->rotation()), 0.05f)
        << rd->bone(i)->name();
  expect_near(rd->bone(0)->position() + rd->bone(0)->rotation() * rd->body_offset(0),
              rd->body_object(0)->position(), 1e-4f);
}

TEST_F(RagdollTest, APushThrowsItThatWay) {
  go_limp();
  const vec3 start = rd->body_object(0)->position();
  rd->set_velocity({-5, 2, 0});
  steps(1);
  EXPECT_GT(rd->root_speed(), 0.4f);
  steps(24);
  const vec3 moved = rd->body_object(0)->position() - start;
  EXPECT_LT(moved.x, -1.0f);
  EXPECT_LT(std::abs(moved.z), 0.3f * std::abs(moved.x));
  // Every body went along: the ragdoll holds together.
  expect_joints_hold(8.0f, 0.05f);
}

TEST_F(RagdollTest, BlendsBackToTheAnimatedPose) {
  auto* anim = skeleton->add<PoseWriter>();
  // The animated pose: standing with an arm raised and a knee bent.
  for (size_t i = 0; i < rd->size(); ++i) anim->pose.emplace_back(rd->bone(i), quat(1, 0, 0, 0));
  anim->pose[3].second = angle_axis(-80, {0, 0, 1});
  anim->pose[8].second = angle_axis(40, {1, 0, 0});
  const vec3 hips_rest = rd->bone(0)->local_position();
  anim->set_enabled(false);

  go_limp();
  rd->set_velocity({0, 0, 2});
  steps(60);
  const quat limp_thigh = rd->bone(7)->local_rotation();

  anim->set_enabled(true);
  rd->begin_blend_to_animated(0.4f);
  EXPECT_TRUE(rd->is_blending());
  EXPECT_FALSE(rd->bodies_active());
  steps(10);  // half way
  EXPECT_TRUE(rd->is_blending());
  const float half = angle(rd->bone(7)->local_rotation(), quat(1, 0, 0, 0));
  EXPECT_GT(half, 0.1f);
  EXPECT_LT(half, angle(limp_thigh, quat(1, 0, 0, 0)));
  steps(11);
  EXPECT_TRUE(rd->is_animated());
  for (auto& [bone, q] : anim->pose) EXPECT_EQ(bone->local_rotation(), q) << bone->name();
  EXPECT_EQ(rd->bone(0)->local_position(), hips_rest);
  // Afterwards it leaves the bones to the animation.
  anim->pose[3].second = angle_axis(-20, {0, 0, 1});
  steps(1);
  EXPECT_EQ(rd->bone(3)->local_rotation(), anim->pose[3].second);
}

// Everything a run leaves in the bones, as raw bytes.
std::vector<float> run_push(float seconds) {
  World w;
  w.time().set_fixed_delta_time(kStep);
  w.create_object("Ground")->add<BoxCollider>()->size = {40, 1, 40};
  w.find_object("Ground")->set_position({0, -0.5f, 0});
  Object* skel = runner_skeleton(w, {0, 0.2f, 0});
  auto* rd = skel->add<Ragdoll>();
  rd->build(humanoid_ragdoll(*skel->find_child("metarig.067")));
  rd->snap_to_pose();
  rd->set_ragdoll();
  rd->set_velocity({1.5f, 3, 4});
  const int n = static_cast<int>(seconds / kStep);
  for (int i = 0; i < n; ++i) w.frame(kStep);
  std::vector<float> out;
  for (size_t i = 0; i < rd->size(); ++i) {
    const vec3 p = rd->bone(i)->position();
    const quat q = rd->bone(i)->rotation();
    out.insert(out.end(), {p.x, p.y, p.z, q.x, q.y, q.z, q.w});
  }
  return out;
}

TEST(RagdollDeterminism, TwoRunsGiveTheSamePosesBitForBit) {
  const std::vector<float> a = run_push(2.0f);
  const std::vector<float> b = run_push(2.0f);
  ASSERT_EQ(a.size(), b.size());
  EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(float)), 0);
}

}  // namespace
}  // namespace eng::test
