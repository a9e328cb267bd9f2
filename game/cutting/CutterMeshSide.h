// The slicer's scratch state: one half under construction (CutterMeshSide) and everything one cut
// needs (MeshCutData). Only MeshCut.cpp and the slicer's tests use it.
//
// A half is kept as a list of corner sources rather than copied attribute by attribute while the
// triangles are walked: a source below the victim's vertex count is a victim vertex copied whole,
// any other source is one of the corners this cut made (the cut triangles and the caps), held in
// the side's own lists. The result's arrays are written once, from the sources, when the half is
// built. Every corner is a vertex of its own (vertices are never shared between triangles), so a
// half's triangle list is 0, 1, 2, ... and each sub-mesh is one contiguous run of it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/math/math.h"
#include "engine/mesh/mesh.h"
#include "game/cutting/CutterMesh.h"
#include "game/cutting/CutterPlane.h"

// One corner made by the cut: a cut point, a corner of a cut triangle or a cap corner.
struct CutterCorner {
  eng::vec3 point{0.0f};
  eng::vec3 normal{0.0f};
  eng::vec2 uv{0.0f};
  eng::BoneWeight boneWeight;
};

// The victim's streams as the slicer reads them, each with one entry per vertex: a stream the mesh
// lacks (or has too few of) is read from zeros.
struct CutterVictimStreams {
  const eng::vec3* vertices = nullptr;
  const eng::vec3* normals = nullptr;
  const eng::vec2* uvs = nullptr;
  const eng::BoneWeight* boneWeights = nullptr;  // null for an unskinned victim
  uint32_t count = 0;

  // Built in place, member by member: no zero-fill first.
  CutterCorner Corner(uint32_t i) const {
    return {vertices[i], normals[i], uvs[i], boneWeights ? boneWeights[i] : eng::BoneWeight{}};
  }
};

class CutterMeshSide {
 public:
  // Binds the side to the mesh being cut (read through `streams`), with room for `maxSources`
  // corners; clears everything.
  void SetTargetMesh(const CutterMesh& mesh, const CutterVictimStreams& streams, size_t maxSources);
  void ClearAll();

  // Starts the next sub-mesh: triangles added from now on go to it.
  void BeginSubMesh() { _subMeshStarts.push_back(_sourceCount); }
  int SubMeshCount() const { return static_cast<int>(_subMeshStarts.size()); }

  // Copies an uncut triangle of the victim (its corners, in this order).
  void AddTriangle(uint32_t p1, uint32_t p2, uint32_t p3) {
    uint32_t* s = _sources.get() + _sourceCount;
    s[0] = p1;
    s[1] = p2;
    s[2] = p3;
    _sourceCount += 3;
  }
  // Adds a new triangle, wound 0, 1, 2 or, when `reverse`, 2, 1, 0.
  void AddTriangle(const CutterCorner& c0, const CutterCorner& c1, const CutterCorner& c2,
                   bool reverse);
  // The same, for a triangle whose three sources the triangle walk already placed (a cut triangle
  // gets its slots in order during the walk and its corners after it): only the corners are added.
  void AddCorners(const CutterCorner& c0, const CutterCorner& c1, const CutterCorner& c2,
                  bool reverse);
  // Adds a new triangle as described for new faces: wound so that cross(p1 - p0, p2 - p0) does not
  // point away from `faceNormal`.
  void AddTriangle(const CutterCorner (&corners)[3], const eng::vec3& faceNormal);

  // Corners (vertices) so far.
  size_t VertexCount() const { return _sourceCount; }

  // The hot loop writes sources straight into the buffer; these hand it out and take it back.
  uint32_t* SourcesEnd() { return _sources.get() + _sourceCount; }
  void SetSourcesEnd(const uint32_t* end) {
    _sourceCount = static_cast<size_t>(end - _sources.get());
  }
  const uint32_t* Sources() const { return _sources.get(); }
  // Room for `more` corners beyond the current ones.
  void Reserve(size_t more);

  // The finished half: one sub-mesh per BeginSubMesh.
  CutterMesh Build() const;

  // Room for `more` corners made by this cut beyond the current ones.
  void ReserveCorners(size_t more) {
    if (_cornerCount + more > _cornerCapacity) GrowCorners(more);
  }
  // Corners made by this cut so far.
  size_t CornerCount() const { return _cornerCount; }

 private:
  // Corners made by this cut, one array per stream; sources >= the victim's vertex count index
  // these. Plain buffers: every slot is written before it is read, so nothing is zero-filled.
  CutterVector<eng::vec3> _cornerPoints;
  CutterVector<eng::vec3> _cornerNormals;
  CutterVector<eng::vec2> _cornerUVs;
  CutterVector<eng::BoneWeight> _cornerWeights;  // skinned victims only
  size_t _cornerCapacity = 0;
  void GrowCorners(size_t more);
  size_t _cornerCount = 0;

  const CutterMesh* _targetMesh = nullptr;
  const CutterVictimStreams* _streams = nullptr;
  uint32_t _victimVertexCount = 0;
  std::unique_ptr<uint32_t[]> _sources;
  size_t _sourceCapacity = 0;
  size_t _sourceCount = 0;
  std::vector<size_t> _subMeshStarts;
};

// The state of one cut.
struct MeshCutData {
  MeshCutData(const CutterMesh& victim, const CutterPlane& blade)
      : VictimMesh(victim), Blade(blade) {}

  const CutterMesh& VictimMesh;
  const CutterPlane& Blade;
  CutterMeshSide LeftSide;
  CutterMeshSide RightSide;
  // The cut points, two per cut triangle (one segment of the cross-section each), in order.
  std::vector<eng::vec3> NewVertices;
  // Their bone weights, for skinned victims only.
  std::vector<eng::BoneWeight> NewBoneWeights;
  // Per segment: true when the left half's border runs from its first cut point to its second.
  std::vector<uint8_t> NewSegmentForward;
  // The cap polygons as cut point indices, one after another, and where each starts.
  std::vector<uint32_t> CapPolygonPoints;
  std::vector<uint32_t> CapPolygonStarts;
  // The polygon being filled: its points and bone weights.
  std::vector<eng::vec3> CapVertpolygon;
  std::vector<eng::BoneWeight> CapBoneWeightpolygon;
};

// Links cut points, two per segment, into cap polygons: from each cut point whose position is not
// yet in a polygon, a polygon starts with it and the point after it (alone when it is the last),
// then keeps taking the far end of the first segment, in segment order after the one it took last
// (from the first segment at the start), that has the polygon's last position at one end and an
// untracked position at the other. Positions compare exactly. Writes the polygons' points one
// polygon after another into `points` and each polygon's first offset into `starts`.
void LinkCapPolygons(const std::vector<eng::vec3>& cutPoints, std::vector<uint32_t>& points,
                     std::vector<uint32_t>& starts);
