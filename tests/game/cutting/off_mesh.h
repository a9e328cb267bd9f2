// Reads the closed test meshes (OFF: "OFF", counts, vertices, then faces as "n i0 i1 ..."; larger
// faces are fanned) into the slicer's arrays, with smooth normals and a planar UV so every stream
// the slicer carries has something to carry. Shared by the slicer's tests and its benchmark.
#pragma once

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/mesh/mesh.h"
#include "game/cutting/CutterMesh.h"

namespace holdrun_test {

inline std::shared_ptr<eng::Mesh> ReadOffMesh(const std::string& path) {
  std::ifstream in(path);
  std::string magic;
  size_t vertices = 0, faces = 0, edges = 0;
  if (!(in >> magic) || magic != "OFF" || !(in >> vertices >> faces >> edges)) return nullptr;
  auto mesh = std::make_shared<eng::Mesh>(path);
  mesh->vertices.resize(vertices);
  for (eng::vec3& v : mesh->vertices)
    if (!(in >> v.x >> v.y >> v.z)) return nullptr;
  std::vector<uint32_t> indices;
  indices.reserve(faces * 3);
  for (size_t f = 0; f < faces; ++f) {
    size_t n = 0;
    if (!(in >> n) || n < 3) return nullptr;
    std::vector<uint32_t> face(n);
    for (uint32_t& i : face)
      if (!(in >> i) || i >= vertices) return nullptr;
    for (size_t k = 1; k + 1 < n; ++k)
      indices.insert(indices.end(), {face[0], face[k], face[k + 1]});
  }
  mesh->submeshes.push_back(std::move(indices));
  mesh->recalculate_normals();
  mesh->recalculate_bounds();
  const eng::vec3 lo = mesh->bounds.min(), size = mesh->bounds.size();
  mesh->uv.reserve(vertices);
  for (const eng::vec3& v : mesh->vertices)
    mesh->uv.emplace_back((v.x - lo.x) / size.x, (v.y - lo.y) / size.y);
  return mesh;
}

// The meshes under the shared data folder, by file stem.
inline std::vector<std::string> SharedMeshNames() {
  return {"venus_loop1", "venus_loop2", "horse_5k", "horse_20k", "horse_97k", "bunny_70k"};
}

inline std::string SharedMeshPath(const std::string& name) {
  return std::string(HOLDRUN_SHARED_DIR) + "/data/meshes/" + name + ".off";
}

// The runner's body as the generator writes it. Its bind pose is its rest pose, so the bake of a
// runner standing at rest is this mesh (times the renderer's scale).
inline std::string RunnerBodyPath() {
  return std::string(HOLDRUN_SOURCE_DIR) + "/content/generated/meshes/runner/body.mesh";
}

}  // namespace holdrun_test
