// Rigidbody fields and the velocity and force calls; the physics world reads them at each step.
#include "engine/physics/rigidbody.h"

#include "engine/core/object.h"
#include "engine/data/fields.h"
#include "engine/physics/physics_world.h"

namespace eng {

namespace {
// Stands in for a mass of 0 or less, so dividing by it stays finite.
constexpr float kMinMass = 1e-7f;
}  // namespace

Rigidbody::Rigidbody() = default;

// Nothing in this file sets physics_, so it is null for a body that never joined a world;
// otherwise the world must drop its pointer before the body goes.
Rigidbody::~Rigidbody() {
  if (physics_) physics_->remove(this);
}

void Rigidbody::fields(FieldVisitor& v) {
  v.field("is_kinematic", is_kinematic);
  v.field("use_gravity", use_gravity);
  v.field("mass", mass);
  v.field("drag", drag);
  v.field("angular_drag", angular_drag);
  v.field("extra_acceleration", extra_acceleration);
}

void Rigidbody::on_enable() { PhysicsWorld::of(world()).add(this); }

void Rigidbody::on_disable() {
  if (physics_) physics_->remove(this);
}

// Replaces the current velocity but leaves pending forces and velocity changes queued.
void Rigidbody::set_velocity(const vec3& v) {
  velocity_ = v;
  wake_ = true;
}

void Rigidbody::set_angular_velocity(const vec3& w) {
  angular_velocity_ = w;
  wake_ = true;
}

// Calls add up in two sums: Force and Acceleration as newtons, the other modes as a velocity
// change. With mass 2, an Acceleration of 3 queues 6 N and an Impulse of 10 queues 5 m/s.
void Rigidbody::add_force(const vec3& force, ForceMode mode) {
  const float m = mass > kMinMass ? mass : kMinMass;
  switch (mode) {
    case ForceMode::Force: pending_force_ += force; break;
    case ForceMode::Acceleration: pending_force_ += force * m; break;
    case ForceMode::Impulse: pending_velocity_change_ += force / m; break;
    case ForceMode::VelocityChange: pending_velocity_change_ += force; break;
  }
  wake_ = true;
}

void Rigidbody::add_explosion_force(float force, const vec3& position, float radius,
                                    float upwards_modifier, ForceMode mode) {
  if (!object()) return;
  const vec3 at = object()->position();
  const vec3 from = position - vec3(0.0f, upwards_modifier, 0.0f);
  // Measured from the true position, so upwards_modifier alters only the push's direction, not its
  // strength.
  const float dist = distance(position, at);
  if (radius > 0.0f && dist > radius) return;
  // At distance 1 with radius 4 this is 0.75, so a force of 8 pushes with 6.
  const float falloff = radius > 0.0f ? 1.0f - dist / radius : 1.0f;
  vec3 dir = normalize_safe(at - from);
  // A body exactly at the lowered point has no direction away from it, so it goes straight up.
  if (dir == vec3(0.0f)) dir = world_up;
  add_force(dir * (force * falloff), mode);
}

}  // namespace eng
