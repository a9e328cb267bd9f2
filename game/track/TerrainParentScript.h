// Hills beside the track: a row of noise terrain tiles laid one after another along the parent's
// forward, the whole row tilted by terrainAngle about x. The tiles are made at creation when the
// parent has none yet; GenerateTerrains builds them all again. Developer keys: T regenerates, Y
// steps saveCounter through the tiles.
#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/data/fields.h"

class TerrainGenerator;

class TerrainParentScript : public eng::Component {
  ENG_COMPONENT(TerrainParentScript)
 public:
  // Copied once per tile; without one, each tile is a plain object with a mesh renderer drawing
  // terrainMaterial.
  eng::Ref<eng::Object> terrainGeneratorPrefab;
  std::vector<eng::Ref<TerrainGenerator>> terrainGenerators;
  // Quads per tile side.
  int xSize = 20;
  int generatorsCount = 3;
  float interVerticesDistance = 2.0f;
  float maxHeight = 6.0f;
  float xNoiseScaler = 3.0f;
  float zNoiseScaler = 3.0f;
  // Degrees about x.
  float terrainAngle = 0.0f;
  int saveCounter = 0;
  std::string terrainMaterial;

  void GenerateTerrains();

  void fields(eng::FieldVisitor& v) override;

 protected:
  void on_create() override;
  void on_update() override;
};
