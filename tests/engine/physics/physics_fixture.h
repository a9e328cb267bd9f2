// A world with one physics step per frame, builders for the shapes the tests use (a runner: a
// kinematic body with child colliders; blades: static box triggers), and a component that writes
// down every contact call it receives.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"

namespace eng::test {

inline constexpr float kStep = 0.02f;

inline void expect_near(const vec3& actual, const vec3& expected, float tol,
                        const std::string& what = "") {
  EXPECT_NEAR(actual.x, expected.x, tol) << what;
  EXPECT_NEAR(actual.y, expected.y, tol) << what;
  EXPECT_NEAR(actual.z, expected.z, tol) << what;
}

// Writes "enter Blade", "stay Blade", "exit Blade", "collision-enter Ground", ... (the other
// collider's object name) into its own list and, when set, into a list shared by several logs
// as "Self: enter Blade".
class ContactLog : public Component {
  ENG_COMPONENT(ContactLog)
 public:
  std::vector<std::string> calls;
  std::vector<std::string>* shared = nullptr;
  // Runs after each call is written down, with the event name and the other collider.
  std::function<void(const std::string&, Collider*)> react;
  std::vector<Collider*> others;
  Collision last_collision;

  int count(const std::string& event) const {
    int n = 0;
    for (const std::string& c : calls)
      if (c.compare(0, event.size() + 1, event + " ") == 0) ++n;
    return n;
  }
  void on_trigger_enter(Collider* o) override { note("enter", o); }
  void on_trigger_stay(Collider* o) override { note("stay", o); }
  void on_trigger_exit(Collider* o) override { note("exit", o); }
  void on_collision_enter(const Collision& c) override {
    last_collision = c;
    note("collision-enter", c.collider);
  }
  void on_collision_stay(const Collision& c) override {
    last_collision = c;
    note("collision-stay", c.collider);
  }
  void on_collision_exit(const Collision& c) override {
    last_collision = c;
    note("collision-exit", c.collider);
  }

 private:
  void note(const std::string& event, Collider* other) {
    const std::string text = event + " " + (other ? other->object()->name() : "?");
    calls.push_back(text);
    others.push_back(other);
    if (shared) shared->push_back(object()->name() + ": " + text);
    if (react) react(event, other);
  }
};

class PhysicsTest : public ::testing::Test {
 protected:
  World w;
  PhysicsWorld& phys = physics(w);

  PhysicsTest() { w.time().set_fixed_delta_time(kStep); }

  void steps(int n) {
    for (int i = 0; i < n; ++i) w.frame(kStep);
  }

  Object* object(const std::string& name, const vec3& position, Object* parent = nullptr) {
    Object* o = w.create_object(name, parent);
    o->set_position(position);
    return o;
  }
  BoxCollider* box(const std::string& name, const vec3& position, const vec3& size = vec3(1.0f),
                   Object* parent = nullptr) {
    auto* b = object(name, position, parent)->add<BoxCollider>();
    b->size = size;
    return b;
  }
  // A static box trigger on layer 8, the way obstacles' blades are made.
  BoxCollider* blade(const std::string& name, const vec3& position, const vec3& size = vec3(1.0f)) {
    BoxCollider* b = box(name, position, size);
    b->is_trigger = true;
    b->object()->set_layer(8);
    return b;
  }
  // A kinematic body with a sphere collider child named "Body".
  Object* runner(const vec3& position, const std::string& name = "Runner") {
    Object* root = object(name, position);
    root->add<Rigidbody>()->is_kinematic = true;
    auto* body = object("Body", position, root)->add<SphereCollider>();
    body->radius = 0.5f;
    return root;
  }
  Rigidbody* dynamic_box(const std::string& name, const vec3& position,
                         const vec3& size = vec3(1.0f)) {
    BoxCollider* b = box(name, position, size);
    return b->object()->add<Rigidbody>();
  }
  static ContactLog* log_on(Object* o) { return o->add<ContactLog>(); }
};

}  // namespace eng::test
