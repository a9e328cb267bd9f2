// Bullet shapes from collider geometry. The world scale is already in the numbers (meshes get it
// baked into their vertex copy), so every shape is used unscaled.
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include <BulletCollision/CollisionShapes/btShapeHull.h>

#include "engine/physics/physics_impl.h"

namespace eng {

namespace {

// Bullet keeps a margin inside boxes (their corners round off by it); a thin box needs a thinner
// one or its inner core would turn inside out.
constexpr float kBoxMargin = 0.04f;
// Hulls grow by their margin; keep it small so a hull overlaps about where its mesh does.
constexpr float kHullMargin = 0.01f;

std::unique_ptr<btCollisionShape> capsule(int axis, float radius, float half_height) {
  if (half_height <= 0.0f) return std::make_unique<btSphereShape>(radius);
  const float h = half_height * 2.0f;
  if (axis == 0) return std::make_unique<btCapsuleShapeX>(radius, h);
  if (axis == 2) return std::make_unique<btCapsuleShapeZ>(radius, h);
  return std::make_unique<btCapsuleShape>(radius, h);
}

// A hull with more corners than this is approximated by one with fewer: every contact test and
// sweep walks the corners, and a cut piece's exact hull can have hundreds.
constexpr int kMaxHullPoints = 48;

// Directions whose farthest points stand in for a big point set: an icosahedron's twelve corners,
// each of its edges split in four and the triangles between them, pushed out to the sphere (162
// directions spread evenly over every way a piece can face).
const std::vector<vec3>& SupportDirections() {
  static const std::vector<vec3> dirs = [] {
    const float t = (1.0f + std::sqrt(5.0f)) / 2.0f;
    const std::vector<vec3> corners = {{-1, t, 0}, {1, t, 0}, {-1, -t, 0}, {1, -t, 0},
                                       {0, -1, t}, {0, 1, t}, {0, -1, -t}, {0, 1, -t},
                                       {t, 0, -1}, {t, 0, 1}, {-t, 0, -1}, {-t, 0, 1}};
    std::vector<vec3> out;
    auto add = [&out](const vec3& d) {
      const vec3 n = glm::normalize(d);
      for (const vec3& o : out)
        if (glm::dot(o, n) > 0.9999f) return;
      out.push_back(n);
    };
    // Faces are the triples of mutually neighbouring corners (edge length 2); each is filled with
    // the points of a four-step grid over it.
    const auto near = [&](size_t a, size_t b) {
      return std::fabs(glm::length(corners[a] - corners[b]) - 2.0f) < 1e-3f;
    };
    for (size_t i = 0; i < corners.size(); ++i)
      for (size_t j = i + 1; j < corners.size(); ++j)
        for (size_t k = j + 1; k < corners.size(); ++k) {
          if (!near(i, j) || !near(j, k) || !near(i, k)) continue;
          constexpr int steps = 4;
          for (int a = 0; a <= steps; ++a)
            for (int b = 0; a + b <= steps; ++b) {
              const int c = steps - a - b;
              add(corners[i] * static_cast<float>(a) + corners[j] * static_cast<float>(b) +
                  corners[k] * static_cast<float>(c));
            }
        }
    return out;
  }();
  return dirs;
}

// The hull of the points (scaled), reduced to its corners, and approximated when they are many.
// Cut pieces repeat every vertex once per triangle and have thousands of them: an exact hull of
// all of them costs milliseconds, inside the frame of a cut. Such a set is first cut down to its
// farthest point in each of the support directions (true corners of the hull); the exact hull of
// those is then simplified as any other. The result lies inside the exact hull of all the points:
// pieces rest a hair deeper than their mesh, never float above it.
std::unique_ptr<btCollisionShape> convex_hull(const std::vector<vec3>& vertices,
                                              const vec3& scale) {
  std::vector<vec3> points;
  if (vertices.size() > static_cast<size_t>(kMaxHullPoints) * 4) {
    const std::vector<vec3>& dirs = SupportDirections();
    std::vector<float> best(dirs.size(), -std::numeric_limits<float>::infinity());
    std::vector<vec3> chosen(dirs.size(), vec3(0.0f));
    // A piece lists each vertex once for every triangle it is a corner of, so every few entries
    // already meet nearly every vertex; at most this many are looked at.
    constexpr size_t kMaxSearched = 2048;
    const size_t stride = std::max<size_t>(1, vertices.size() / kMaxSearched);
    for (size_t i = 0; i < vertices.size(); i += stride) {
      const vec3 p = vertices[i] * scale;
      for (size_t d = 0; d < dirs.size(); ++d) {
        const float along = glm::dot(p, dirs[d]);
        if (along > best[d]) {
          best[d] = along;
          chosen[d] = p;
        }
      }
    }
    points = std::move(chosen);
  } else {
    points.reserve(vertices.size());
    for (const vec3& v : vertices) points.push_back(v * scale);
  }
  std::sort(points.begin(), points.end(), [](const vec3& a, const vec3& b) {
    return a.x != b.x ? a.x < b.x : a.y != b.y ? a.y < b.y : a.z < b.z;
  });
  points.erase(std::unique(points.begin(), points.end()), points.end());

  auto hull = std::make_unique<btConvexHullShape>();
  for (const vec3& p : points) hull->addPoint(to_bt(p), false);
  hull->recalcLocalAabb();
  hull->optimizeConvexHull();
  hull->setMargin(kHullMargin);
  if (hull->getNumPoints() <= kMaxHullPoints) return hull;

  // Bullet's simplified hull: the hull's farthest corner in each of a fixed set of directions
  // (taken without the margin, so they are true corners).
  hull->setMargin(0.0f);
  btShapeHull simple(hull.get());
  if (!simple.buildHull(0.0f) || simple.numVertices() < 4) {
    hull->setMargin(kHullMargin);
    return hull;
  }
  auto reduced = std::make_unique<btConvexHullShape>();
  for (int i = 0; i < simple.numVertices(); ++i)
    reduced->addPoint(simple.getVertexPointer()[i], false);
  reduced->recalcLocalAabb();
  reduced->optimizeConvexHull();
  reduced->setMargin(kHullMargin);
  return reduced;
}

}  // namespace

std::shared_ptr<BuiltShape> build_shape(const ColliderShape& s) {
  auto out = std::make_shared<BuiltShape>();
  switch (s.kind) {
    case ColliderShape::Kind::None: return nullptr;
    case ColliderShape::Kind::Sphere: out->shape = std::make_unique<btSphereShape>(s.radius); break;
    case ColliderShape::Kind::Box: {
      auto box = std::make_unique<btBoxShape>(to_bt(s.half_extents));
      const float thinnest =
          std::min(s.half_extents.x, std::min(s.half_extents.y, s.half_extents.z));
      box->setMargin(std::min(kBoxMargin, thinnest * 0.2f));
      out->shape = std::move(box);
      break;
    }
    case ColliderShape::Kind::Capsule: out->shape = capsule(s.axis, s.radius, s.half_height); break;
    case ColliderShape::Kind::ConvexMesh: {
      out->shape = convex_hull(s.mesh->vertices, s.mesh_scale);
      break;
    }
    case ColliderShape::Kind::Mesh: {
      const Mesh& m = *s.mesh;
      out->vertices.reserve(m.vertices.size() * 3);
      for (const vec3& v : m.vertices) {
        const vec3 w = v * s.mesh_scale;
        out->vertices.insert(out->vertices.end(), {w.x, w.y, w.z});
      }
      // A mirroring scale turns every triangle's front to the back; swap two corners to undo it.
      const vec3 sc = s.mesh_scale;
      const bool mirrored = ((sc.x < 0.0f) != (sc.y < 0.0f)) != (sc.z < 0.0f);
      const uint32_t n = static_cast<uint32_t>(m.vertices.size());
      for (const auto& sub : m.submeshes)
        for (size_t i = 0; i + 2 < sub.size(); i += 3) {
          const uint32_t a = sub[i], b = sub[i + 1], c = sub[i + 2];
          if (a >= n || b >= n || c >= n) continue;
          const int ia = static_cast<int>(a), ib = static_cast<int>(b), ic = static_cast<int>(c);
          if (mirrored)
            out->indices.insert(out->indices.end(), {ia, ic, ib});
          else
            out->indices.insert(out->indices.end(), {ia, ib, ic});
        }
      if (out->indices.empty()) return nullptr;
      btIndexedMesh part;
      part.m_numTriangles = static_cast<int>(out->indices.size() / 3);
      part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(out->indices.data());
      part.m_triangleIndexStride = 3 * static_cast<int>(sizeof(int));
      part.m_numVertices = static_cast<int>(m.vertices.size());
      part.m_vertexBase = reinterpret_cast<const unsigned char*>(out->vertices.data());
      part.m_vertexStride = 3 * static_cast<int>(sizeof(float));
      part.m_indexType = PHY_INTEGER;
      part.m_vertexType = PHY_FLOAT;
      out->triangles = std::make_unique<btTriangleIndexVertexArray>();
      out->triangles->addIndexedMesh(part, PHY_INTEGER);
      out->shape = std::make_unique<btBvhTriangleMeshShape>(out->triangles.get(), true, true);
      break;
    }
  }
  return out;
}

}  // namespace eng
