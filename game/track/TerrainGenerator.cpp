/*
 * Builds a square height grid from Perlin noise and gives it to the mesh filter and collider on
 * the same object. Vertices are laid row by row along z, and the triangle indices depend on that
 * order. Each call makes a new mesh and refills vertices, so Generate can be repeated.
 */
#include "game/track/TerrainGenerator.h"

#include <cstdint>

#include "engine/core/object.h"
#include "engine/math/noise.h"
#include "engine/mesh/mesh.h"
#include "engine/mesh/mesh_renderer.h"
#include "engine/physics/collider.h"

void TerrainGenerator::Generate(int xSize, float interVerticesDistance, float maxHeight,
                                float xNoiseScaler, float zNoiseScaler) {
  // Keeps size at 1 or more, as the noise and uv coordinates divide by it.
  if (xSize < 1) xSize = 1;
  const int side = xSize + 1;
  const float k = static_cast<float>(object()->sibling_index());
  const float size = static_cast<float>(xSize);

  mesh = std::make_shared<eng::Mesh>("Procedural Grid");
  vertices.clear();
  vertices.reserve(static_cast<size_t>(side) * static_cast<size_t>(side));
  mesh->uv.reserve(vertices.capacity());
  for (int a = 0; a <= xSize; ++a) {
    for (int i = 0; i <= xSize; ++i) {
      // With zNoiseScaler 3, the last row of tile 0 and the first row of tile 1 both sample z = 3,
      // which gives the shared edge equal heights.
      const float noise =
          eng::perlin(static_cast<float>(i) / size * xNoiseScaler,
                      static_cast<float>(a) / size * zNoiseScaler + k * zNoiseScaler);
      // Integer halving: xSize 20 gives columns -10..10, xSize 5 gives -2..3.
      vertices.emplace_back(static_cast<float>(i - xSize / 2) * interVerticesDistance,
                            -noise * maxHeight, static_cast<float>(a) * interVerticesDistance);
      mesh->uv.emplace_back(static_cast<float>(i) / size, static_cast<float>(a) / size);
    }
  }
  mesh->vertices = vertices;
  mesh->tangents.assign(vertices.size(), eng::vec4(1.0f, 0.0f, 0.0f, -1.0f));

  std::vector<uint32_t> triangles;
  triangles.reserve(static_cast<size_t>(xSize) * static_cast<size_t>(xSize) * 6);
  const auto row = static_cast<uint32_t>(side);
  for (int a = 0; a < xSize; ++a) {
    for (int i = 0; i < xSize; ++i) {
      // With xSize 2 a row has 3 vertices, so the quad at a = 1, i = 0 starts at 3 and uses 3, 6,
      // 4 and 4, 6, 7.
      const auto v = static_cast<uint32_t>(a * side + i);
      triangles.insert(triangles.end(), {v, v + row, v + 1, v + 1, v + row, v + row + 1});
    }
  }
  mesh->set_triangles(std::move(triangles));
  mesh->recalculate_normals();
  mesh->recalculate_bounds();

  if (eng::MeshFilter* filter = object()->get<eng::MeshFilter>()) filter->mesh = mesh;
  if (eng::MeshCollider* collider = object()->get<eng::MeshCollider>()) collider->mesh = mesh;
}
