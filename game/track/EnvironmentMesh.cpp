/*
 * Builds a flat grid or an inward-facing sphere in code and gives it to the object's mesh filter
 * at creation. The authored shape picks the builder, and both builders lay out vertices row by row
 * and join neighbouring rows with two triangles per cell.
 */
#include "game/track/EnvironmentMesh.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/core/object.h"
#include "engine/mesh/mesh.h"
#include "engine/mesh/mesh_renderer.h"

std::shared_ptr<eng::Mesh> EnvironmentMesh::MakePlane(eng::vec2 size, int segments) {
  // At least one cell, which also keeps the divisions by n from dividing by zero.
  const int n = segments < 1 ? 1 : segments;
  auto mesh = std::make_shared<eng::Mesh>("Environment Plane");
  for (int a = 0; a <= n; ++a)
    for (int i = 0; i <= n; ++i) {
      const float u = static_cast<float>(i) / static_cast<float>(n);
      const float v = static_cast<float>(a) / static_cast<float>(n);
      mesh->vertices.emplace_back((u - 0.5f) * size.x, 0.0f, (v - 0.5f) * size.y);
      mesh->uv.emplace_back(u, v);
      mesh->normals.emplace_back(0.0f, 1.0f, 0.0f);
    }
  std::vector<uint32_t> indices;
  const auto row = static_cast<uint32_t>(n + 1);
  for (int a = 0; a < n; ++a)
    for (int i = 0; i < n; ++i) {
      const auto v = static_cast<uint32_t>(a) * row + static_cast<uint32_t>(i);
      // The order makes both triangles face up, like the normals. With n = 2 a row has 3 vertices,
      // so the cell at a = 1, i = 0 uses 3, 6, 4 and 4, 6, 7.
      indices.insert(indices.end(), {v, v + row, v + 1, v + 1, v + row, v + row + 1});
    }
  mesh->set_triangles(std::move(indices));
  mesh->recalculate_bounds();
  return mesh;
}

std::shared_ptr<eng::Mesh> EnvironmentMesh::MakeDome(float radius, int segments) {
  const int rings = segments < 4 ? 4 : segments;
  const int sides = rings * 2;
  auto mesh = std::make_shared<eng::Mesh>("Environment Dome");
  for (int r = 0; r <= rings; ++r) {
    // Runs from 0 at the top to pi at the bottom, so the result is a whole sphere.
    const float polar = eng::pi * static_cast<float>(r) / static_cast<float>(rings);
    // The last column repeats the first one's position with u = 1 instead of 0, so the texture
    // closes without running backwards across the final cell.
    for (int s = 0; s <= sides; ++s) {
      const float around = 2.0f * eng::pi * static_cast<float>(s) / static_cast<float>(sides);
      const eng::vec3 out(std::sin(polar) * std::cos(around), std::cos(polar),
                          std::sin(polar) * std::sin(around));
      mesh->vertices.push_back(out * radius);
      // Normals point to the centre, matching the triangle order below, because the dome is seen
      // from inside.
      mesh->normals.push_back(-out);
      mesh->uv.emplace_back(static_cast<float>(s) / static_cast<float>(sides),
                            1.0f - static_cast<float>(r) / static_cast<float>(rings));
    }
  }
  std::vector<uint32_t> indices;
  const auto row = static_cast<uint32_t>(sides + 1);
  for (int r = 0; r < rings; ++r)
    for (int s = 0; s < sides; ++s) {
      const auto v = static_cast<uint32_t>(r) * row + static_cast<uint32_t>(s);
      indices.insert(indices.end(), {v, v + row, v + 1, v + 1, v + row, v + row + 1});
    }
  mesh->set_triangles(std::move(indices));
  mesh->recalculate_bounds();
  return mesh;
}

void EnvironmentMesh::on_create() {
  eng::MeshFilter* filter = object()->get<eng::MeshFilter>();
  // A mesh already assigned is kept, so the generated one only fills an empty filter.
  if (!filter || filter->mesh) return;
  filter->mesh =
      shape == EnvironmentShape::Dome ? MakeDome(radius, segments) : MakePlane(size, segments);
}

void EnvironmentMesh::fields(eng::FieldVisitor& v) {
  v.field("shape", shape);
  v.field("size", size);
  v.field("segments", segments);
  v.field("radius", radius);
}
