// The shapes objects collide and overlap with. A collider follows its object every physics step;
// the nearest enabled Rigidbody on its object or a parent makes it part of that body, and without
// one it is static (still moved wherever its object goes: animated blades are static triggers).
// Enabling a collider puts it into its world's PhysicsWorld at once (queries see it from then on);
// disabling, deactivating or destroying it takes it out and ends its contacts.
//
// Sizes are in the object's local units and take the object's world scale: a unit box on an
// object scaled (1, 2, 3) is 1 x 2 x 3. `center` is a local offset, scaled the same way.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/core/component.h"
#include "engine/math/math.h"
#include "engine/mesh/mesh.h"

namespace eng {

class Rigidbody;
class PhysicsWorld;

// A collider's geometry in world units, about its own centre and axes. The physics world rebuilds
// a collider's shape whenever this changes, so it carries everything the shape is made from.
struct ColliderShape {
  enum class Kind { None, Sphere, Box, Capsule, Mesh, ConvexMesh };
  Kind kind = Kind::None;
  vec3 half_extents{0.0f};   // box
  float radius = 0.0f;       // sphere, capsule
  float half_height = 0.0f;  // capsule: from its centre to either cap's centre
  int axis = 1;              // capsule: 0 x, 1 y, 2 z
  // Mesh kinds: the mesh, the world scale baked into its vertices, and what tells a rebuild.
  std::shared_ptr<Mesh> mesh;
  vec3 mesh_scale{1.0f};
  uint64_t mesh_revision = 0;
  size_t mesh_vertices = 0;
  size_t mesh_indices = 0;

  bool operator==(const ColliderShape& o) const;
  bool operator!=(const ColliderShape& o) const { return !(*this == o); }
};

class Collider : public Component {
 public:
  // Lets Ref<Collider> fields name any kind of collider in data.
  static const char* static_type_name() { return "Collider"; }

  Collider();
  ~Collider() override;

  // Overlaps without pushing: reported as trigger contacts, still hit by queries. Authored.
  bool is_trigger = false;
  // Local offset of the shape's centre from the object's origin. Authored.
  vec3 center{0.0f};

  void fields(FieldVisitor& v) override;

  // The nearest enabled Rigidbody on this object or its parents; null for a static collider.
  Rigidbody* attached_rigidbody() const;
  // The shape's geometry as it is now (fields and the object's world scale).
  ColliderShape world_shape() const;
  // The same at a given world scale.
  virtual ColliderShape shape_at_scale(const vec3& world_scale) const = 0;
  // Where the shape's centre is, and how it is turned, in world space.
  vec3 world_center() const;
  quat world_rotation() const;
  // Both, and the object's world scale, from one walk up the hierarchy (what the physics world
  // reads every step and before every query).
  void world_frame(vec3& center, quat& rotation, vec3& scale) const;
  // The point of the shape nearest to `point` (world space); a point inside is its own answer.
  virtual vec3 closest_point(const vec3& point) const;
  // The world-space box around the shape; empty (at the centre) when it has no geometry.
  Bounds bounds() const;

 protected:
  void on_enable() final;
  void on_disable() final;

 private:
  friend class PhysicsWorld;
  // The world that holds this collider while it is enabled, told when it goes away.
  PhysicsWorld* physics_ = nullptr;
};

class SphereCollider : public Collider {
  ENG_COMPONENT(SphereCollider)
 public:
  // Scaled by the largest of the object's three scale factors. Authored.
  float radius = 0.5f;

  void fields(FieldVisitor& v) override;
  ColliderShape shape_at_scale(const vec3& world_scale) const override;
};

class BoxCollider : public Collider {
  ENG_COMPONENT(BoxCollider)
 public:
  // Full edge lengths. Authored.
  vec3 size{1.0f, 1.0f, 1.0f};

  void fields(FieldVisitor& v) override;
  ColliderShape shape_at_scale(const vec3& world_scale) const override;
};

class CapsuleCollider : public Collider {
  ENG_COMPONENT(CapsuleCollider)
 public:
  // The radius scales with the larger of the two cross axes, the height (tip to tip, caps
  // included; never less than the diameter) with the direction axis. Authored.
  float radius = 0.5f;
  float height = 2.0f;
  // Local axis the capsule runs along: 0 x, 1 y, 2 z. Authored.
  int direction = 1;

  void fields(FieldVisitor& v) override;
  ColliderShape shape_at_scale(const vec3& world_scale) const override;
};

// A triangle mesh, or its convex hull. Dynamic bodies collide only with convex mesh colliders (a
// non-convex one on a dynamic body is left out of its collisions, with a warning); queries and
// contacts take both kinds.
class MeshCollider : public Collider {
  ENG_COMPONENT(MeshCollider)
 public:
  // Null means the mesh of the MeshFilter on this object, followed as it changes (the spline
  // mesh regenerates in place). Run time only: set it in code.
  std::shared_ptr<Mesh> mesh;
  // Collide with the convex hull of the vertices instead of the triangles. Authored.
  bool convex = false;

  // The mesh the shape is made from: `mesh`, else the MeshFilter's; null when neither is set.
  std::shared_ptr<Mesh> source_mesh() const;

  void fields(FieldVisitor& v) override;
  ColliderShape shape_at_scale(const vec3& world_scale) const override;
  // The nearest point on the mesh's triangles (a point inside a convex hull is moved to its
  // surface too).
  vec3 closest_point(const vec3& point) const override;
};

}  // namespace eng
