// A mesh as plain arrays, as the slicer reads and writes it: no engine calls
// while a cut runs, so a cut may run on any thread.
#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/math/math.h"
#include "engine/mesh/mesh.h"

// The standard allocator, except that growing a vector of trivially destructible values by resize
// (or by a sized constructor) leaves the new elements unconstructed instead of value-initialising
// them: the slicer sizes its result arrays once and then constructs every element exactly once,
// with std::construct_at, in the pass that fills them. Everything else (copies, inserts, the range
// constructor, resize with a value) behaves as with std::allocator. So a plain resize(n) of one of
// these arrays must be followed by constructing each new element before it is read.
template <typename T>
struct NoFillAllocator {
  using value_type = T;

  NoFillAllocator() = default;
  template <typename U>
  NoFillAllocator(const NoFillAllocator<U>&) noexcept {}  // NOLINT: converting, as allocators must

  T* allocate(size_t n) { return std::allocator<T>().allocate(n); }
  void deallocate(T* p, size_t n) noexcept { std::allocator<T>().deallocate(p, n); }

  template <typename U>
  void construct(U* p) noexcept(std::is_nothrow_default_constructible_v<U>) {
    // Left for the caller to construct; nothing to undo, as destroying one is a no-op.
    if constexpr (!std::is_trivially_destructible_v<U>) ::new (static_cast<void*>(p)) U;
  }
  template <typename U, typename... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }

  template <typename U>
  friend bool operator==(const NoFillAllocator&, const NoFillAllocator<U>&) noexcept {
    return true;
  }
};

// The slicer's arrays: a std::vector whose resize does not zero-fill plain values.
template <typename T>
using CutterVector = std::vector<T, NoFillAllocator<T>>;

class CutterMesh {
 public:
  CutterMesh() = default;
  // Copies vertices, normals, the first UV set, bone weights and each
  // sub-mesh's index list. Triangles stays empty for a read mesh.
  explicit CutterMesh(const std::shared_ptr<eng::Mesh>& mesh);

  int SubMeshCount() const { return _subMeshCount; }
  bool HasBoneWeight() const { return _hasBoneWeight; }
  const CutterVector<int>& GetIndices(int submesh) const {
    return _subMeshIndices[static_cast<size_t>(submesh)];
  }
  // Replaces every sub-mesh with one list.
  void SetIndices(CutterVector<int> indices);
  // A new engine mesh named `name` from these arrays (one sub-mesh per index
  // list); bind poses are the caller's.
  std::shared_ptr<eng::Mesh> ToMesh(const std::string& name) const;

  std::shared_ptr<eng::Mesh> Mesh;
  int _subMeshCount = 0;
  std::vector<CutterVector<int>> _subMeshIndices;
  CutterVector<int> Triangles;
  CutterVector<eng::vec3> Vertices;
  CutterVector<eng::vec3> Normals;
  CutterVector<eng::vec2> UVs;
  CutterVector<eng::BoneWeight> BoneWeights;
  bool _hasBoneWeight = false;
};
