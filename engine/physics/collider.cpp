// Collider fields, their world-space geometry and the answers that need no physics world
// (closest point, bounds). Entering and leaving the world is PhysicsWorld's business.
#include "engine/physics/collider.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "engine/core/object.h"
#include "engine/data/fields.h"
#include "engine/mesh/mesh_renderer.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"

namespace eng {

// Meshes compare by pointer, so a mesh edited in place would look equal; the revision and the
// vertex and index counts are there to show such a change.
bool ColliderShape::operator==(const ColliderShape& o) const {
  return kind == o.kind && half_extents == o.half_extents && radius == o.radius &&
         half_height == o.half_height && axis == o.axis && mesh == o.mesh &&
         mesh_scale == o.mesh_scale && mesh_revision == o.mesh_revision &&
         mesh_vertices == o.mesh_vertices && mesh_indices == o.mesh_indices;
}

Collider::Collider() = default;

Collider::~Collider() {
  // Torn down without hooks (the world is going): leave without telling anyone.
  if (physics_) physics_->forget(this);
}

void Collider::fields(FieldVisitor& v) {
  v.field("is_trigger", is_trigger);
  v.field("center", center);
}

void Collider::on_enable() { PhysicsWorld::of(world()).add(this); }

void Collider::on_disable() {
  if (physics_) physics_->remove(this);
}

// The object itself is searched before its parents, so the nearest body wins. A disabled or
// destroyed one does not end the walk, and a live one higher up is still found.
Rigidbody* Collider::attached_rigidbody() const {
  for (const Object* o = object(); o; o = o->parent())
    for (const auto& c : o->components())
      if (auto* rb = component_cast<Rigidbody>(c.get()); rb && rb->enabled() && !rb->destroyed())
        return rb;
  return nullptr;
}

ColliderShape Collider::world_shape() const { return shape_at_scale(object()->world_scale()); }

void Collider::world_frame(vec3& c, quat& rotation, vec3& scale) const {
  // Composed from the root down as position, rotation and scale, not as matrices: this runs for
  // every collider before every query.
  const Object* chain[16];
  // Holds only the ancestors beyond the first 16, so hierarchies up to that depth need no heap
  // allocation.
  std::vector<const Object*> deep;
  size_t n = 0;
  for (const Object* o = object(); o; o = o->parent()) {
    if (n < 16)
      chain[n] = o;
    else
      deep.push_back(o);
    ++n;
  }
  vec3 p(0.0f), s(1.0f);
  quat q(1.0f, 0.0f, 0.0f, 0.0f);
  // The chain was gathered from the object upwards, so counting down from n starts at the root.
  for (size_t i = n; i-- > 0;) {
    const Object* o = i < 16 ? chain[i] : deep[i - 16];
    // The position must be added before q and s take in this object's own rotation and scale,
    // because it is expressed in the parent's frame. A root at (1, 0, 0) with scale 2 and a child
    // at (0, 3, 0) give (1, 0, 0) + 2 * (0, 3, 0) = (1, 6, 0).
    p += q * (s * o->local_position());
    q = q * o->local_rotation();
    // Scales multiply per component and ignore rotation, so the skew of a turned child under an
    // unevenly scaled parent is not represented.
    s *= o->local_scale();
  }
  // Removes the rounding drift of the repeated products; callers rely on a unit quaternion to keep
  // lengths.
  rotation = glm::normalize(q);
  c = p + rotation * (s * center);
  scale = s;
}

vec3 Collider::world_center() const {
  vec3 c, s;
  quat q;
  world_frame(c, q, s);
  return c;
}

quat Collider::world_rotation() const {
  vec3 c, s;
  quat q;
  world_frame(c, q, s);
  return q;
}

namespace {

vec3 abs3(const vec3& v) { return glm::abs(v); }

float max3(const vec3& v) { return std::max(v.x, std::max(v.y, v.z)); }

// The capsule's inner segment end (local to its frame).
vec3 axis_vector(int axis, float length) {
  vec3 v(0.0f);
  // The clamp keeps a bad axis from indexing outside the vector: -1 becomes x, 5 becomes z.
  v[std::clamp(axis, 0, 2)] = length;
  return v;
}

// Nearest point of triangle abc to p (Ericson, Real-Time Collision Detection, 5.1.5).
vec3 closest_on_triangle(const vec3& p, const vec3& a, const vec3& b, const vec3& c) {
  const vec3 ab = b - a, ac = c - a, ap = p - a;
  const float d1 = dot(ab, ap), d2 = dot(ac, ap);
  // The corner and edge regions are tested first, and the first that matches gives the answer;
  // what remains projects inside the face.
  if (d1 <= 0.0f && d2 <= 0.0f) return a;
  const vec3 bp = p - b;
  const float d3 = dot(ab, bp), d4 = dot(ac, bp);
  if (d3 >= 0.0f && d4 <= d3) return b;
  const float vc = d1 * d4 - d3 * d2;
  // d1 - d3 is the squared length of ab, so the quotient is the fraction along the edge. With ab
  // of length 4 and p projecting 1 along it, d1 = 4 and d3 = -12, giving 4 / 16 = 0.25.
  if (vc <= 0.0f && d1 >= 0.0f && d3 <= 0.0f) return a + ab * (d1 / (d1 - d3));
  const vec3 cp = p - c;
  const float d5 = dot(ab, cp), d6 = dot(ac, cp);
  if (d6 >= 0.0f && d5 <= d6) return c;
  const float vb = d5 * d2 - d1 * d6;
  if (vb <= 0.0f && d2 >= 0.0f && d6 <= 0.0f) return a + ac * (d2 / (d2 - d6));
  const float va = d3 * d6 - d5 * d4;
  if (va <= 0.0f && (d4 - d3) >= 0.0f && (d5 - d6) >= 0.0f)
    return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
  // va, vb and vc are the unnormalised weights of a, b and c; dividing by their sum makes them add
  // up to 1.
  const float denom = 1.0f / (va + vb + vc);
  return a + ab * (vb * denom) + ac * (vc * denom);
}

}  // namespace

vec3 Collider::closest_point(const vec3& point) const {
  vec3 c, scale;
  quat r;
  world_frame(c, r, scale);
  const ColliderShape s = shape_at_scale(scale);
  // Only position and rotation are undone here, since the shape's sizes already include the scale.
  // Distances in this frame are therefore world distances.
  const vec3 local = glm::inverse(r) * (point - c);
  switch (s.kind) {
    case ColliderShape::Kind::Sphere: {
      const float len = magnitude(local);
      // Also covers a point exactly at the centre, so the division below never sees a zero length.
      if (len <= s.radius) return point;
      return c + r * (local * (s.radius / len));
    }
    case ColliderShape::Kind::Box: {
      const vec3 clamped = glm::clamp(local, -s.half_extents, s.half_extents);
      // Unchanged by the clamp means inside; returning the point itself avoids rounding from the
      // trip through local space.
      if (clamped == local) return point;
      return c + r * clamped;
    }
    case ColliderShape::Kind::Capsule: {
      const int a = std::clamp(s.axis, 0, 2);
      // Nearest point of the inner segment; from there the capsule is handled like a sphere. A
      // half height of 0 makes it exactly one.
      const vec3 on_axis = axis_vector(a, clamp(local[a], -s.half_height, s.half_height));
      const vec3 d = local - on_axis;
      const float len = magnitude(d);
      if (len <= s.radius) return point;
      return c + r * (on_axis + d * (s.radius / len));
    }
    // Shapes without geometry answer with their centre. The mesh kinds are handled by
    // MeshCollider's override.
    default: return c;
  }
}

Bounds Collider::bounds() const {
  vec3 c, scale;
  quat r;
  world_frame(c, r, scale);
  const ColliderShape s = shape_at_scale(scale);
  Bounds b;
  b.center = c;
  const mat3 m = glm::mat3_cast(r);
  mat3 am;
  // With absolute rotation columns, am * extents gives the half size of the axis-aligned box
  // around the turned one. A quarter turn about z takes (1, 2, 3) to (2, 1, 3).
  for (int i = 0; i < 3; ++i) am[i] = glm::abs(m[i]);
  switch (s.kind) {
    case ColliderShape::Kind::Sphere: b.extents = vec3(s.radius); break;
    case ColliderShape::Kind::Box: b.extents = am * s.half_extents; break;
    case ColliderShape::Kind::Capsule:
      // Only the inner segment depends on the rotation; the caps add the radius equally on each
      // axis.
      b.extents = am * axis_vector(s.axis, s.half_height) + vec3(s.radius);
      break;
    case ColliderShape::Kind::Mesh:
    case ColliderShape::Kind::ConvexMesh: {
      // Starts inverted so the first vertex sets both corners. There is at least one, because an
      // empty mesh gets kind None.
      vec3 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
      for (const vec3& v : s.mesh->vertices) {
        const vec3 w = c + r * (v * s.mesh_scale);
        lo = glm::min(lo, w);
        hi = glm::max(hi, w);
      }
      b.center = (lo + hi) * 0.5f;
      b.extents = (hi - lo) * 0.5f;
      break;
    }
    case ColliderShape::Kind::None: break;
  }
  return b;
}

void SphereCollider::fields(FieldVisitor& v) {
  Collider::fields(v);
  v.field("radius", radius);
}

ColliderShape SphereCollider::shape_at_scale(const vec3& world_scale) const {
  ColliderShape s;
  s.kind = ColliderShape::Kind::Sphere;
  // A sphere stays a sphere under uneven scale: radius 0.5 at scale (1, -3, 2) becomes 1.5.
  s.radius = std::abs(radius) * max3(abs3(world_scale));
  return s;
}

void BoxCollider::fields(FieldVisitor& v) {
  Collider::fields(v);
  v.field("size", size);
}

ColliderShape BoxCollider::shape_at_scale(const vec3& world_scale) const {
  ColliderShape s;
  s.kind = ColliderShape::Kind::Box;
  // The absolute value is taken after the product, so a negative size or a mirroring scale still
  // gives positive extents.
  s.half_extents = abs3(size * world_scale) * 0.5f;
  return s;
}

void CapsuleCollider::fields(FieldVisitor& v) {
  Collider::fields(v);
  v.field("radius", radius);
  v.field("height", height);
  v.field("direction", direction);
}

ColliderShape CapsuleCollider::shape_at_scale(const vec3& world_scale) const {
  ColliderShape s;
  s.kind = ColliderShape::Kind::Capsule;
  s.axis = std::clamp(direction, 0, 2);
  const vec3 scale = abs3(world_scale);
  const float across = s.axis == 0   ? std::max(scale.y, scale.z)
                       : s.axis == 1 ? std::max(scale.x, scale.z)
                                     : std::max(scale.x, scale.y);
  s.radius = std::abs(radius) * across;
  // Half the scaled height less one cap: height 2 and radius 0.5 at scale 1 leave 0.5. When the
  // caps alone are taller than the height, the result is 0 and the shape is a sphere.
  s.half_height = std::max(0.0f, std::abs(height) * scale[s.axis] * 0.5f - s.radius);
  return s;
}

// Reads the filter's mesh as it stands without resolving its name, so an unresolved filter gives
// null.
std::shared_ptr<Mesh> MeshCollider::source_mesh() const {
  if (mesh) return mesh;
  const MeshFilter* filter = object() ? object()->get<MeshFilter>() : nullptr;
  return filter ? filter->mesh : nullptr;
}

void MeshCollider::fields(FieldVisitor& v) {
  Collider::fields(v);
  v.field("convex", convex);
}

ColliderShape MeshCollider::shape_at_scale(const vec3& world_scale) const {
  ColliderShape s;
  std::shared_ptr<Mesh> m = source_mesh();
  if (!m || m->vertices.empty()) return s;
  size_t indices = 0;
  for (const auto& sub : m->submeshes) indices += sub.size();
  // Triangles need at least three indices, while a convex shape is accepted with vertices alone.
  if (!convex && indices < 3) return s;
  s.kind = convex ? ColliderShape::Kind::ConvexMesh : ColliderShape::Kind::Mesh;
  s.mesh = std::move(m);
  // The sign is kept, unlike in the other shapes, so a negative scale mirrors the vertices.
  s.mesh_scale = world_scale;
  // Read through s.mesh, since m was emptied by the move.
  s.mesh_revision = s.mesh->revision();
  s.mesh_vertices = s.mesh->vertices.size();
  s.mesh_indices = indices;
  return s;
}

vec3 MeshCollider::closest_point(const vec3& point) const {
  vec3 c, scale;
  quat r;
  world_frame(c, r, scale);
  const ColliderShape s = shape_at_scale(scale);
  if (s.kind == ColliderShape::Kind::None) return c;
  auto world = [&](uint32_t i) { return c + r * (s.mesh->vertices[i] * s.mesh_scale); };
  // Vertex 0 exists because an empty mesh returned above. It is also the starting answer when no
  // triangle can be used.
  vec3 best = world(0);
  float best_d = sqr_magnitude(best - point);
  const uint32_t n = static_cast<uint32_t>(s.mesh->vertices.size());
  for (const auto& sub : s.mesh->submeshes)
    for (size_t i = 0; i + 2 < sub.size(); i += 3) {
      // A triangle naming a vertex the mesh does not have is skipped; the loop condition likewise
      // drops an incomplete last triple.
      if (sub[i] >= n || sub[i + 1] >= n || sub[i + 2] >= n) continue;
      const vec3 q =
          closest_on_triangle(point, world(sub[i]), world(sub[i + 1]), world(sub[i + 2]));
      const float d = sqr_magnitude(q - point);
      if (d < best_d) {
        best_d = d;
        best = q;
      }
    }
  // A convex mesh may have no triangles at all, so its vertices compete as well.
  if (s.kind == ColliderShape::Kind::ConvexMesh)
    for (uint32_t i = 0; i < n; ++i) {
      const float d = sqr_magnitude(world(i) - point);
      if (d < best_d) {
        best_d = d;
        best = world(i);
      }
    }
  return best;
}

}  // namespace eng
