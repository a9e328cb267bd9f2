// A mesh as plain arrays, as the slicer reads and writes it: no engine calls
// while a cut runs, so a cut may run on any thread.
#pragma once

#include <memory>
#include <vector>

#include "engine/math/math.h"
#include "engine/mesh/mesh.h"

class CutterMesh {
 public:
  CutterMesh() = default;
  // Copies vertices, normals, the first UV set, bone weights and each
  // sub-mesh's index list. Triangles stays empty for a read mesh.
  explicit CutterMesh(const std::shared_ptr<eng::Mesh>& mesh);

  int SubMeshCount() const { return _subMeshCount; }
  bool HasBoneWeight() const { return _hasBoneWeight; }
  const std::vector<int>& GetIndices(int submesh) const { return _subMeshIndices[static_cast<size_t>(submesh)]; }
  // Replaces every sub-mesh with one list.
  void SetIndices(std::vector<int> indices);
  // A new engine mesh named `name` from these arrays (one sub-mesh per index
  // list); bind poses are the caller's.
  std::shared_ptr<eng::Mesh> ToMesh(const std::string& name) const;

  std::shared_ptr<eng::Mesh> Mesh;
  int _subMeshCount = 0;
  std::vector<std::vector<int>> _subMeshIndices;
  std::vector<int> Triangles;
  std::vector<eng::vec3> Vertices;
  std::vector<eng::vec3> Normals;
  std::vector<eng::vec2> UVs;
  std::vector<eng::BoneWeight> BoneWeights;
  bool _hasBoneWeight = false;
};
