// Ray casts, sphere casts and sphere overlaps against the query world (one object per enabled
// collider, triggers included), brought up to date with the objects before each query.
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <algorithm>
#include <cmath>

#include "engine/core/object.h"
#include "engine/physics/physics_impl.h"

namespace eng {

namespace {

// Bullet's rays need an end; "as far as it goes" means this far (metres).
constexpr float kLongestQuery = 1.0e6f;

// The cast is unchecked, so it holds only for objects whose user pointer was set to a
// ColliderEntry. The probe in overlap_sphere has none and must be filtered out before its entry is
// read.
ColliderEntry* entry_of(const btCollisionObject* o) {
  return static_cast<ColliderEntry*>(o->getUserPointer());
}

bool on_mask(const ColliderEntry* e, uint32_t mask) {
  const Collider* c = e->collider;
  // A collider that is gone or not live is skipped even while its Bullet object is still in the
  // query world.
  if (!c || !c->is_live()) return false;
  const int layer = c->object()->layer();
  // Shift binds tighter than &, so this is (mask >> layer) & 1: layer 3 with mask 8 gives 1. The
  // layer must stay within 0..31, since a longer shift of a 32-bit value is undefined.
  return (mask >> layer & 1u) != 0;
}

bool is_primitive(const ColliderEntry* e) {
  const auto k = e->params.kind;
  return k == ColliderShape::Kind::Sphere || k == ColliderShape::Kind::Box ||
         k == ColliderShape::Kind::Capsule;
}

// A sweep that starts overlapping a primitive does not report it (Bullet would, at distance 0 with
// no useful normal). Rays need no such help: Bullet's never hit a convex shape from inside.
bool holds_start(const ColliderEntry* e, const vec3& origin, float reach) {
  if (!is_primitive(e)) return false;
  const vec3 q = e->collider->closest_point(origin);
  // Squared lengths avoid a root, and exact contact counts as held: reach 0.5 with the closest
  // point 0.5 away compares 0.25 <= 0.25.
  return sqr_magnitude(q - origin) <= reach * reach;
}

// An infinite distance becomes a finite end point here. Callers must scale the returned fractions
// by this same length, not by max_distance.
float query_length(float max_distance) { return std::min(max_distance, kLongestQuery); }

// Collects ray results in one of two modes. In nearest mode `hits` holds at most one element and
// the closest fraction shrinks, letting Bullet skip farther objects. In `all` mode the fraction
// stays at its initial 1, so nothing along the ray is cut off.
struct RayHits : btCollisionWorld::RayResultCallback {
  uint32_t mask = ~0u;
  bool all = false;
  struct Hit {
    ColliderEntry* e;
    float fraction;
    btVector3 normal;
  };
  std::vector<Hit> hits;

  // Replaces Bullet's own group and mask test, so the layer mask alone decides, before the
  // costlier shape test runs.
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    const ColliderEntry* e = entry_of(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    return on_mask(e, mask);
  }

  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normal_in_world) override {
    ColliderEntry* e = entry_of(r.m_collisionObject);
    const btVector3 n =
        normal_in_world ? r.m_hitNormalLocal
                        : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    if (all) {
      // Once per collider, at its nearest hit (a mesh reports each triangle it crosses).
      for (Hit& h : hits)
        if (h.e == e) {
          if (r.m_hitFraction < h.fraction) h = {e, r.m_hitFraction, n};
          // Returning the untouched fraction keeps the whole ray open. Returning this hit's
          // fraction would hide colliders behind it.
          return m_closestHitFraction;
        }
      hits.push_back({e, r.m_hitFraction, n});
      return m_closestHitFraction;
    }
    // Among results at the same fraction the lower id wins, so the answer does not depend on the
    // order in which they are reported.
    if (hits.empty())
      hits.push_back({e, r.m_hitFraction, n});
    else if (r.m_hitFraction < hits[0].fraction ||
             (r.m_hitFraction == hits[0].fraction && e->id < hits[0].e->id))
      hits[0] = {e, r.m_hitFraction, n};
    // Bullet's hasHit() looks at this member, so it is kept in step with the stored hit.
    m_collisionObject = r.m_collisionObject;
    m_closestHitFraction = hits[0].fraction;
    return m_closestHitFraction;
  }
};

struct SweepHit : btCollisionWorld::ConvexResultCallback {
  uint32_t mask = ~0u;
  vec3 origin{0.0f};
  float radius = 0.0f;
  ColliderEntry* e = nullptr;
  btVector3 point, normal;

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    const ColliderEntry* x = entry_of(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    // Rejecting here drops the collider for the whole sweep. Rejecting it in addSingleResult would
    // be too late, as Bullet may already have spent the test on it.
    return on_mask(x, mask) && !holds_start(x, origin, radius);
  }

  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normal_in_world) override {
    ColliderEntry* x = entry_of(r.m_hitCollisionObject);
    // The check on `e` lets the first result in whatever its fraction. After that a farther one,
    // or an equally far one with a higher id, is ignored.
    if (e && (r.m_hitFraction > m_closestHitFraction ||
              (r.m_hitFraction == m_closestHitFraction && x->id > e->id)))
      return m_closestHitFraction;
    e = x;
    m_closestHitFraction = r.m_hitFraction;
    normal = normal_in_world
                 ? r.m_hitNormalLocal
                 : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    // Despite its name this point is in world space, as Bullet's own closest-hit callback also
    // takes it, so unlike the normal it needs no transform.
    point = r.m_hitPointLocal;
    return m_closestHitFraction;
  }
};

struct Overlaps : btCollisionWorld::ContactResultCallback {
  uint32_t mask = ~0u;
  const btCollisionObject* probe = nullptr;
  std::vector<ColliderEntry*> found;

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    // The probe is compared first because it carries no entry for on_mask to read.
    return o != probe && on_mask(entry_of(o), mask);
  }

  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                           const btCollisionObjectWrapper* w1, int, int) override {
    // Bullet can report points of shapes that are near but still apart. A distance of 0.01 is
    // dropped, 0 or -0.01 counts as overlap.
    if (cp.getDistance() > 0.0f) return 0;
    // Bullet may hand over the pair in either order, so the side that is not the probe is looked
    // up each time.
    const btCollisionObject* o =
        w0->getCollisionObject() == probe ? w1->getCollisionObject() : w0->getCollisionObject();
    found.push_back(entry_of(o));
    return 0;
  }
};

// `dir` must be unit length, because the point is rebuilt from it: origin (0,0,0), dir (0,0,1) and
// distance 4 give (0,0,4).
RaycastHit make_hit(const ColliderEntry* e, const vec3& origin, const vec3& dir, float distance,
                    const btVector3& n) {
  RaycastHit h;
  h.collider = e->collider;
  h.distance = distance;
  h.point = origin + dir * distance;
  h.normal = normalize_safe(from_bt(n));
  return h;
}

}  // namespace

bool PhysicsWorld::ray_cast(const vec3& origin, const vec3& direction, float max_distance,
                            RaycastHit& hit, uint32_t layer_mask) {
  const vec3 dir = normalize_safe(direction);
  // Written as a negated comparison so that a NaN distance is refused along with zero and negative
  // ones.
  if (dir == vec3(0.0f) || !(max_distance > 0.0f)) return false;
  impl_->refresh_all();
  const float len = query_length(max_distance);
  RayHits cb;
  cb.mask = layer_mask;
  cb.m_flags = btTriangleRaycastCallback::kF_FilterBackfaces;
  impl_->query_world.rayTest(to_bt(origin), to_bt(origin + dir * len), cb);
  if (cb.hits.empty()) return false;
  // The fraction runs over the clamped length: 0.25 of a 40 m ray is a hit at 10 m.
  hit = make_hit(cb.hits[0].e, origin, dir, cb.hits[0].fraction * len, cb.hits[0].normal);
  return true;
}

std::vector<RaycastHit> PhysicsWorld::ray_cast_all(const vec3& origin, const vec3& direction,
                                                   float max_distance, uint32_t layer_mask) {
  std::vector<RaycastHit> out;
  const vec3 dir = normalize_safe(direction);
  if (dir == vec3(0.0f) || !(max_distance > 0.0f)) return out;
  impl_->refresh_all();
  const float len = query_length(max_distance);
  RayHits cb;
  cb.mask = layer_mask;
  cb.all = true;
  cb.m_flags = btTriangleRaycastCallback::kF_FilterBackfaces;
  impl_->query_world.rayTest(to_bt(origin), to_bt(origin + dir * len), cb);
  // Equal fractions fall back to the id, which gives a repeatable order.
  std::sort(cb.hits.begin(), cb.hits.end(), [](const RayHits::Hit& a, const RayHits::Hit& b) {
    return a.fraction != b.fraction ? a.fraction < b.fraction : a.e->id < b.e->id;
  });
  for (const RayHits::Hit& h : cb.hits)
    out.push_back(make_hit(h.e, origin, dir, h.fraction * len, h.normal));
  return out;
}

bool PhysicsWorld::sphere_cast(const vec3& origin, float radius, const vec3& direction,
                               float max_distance, RaycastHit& hit, uint32_t layer_mask) {
  // A zero, negative or NaN radius becomes a plain ray, with the ray's rules about starting inside
  // a shape.
  if (!(radius > 0.0f)) return ray_cast(origin, direction, max_distance, hit, layer_mask);
  const vec3 dir = normalize_safe(direction);
  if (dir == vec3(0.0f) || !(max_distance > 0.0f)) return false;
  impl_->refresh_all();
  const float len = query_length(max_distance);
  btSphereShape sphere(radius);
  btTransform from(btQuaternion::getIdentity(), to_bt(origin));
  btTransform to(btQuaternion::getIdentity(), to_bt(origin + dir * len));
  SweepHit cb;
  cb.mask = layer_mask;
  cb.origin = origin;
  cb.radius = radius;
  impl_->query_world.convexSweepTest(&sphere, from, to, cb);
  if (!cb.e) return false;
  hit.collider = cb.e->collider;
  // This is the travel of the centre, while the point below lies on the surface that was hit. So
  // point is generally not origin + dir * distance.
  hit.distance = cb.m_closestHitFraction * len;
  hit.point = from_bt(cb.point);
  hit.normal = normalize_safe(from_bt(cb.normal));
  return true;
}

std::vector<Collider*> PhysicsWorld::overlap_sphere(const vec3& center, float radius,
                                                    uint32_t layer_mask) {
  std::vector<Collider*> out;
  // Radius 0 is allowed and tests a single point; negative and NaN radii find nothing.
  if (!(radius >= 0.0f)) return out;
  impl_->refresh_all();
  btSphereShape sphere(radius);
  // The probe is never added to the query world, so it and its shape can live on the stack for
  // this one call.
  btCollisionObject probe;
  probe.setCollisionShape(&sphere);
  probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), to_bt(center)));
  Overlaps cb;
  cb.mask = layer_mask;
  cb.probe = &probe;
  impl_->query_world.contactTest(&probe, cb);
  std::sort(cb.found.begin(), cb.found.end(),
            [](const ColliderEntry* a, const ColliderEntry* b) { return a->id < b->id; });
  // A collider can be found several times, once per contact point. unique drops only neighbours,
  // so the sort by id has to come first.
  cb.found.erase(std::unique(cb.found.begin(), cb.found.end()), cb.found.end());
  for (ColliderEntry* e : cb.found) out.push_back(e->collider);
  return out;
}

}  // namespace eng
