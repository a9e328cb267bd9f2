/*
 * Makes a row of terrain tiles under this object, has them generate their meshes and then tilts
 * the whole row. on_create fills terrainGenerators, the list GenerateTerrains walks both then and
 * when T is pressed.
 */
#include "game/track/TerrainParentScript.h"

#include <string>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/data/instantiate.h"
#include "engine/mesh/material.h"
#include "engine/mesh/mesh_renderer.h"
#include "game/track/TerrainGenerator.h"

void TerrainParentScript::on_create() {
  // Existing children stop the whole of creation, including the generating and the tilt below.
  if (object()->child_count() > 0) return;
  terrainGenerators.clear();
  // 20 quads of 2 units make a tile 40 long, so three tiles stand at z = 0, 40 and 80.
  const float tileLength = static_cast<float>(xSize) * interVerticesDistance;
  for (int k = 0; k < generatorsCount; ++k) {
    eng::Object* tile = nullptr;
    if (terrainGeneratorPrefab) {
      tile = eng::instantiate(terrainGeneratorPrefab, object());
    } else {
      tile = world().create_object("", object());
      tile->add<eng::MeshFilter>();
      auto* renderer = tile->add<eng::MeshRenderer>();
      if (!terrainMaterial.empty()) renderer->material_names = {terrainMaterial};
    }
    tile->set_name(std::to_string(k));
    tile->set_local_position(eng::vec3(0.0f, 0.0f, 1.0f) * (static_cast<float>(k) * tileLength));
    // A prefab may already carry a generator, and then that one is used.
    terrainGenerators.emplace_back(tile->get_or_add<TerrainGenerator>());
  }
  GenerateTerrains();
  // The tiles are placed in local space, so turning the parent tilts the row without opening gaps
  // between them.
  object()->set_local_rotation(eng::angle_axis(terrainAngle, eng::vec3(1.0f, 0.0f, 0.0f)));
}

void TerrainParentScript::GenerateTerrains() {
  for (const eng::Ref<TerrainGenerator>& ref : terrainGenerators)
    if (TerrainGenerator* g = ref)
      g->Generate(xSize, interVerticesDistance, maxHeight, xNoiseScaler, zNoiseScaler);
}

void TerrainParentScript::on_update() {
  const eng::Input& input = world().input();
  if (input.key_down(eng::Key::T)) GenerateTerrains();
  if (input.key_down(eng::Key::Y)) {
    saveCounter += 1;
    // With three tiles the counter runs 0, 1, 2, 0; with none it stays at 0.
    if (saveCounter >= static_cast<int>(terrainGenerators.size())) saveCounter = 0;
  }
}

void TerrainParentScript::fields(eng::FieldVisitor& v) {
  v.field("terrainGeneratorPrefab", terrainGeneratorPrefab);
  v.field("terrainGenerators", terrainGenerators);
  v.field("xSize", xSize);
  v.field("generatorsCount", generatorsCount);
  v.field("interVerticesDistance", interVerticesDistance);
  v.field("maxHeight", maxHeight);
  v.field("xNoiseScaler", xNoiseScaler);
  v.field("zNoiseScaler", zNoiseScaler);
  v.field("terrainAngle", terrainAngle);
  v.field("saveCounter", saveCounter);
  v.field("terrainMaterial", terrainMaterial);
}
