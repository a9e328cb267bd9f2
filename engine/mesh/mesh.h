// Mesh data: vertex streams, sub-meshes of triangle indices, skinning data and bounds. Meshes are
// shared as std::shared_ptr<Mesh> between filters, generators (the spline mesh, the cutting worker)
// and, later, the renderer; nothing here draws. Copy one with std::make_shared<Mesh>(*other) when a
// caller needs its own.
//
// Winding: the front of triangle (a, b, c) is the side cross(b - a, c - a) points to;
// recalculate_normals follows the same rule, and generators wind their triangles to match.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/math/math.h"

namespace eng {

// Up to four bones per vertex; unused entries have weight 0.
struct BoneWeight {
  int index[4] = {0, 0, 0, 0};
  float weight[4] = {0.0f, 0.0f, 0.0f, 0.0f};
};

// An axis-aligned box: centre and half-size.
struct Bounds {
  vec3 center{0.0f};
  vec3 extents{0.0f};

  vec3 min() const { return center - extents; }
  vec3 max() const { return center + extents; }
  vec3 size() const { return extents * 2.0f; }
  bool contains(const vec3& p) const;
};

class Mesh {
 public:
  std::string name;
  // Per-vertex streams; every non-empty stream has one entry per vertex.
  std::vector<vec3> vertices, normals;
  // xyz the direction of +u, w = +-1 such that cross(normal, tangent.xyz) * w points along +v.
  std::vector<vec4> tangents;
  std::vector<vec2> uv, uv2;
  std::vector<Color> colors;
  // Triangle lists, three indices per triangle; sub-mesh i is drawn with the renderer's slot i
  // unless submesh_materials says otherwise.
  std::vector<std::vector<uint32_t>> submeshes;
  // Renderer material slot of each sub-mesh; empty (or shorter) means sub-mesh i uses slot i.
  std::vector<int> submesh_materials;
  std::vector<BoneWeight> bone_weights;
  std::vector<mat4> bind_poses;
  Bounds bounds;

  Mesh() = default;
  explicit Mesh(std::string n) : name(std::move(n)) {}

  size_t vertex_count() const { return vertices.size(); }
  size_t triangle_count() const;
  // Every sub-mesh's indices, in sub-mesh order.
  std::vector<uint32_t> triangles() const;
  // Replaces all sub-meshes with one.
  void set_triangles(std::vector<uint32_t> indices);
  // The material slot sub-mesh i is drawn with.
  int material_slot(size_t submesh) const;

  // Smooth normals: each vertex gets the area-weighted sum of the face normals of the triangles
  // using it (so vertices shared between faces are smoothed and split vertices keep hard edges).
  // A vertex no triangle uses gets a zero normal.
  void recalculate_normals();
  // The box around every vertex; zero for an empty mesh.
  void recalculate_bounds();
  // Per-triangle UV tangents accumulated per vertex, made orthogonal to the normal. Needs normals
  // (recalculated first when missing) and UVs; a vertex without usable UVs gets some unit vector
  // at right angles to its normal, with w = 1.
  void recalculate_tangents();
  // Empties every stream and sub-mesh; the name stays.
  void clear();

  // Counts geometry edits, so whatever is built from the mesh (a collider's shape) can tell it is
  // stale without comparing vertices. clear(), set_triangles() and recalculate_bounds() advance
  // it; code that rewrites the streams by hand ends with recalculate_bounds() or mark_changed().
  uint64_t revision() const { return revision_; }
  void mark_changed() { ++revision_; }

 private:
  uint64_t revision_ = 0;
};

}  // namespace eng
