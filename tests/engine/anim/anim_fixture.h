// Shared pieces of the animation room's tests: a component with keyable fields that records the
// events it is sent and what it sees in its late step, clip builders, and a small skeleton.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/anim/clip.h"
#include "engine/anim/clip_player.h"
#include "engine/core/named_event.h"
#include "engine/core/world.h"
#include "engine/data/fields.h"

namespace eng::test {

inline constexpr float kFrame = 1.0f / 60.0f;

// Keyed by clips ("Gate.ratio", "Gate.closed"); records events as "Name" or "Name(3)" and every
// hook of interest into a journal so tests can check the order within a frame.
class Gate : public Component {
  ENG_COMPONENT(Gate)
 public:
  float ratio = 0.0f;
  bool closed = false;
  int stage = 0;
  std::vector<std::string>* journal = nullptr;
  std::vector<std::string> events;
  // Handles only this name when set; otherwise every name.
  std::string only;
  std::function<void(Gate&)> late;

  void fields(FieldVisitor& v) override {
    v.field("ratio", ratio);
    v.field("closed", closed);
    v.field("stage", stage);
  }

  bool on_named_event(const NamedEvent& e) override {
    if (!only.empty() && e.name != only) return false;
    std::string s(e.name);
    if (e.has_int) s += "(" + std::to_string(e.int_arg) + ")";
    if (!e.string_arg.empty()) s += "[" + std::string(e.string_arg) + "]";
    events.push_back(s);
    if (journal) journal->push_back("event " + s);
    return true;
  }

 protected:
  void on_update() override {
    if (journal) journal->push_back("update");
  }
  void on_late_step() override {
    if (journal) journal->push_back("late");
    if (late) late(*this);
  }
};

inline std::shared_ptr<AnimationClip> make_clip(std::string name, float length,
                                                WrapMode wrap = WrapMode::Loop) {
  auto c = std::make_shared<AnimationClip>(std::move(name));
  c->set_length(length);
  c->set_wrap_mode(wrap);
  return c;
}

inline void curve(AnimationClip& c, const std::string& path, const std::string& property, Curve k) {
  std::string why;
  ASSERT_TRUE(c.add_curve(path, property, std::move(k), &why)) << why;
}

inline ClipEvent event_at(float time, std::string name) {
  ClipEvent e;
  e.time = time;
  e.name = std::move(name);
  return e;
}

inline ClipEvent int_event_at(float time, std::string name, int arg) {
  ClipEvent e = event_at(time, std::move(name));
  e.has_int = true;
  e.int_arg = arg;
  return e;
}

inline void run_frames(World& w, int n, float dt = kFrame) {
  for (int i = 0; i < n; ++i) w.frame(dt);
}

inline void expect_vec(const vec3& actual, const vec3& expected, float tol = 1e-4f,
                       const std::string& what = "") {
  EXPECT_NEAR(actual.x, expected.x, tol) << what;
  EXPECT_NEAR(actual.y, expected.y, tol) << what;
  EXPECT_NEAR(actual.z, expected.z, tol) << what;
}

// A body with a two-bone spine and one arm: Body / Hips / Spine / Arm.
struct Skeleton {
  Object* body;
  Object* hips;
  Object* spine;
  Object* arm;

  explicit Skeleton(World& w, const std::string& name = "Body") {
    body = w.create_object(name);
    hips = w.create_object("Hips", body);
    spine = w.create_object("Spine", hips);
    arm = w.create_object("Arm", spine);
    hips->set_local_position({0, 1, 0});
    spine->set_local_position({0, 0.5f, 0});
    arm->set_local_position({0.3f, 0.2f, 0});
  }
};

}  // namespace eng::test
