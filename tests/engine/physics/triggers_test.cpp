// Trigger contacts: which pairs report, enter once, stay on every physics step (several in one
// frame, none in a paused one), exit once however the pair ends, the order of the calls, and
// handlers that change the world while the calls are being made.
#include <gtest/gtest.h>

#include "physics_fixture.h"

namespace eng::test {
namespace {

class TriggerTest : public PhysicsTest {};

TEST_F(TriggerTest, StayFiresOnEveryPhysicsStepWhileOverlapping) {
  ContactLog* blade_log = log_on(blade("Blade", {0, 0.5f, 0})->object());
  Object* r = runner({0, 0.5f, 0});
  ContactLog* body_log = log_on(r->find_child("Body"));

  // One frame holding three steps: three stays, both sides, while nothing moves.
  w.frame(3 * kStep);
  EXPECT_EQ(blade_log->calls,
            (std::vector<std::string>{"enter Body", "stay Body", "stay Body", "stay Body"}));
  EXPECT_EQ(body_log->calls,
            (std::vector<std::string>{"enter Blade", "stay Blade", "stay Blade", "stay Blade"}));

  // Paused physics gets no steps: neither time scale 0 nor a step length of 0 loops or stays.
  w.time().set_time_scale(0.0f);
  steps(3);
  w.time().set_time_scale(1.0f);
  w.time().set_fixed_delta_time(0.0f);
  steps(3);
  EXPECT_EQ(blade_log->count("stay"), 3);

  w.time().set_fixed_delta_time(kStep);
  steps(2);
  EXPECT_EQ(blade_log->count("stay"), 5);
  EXPECT_EQ(blade_log->count("enter"), 1);
  EXPECT_EQ(body_log->count("exit"), 0);
  EXPECT_EQ(blade_log->others.front(), r->find_child("Body")->get<Collider>());
}

// However a pair ends, each side still there gets exactly one exit and then nothing more; the side
// that left gets nothing. A destroy waits for the end of the frame, so that frame still has its
// stays.
TEST_F(TriggerTest, ExitOnceWhenThePairEnds) {
  struct Case {
    const char* name;
    std::function<void(World&, Object* blade, Object* runner)> end;
    std::vector<std::string> after;
  };
  const Case cases[] = {
      {"the runner moves away",
       [](World&, Object*, Object* r) {
         r->set_position({0, 5, 0});
       },
       {"Blade: exit Body", "Body: exit Blade"}},
      {"its collider is disabled",
       [](World&, Object*, Object* r) {
         r->find_child("Body")->get<Collider>()->set_enabled(false);
       },
       {"Blade: exit Body"}},
      {"the blade is disabled",
       [](World&, Object* b, Object*) { b->get<Collider>()->set_enabled(false); },
       {"Body: exit Blade"}},
      {"the runner is deactivated",
       [](World&, Object*, Object* r) { r->set_active(false); },
       {"Blade: exit Body"}},
      {"the runner is destroyed",
       [](World& world, Object*, Object* r) { world.destroy(r); },
       {"Blade: stay Body", "Body: stay Blade", "Blade: exit Body"}},
      {"the blade is destroyed",
       [](World& world, Object* b, Object*) { world.destroy(b); },
       {"Blade: stay Body", "Body: stay Blade", "Body: exit Blade"}},
      // Without a body neither side may report: both are still there, so both are told.
      {"the runner's body is disabled",
       [](World&, Object*, Object* r) { r->get<Rigidbody>()->set_enabled(false); },
       {"Blade: exit Body", "Body: exit Blade"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> seq;
    World world;
    world.time().set_fixed_delta_time(kStep);
    Object* b = world.create_object("Blade");
    b->add<BoxCollider>()->is_trigger = true;
    b->add<ContactLog>()->shared = &seq;
    Object* r = world.create_object("Runner");
    r->add<Rigidbody>()->is_kinematic = true;
    Object* body = world.create_object("Body", r);
    body->add<SphereCollider>();
    body->add<ContactLog>()->shared = &seq;
    world.frame(kStep);
    ASSERT_EQ(seq, (std::vector<std::string>{"Blade: enter Body", "Body: enter Blade",
                                             "Blade: stay Body", "Body: stay Blade"}));

    seq.clear();
    c.end(world, b, r);
    for (int i = 0; i < 3; ++i) world.frame(kStep);
    EXPECT_EQ(seq, c.after);
  }
}

TEST_F(TriggerTest, AReenabledColliderEntersAgain) {
  ContactLog* blade_log = log_on(blade("Blade", {0, 0, 0})->object());
  Collider* body = runner({0, 0, 0})->find_child("Body")->get<Collider>();
  steps(1);
  body->set_enabled(false);
  steps(1);
  body->set_enabled(true);
  steps(1);
  EXPECT_EQ(blade_log->calls, (std::vector<std::string>{"enter Body", "stay Body", "exit Body",
                                                        "enter Body", "stay Body"}));
}

// Which pairs report at all: a trigger is needed on one side and a body on one side; solid pairs
// report collisions only with a dynamic body; layers the matrix separates report nothing.
TEST_F(TriggerTest, APairReportsWhenItHasATriggerAndABody) {
  enum class Body { None, Kinematic, Dynamic };
  struct Case {
    const char* name;
    Body body;
    bool first_trigger, second_trigger;
    bool layers_collide;
    const char* expected;  // the first call the static side gets, or "" for none
  };
  const Case cases[] = {
      {"static trigger and static trigger", Body::None, true, true, true, ""},
      {"static trigger and static solid", Body::None, true, false, true, ""},
      {"kinematic solid and static trigger", Body::Kinematic, false, true, true, "enter A"},
      {"kinematic trigger and static trigger", Body::Kinematic, true, true, true, "enter A"},
      {"kinematic trigger and static solid", Body::Kinematic, true, false, true, "enter A"},
      {"kinematic solid and static solid", Body::Kinematic, false, false, true, ""},
      {"dynamic solid and static solid", Body::Dynamic, false, false, true, "collision-enter A"},
      {"kinematic solid and static trigger on separated layers", Body::Kinematic, false, true,
       false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    World world;
    world.time().set_fixed_delta_time(kStep);
    PhysicsWorld& p = physics(world);
    p.set_layers_collide(3, 4, c.layers_collide);
    Object* a = world.create_object("A");
    a->set_layer(3);
    a->add<BoxCollider>()->is_trigger = c.first_trigger;
    if (c.body != Body::None) {
      auto* rb = a->add<Rigidbody>();
      rb->is_kinematic = c.body == Body::Kinematic;
      rb->use_gravity = false;
    }
    Object* b = world.create_object("B");
    b->set_layer(4);
    b->set_position({0.5f, 0, 0});
    b->add<BoxCollider>()->is_trigger = c.second_trigger;
    ContactLog* log = b->add<ContactLog>();
    world.frame(kStep);
    if (*c.expected == '\0')
      EXPECT_TRUE(log->calls.empty()) << log->calls.front();
    else
      EXPECT_EQ(log->calls.empty() ? "" : log->calls.front(), c.expected);
  }
}

TEST_F(TriggerTest, ChildCollidersOfAKinematicBodyReportThemselves) {
  Object* r = runner({0, 0, 0});
  ContactLog* root_log = log_on(r);
  ContactLog* body_log = log_on(r->find_child("Body"));
  Object* hand = object("Hand", {3, 0, 0}, r);
  auto* hand_collider = hand->add<SphereCollider>();
  hand_collider->radius = 0.3f;
  ContactLog* hand_log = log_on(hand);
  // The arm touches the body and the hand, but the colliders of one body never pair.
  object("Arm", {1.5f, 0, 0}, r)->add<BoxCollider>()->size = {3, 0.5f, 0.5f};
  ContactLog* arm_log = log_on(w.find_object("Arm"));
  BoxCollider* b = blade("Blade", {3.6f, 0, 0});
  ContactLog* blade_log = log_on(b->object());

  steps(1);
  EXPECT_EQ(blade_log->calls, (std::vector<std::string>{"enter Hand", "stay Hand"}));
  EXPECT_EQ(blade_log->others.front(), hand_collider);
  EXPECT_EQ(hand_log->calls, (std::vector<std::string>{"enter Blade", "stay Blade"}));
  EXPECT_TRUE(root_log->calls.empty()) << "the game walks up to the runner itself";
  EXPECT_TRUE(body_log->calls.empty());
  EXPECT_TRUE(arm_log->calls.empty());
  EXPECT_EQ(hand_collider->attached_rigidbody(), r->get<Rigidbody>());

  // The whole body moves with its object: the blade stays where it is and the hand leaves it.
  r->set_position({-2, 0, 0});
  steps(1);
  EXPECT_EQ(hand_log->count("exit"), 1);
}

TEST_F(TriggerTest, ShapesMustOverlapNotJustTheirBounds) {
  ContactLog* log = log_on(blade("Blade", {0, 0, 0})->object());
  // The sphere's box crosses the blade's corner; the sphere stays 2 cm clear of it.
  Object* r = runner({0.87f, 0.87f, 0});
  steps(2);
  EXPECT_TRUE(log->calls.empty());
  r->set_position({0.8f, 0.8f, 0});
  steps(1);
  EXPECT_EQ(log->calls, (std::vector<std::string>{"enter Body", "stay Body"}));
}

TEST_F(TriggerTest, CallsFollowTheCreationOrderOfTheColliders) {
  std::vector<std::string> seq;
  for (const char* name : {"A", "B"}) log_on(blade(name, {0, 0, 0})->object())->shared = &seq;
  Object* r = runner({0, 0, 0});
  log_on(r->find_child("Body"))->shared = &seq;
  steps(1);
  EXPECT_EQ(seq, (std::vector<std::string>{"A: enter Body", "Body: enter A", "A: stay Body",
                                           "Body: stay A", "B: enter Body", "Body: enter B",
                                           "B: stay Body", "Body: stay B"}));

  // Leaving one and entering another in the same step: the exit comes first.
  seq.clear();
  blade("C", {10, 0, 0})->object()->add<ContactLog>()->shared = &seq;
  w.find_object("A")->set_position({10, 10, 0});
  w.find_object("B")->set_position({10, 10, 0});
  r->set_position({10, 0, 0});
  steps(1);
  EXPECT_EQ(seq, (std::vector<std::string>{"A: exit Body", "Body: exit A", "B: exit Body",
                                           "Body: exit B", "Body: enter C", "C: enter Body",
                                           "Body: stay C", "C: stay Body"}));
}

TEST_F(TriggerTest, HandlersMayDisableAndDestroyWhileCallsAreMade) {
  std::vector<std::string> seq;
  BoxCollider* b = blade("Blade", {0, 0, 0});
  ContactLog* blade_log = log_on(b->object());
  blade_log->shared = &seq;
  Object* r = runner({0, 0, 0});
  ContactLog* body_log = log_on(r->find_child("Body"));
  body_log->shared = &seq;
  // The blade switches the runner's collider off as soon as it is touched: the blade hears the
  // exit at once, and the runner's own enter never comes.
  blade_log->react = [](const std::string& event, Collider* other) {
    if (event == "enter") other->set_enabled(false);
  };
  steps(2);
  EXPECT_EQ(seq, (std::vector<std::string>{"Blade: enter Body", "Blade: exit Body"}));

  // A second blade destroys itself on entering: the calls of this step go on, the runner's exit
  // comes when the destroy happens at the end of the frame.
  seq.clear();
  blade_log->react = nullptr;
  r->find_child("Body")->get<Collider>()->set_enabled(true);
  b->set_enabled(false);
  BoxCollider* second = blade("Second", {0, 0, 0});
  ContactLog* second_log = log_on(second->object());
  second_log->shared = &seq;
  World* world = &w;
  second_log->react = [world, second](const std::string& event, Collider*) {
    if (event == "enter") world->destroy(second->object());
  };
  steps(2);
  EXPECT_EQ(seq, (std::vector<std::string>{"Body: enter Second", "Second: enter Body",
                                           "Body: stay Second", "Second: stay Body",
                                           "Body: exit Second"}));
}

}  // namespace
}  // namespace eng::test
