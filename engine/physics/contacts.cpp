// Finding each step's touching pairs and delivering enter, stay and exit. The pairs come from an
// exact test of the two shapes at their poses after the step (not from the simulation's cached
// contacts, which linger a little after shapes part), and only pairs with a body on at least one
// side are looked at, so the many static triggers of a track cost nothing against each other.
#include <algorithm>

#include "engine/core/object.h"
#include "engine/physics/physics_impl.h"

namespace eng {

namespace {

struct Candidates : btBroadphaseAabbCallback {
  std::vector<const btCollisionObject*> found;
  bool process(const btBroadphaseProxy* proxy) override {
    found.push_back(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    return true;
  }
};

// The points where one pair's shapes meet, as seen by `self` (normals towards it).
struct PairPoints : btCollisionWorld::ContactResultCallback {
  const btCollisionObject* self = nullptr;
  std::vector<ContactPoint> points;

  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                           const btCollisionObjectWrapper*, int, int) override {
    // Bullet also reports near misses, up to its contact margin.
    const float d = cp.getDistance();
    if (d > 0.0f) return 0;
    // The point's normal runs from the second object towards the first.
    btVector3 n = cp.m_normalWorldOnB;
    if (w0->getCollisionObject() != self) n = -n;
    const btVector3 mid = (cp.getPositionWorldOnA() + cp.getPositionWorldOnB()) * btScalar(0.5);
    points.push_back({from_bt(mid), normalize_safe(from_bt(n)), d});
    return 0;
  }
};

vec3 body_velocity(const Collider* c) {
  const Rigidbody* rb = c->attached_rigidbody();
  return rb ? rb->velocity() : vec3(0.0f);
}

// Calls fn on every active, enabled component of the collider's own object, as the list was when
// the call began (a handler may add or remove components).
template <class Fn>
void to_components(Collider* side, Fn&& fn) {
  if (!side || !side->is_live()) return;
  std::vector<Ref<Component>> list;
  for (const auto& c : side->object()->components()) list.emplace_back(c.get());
  for (const Ref<Component>& r : list)
    if (Component* c = r.get(); c && c->is_live()) fn(c);
}

Collision collision_for(Collider* self, Collider* other, const std::vector<ContactPoint>& seen_by_a,
                        bool self_is_a) {
  Collision col;
  col.collider = other;
  col.rigidbody = other->attached_rigidbody();
  col.relative_velocity = body_velocity(other) - body_velocity(self);
  col.contacts = seen_by_a;
  if (!self_is_a)
    for (ContactPoint& p : col.contacts) p.normal = -p.normal;
  return col;
}

enum class Event { Enter, Stay, Exit };

// One side's call for a pair.
void deliver(Collider* self, Collider* other, const PairState& st, bool self_is_a, Event ev) {
  if (st.trigger) {
    to_components(self, [&](Component* c) {
      if (ev == Event::Enter)
        c->on_trigger_enter(other);
      else if (ev == Event::Stay)
        c->on_trigger_stay(other);
      else
        c->on_trigger_exit(other);
    });
    return;
  }
  const Collision col = collision_for(self, other, st.contacts, self_is_a);
  to_components(self, [&](Component* c) {
    if (ev == Event::Enter)
      c->on_collision_enter(col);
    else if (ev == Event::Stay)
      c->on_collision_stay(col);
    else
      c->on_collision_exit(col);
  });
}

}  // namespace

void PhysicsWorld::Impl::find_and_deliver_contacts() {
  refresh_all();

  struct Found {
    PairKey key;
    ColliderEntry* a;
    ColliderEntry* b;
    bool trigger;
    std::vector<ContactPoint> points;
  };
  std::vector<Found> found;
  for (auto& [id, e] : colliders) {
    if (!e->body || !e->in_query_world) continue;
    btVector3 lo, hi;
    e->query->getCollisionShape()->getAabb(e->query->getWorldTransform(), lo, hi);
    Candidates cand;
    query_broadphase.aabbTest(lo, hi, cand);
    for (const btCollisionObject* obj : cand.found) {
      auto* d = static_cast<ColliderEntry*>(obj->getUserPointer());
      if (d == e.get() || d->body == e->body) continue;
      // A pair of two bodies is looked at once, from its lower id.
      if (d->body && d->id < e->id) continue;
      ColliderEntry* a = e->id < d->id ? e.get() : d;
      ColliderEntry* b = a == e.get() ? d : e.get();
      if (!owner.layers_collide(a->collider->object()->layer(), b->collider->object()->layer()))
        continue;
      if (a->body && b->body && a->body->group > 0 && a->body->group == b->body->group) continue;
      const bool trigger = a->collider->is_trigger || b->collider->is_trigger;
      if (!trigger) {
        const bool dynamic = (a->body && !a->body->kinematic) || (b->body && !b->body->kinematic);
        if (!dynamic) continue;
      }
      PairPoints pp;
      pp.self = a->query.get();
      query_world.contactPairTest(a->query.get(), b->query.get(), pp);
      if (pp.points.empty()) continue;
      found.push_back({PairKey{a->id, b->id}, a, b, trigger, std::move(pp.points)});
    }
  }
  std::sort(found.begin(), found.end(),
            [](const Found& x, const Found& y) { return x.key < y.key; });

  // Pairs that parted (or changed kind) end first.
  std::vector<PairState> ended;
  for (auto it = pairs.begin(); it != pairs.end();) {
    auto f = std::lower_bound(found.begin(), found.end(), it->first,
                              [](const Found& x, const PairKey& k) { return x.key < k; });
    if (f != found.end() && f->key == it->first && f->trigger == it->second.trigger) {
      ++it;
      continue;
    }
    ended.push_back(std::move(it->second));
    it = pairs.erase(it);
  }
  struct Pending {
    PairKey key;
    bool entered;
  };
  std::vector<Pending> touching;
  for (Found& f : found) {
    auto it = pairs.find(f.key);
    const bool entered = it == pairs.end();
    if (entered) {
      PairState st;
      st.a = f.a->collider;
      st.b = f.b->collider;
      st.trigger = f.trigger;
      it = pairs.emplace(f.key, std::move(st)).first;
    }
    it->second.contacts = std::move(f.points);
    touching.push_back({f.key, entered});
  }

  for (const PairState& st : ended) {
    Collider* a = st.a.get();
    Collider* b = st.b.get();
    if (!a || !b) continue;
    deliver(a, b, st, true, Event::Exit);
    deliver(b, a, st, false, Event::Exit);
  }
  // Handlers may end pairs (disabling a collider) or change components: look each pair up again
  // before every call.
  auto call = [&](const PairKey& key, Event ev) {
    for (int side = 0; side < 2; ++side) {
      auto it = pairs.find(key);
      if (it == pairs.end()) return;
      const PairState st = it->second;
      Collider* a = st.a.get();
      Collider* b = st.b.get();
      if (!a || !b) return;
      if (side == 0)
        deliver(a, b, st, true, ev);
      else
        deliver(b, a, st, false, ev);
    }
  };
  for (const Pending& p : touching) {
    if (p.entered) call(p.key, Event::Enter);
    call(p.key, Event::Stay);
  }
}

void PhysicsWorld::Impl::end_pairs_of(Collider* leaving, bool notify) {
  std::vector<std::pair<Collider*, PairState>> ended;
  for (auto it = pairs.begin(); it != pairs.end();) {
    Collider* a = it->second.a.get();
    Collider* b = it->second.b.get();
    if (a == leaving || b == leaving || !a || !b) {
      ended.emplace_back(a == leaving ? b : a, std::move(it->second));
      it = pairs.erase(it);
    } else {
      ++it;
    }
  }
  if (!notify) return;
  for (auto& [survivor, st] : ended) {
    if (!survivor || survivor == leaving) continue;
    deliver(survivor, leaving, st, survivor == st.a.get(), Event::Exit);
  }
}

}  // namespace eng
