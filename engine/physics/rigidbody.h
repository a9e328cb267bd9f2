// A body the physics world moves (dynamic) or that moves the world (kinematic). The colliders on
// its object and on its children (those without an enabled Rigidbody of their own) make up its
// shape. A dynamic body's pose is written back to its object after every step; moving the object
// yourself between steps teleports the body there. A kinematic body follows its object each step
// and pushes dynamic bodies out of its way.
//
// Velocities and forces are read and applied by the physics world at each step: set_velocity
// takes effect at once, forces of every mode at the next step.
//
// A dynamic body's mass is centred in the middle of its colliders (the volume-weighted centre of
// their boxes, taken whenever its set of colliders changes), not at its object's origin: a cut
// piece whose mesh sits a metre above its origin tumbles about the piece. velocity() is the
// velocity of that centre.
#pragma once

#include "engine/core/component.h"
#include "engine/math/math.h"

namespace eng {

class PhysicsWorld;

enum class ForceMode {
  Force,           // newtons, over one step: dv = F / mass * dt
  Acceleration,    // metres per second squared, over one step, whatever the mass: dv = a * dt
  Impulse,         // newton seconds, at once: dv = J / mass
  VelocityChange,  // metres per second, at once, whatever the mass: dv = v
};

class Rigidbody : public Component {
  ENG_COMPONENT(Rigidbody)
 public:
  Rigidbody();
  ~Rigidbody() override;

  // Moved by its object instead of by forces. Authored.
  bool is_kinematic = false;
  // Pulled by the world's gravity. Authored.
  bool use_gravity = true;
  // Kilograms; values of 0 or less count as a tiny mass. Authored.
  float mass = 1.0f;
  // Per second: each step divides the velocity by (1 + drag * step). Authored.
  float drag = 0.0f;
  float angular_drag = 0.05f;
  // Added to gravity every step while dynamic (metres per second squared, world space), so a
  // body can fall faster or float without changing the world's gravity. Authored.
  vec3 extra_acceleration{0.0f};
  // Bodies sharing a group above 0 never collide with each other, nor report contacts between
  // them (a ragdoll's limbs). Run time only: set it in code.
  int collision_group = 0;

  // Metres per second, world space. For a kinematic body, the speed its object moved at during
  // the last step.
  vec3 velocity() const { return velocity_; }
  void set_velocity(const vec3& v);
  // Radians per second about each world axis.
  vec3 angular_velocity() const { return angular_velocity_; }
  void set_angular_velocity(const vec3& w);

  // Ignored by kinematic bodies.
  void add_force(const vec3& force, ForceMode mode = ForceMode::Force);
  // A push away from `position` that falls off linearly to nothing at `radius` (a radius of 0
  // pushes with full force at any distance). The push comes from `upwards_modifier` below the
  // position, which lifts what it throws. Applied at the body's centre, so it does not spin.
  void add_explosion_force(float force, const vec3& position, float radius,
                           float upwards_modifier = 0.0f, ForceMode mode = ForceMode::Force);

  void fields(FieldVisitor& v) override;

 protected:
  void on_enable() final;
  void on_disable() final;

 private:
  friend class PhysicsWorld;

  PhysicsWorld* physics_ = nullptr;
  vec3 velocity_{0.0f};
  vec3 angular_velocity_{0.0f};
  // Waiting for the next step: a force in newtons and a velocity change.
  vec3 pending_force_{0.0f};
  vec3 pending_velocity_change_{0.0f};
  // Set by the calls above, so a sleeping body wakes up for them.
  bool wake_ = false;
};

}  // namespace eng
