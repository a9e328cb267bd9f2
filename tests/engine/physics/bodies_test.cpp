// Rigid bodies: falling and resting with collision calls, gravity and extra acceleration, force
// modes, drag, explosions, kinematic bodies, teleports, compound bodies, the layer matrix, gravity
// across scene loads and bit-identical repeat runs.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "physics_fixture.h"

namespace eng::test {
namespace {

class BodyTest : public PhysicsTest {};

TEST_F(BodyTest, ADynamicBoxFallsOntoAStaticBoxAndRests) {
  Object* ground = box("Ground", {0, 0, 0}, {4, 1, 4})->object();
  ContactLog* ground_log = log_on(ground);
  Rigidbody* rb = dynamic_box("Crate", {0, 3, 0});
  ContactLog* crate_log = log_on(rb->object());

  int enter_step = -1;
  for (int i = 0; i < 100 && enter_step < 0; ++i) {
    steps(1);
    if (crate_log->count("collision-enter") == 1) enter_step = i;
  }
  ASSERT_GE(enter_step, 0) << "never landed";
  // It fell about 2 m: the call carries the speed it hit with and a normal pointing up at it.
  const Collision& hit = crate_log->last_collision;
  EXPECT_EQ(hit.collider, ground->get<Collider>());
  EXPECT_EQ(hit.rigidbody, nullptr);
  EXPECT_GT(hit.relative_velocity.y, 5.0f);
  ASSERT_FALSE(hit.contacts.empty());
  for (const ContactPoint& p : hit.contacts) {
    expect_near(p.normal, {0, 1, 0}, 1e-3f, "normal");
    EXPECT_NEAR(p.point.y, 0.5f, 0.1f);
    EXPECT_LE(p.separation, 0.0f);
  }
  EXPECT_EQ(ground_log->calls.front(), "collision-enter Crate");
  EXPECT_EQ(ground_log->last_collision.rigidbody, rb);
  expect_near(ground_log->last_collision.contacts.front().normal, {0, -1, 0}, 1e-3f,
              "the ground's view");

  steps(100);
  EXPECT_NEAR(rb->object()->position().y, 1.0f, 0.01f);
  EXPECT_NEAR(rb->velocity().y, 0.0f, 0.01f);
  EXPECT_EQ(crate_log->count("collision-enter"), 1);
  EXPECT_EQ(crate_log->count("collision-stay"), 100 + 1) << "a stay on every step, resting too";
  EXPECT_EQ(crate_log->count("collision-exit"), 0);

  // Lifted clear: one exit, with the contact points it last had.
  rb->object()->set_position({0, 10, 0});
  steps(1);
  EXPECT_EQ(crate_log->count("collision-exit"), 1);
  EXPECT_FALSE(crate_log->last_collision.contacts.empty());
  EXPECT_EQ(ground_log->count("collision-exit"), 1);
}

// Velocity after ten steps from rest in free flight: gravity (the world's, or none) plus the
// body's extra acceleration.
TEST_F(BodyTest, GravityAndExtraAccelerationPullEveryStep) {
  struct Case {
    const char* name;
    vec3 world_gravity;
    bool use_gravity;
    vec3 extra;
    vec3 expected;
  };
  const Case cases[] = {
      {"default gravity", {0, -9.81f, 0}, true, {0, 0, 0}, {0, -9.81f, 0}},
      {"gravity set on the world", {1, -2, 0}, true, {0, 0, 0}, {1, -2, 0}},
      {"gravity off", {0, -9.81f, 0}, false, {0, 0, 0}, {0, 0, 0}},
      {"gravity off, extra acceleration", {0, -9.81f, 0}, false, {0, 3, 0}, {0, 3, 0}},
      {"gravity plus extra", {0, -9.81f, 0}, true, {0, -10, 2}, {0, -19.81f, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    World world;
    world.time().set_fixed_delta_time(kStep);
    PhysicsWorld& p = physics(world);
    if (c.world_gravity != vec3(0, -9.81f, 0)) p.set_gravity(c.world_gravity);
    Object* o = world.create_object("Ball");
    o->add<SphereCollider>();
    auto* rb = o->add<Rigidbody>();
    rb->use_gravity = c.use_gravity;
    rb->extra_acceleration = c.extra;
    for (int i = 0; i < 10; ++i) world.frame(kStep);
    expect_near(rb->velocity(), c.expected * (10 * kStep), 1e-4f);
    expect_near(o->position(), c.expected * (kStep * kStep * 55.0f), 1e-4f);
  }

  // Gravity changed while a body already falls takes effect from the next step.
  Rigidbody* rb = dynamic_box("Late", {0, 0, 0});
  steps(5);
  phys.set_gravity({0, 0, 0});
  const vec3 v = rb->velocity();
  steps(5);
  expect_near(rb->velocity(), v, 1e-6f);
  // A kinematic body ignores it all.
  Rigidbody* k = dynamic_box("Kinematic", {10, 0, 0});
  k->is_kinematic = true;
  phys.set_gravity({0, -9.81f, 0});
  steps(5);
  expect_near(k->object()->position(), {10, 0, 0}, 0.0f);
}

TEST_F(BodyTest, ForceModesChangeVelocityAtTheNextStep) {
  struct Case {
    ForceMode mode;
    float expected;  // dv from a push of 10 on a body of mass 2 over one step
  };
  const Case cases[] = {
      {ForceMode::Force, 10.0f / 2.0f * kStep},
      {ForceMode::Acceleration, 10.0f * kStep},
      {ForceMode::Impulse, 10.0f / 2.0f},
      {ForceMode::VelocityChange, 10.0f},
  };
  float x = 0.0f;
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    Rigidbody* rb = dynamic_box("Body", {x += 100.0f, 0, 0});
    rb->use_gravity = false;
    rb->mass = 2.0f;
    steps(1);
    rb->add_force({10, 0, 0}, c.mode);
    EXPECT_EQ(rb->velocity(), vec3(0.0f)) << "nothing happens before the step";
    steps(1);
    EXPECT_NEAR(rb->velocity().x, c.expected, 1e-5f);
    steps(1);
    EXPECT_NEAR(rb->velocity().x, c.expected, 1e-5f) << "one push, not a lasting one";
  }
}

TEST_F(BodyTest, DragDividesVelocityByOnePlusDragTimesStep) {
  Rigidbody* rb = dynamic_box("Body", {0, 0, 0});
  rb->use_gravity = false;
  rb->drag = 5.0f;
  rb->set_velocity({10, 0, 0});
  rb->set_angular_velocity({0, 2, 0});
  steps(1);
  EXPECT_NEAR(rb->velocity().x, 10.0f / (1.0f + 5.0f * kStep), 1e-4f);
  steps(9);
  EXPECT_NEAR(rb->velocity().x, 10.0f / std::pow(1.0f + 5.0f * kStep, 10.0f), 1e-3f);
  EXPECT_NEAR(rb->angular_velocity().y, 2.0f / std::pow(1.0f + 0.05f * kStep, 10.0f), 1e-3f);
}

TEST_F(BodyTest, ExplosionsPushAwayWithDistanceFalloff) {
  struct Case {
    const char* name;
    vec3 at;
    float upwards;
    vec3 expected;
  };
  const float h = std::sqrt(0.5f);
  const Case cases[] = {
      {"half way out", {5, 0, 0}, 0.0f, {5, 0, 0}},
      {"near the centre", {0, 0, -1}, 0.0f, {0, 0, -9}},
      {"beyond the radius", {0, 12, 0}, 0.0f, {0, 0, 0}},
      {"lifted by the upwards modifier", {5, 0, 0}, 5.0f, {5 * h, 5 * h, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    World world;
    world.time().set_fixed_delta_time(kStep);
    Object* o = world.create_object("Body");
    o->set_position(c.at);
    o->add<SphereCollider>();
    auto* rb = o->add<Rigidbody>();
    rb->use_gravity = false;
    rb->add_explosion_force(10.0f, {0, 0, 0}, 10.0f, c.upwards, ForceMode::VelocityChange);
    world.frame(kStep);
    expect_near(rb->velocity(), c.expected, 1e-4f);
  }
}

TEST_F(BodyTest, AKinematicBodyFollowsItsObjectAndPushesDynamicOnes) {
  Object* pusher = box("Pusher", {-2, 0, 0})->object();
  Rigidbody* k = pusher->add<Rigidbody>();
  k->is_kinematic = true;
  Rigidbody* crate = dynamic_box("Crate", {0, 0, 0});
  crate->use_gravity = false;
  steps(1);
  for (int i = 0; i < 50; ++i) {
    pusher->set_position(pusher->position() + vec3(0.05f, 0, 0));
    steps(1);
  }
  expect_near(pusher->position(), {0.5f, 0, 0}, 1e-4f);
  expect_near(k->velocity(), {2.5f, 0, 0}, 1e-3f, "the speed its object moved at");
  EXPECT_GT(crate->object()->position().x, 1.4f) << "pushed ahead of the pusher";
}

TEST_F(BodyTest, MovingADynamicBodysObjectTeleportsIt) {
  Rigidbody* rb = dynamic_box("Body", {0, 0, 0});
  rb->set_velocity({1, 0, 0});
  rb->use_gravity = false;
  steps(10);
  expect_near(rb->object()->position(), {0.2f, 0, 0}, 1e-4f);
  rb->object()->set_position({0, 50, 0});
  steps(10);
  expect_near(rb->object()->position(), {0.2f, 50, 0}, 1e-4f, "carries on from where it was put");
}

TEST_F(BodyTest, ChildCollidersMakeOneBody) {
  box("Ground", {0, -0.5f, 0}, {10, 1, 10});
  // A dumbbell: no collider on the body itself, two boxes on children 2 m apart, one of them with
  // a child of its own with its own body, which falls apart from the rest.
  Object* root = object("Dumbbell", {0, 3, 0});
  root->add<Rigidbody>();
  BoxCollider* left = box("Left", {-1, 3, 0}, vec3(0.5f), root);
  box("Right", {1, 3, 0}, vec3(0.5f), root);
  Object* loose = box("Loose", {1, 6, 0}, vec3(0.5f), root)->object();
  Rigidbody* loose_rb = loose->add<Rigidbody>();
  loose_rb->use_gravity = false;
  ContactLog* left_log = log_on(left->object());
  steps(150);
  EXPECT_NEAR(root->position().y, 0.25f, 0.01f) << "resting on both boxes";
  expect_near(root->up(), {0, 1, 0}, 0.01f, "level");
  EXPECT_EQ(left_log->count("collision-enter"), 1);
  EXPECT_EQ(left->attached_rigidbody(), root->get<Rigidbody>());
  EXPECT_NEAR(loose->position().y, 6.0f, 1e-3f) << "its own body, without gravity";
}

TEST_F(BodyTest, LayersKeptApartPassThroughEachOther) {
  phys.set_layers_collide(10, 9, false);
  BoxCollider* ground = box("Ground", {0, 0, 0}, {10, 1, 10});
  ground->object()->set_layer(9);
  ContactLog* log = log_on(ground->object());
  Rigidbody* piece = dynamic_box("Piece", {0, 2, 0}, vec3(0.5f));
  piece->object()->set_layer(10);
  steps(50);
  EXPECT_LT(piece->object()->position().y, -2.0f);
  EXPECT_TRUE(log->calls.empty());

  // Allowed again: a second piece lands.
  phys.set_layers_collide(10, 9, true);
  Rigidbody* second = dynamic_box("Second", {3, 2, 0}, vec3(0.5f));
  second->object()->set_layer(10);
  steps(100);
  EXPECT_NEAR(second->object()->position().y, 0.75f, 0.01f);
}

TEST_F(BodyTest, GravityBelongsToTheWorldAndSurvivesSceneLoads) {
  w.register_scene(1, "drop", [](World& world) {
    Object* o = world.create_object("Ball");
    o->add<SphereCollider>();
    o->add<Rigidbody>();
  });
  w.boot(1);
  phys.set_gravity({0, -1, 0});
  w.load_scene(1);
  steps(1);
  EXPECT_EQ(phys.gravity(), vec3(0, -1, 0));
  EXPECT_EQ(&physics(w), &phys);
  // The scene was rebuilt at the end of that frame: its new ball has had nine steps since.
  steps(9);
  expect_near(w.find_object("Ball")->get<Rigidbody>()->velocity(), {0, -9 * kStep, 0}, 1e-5f);
}

// A small pile knocked by a kinematic sweeper, run for 200 steps in `world`: the poses of every
// step.
std::vector<float> RunPile(World& world) {
  world.time().set_fixed_delta_time(kStep);
  Object* ground = world.create_object("Ground");
  ground->add<BoxCollider>()->size = {20, 1, 20};
  std::vector<Object*> pieces;
  for (int i = 0; i < 6; ++i) {
    Object* o = world.create_object("Piece " + std::to_string(i));
    o->set_position({0.1f * static_cast<float>(i), 1.0f + 1.1f * static_cast<float>(i),
                     0.05f * static_cast<float>(i)});
    o->set_rotation(from_euler(0, 17.0f * static_cast<float>(i), 0));
    if (i % 2)
      o->add<SphereCollider>()->radius = 0.45f;
    else
      o->add<BoxCollider>();
    o->add<Rigidbody>()->mass = 1.0f + static_cast<float>(i);
    pieces.push_back(o);
  }
  Object* sweeper = world.create_object("Sweeper");
  sweeper->add<CapsuleCollider>()->direction = 2;
  sweeper->add<Rigidbody>()->is_kinematic = true;
  std::vector<float> poses;
  for (int f = 0; f < 200; ++f) {
    sweeper->set_position({-5.0f + 0.05f * static_cast<float>(f), 1.0f, 0});
    world.frame(kStep);
    for (Object* o : pieces) {
      const vec3 p = o->position();
      const quat q = o->rotation();
      poses.insert(poses.end(), {p.x, p.y, p.z, q.w, q.x, q.y, q.z});
    }
  }
  return poses;
}

// The pile run twice from scratch: every pose is the same to the last bit.
TEST(BodyDeterminism, IdenticalRunsGiveBitIdenticalPoses) {
  std::vector<float> first, second;
  {
    World a;
    first = RunPile(a);
  }
  {
    World b;
    second = RunPile(b);
  }
  ASSERT_EQ(first.size(), second.size());
  EXPECT_EQ(std::memcmp(first.data(), second.data(), first.size() * sizeof(float)), 0);
  // The sweeper really moved the bottom piece, so the comparison covers contacts, not just falls.
  const size_t last_frame = first.size() - 6 * 7;
  EXPECT_GT(std::abs(first[last_frame] - first[0]), 0.5f);
}

// A world that ran something else first, was restarted and had its physics dropped steps the
// same scene exactly as a new world: no pair, id or setting of the old physics is left.
TEST(BodyDeterminism, ARestartedWorldWithNewPhysicsRepeatsAFreshOne) {
  std::vector<float> expected;
  {
    World fresh;
    expected = RunPile(fresh);
  }
  World reused;
  RunPile(reused);
  physics(reused).set_gravity({0, -20, 0});
  reused.restart();
  PhysicsWorld::drop(reused);
  EXPECT_EQ(PhysicsWorld::find(reused), nullptr);
  const std::vector<float> again = RunPile(reused);
  ASSERT_EQ(again.size(), expected.size());
  EXPECT_EQ(std::memcmp(again.data(), expected.data(), again.size() * sizeof(float)), 0);
}

}  // namespace
}  // namespace eng::test
