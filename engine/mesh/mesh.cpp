// Normals, tangents and bounds computed from a mesh's own streams.
#include "engine/mesh/mesh.h"

#include <algorithm>

namespace eng {

// Answers questions about a mesh's triangles and derives normals, tangents and the bounding box
// from its vertex streams. The normal and tangent passes both walk the sub-meshes through
// for_each_triangle, add up per-triangle vectors at the shared vertices and normalise at the end.
// Tangents depend on normals, so those come first. A point on the face of a box counts as inside
// it.
bool Bounds::contains(const vec3& p) const {
  const vec3 d = glm::abs(p - center);
  return d.x <= extents.x && d.y <= extents.y && d.z <= extents.z;
}

// Divides per sub-mesh, so leftover indices are dropped: 7 indices count as 2 triangles.
size_t Mesh::triangle_count() const {
  size_t n = 0;
  for (const auto& s : submeshes) n += s.size() / 3;
  return n;
}

std::vector<uint32_t> Mesh::triangles() const {
  std::vector<uint32_t> out;
  for (const auto& s : submeshes) out.insert(out.end(), s.begin(), s.end());
  return out;
}

// The old slot list goes too, so the single new sub-mesh falls back to slot 0.
void Mesh::set_triangles(std::vector<uint32_t> indices) {
  submeshes.clear();
  submeshes.push_back(std::move(indices));
  submesh_materials.clear();
  ++revision_;
}

int Mesh::material_slot(size_t submesh) const {
  return submesh < submesh_materials.size() ? submesh_materials[submesh]
                                            : static_cast<int>(submesh);
}

namespace {

// Calls fn(a, b, c) for every whole triangle whose indices are all in range.
template <class Fn>
void for_each_triangle(const Mesh& m, Fn&& fn) {
  // Writing the limit as i + 2 < size avoids the unsigned wrap that size - 2 would give on an
  // empty list.
  const size_t n = m.vertices.size();
  for (const auto& s : m.submeshes)
    for (size_t i = 0; i + 2 < s.size(); i += 3)
      if (s[i] < n && s[i + 1] < n && s[i + 2] < n) fn(s[i], s[i + 1], s[i + 2]);
}

// Some unit vector at right angles to n (n unit or zero).
vec3 any_perpendicular(const vec3& n) {
  // An axis nearly parallel to n would make the cross product vanish, so world_up takes over once
  // |n.x| reaches 0.9.
  const vec3 axis = std::abs(n.x) < 0.9f ? world_right : world_up;
  const vec3 t = normalize_safe(cross(axis, n));
  return t == vec3(0.0f) ? world_right : t;
}

}  // namespace

void Mesh::recalculate_normals() {
  std::vector<vec3> sum(vertices.size(), vec3(0.0f));
  for_each_triangle(*this, [&](uint32_t a, uint32_t b, uint32_t c) {
    // The cross product's length is twice the area: that is the weighting.
    const vec3 face = cross(vertices[b] - vertices[a], vertices[c] - vertices[a]);
    sum[a] += face;
    sum[b] += face;
    sum[c] += face;
  });
  normals.resize(vertices.size());
  for (size_t i = 0; i < sum.size(); ++i) {
    const float len = magnitude(sum[i]);
    // The sum is zero for an unused vertex, and also where opposite faces cancel; dividing would
    // give NaN.
    normals[i] = len > 0.0f ? sum[i] / len : vec3(0.0f);
  }
}

void Mesh::recalculate_bounds() {
  ++revision_;
  if (vertices.empty()) {
    bounds = Bounds{};
    return;
  }
  // Starting from a real vertex keeps the origin out of the box: x from 2 to 6 gives centre 4 and
  // extent 2.
  vec3 lo = vertices[0], hi = vertices[0];
  for (const vec3& v : vertices) {
    lo = glm::min(lo, v);
    hi = glm::max(hi, v);
  }
  bounds.center = (lo + hi) * 0.5f;
  bounds.extents = (hi - lo) * 0.5f;
}

void Mesh::recalculate_tangents() {
  const size_t n = vertices.size();
  if (normals.size() != n) recalculate_normals();
  std::vector<vec3> sdir(n, vec3(0.0f)), tdir(n, vec3(0.0f));
  if (uv.size() == n) {
    for_each_triangle(*this, [&](uint32_t a, uint32_t b, uint32_t c) {
      const vec3 e1 = vertices[b] - vertices[a];
      const vec3 e2 = vertices[c] - vertices[a];
      const vec2 d1 = uv[b] - uv[a];
      const vec2 d2 = uv[c] - uv[a];
      // Twice the signed UV area. With d1 = (1, 0) and d2 = (0, 1) it is 1, so s = e1 and t = e2.
      const float det = d1.x * d2.y - d2.x * d1.y;
      if (std::abs(det) < 1e-12f) return;  // UVs without area say nothing about direction
      const float r = 1.0f / det;
      const vec3 s = (e1 * d2.y - e2 * d1.y) * r;
      const vec3 t = (e2 * d1.x - e1 * d2.x) * r;
      for (uint32_t i : {a, b, c}) {
        sdir[i] += s;
        tdir[i] += t;
      }
    });
  }
  tangents.resize(n);
  for (size_t i = 0; i < n; ++i) {
    const vec3& nrm = normals[i];
    // Removes the part of the summed direction that lies along the normal.
    vec3 t = normalize_safe(sdir[i] - nrm * dot(nrm, sdir[i]));
    if (t == vec3(0.0f)) {
      tangents[i] = vec4(any_perpendicular(nrm), 1.0f);
      continue;
    }
    // Mirrored UVs turn the summed +v direction against the cross product, which makes w -1.
    const float w = dot(cross(nrm, t), tdir[i]) < 0.0f ? -1.0f : 1.0f;
    tangents[i] = vec4(t, w);
  }
}

void Mesh::clear() {
  vertices.clear();
  normals.clear();
  tangents.clear();
  uv.clear();
  uv2.clear();
  colors.clear();
  submeshes.clear();
  submesh_materials.clear();
  bone_weights.clear();
  bind_poses.clear();
  bounds = Bounds{};
  ++revision_;
}

}  // namespace eng
