/*
 * Converts between the engine's mesh and the slicer's plain arrays: the constructor copies the
 * streams in and ToMesh copies them out, so editing the arrays leaves the source mesh untouched.
 */
#include "game/cutting/CutterMesh.h"

#include <utility>

CutterMesh::CutterMesh(const std::shared_ptr<eng::Mesh>& mesh) : Mesh(mesh) {
  // A null mesh leaves every array empty and the sub-mesh count at 0.
  if (!mesh) return;
  Vertices.assign(mesh->vertices.begin(), mesh->vertices.end());
  Normals.assign(mesh->normals.begin(), mesh->normals.end());
  UVs.assign(mesh->uv.begin(), mesh->uv.end());
  BoneWeights.assign(mesh->bone_weights.begin(), mesh->bone_weights.end());
  _hasBoneWeight = !BoneWeights.empty();
  _subMeshCount = static_cast<int>(mesh->submeshes.size());
  _subMeshIndices.reserve(mesh->submeshes.size());
  for (const std::vector<uint32_t>& sub : mesh->submeshes)
    _subMeshIndices.emplace_back(sub.begin(), sub.end());
}

void CutterMesh::SetIndices(CutterVector<int> indices) {
  _subMeshIndices.clear();
  _subMeshIndices.push_back(std::move(indices));
  // Must match the list count, since SubMeshCount() returns this stored value.
  _subMeshCount = 1;
}

std::shared_ptr<eng::Mesh> CutterMesh::ToMesh(const std::string& name) const {
  auto mesh = std::make_shared<eng::Mesh>(name);
  mesh->vertices.assign(Vertices.begin(), Vertices.end());
  // Streams without exactly one entry per vertex are dropped: 300 vertices with 200 normals give a
  // mesh without normals.
  if (Normals.size() == Vertices.size()) mesh->normals.assign(Normals.begin(), Normals.end());
  if (UVs.size() == Vertices.size()) mesh->uv.assign(UVs.begin(), UVs.end());
  // Weights also need the flag, so filling BoneWeights alone exports none.
  if (_hasBoneWeight && BoneWeights.size() == Vertices.size())
    mesh->bone_weights.assign(BoneWeights.begin(), BoneWeights.end());
  mesh->submeshes.reserve(_subMeshIndices.size());
  for (const CutterVector<int>& sub : _subMeshIndices)
    mesh->submeshes.emplace_back(sub.begin(), sub.end());
  mesh->recalculate_bounds();
  return mesh;
}
