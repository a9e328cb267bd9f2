// The slicer: splits a mesh by a plane into a positive ("left") and a
// negative ("right") half, each closed by a cap in one extra, last sub-mesh.
// Reads only its arguments and writes only its result, so one instance may
// serve several threads at once.
#pragma once

#include <array>
#include <optional>

#include "game/cutting/CutterMesh.h"
#include "game/cutting/CutterPlane.h"

class MeshCut {
 public:
  // Cap UV mapping per side: the square border when set, else the circle.
  bool _leftNormalizedUV = false;
  bool _rightNormalizedUV = false;

  // [left, right], or nothing when every vertex is on one side (then the
  // line "No need cutting, because all verticies are in one side." is logged).
  std::optional<std::array<CutterMesh, 2>> Cut(const CutterMesh& victim,
                                               const CutterPlane& blade) const;
};
