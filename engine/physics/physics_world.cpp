// The physics world's bookkeeping and its step: colliders and bodies entering and leaving, their
// Bullet stand-ins kept in line with the objects, the simulation step and the write-back.
// Contacts are in contacts.cpp, queries in queries.cpp.
#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/physics/physics_impl.h"

namespace eng {

namespace {

// Stands in for a mass of 0 or less on a dynamic body.
constexpr float kMinMass = 1e-7f;

// A named type, so of() can find the hook among the others.
struct PhysicsHook {
  // Shared ownership because the hook has to be copyable to sit in the world's hook list; copies
  // then drive the same physics world.
  std::shared_ptr<PhysicsWorld> physics;
  void operator()(float dt) const { physics->step(dt); }
};

// Bullet damps by (1 - d)^dt per step; this d gives our rule of v / (1 + drag * dt).
float damping_for(float drag, float dt) {
  if (!(drag > 0.0f)) return 0.0f;
  // Solves (1 - d)^dt = 1 / (1 + drag * dt) for d. With drag 1 and dt 0.02, d = 1 - 1.02^-50,
  // about 0.63, and one step then scales velocity by 0.37^0.02, about 0.98, which is 1 / 1.02.
  return 1.0f - std::pow(1.0f + drag * dt, -1.0f / dt);
}

// The volume-weighted middle of the shapes' boxes, in the body's frame: where a dynamic body's
// mass is centred (a cut piece's mesh sits far from its object's origin).
vec3 centre_of_shapes(
    const std::vector<std::pair<ColliderEntry*, std::shared_ptr<BuiltShape>>>& parts,
    const std::vector<btTransform>& poses) {
  vec3 sum(0.0f);
  float total = 0.0f;
  for (size_t i = 0; i < parts.size(); ++i) {
    btVector3 lo, hi;
    parts[i].second->shape->getAabb(poses[i], lo, hi);
    const vec3 size = from_bt(hi - lo);
    const float volume = std::max(size.x * size.y * size.z, 1e-9f);
    sum += from_bt((lo + hi) * btScalar(0.5)) * volume;
    total += volume;
  }
  return total > 0.0f ? sum / total : vec3(0.0f);
}

int depth_of(const Object* o) {
  int d = 0;
  for (o = o->parent(); o; o = o->parent()) ++d;
  return d;
}

}  // namespace

bool LayerFilter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
  const bool groups = (p0->m_collisionFilterGroup & p1->m_collisionFilterMask) != 0 &&
                      (p1->m_collisionFilterGroup & p0->m_collisionFilterMask) != 0;
  if (!groups) return false;
  const auto* o0 = static_cast<const btCollisionObject*>(p0->m_clientObject);
  const auto* o1 = static_cast<const btCollisionObject*>(p1->m_clientObject);
  // Bodies of one collision group (a ragdoll) pass through each other.
  const int g0 = o0->getUserIndex2(), g1 = o1->getUserIndex2();
  if (g0 > 0 && g0 == g1) return false;
  const int a = o0->getUserIndex();
  const int b = o1->getUserIndex();
  if (a < 0 || a > 31 || b < 0 || b > 31) return true;
  return ((*matrix)[a] >> b & 1u) != 0;
}

Object* RaycastHit::object() const { return collider ? collider->object() : nullptr; }
Rigidbody* RaycastHit::rigidbody() const {
  return collider ? collider->attached_rigidbody() : nullptr;
}
Object* Collision::object() const { return collider ? collider->object() : nullptr; }

// --- the world ---------------------------------------------------------------------------------

PhysicsWorld::Impl::Impl(PhysicsWorld& o) : owner(o) {
  matrix.fill(~0u);
  filter.matrix = &matrix;
  dyn_world.getPairCache()->setOverlapFilterCallback(&filter);
  query_broadphase.m_deferedcollide = true;
  // Every body carries its own gravity (world gravity, or none, plus its extra acceleration).
  dyn_world.setGravity(btVector3(0, 0, 0));
}

PhysicsWorld::Impl::~Impl() {
  pairs.clear();
  while (!joints.empty()) {
    JointEntry& j = *joints.begin()->second;
    drop_constraint(j);
    if (j.joint) j.joint->physics_ = nullptr;
    joints.erase(joints.begin());
  }
  while (!colliders.empty()) drop_collider(*colliders.begin()->second);
  while (!bodies.empty()) drop_body(*bodies.begin()->second);
}

PhysicsWorld::PhysicsWorld(World& world) : world_(&world), impl_(std::make_unique<Impl>(*this)) {}
PhysicsWorld::~PhysicsWorld() = default;

PhysicsWorld* PhysicsWorld::find(World& world) {
  for (auto& h : world.hooks().physics_world)
    if (auto* hook = h.target<PhysicsHook>()) return hook->physics.get();
  return nullptr;
}

void PhysicsWorld::drop(World& world) {
  auto& hooks = world.hooks().physics_world;
  hooks.erase(std::remove_if(hooks.begin(), hooks.end(),
                             [](const auto& h) { return h.template target<PhysicsHook>(); }),
              hooks.end());
}

// Creates the physics world on first use. The hook pushed here both owns it and steps it.
PhysicsWorld& PhysicsWorld::of(World& world) {
  if (PhysicsWorld* p = find(world)) return *p;
  auto p = std::make_shared<PhysicsWorld>(world);
  world.hooks().physics_world.push_back(PhysicsHook{p});
  return *p;
}

PhysicsWorld& physics(World& world) { return PhysicsWorld::of(world); }

vec3 PhysicsWorld::gravity() const { return impl_->gravity; }
void PhysicsWorld::set_gravity(const vec3& g) { impl_->gravity = g; }

void PhysicsWorld::set_layers_collide(int a, int b, bool collide) {
  if (a < 0 || a > 31 || b < 0 || b > 31) return;
  auto& m = impl_->matrix;
  const uint32_t before_a = m[a], before_b = m[b];
  if (collide) {
    // Kept symmetric: allowing 3 with 5 sets bit 5 in row 3 and bit 3 in row 5.
    m[a] |= 1u << b;
    m[b] |= 1u << a;
  } else {
    m[a] &= ~(1u << b);
    m[b] &= ~(1u << a);
  }
  // The flag makes the next step re-add every body and fixed object, so a call that changes
  // neither row leaves it alone.
  if (m[a] != before_a || m[b] != before_b) impl_->matrix_changed = true;
}

bool PhysicsWorld::layers_collide(int a, int b) const {
  if (a < 0 || a > 31 || b < 0 || b > 31) return false;
  return (impl_->matrix[a] >> b & 1u) != 0;
}

// --- entering and leaving ----------------------------------------------------------------------

ColliderEntry* PhysicsWorld::Impl::entry(const Collider* c) {
  auto it = colliders.find(c->id());
  // The pointer is compared too, so an entry found by id counts only if it belongs to this very
  // component.
  return it != colliders.end() && it->second->collider == c ? it->second.get() : nullptr;
}

BodyEntry* PhysicsWorld::Impl::entry(const Rigidbody* rb) {
  auto it = bodies.find(rb->id());
  return it != bodies.end() && it->second->rb == rb ? it->second.get() : nullptr;
}

void PhysicsWorld::add(Collider* c) {
  if (!c || c->physics_ == this) return;
  c->physics_ = this;
  auto e = std::make_unique<ColliderEntry>();
  e->collider = c;
  e->id = c->id();
  e->query = std::make_unique<btCollisionObject>();
  e->query->setUserPointer(e.get());
  impl_->colliders[e->id] = std::move(e);
  // Queries see it from now on, before any step: each one, like the step, starts by bringing
  // every collider up to date, and so puts this one in (with all others added meanwhile, which
  // keeps the query tree shallow when a whole track comes up at once).
}

void PhysicsWorld::remove(Collider* c) {
  if (!c || c->physics_ != this) return;
  // Out of the world first, so whatever the other sides do in their exits sees it gone.
  if (ColliderEntry* e = impl_->entry(c)) impl_->drop_collider(*e);
  c->physics_ = nullptr;
  impl_->end_pairs_of(c, true);
}

// Like remove, but the collider's pairs end silently: the other sides get no exit call.
void PhysicsWorld::forget(Collider* c) {
  if (!c || c->physics_ != this) return;
  if (ColliderEntry* e = impl_->entry(c)) impl_->drop_collider(*e);
  c->physics_ = nullptr;
  impl_->end_pairs_of(c, false);
}

// Only the bookkeeping entry is made here; the Bullet body is built by sync_body at the next step.
void PhysicsWorld::add(Rigidbody* rb) {
  if (!rb || rb->physics_ == this) return;
  rb->physics_ = this;
  auto b = std::make_unique<BodyEntry>();
  b->rb = rb;
  b->id = rb->id();
  impl_->bodies[b->id] = std::move(b);
}

void PhysicsWorld::remove(Rigidbody* rb) {
  if (!rb || rb->physics_ != this) return;
  if (BodyEntry* b = impl_->entry(rb)) impl_->drop_body(*b);
  rb->physics_ = nullptr;
}

void PhysicsWorld::add(Joint* j) {
  if (!j || j->physics_ == this) return;
  j->physics_ = this;
  auto e = std::make_unique<JointEntry>();
  e->joint = j;
  e->id = j->id();
  impl_->joints[e->id] = std::move(e);
}

void PhysicsWorld::remove(Joint* j) {
  if (!j || j->physics_ != this) return;
  auto it = impl_->joints.find(j->id());
  if (it != impl_->joints.end() && it->second->joint == j) {
    impl_->drop_constraint(*it->second);
    impl_->joints.erase(it);
  }
  j->physics_ = nullptr;
}

void PhysicsWorld::Impl::drop_constraint(JointEntry& j) {
  if (j.constraint) dyn_world.removeConstraint(j.constraint.get());
  j.constraint.reset();
  j.a = j.b = nullptr;
}

void PhysicsWorld::Impl::detach_joints(const btRigidBody* body) {
  for (auto& [id, j] : joints)
    if (j->constraint && (j->a == body || j->b == body)) drop_constraint(*j);
}

void PhysicsWorld::Impl::drop_collider(ColliderEntry& e) {
  if (e.in_query_world) query_world.removeCollisionObject(e.query.get());
  if (e.fixed_layer >= 0) dyn_world.removeCollisionObject(e.fixed.get());
  // A body built with it keeps the shape alive and rebuilds at the next step.
  if (e.collider) e.collider->physics_ = nullptr;
  // Destroys the entry and its Bullet objects, so it comes after both worlds have let go of them;
  // e is invalid from here on.
  colliders.erase(e.id);
}

void PhysicsWorld::Impl::drop_body(BodyEntry& b) {
  if (b.body) {
    detach_joints(b.body.get());
    dyn_world.removeRigidBody(b.body.get());
  }
  for (auto& [id, e] : colliders)
    if (e->body == &b) e->body = nullptr;
  if (b.rb) b.rb->physics_ = nullptr;
  bodies.erase(b.id);
}

// --- keeping up with the objects ---------------------------------------------------------------

bool PhysicsWorld::Impl::refresh(ColliderEntry& e) {
  Collider* c = e.collider;
  vec3 p, scale;
  quat q;
  c->world_frame(p, q, scale);
  ColliderShape params = c->shape_at_scale(scale);
  if (!e.params_valid || params != e.params) {
    if (e.in_query_world) query_world.removeCollisionObject(e.query.get());
    e.in_query_world = false;
    // The dynamics world takes the new shape at the next step.
    if (e.fixed_layer >= 0) dyn_world.removeCollisionObject(e.fixed.get());
    e.fixed_layer = -1;
    e.shape = build_shape(params);
    e.params = std::move(params);
    e.params_valid = true;
    e.pose_valid = false;
  }
  const bool moved = !e.pose_valid || p != e.position || q != e.rotation;
  e.position = p;
  e.rotation = q;
  e.pose_valid = true;
  if (!e.shape) return false;
  if (!e.in_query_world) {
    e.query->setCollisionShape(e.shape->shape.get());
    e.query->setWorldTransform(to_bt(p, q));
    return true;
  }
  if (!moved) return false;
  e.query->setWorldTransform(to_bt(p, q));
  return true;
}

void PhysicsWorld::Impl::refresh_all() {
  std::vector<ColliderEntry*>& changed = query_changed;
  changed.clear();
  for (auto& [id, e] : colliders)
    if (refresh(*e)) changed.push_back(e.get());
  // The query tree places each collider by the ones already in it. Put in one after another
  // along a track (as a track's segments come in and move into place), they would make it a
  // chain as deep as the track is long, walked by every later change and query. So many changes
  // at once go in a scattered order (halves, then quarters, ...), and the tree is rebuilt
  // whenever it has taken a few times as many changes as it holds, which costs each change a
  // share of one rebuild. Queries sort what they find, so the tree's shape changes no answer.
  auto place = [this](ColliderEntry& e) {
    if (!e.in_query_world) {
      query_world.addCollisionObject(e.query.get());
      e.in_query_world = true;
    } else {
      query_world.updateSingleAabb(e.query.get());
    }
  };
  btDbvt& tree = query_broadphase.m_sets[0];
  const size_t n = changed.size();
  if (n <= 64) {
    for (ColliderEntry* e : changed) place(*e);
  } else {
    size_t bits = 0;
    while ((size_t{1} << bits) < n) ++bits;
    for (size_t k = 0; k < (size_t{1} << bits); ++k) {
      size_t i = 0;  // k with its bits reversed
      for (size_t b = 0; b < bits; ++b) i |= (k >> b & 1u) << (bits - 1 - b);
      if (i < n) place(*changed[i]);
    }
  }
  query_changes += n;
  if (query_changes > 4 * std::max<size_t>(64, static_cast<size_t>(tree.m_leaves))) {
    tree.optimizeTopDown(8);
    query_changes = 0;
  }
}

void PhysicsWorld::Impl::sync_fixed(ColliderEntry& e) {
  // Only a solid collider with geometry and no body gets a fixed object. Becoming a trigger or
  // gaining a body takes it out again below.
  const bool wanted = !e.body && e.shape && !e.collider->is_trigger;
  const int layer = e.collider->object()->layer();
  if (e.fixed_layer >= 0 && (!wanted || layer != e.fixed_layer)) {
    dyn_world.removeCollisionObject(e.fixed.get());
    e.fixed_layer = -1;
  }
  if (!wanted) return;
  if (!e.fixed) e.fixed = std::make_unique<btCollisionObject>();
  e.fixed->setWorldTransform(to_bt(e.position, e.rotation));
  // The shape is set only on adding, which suffices because refresh takes the object out whenever
  // the shape changes.
  if (e.fixed_layer < 0) {
    e.fixed->setCollisionShape(e.shape->shape.get());
    e.fixed->setUserIndex(layer);
    // The mask leaves out the static group, so fixed objects form no pairs with one another.
    dyn_world.addCollisionObject(e.fixed.get(), btBroadphaseProxy::StaticFilter,
                                 btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
    e.fixed_layer = layer;
  }
}

void PhysicsWorld::Impl::sync_body(BodyEntry& b, float dt) {
  Rigidbody* rb = b.rb;
  const Object* o = rb->object();
  const bool kinematic = rb->is_kinematic;
  const vec3 bp = o->position();
  const quat bq = o->rotation();
  const quat inv = glm::inverse(bq);

  // Its solid colliders, in creation order, with their poses relative to the body.
  std::vector<std::pair<ColliderEntry*, std::shared_ptr<BuiltShape>>> parts;
  std::vector<btTransform> poses;
  for (auto& [id, e] : colliders) {
    if (e->body != &b || !e->shape || e->collider->is_trigger) continue;
    if (!kinematic && e->params.kind == ColliderShape::Kind::Mesh) {
      if (!e->warned_concave) {
        e->warned_concave = true;
        log_warning("non-convex MeshCollider on dynamic body " + o->path() +
                    " takes no part in its collisions; make it convex");
      }
      continue;
    }
    parts.emplace_back(e.get(), e->shape);
    poses.push_back(to_bt(inv * (e->position - bp), glm::normalize(inv * e->rotation)));
  }

  const bool same_parts =
      parts.size() == b.parts.size() &&
      std::equal(parts.begin(), parts.end(), b.parts.begin(), [](const auto& x, const auto& y) {
        return x.first == y.first && x.second == y.second;
      });
  const int layer = o->layer();
  const float mass = rb->mass > kMinMass ? rb->mass : kMinMass;
  bool poses_changed = false;
  const int group = std::max(0, rb->collision_group);
  const bool rebuild =
      !b.body || !same_parts || kinematic != b.kinematic || layer != b.layer || group != b.group;
  if (rebuild) b.com = kinematic ? vec3(0.0f) : centre_of_shapes(parts, poses);
  // The compound is laid out about the centre of mass.
  for (btTransform& t : poses) t.setOrigin(t.getOrigin() - to_bt(b.com));
  const vec3 body_at = bp + bq * b.com;
  if (rebuild) {
    b.parts = std::move(parts);
    b.part_poses = std::move(poses);
    b.kinematic = kinematic;
    b.layer = layer;
    b.group = group;
    rebuild_body(b);
    b.body->setWorldTransform(to_bt(body_at, bq));
    b.body->setInterpolationWorldTransform(to_bt(body_at, bq));
  } else {
    for (size_t i = 0; i < poses.size(); ++i)
      if (!(poses[i] == b.part_poses[i])) {
        b.compound->updateChildTransform(static_cast<int>(i), poses[i], false);
        b.part_poses[i] = poses[i];
        poses_changed = true;
      }
    if (poses_changed) b.compound->recalculateLocalAabb();
  }

  btRigidBody& body = *b.body;
  if (kinematic) {
    // Bullet derives the kinematic velocity from this move, so pushed bodies get pushed.
    body.setWorldTransform(to_bt(bp, bq));
    return;
  }
  if (poses_changed || mass != b.mass) {
    btVector3 inertia(0, 0, 0);
    if (!b.parts.empty())
      b.compound->calculateLocalInertia(mass, inertia);
    else
      inertia = btVector3(1, 1, 1) * (mass / 6.0f);
    body.setMassProps(mass, inertia);
    body.updateInertiaTensor();
    b.mass = mass;
  }
  if (!b.written || bp != b.written_position || bq != b.written_rotation) {
    // The object was moved by something else since our last write: the body goes there.
    body.setWorldTransform(to_bt(body_at, bq));
    body.setInterpolationWorldTransform(to_bt(body_at, bq));
    body.activate(true);
  }
  const vec3 g = (rb->use_gravity ? gravity : vec3(0.0f)) + rb->extra_acceleration;
  if (g != b.gravity) {
    body.setGravity(to_bt(g));
    b.gravity = g;
    body.activate(true);
  }
  body.setDamping(damping_for(rb->drag, dt), damping_for(rb->angular_drag, dt));
  rb->velocity_ += rb->pending_velocity_change_;
  body.setLinearVelocity(to_bt(rb->velocity_));
  body.setAngularVelocity(to_bt(rb->angular_velocity_));
  if (rb->pending_force_ != vec3(0.0f)) body.applyCentralForce(to_bt(rb->pending_force_));
  if (rb->wake_) body.activate(true);
  rb->pending_force_ = vec3(0.0f);
  rb->pending_velocity_change_ = vec3(0.0f);
  rb->wake_ = false;
}

void PhysicsWorld::Impl::rebuild_body(BodyEntry& b) {
  if (b.body) {
    detach_joints(b.body.get());
    dyn_world.removeRigidBody(b.body.get());
  }
  auto compound = std::make_unique<btCompoundShape>(true, static_cast<int>(b.parts.size()));
  for (size_t i = 0; i < b.parts.size(); ++i)
    compound->addChildShape(b.part_poses[i], b.parts[i].second->shape.get());
  const float mass = b.kinematic ? 0.0f : (b.rb->mass > kMinMass ? b.rb->mass : kMinMass);
  btVector3 inertia(0, 0, 0);
  if (!b.kinematic) {
    if (!b.parts.empty())
      compound->calculateLocalInertia(mass, inertia);
    else
      inertia = btVector3(1, 1, 1) * (mass / 6.0f);
  }
  btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, compound.get(), inertia);
  auto body = std::make_unique<btRigidBody>(info);
  body->setFlags(body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
  body->setUserIndex(b.layer);
  body->setUserIndex2(b.group);
  if (b.kinematic) {
    body->setCollisionFlags(body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
    body->setActivationState(DISABLE_DEACTIVATION);
  }
  // Swap only after the old body left the world: it still points at the old compound.
  b.body = std::move(body);
  b.compound = std::move(compound);
  b.mass = mass;
  b.gravity = vec3(std::numeric_limits<float>::quiet_NaN());
  b.written = false;
  dyn_world.addRigidBody(b.body.get());
}

void PhysicsWorld::Impl::sync_dynamics(float dt) {
  if (matrix_changed) {
    // Pairs the broadphase already holds were let through by the old matrix: re-add everything.
    matrix_changed = false;
    for (auto& [id, e] : colliders)
      if (e->fixed_layer >= 0) {
        dyn_world.removeCollisionObject(e->fixed.get());
        e->fixed_layer = -1;
      }
    for (auto& [id, b] : bodies) b->layer = -1;
  }
  refresh_all();
  for (auto& [id, e] : colliders) {
    Rigidbody* rb = e->collider->attached_rigidbody();
    e->body = rb ? entry(rb) : nullptr;
  }
  for (auto& [id, e] : colliders) sync_fixed(*e);
  for (auto& [id, b] : bodies) sync_body(*b, dt);
  sync_joints();
}

namespace {

// The enabled Rigidbody on the joint's own object.
Rigidbody* own_body(const Joint* j) {
  for (const auto& c : j->object()->components())
    if (auto* rb = dynamic_cast<Rigidbody*>(c.get()); rb && rb->enabled() && !rb->destroyed())
      return rb;
  return nullptr;
}

constexpr btScalar kJointStopErp = 0.8f;

void apply_limits(btGeneric6DofSpring2Constraint& c, JointKind kind, const vec3& lower,
                  const vec3& upper) {
  c.setLinearLowerLimit(btVector3(0, 0, 0));
  c.setLinearUpperLimit(btVector3(0, 0, 0));
  // The constraint measures the turn the other way round (the connected body against this one):
  // mirror the limits so they bound this body's turn.
  vec3 lo = -glm::max(lower, upper) * deg_to_rad, hi = -glm::min(lower, upper) * deg_to_rad;
  // The middle angle of the decomposition only covers a quarter turn each way.
  lo.y = std::max(lo.y, -pi * 0.5f + 1e-3f);
  hi.y = std::min(hi.y, pi * 0.5f - 1e-3f);
  if (kind != JointKind::Cone) lo.y = hi.y = lo.z = hi.z = 0.0f;
  if (kind == JointKind::Fixed) lo.x = hi.x = 0.0f;
  c.setAngularLowerLimit(to_bt(lo));
  c.setAngularUpperLimit(to_bt(hi));
  // Stiffer stops than Bullet's default, so a ragdoll landing hard keeps its limbs in their
  // limits (and its joints together) instead of sinking past them for a few steps.
  for (int axis = 0; axis < 6; ++axis) c.setParam(BT_CONSTRAINT_STOP_ERP, kJointStopErp, axis);
}

}  // namespace

void PhysicsWorld::Impl::sync_joints() {
  for (auto& [id, jp] : joints) {
    JointEntry& j = *jp;
    Joint* joint = j.joint;
    Rigidbody* own = own_body(joint);
    Rigidbody* other = joint->connected_body.get();
    BodyEntry* be = own ? entry(own) : nullptr;
    BodyEntry* ae = other ? entry(other) : nullptr;
    // A connected body that is not in this world (disabled, elsewhere) holds nothing.
    const bool ready = be && be->body && (!other || (ae && ae->body)) && ae != be;
    if (!ready) {
      drop_constraint(j);
      continue;
    }
    const btRigidBody* a = ae ? ae->body.get() : nullptr;
    const btRigidBody* b = be->body.get();
    if (j.constraint && j.a == a && j.b == b) {
      if (j.kind != joint->kind || j.lower != joint->angular_lower ||
          j.upper != joint->angular_upper) {
        j.kind = joint->kind;
        j.lower = joint->angular_lower;
        j.upper = joint->angular_upper;
        apply_limits(*j.constraint, j.kind, j.lower, j.upper);
      }
      continue;
    }
    drop_constraint(j);
    if (!joint->has_connected_frame()) joint->capture_connected_frame();
    // Bullet bodies sit at their centres of mass.
    const vec3 com_a = ae ? ae->com : vec3(0.0f);
    const btTransform frame_a =
        to_bt(joint->connected_anchor() - com_a, joint->connected_frame_rotation());
    const btTransform frame_b =
        to_bt(joint->anchor - be->com, glm::normalize(joint->frame_rotation));
    btRigidBody& rb_a = ae ? *ae->body : btTypedConstraint::getFixedBody();
    j.constraint =
        std::make_unique<btGeneric6DofSpring2Constraint>(rb_a, *be->body, frame_a, frame_b, RO_XYZ);
    j.kind = joint->kind;
    j.lower = joint->angular_lower;
    j.upper = joint->angular_upper;
    apply_limits(*j.constraint, j.kind, j.lower, j.upper);
    j.a = a;
    j.b = b;
    dyn_world.addConstraint(j.constraint.get(), !joint->enable_collision);
    be->body->activate(true);
    if (ae) ae->body->activate(true);
  }
}

void PhysicsWorld::Impl::write_back() {
  // Parents first, so a body nested under another lands where it was simulated.
  std::vector<BodyEntry*> order;
  for (auto& [id, b] : bodies)
    if (b->body) order.push_back(b.get());
  std::stable_sort(order.begin(), order.end(), [](const BodyEntry* x, const BodyEntry* y) {
    return depth_of(x->rb->object()) < depth_of(y->rb->object());
  });
  for (BodyEntry* b : order) {
    Rigidbody* rb = b->rb;
    const btRigidBody& body = *b->body;
    rb->velocity_ = from_bt(body.getLinearVelocity());
    rb->angular_velocity_ = from_bt(body.getAngularVelocity());
    if (b->kinematic) continue;
    const btTransform& t = body.getWorldTransform();
    const quat q = glm::normalize(from_bt(t.getRotation()));
    rb->object()->set_position_and_rotation(from_bt(t.getOrigin()) - q * b->com, q);
  }
  for (BodyEntry* b : order) {
    if (b->kinematic) continue;
    b->written_position = b->rb->object()->position();
    b->written_rotation = b->rb->object()->rotation();
    b->written = true;
  }
}

void PhysicsWorld::step(float dt) {
  // Written this way to reject NaN as well as zero and negative steps; damping_for divides by dt.
  if (!(dt > 0.0f)) return;
  impl_->sync_dynamics(dt);
  // Zero substeps makes Bullet advance once by exactly dt, without splitting or accumulating time.
  impl_->dyn_world.stepSimulation(dt, 0, dt);
  impl_->write_back();
  // Last, so handlers see the poses and velocities this step produced.
  impl_->find_and_deliver_contacts();
}

}  // namespace eng
