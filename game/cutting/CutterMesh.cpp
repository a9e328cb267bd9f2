#include "game/cutting/CutterMesh.h"

#include <utility>

CutterMesh::CutterMesh(const std::shared_ptr<eng::Mesh>& mesh) : Mesh(mesh) {
  if (!mesh) return;
  Vertices = mesh->vertices;
  Normals = mesh->normals;
  UVs = mesh->uv;
  BoneWeights = mesh->bone_weights;
  _hasBoneWeight = !BoneWeights.empty();
  _subMeshCount = static_cast<int>(mesh->submeshes.size());
  _subMeshIndices.reserve(mesh->submeshes.size());
  for (const std::vector<uint32_t>& sub : mesh->submeshes)
    _subMeshIndices.emplace_back(sub.begin(), sub.end());
}

void CutterMesh::SetIndices(std::vector<int> indices) {
  _subMeshIndices.clear();
  _subMeshIndices.push_back(std::move(indices));
  _subMeshCount = 1;
}

std::shared_ptr<eng::Mesh> CutterMesh::ToMesh(const std::string& name) const {
  auto mesh = std::make_shared<eng::Mesh>(name);
  mesh->vertices = Vertices;
  if (Normals.size() == Vertices.size()) mesh->normals = Normals;
  if (UVs.size() == Vertices.size()) mesh->uv = UVs;
  if (_hasBoneWeight && BoneWeights.size() == Vertices.size()) mesh->bone_weights = BoneWeights;
  mesh->submeshes.reserve(_subMeshIndices.size());
  for (const std::vector<int>& sub : _subMeshIndices) mesh->submeshes.emplace_back(sub.begin(), sub.end());
  mesh->recalculate_bounds();
  return mesh;
}
