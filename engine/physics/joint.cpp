// Joint fields, capturing the rest pose and reading the current angles. Simulating the joint is
// the physics world's business (physics_world.cpp keeps one Bullet constraint per joint).
#include "engine/physics/joint.h"

#include "engine/core/object.h"
#include "engine/data/fields.h"
#include "engine/physics/physics_impl.h"

namespace eng {

Joint::Joint() = default;

Joint::~Joint() {
  if (physics_) physics_->remove(this);
}

void Joint::fields(FieldVisitor& v) {
  v.field("connected_body", connected_body);
  v.field("kind", kind);
  v.field("anchor", anchor);
  v.field("frame_rotation", frame_rotation);
  v.field("angular_lower", angular_lower);
  v.field("angular_upper", angular_upper);
  v.field("enable_collision", enable_collision);
}

void Joint::on_enable() { PhysicsWorld::of(world()).add(this); }

void Joint::on_disable() {
  if (physics_) physics_->remove(this);
}

namespace {

// The joint frame in world space, from this object's position and rotation.
void own_frame(const Joint& j, vec3& p, quat& q) {
  const Object* o = j.object();
  const quat r = o->rotation();
  p = o->position() + r * j.anchor;
  q = glm::normalize(r * j.frame_rotation);
}

}  // namespace

void Joint::capture_connected_frame() {
  if (!object()) return;
  vec3 p;
  quat q;
  own_frame(*this, p, q);
  if (const Rigidbody* other = connected_body.get(); other && other->object()) {
    const quat inv = glm::inverse(other->object()->rotation());
    connected_anchor_ = inv * (p - other->object()->position());
    connected_rotation_ = glm::normalize(inv * q);
  } else {
    connected_anchor_ = p;
    connected_rotation_ = q;
  }
  has_connected_frame_ = true;
}

vec3 Joint::current_angles() const {
  if (!has_connected_frame_ || !object()) return vec3(0.0f);
  vec3 p;
  quat q;
  own_frame(*this, p, q);
  quat ref = connected_rotation_;
  if (const Rigidbody* other = connected_body.get(); other && other->object())
    ref = other->object()->rotation() * connected_rotation_;
  // The same decomposition the simulation limits (x, then y, then z).
  const btMatrix3x3 rel(to_bt(glm::normalize(glm::inverse(ref) * q)));
  btVector3 xyz;
  btGeneric6DofSpring2Constraint::matrixToEulerXYZ(rel, xyz);
  return -from_bt(xyz) * rad_to_deg;
}

}  // namespace eng
