// Inside the physics world: the Bullet objects behind each collider and body, shared by the
// files of this room (physics_world.cpp: bookkeeping and the step; contacts.cpp: finding and
// delivering contacts; queries.cpp: ray and sphere queries). Nothing outside engine/physics
// includes it.
//
// Two Bullet worlds work side by side. The query world holds one object per enabled collider
// (triggers too) at its current pose: ray casts, sweeps, overlaps and the contact pass use it, so
// every answer names one collider. The dynamics world simulates: one rigid body per Rigidbody
// (a compound of its solid colliders) and one fixed object per static solid collider. Shapes are
// shared between the two.
#pragma once

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "engine/core/ref.h"
#include "engine/physics/collider.h"
#include "engine/physics/joint.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"

namespace eng {

inline btVector3 to_bt(const vec3& v) { return btVector3(v.x, v.y, v.z); }
inline vec3 from_bt(const btVector3& v) { return vec3(v.x(), v.y(), v.z()); }
inline btQuaternion to_bt(const quat& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline quat from_bt(const btQuaternion& q) { return quat(q.w(), q.x(), q.y(), q.z()); }
inline btTransform to_bt(const vec3& p, const quat& q) { return btTransform(to_bt(q), to_bt(p)); }

// A Bullet shape with the data it points into (triangle meshes keep their own vertex copy).
struct BuiltShape {
  std::unique_ptr<btCollisionShape> shape;
  std::vector<float> vertices;
  std::vector<int> indices;
  std::unique_ptr<btTriangleIndexVertexArray> triangles;
};

// Null for a shape with no geometry (Kind::None, a mesh without triangles).
std::shared_ptr<BuiltShape> build_shape(const ColliderShape& s);

struct BodyEntry;

struct ColliderEntry {
  Collider* collider = nullptr;  // valid while the entry exists: the collider removes it
  uint64_t id = 0;
  ColliderShape params;
  bool params_valid = false;
  std::shared_ptr<BuiltShape> shape;
  vec3 position{0.0f};
  quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  bool pose_valid = false;
  std::unique_ptr<btCollisionObject> query;
  bool in_query_world = false;
  // A static solid collider's stand-in in the dynamics world.
  std::unique_ptr<btCollisionObject> fixed;
  int fixed_layer = -1;  // the layer it was added with; -1 when not in the world
  BodyEntry* body = nullptr;
  bool warned_concave = false;
};

struct BodyEntry {
  Rigidbody* rb = nullptr;  // valid while the entry exists
  uint64_t id = 0;
  std::unique_ptr<btCompoundShape> compound;
  std::unique_ptr<btRigidBody> body;
  // What the compound was built from, in order: colliders and their shapes (kept alive here).
  std::vector<std::pair<ColliderEntry*, std::shared_ptr<BuiltShape>>> parts;
  std::vector<btTransform> part_poses;
  bool kinematic = false;
  int layer = -1;
  float mass = 0.0f;
  // The pose last written to the object, to tell a teleport from our own write.
  vec3 written_position{0.0f};
  quat written_rotation{1.0f, 0.0f, 0.0f, 0.0f};
  bool written = false;
  vec3 gravity{0.0f};
  int group = 0;
  // A dynamic body's centre of mass in its object's frame (unscaled), where the Bullet body sits:
  // the middle of its shapes, fixed when the body is built. Zero for kinematic bodies.
  vec3 com{0.0f};
};

// A joint's constraint, rebuilt whenever one of its bodies is (the constraint points at them).
struct JointEntry {
  Joint* joint = nullptr;  // valid while the entry exists
  uint64_t id = 0;
  std::unique_ptr<btGeneric6DofSpring2Constraint> constraint;
  const btRigidBody* a = nullptr;  // the connected body (null: the world)
  const btRigidBody* b = nullptr;  // the joint's own body
  // The limits it was built with, so edits reach it.
  JointKind kind = JointKind::Cone;
  vec3 lower{0.0f}, upper{0.0f};
};

// A touching pair, keyed by the colliders' creation ids (lower first).
struct PairKey {
  uint64_t a = 0, b = 0;
  bool operator<(const PairKey& o) const { return a != o.a ? a < o.a : b < o.b; }
  bool operator==(const PairKey& o) const { return a == o.a && b == o.b; }
};

struct PairState {
  Ref<Collider> a, b;
  bool trigger = false;
  // For solid pairs: the contact points as seen by a (normals towards a).
  std::vector<ContactPoint> contacts;
};

// Keeps layer pairs the matrix separates out of the dynamics world's broadphase.
struct LayerFilter : btOverlapFilterCallback {
  const std::array<uint32_t, 32>* matrix = nullptr;
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
};

struct PhysicsWorld::Impl {
  explicit Impl(PhysicsWorld& owner);
  ~Impl();

  PhysicsWorld& owner;
  vec3 gravity{0.0f, -9.81f, 0.0f};
  std::array<uint32_t, 32> matrix;
  bool matrix_changed = false;

  btDefaultCollisionConfiguration config;
  btCollisionDispatcher query_dispatcher{&config};
  // The query world is never stepped, so nothing reads the pairs its broadphase would find: it
  // keeps none (kept, they piled up with every overlap and each removal scanned them all) and
  // looks for none when a collider moves (see the constructor). Either cost the square of the
  // obstacles on a track, whose segments all start out stacked at the origin.
  btNullPairCache query_pairs;
  btDbvtBroadphase query_broadphase{&query_pairs};
  btCollisionWorld query_world{&query_dispatcher, &query_broadphase, &config};

  btCollisionDispatcher dyn_dispatcher{&config};
  btDbvtBroadphase dyn_broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld dyn_world{&dyn_dispatcher, &dyn_broadphase, &solver, &config};
  LayerFilter filter;

  // By creation id, which is the order everything is done in.
  std::map<uint64_t, std::unique_ptr<ColliderEntry>> colliders;
  std::map<uint64_t, std::unique_ptr<BodyEntry>> bodies;
  std::map<PairKey, PairState> pairs;
  std::map<uint64_t, std::unique_ptr<JointEntry>> joints;
  // refresh_all's list of query objects still to put in or move, kept for its memory, and the
  // changes the query tree has taken since it was last rebuilt.
  std::vector<ColliderEntry*> query_changed;
  size_t query_changes = 0;

  ColliderEntry* entry(const Collider* c);
  BodyEntry* entry(const Rigidbody* rb);

  // Brings a collider's shape and pose (and its query object's) up to date with its object; true
  // when the query world has yet to take the query object in or move it, which refresh_all does.
  bool refresh(ColliderEntry& e);
  // Every collider, before a query, the step or the contact pass.
  void refresh_all();
  void drop_collider(ColliderEntry& e);
  void drop_body(BodyEntry& b);

  // The step, in order.
  void sync_dynamics(float dt);
  void sync_fixed(ColliderEntry& e);
  void sync_body(BodyEntry& b, float dt);
  void rebuild_body(BodyEntry& b);
  void write_back();
  // Joints (after the bodies are up to date): built, rebuilt or taken out.
  void sync_joints();
  void drop_constraint(JointEntry& j);
  // Takes out every constraint on a Bullet body about to go away.
  void detach_joints(const btRigidBody* body);

  // Contacts (contacts.cpp).
  void find_and_deliver_contacts();
  // Ends every pair of a collider leaving the world, telling the other sides.
  void end_pairs_of(Collider* leaving, bool notify);
};

}  // namespace eng
