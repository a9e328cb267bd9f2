// One tile of hill terrain: a square grid of quads whose heights come from gradient noise, valleys
// going down. TerrainParentScript makes the tiles and calls Generate; a tile's sibling index shifts
// its noise along z, so consecutive tiles join without a seam.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/data/fields.h"
#include "engine/math/math.h"

namespace eng {
class Mesh;
}

class TerrainGenerator : public eng::Component {
  ENG_COMPONENT(TerrainGenerator)
 public:
  // Run time: the tile's mesh (also given to the MeshFilter and a MeshCollider on this object).
  std::shared_ptr<eng::Mesh> mesh;
  std::vector<eng::vec3> vertices;

  // (xSize + 1)^2 vertices, xSize^2 quads; x is centred on the tile, z runs from 0 forward.
  void Generate(int xSize, float interVerticesDistance, float maxHeight, float xNoiseScaler,
                float zNoiseScaler);
};
