// A joint holds the Rigidbody on its object to another Rigidbody (`connected_body`) at one point
// and limits how far the two may turn against each other: the links of a ragdoll. Both bodies must
// be enabled and in the same world; the joint is in the simulation while it is enabled and both
// bodies are, and it follows them when they are rebuilt (made kinematic, re-enabled).
//
// The joint frame sits at `anchor` on this object (local units of the body, which ragdoll bodies
// keep unscaled) with the axes of `frame_rotation` in this object's space. Where that frame sits
// on the connected body is captured once: when the joint is first simulated, or at once by
// capture_connected_frame(). The rest pose is the relative pose at capture; the limits measure
// this body's turn away from it, as angles about the frame's x, y and z axes (in that order,
// degrees, lower <= upper; y must stay inside -90..90). A limit of lower == upper locks that axis.
//
//   auto* j = shin->add<Joint>();
//   j->connected_body = thigh_body;
//   j->kind = JointKind::Hinge;            // turns about x only
//   j->angular_lower = {0, 0, 0};
//   j->angular_upper = {140, 0, 0};
//   j->capture_connected_frame();          // the current pose is the rest pose
#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/math/math.h"

namespace eng {

class Rigidbody;
class PhysicsWorld;

enum class JointKind {
  // Turns about all three frame axes inside the limits (shoulders, hips, spine).
  Cone,
  // Turns about the frame's x axis only (knees, elbows); the y and z limits are ignored.
  Hinge,
  // No turning at all.
  Fixed,
};

class Joint : public Component {
  ENG_COMPONENT(Joint)
 public:
  Joint();
  ~Joint() override;

  // The other side; null holds this body to the world at its pose at capture. Authored.
  Ref<Rigidbody> connected_body;
  JointKind kind = JointKind::Cone;
  // The joint's point and axes on this object. Authored.
  vec3 anchor{0.0f};
  quat frame_rotation{1.0f, 0.0f, 0.0f, 0.0f};
  // Degrees about the frame's x, y, z. Authored.
  vec3 angular_lower{-30.0f, -30.0f, -30.0f};
  vec3 angular_upper{30.0f, 30.0f, 30.0f};
  // Whether the two joined bodies still collide with each other. Authored.
  bool enable_collision = false;

  // Where the joint frame sits in the connected body's space (its object's position and
  // rotation; in world space without a connected body). Valid once captured.
  bool has_connected_frame() const { return has_connected_frame_; }
  vec3 connected_anchor() const { return connected_anchor_; }
  quat connected_frame_rotation() const { return connected_rotation_; }
  // Takes the two objects' current relative pose as the rest pose.
  void capture_connected_frame();
  // This body's turn away from the rest pose now, as x, y, z angles in degrees (what the limits
  // bound); zero before capture.
  vec3 current_angles() const;

  void fields(FieldVisitor& v) override;

 protected:
  void on_enable() final;
  void on_disable() final;

 private:
  friend class PhysicsWorld;
  PhysicsWorld* physics_ = nullptr;
  bool has_connected_frame_ = false;
  vec3 connected_anchor_{0.0f};
  quat connected_rotation_{1.0f, 0.0f, 0.0f, 0.0f};
};

}  // namespace eng
