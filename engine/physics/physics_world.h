// One physics world per eng::World: gravity, the layer collision matrix, the physics step of the
// frame and the queries. It is installed into world.hooks().physics_world the first time anything
// asks for it (a collider or body being enabled, or PhysicsWorld::of), and lives as long as the
// World, so gravity and the matrix survive scene loads.
//
// Overlapping means the shapes themselves meet (a distance of 0 or less between them), not their
// bounds; a body resting on another keeps its contact from step to step.
//
// Each step (engine/core/frame.cpp calls it after the components' physics hooks, with the step
// length): static and kinematic colliders take their objects' poses, the simulation advances by
// exactly that length, dynamic bodies write their poses back, and then the step's contacts are
// delivered to the components on each collider's own object, in the creation order of the
// colliders (exits first, then each touching pair's enter, if new, and stay):
//   - a trigger pair (either collider a trigger, either side on a Rigidbody) gets
//     on_trigger_enter the first step the shapes overlap, on_trigger_stay every step they do
//     (the first one included, at rest too), on_trigger_exit the first step they do not;
//   - a solid pair with a dynamic body on either side gets on_collision_enter/stay/exit in the
//     same rhythm;
//   - disabling, deactivating or destroying one collider of a pair ends it at that moment: the
//     other side gets the exit (with the last contact points for collisions), the leaving side
//     nothing.
// Colliders on one body never pair with each other, and layers the matrix keeps apart report
// nothing and pass through each other.
//
// Queries see colliders where their objects are at the moment of the call (poses are brought up
// to date first), hit triggers as well as solid colliders, and never hit disabled colliders or
// inactive objects. A ray never hits a convex shape it starts inside, a sphere cast never reports
// a primitive it starts overlapping, and mesh colliders are hit from their front faces only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/math/math.h"

namespace eng {

class World;
class Object;
class Collider;
class Rigidbody;
class Joint;

struct RaycastHit {
  vec3 point{0.0f};
  // The surface's normal at the point, facing the query.
  vec3 normal{0.0f};
  // From the origin along the (unit) direction.
  float distance = 0.0f;
  Collider* collider = nullptr;

  Object* object() const;
  Rigidbody* rigidbody() const;
};

struct ContactPoint {
  vec3 point{0.0f};
  // Unit, pointing from the other collider towards the one receiving the call.
  vec3 normal{0.0f};
  // Distance between the surfaces along the normal; negative while they overlap.
  float separation = 0.0f;
};

// What on_collision_enter/stay/exit receive: the other side of the pair.
struct Collision {
  Collider* collider = nullptr;
  // The other collider's body; null when it is static.
  Rigidbody* rigidbody = nullptr;
  // The other body's velocity minus the receiver's.
  vec3 relative_velocity{0.0f};
  // This step's contact points (the exit carries the last ones seen).
  std::vector<ContactPoint> contacts;

  Object* object() const;
};

class PhysicsWorld {
 public:
  explicit PhysicsWorld(World& world);
  ~PhysicsWorld();
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  // The world's physics, installed on first use.
  static PhysicsWorld& of(World& world);
  // Null when nothing installed it yet.
  static PhysicsWorld* find(World& world);
  // Removes the world's physics once nothing in it uses the physics any more (after
  // World::restart): the next use installs a new one, with none of the old one's pairs, ids and
  // settings, so a run that starts over in the same world steps exactly as the first did.
  static void drop(World& world);

  World& world() const { return *world_; }

  // Metres per second squared; (0, -9.81, 0) until set.
  vec3 gravity() const;
  void set_gravity(const vec3& g);

  // Whether colliders on layers a and b (0..31) touch, push and report each other; all pairs do
  // until told otherwise. Queries are filtered by their own masks, not by this.
  void set_layers_collide(int a, int b, bool collide);
  bool layers_collide(int a, int b) const;

  // The nearest hit along the ray within max_distance on the layers in layer_mask. False (and
  // hit untouched) when nothing is hit or the direction is zero.
  bool ray_cast(const vec3& origin, const vec3& direction, float max_distance, RaycastHit& hit,
                uint32_t layer_mask = ~0u);
  // Every collider the ray meets, once each at its nearest hit, nearest first.
  std::vector<RaycastHit> ray_cast_all(const vec3& origin, const vec3& direction,
                                       float max_distance, uint32_t layer_mask = ~0u);
  // The first collider a sphere of `radius` meets moving from origin along direction; distance is
  // how far the sphere's centre travelled.
  bool sphere_cast(const vec3& origin, float radius, const vec3& direction, float max_distance,
                   RaycastHit& hit, uint32_t layer_mask = ~0u);
  // Every collider overlapping the sphere, in creation order.
  std::vector<Collider*> overlap_sphere(const vec3& center, float radius,
                                        uint32_t layer_mask = ~0u);

  // One physics step of dt seconds with its contacts; the frame calls it (tests may too).
  void step(float dt);

  // Used by Collider and Rigidbody as they are enabled and disabled (remove ends the collider's
  // contacts, telling the other sides) and when they are freed without hooks (forget: the world
  // is going, nobody is told).
  void add(Collider* c);
  void remove(Collider* c);
  void forget(Collider* c);
  void add(Rigidbody* rb);
  void remove(Rigidbody* rb);
  void add(Joint* j);
  void remove(Joint* j);

  struct Impl;

 private:
  World* world_;
  std::unique_ptr<Impl> impl_;
};

// The physics of a world (installed on first use): physics(world()).ray_cast(...) from a
// component.
PhysicsWorld& physics(World& world);

}  // namespace eng
