// The environments in content: every material the game scene's colour scheme names loads with the
// look its slot needs, and the day, sunset and night blocks each give the level a look of its own.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/mesh/material.h"
#include "engine/mesh/mesh_renderer.h"
#include "engine/render/light.h"
#include "game/track/ColorScheme.h"
#include "tests/game/race/race_fixture.h"

namespace {

// Loads the real game scene through the race fixture, runs one frame and takes the ColorScheme
// found there as the subject of both tests. The first test treats the scheme's lists as parallel
// arrays, one entry per environment, and looks up each named material in the shared library. The
// second sets a track index, calls ForceStart and reads back what that changed: the shared sky
// material, the water renderer, the fog colour and the scenery. ForceStart overwrites the same
// shared objects on each pass, so every value has to be read before the next index is set.
struct Environments : race_test::RaceScene {
  ColorScheme* scheme = nullptr;

  void SetUp() override {
    RaceScene::SetUp();
    w.load_scene(race_test::kGameScene);
    Frame();
    scheme = w.find_first<ColorScheme>();
  }
};

TEST_F(Environments, EverySchemeMaterialLoadsWithTheShaderOfItsSlot) {
  ASSERT_NE(scheme, nullptr);
  // The floor list sets the number of environments. The other lists must match it, because the
  // loop below indexes them all with the same e.
  const size_t count = scheme->materialFloor.size();
  EXPECT_GE(count, 3u);
  EXPECT_EQ(scheme->materialSky.size(), count);
  EXPECT_EQ(scheme->materialWater.size(), count);
  EXPECT_EQ(scheme->colorFog.size(), count);
  EXPECT_EQ(scheme->fogDistances.size(), count);
  EXPECT_EQ(scheme->bladeMaterials.size(), count);
  EXPECT_EQ(scheme->obstacle_1_Materials.size(), count);
  EXPECT_EQ(scheme->obstacle_2_Materials.size(), count);
  EXPECT_EQ(scheme->trackUVRotations.size(), count);
  EXPECT_EQ(scheme->enviroments.size(), count);

  // An ASSERT inside the lambda leaves only the lambda, so a missing material is reported by name
  // and the remaining slots are still checked.
  const auto expect = [](const std::string& name, const char* shader) {
    std::shared_ptr<eng::Material> m = eng::materials().get(name);
    ASSERT_NE(m, nullptr) << name;
    EXPECT_EQ(m->shader, shader) << name;
  };
  for (size_t e = 0; e < count; ++e) {
    expect(scheme->materialFloor[e], "floor");
    expect(scheme->materialSky[e], "sky");
    // Water is the one optional slot: an empty name means an environment without water.
    if (!scheme->materialWater[e].empty()) expect(scheme->materialWater[e], "water");
    expect(scheme->bladeMaterials[e].materialBlade1, "obstacle");
    expect(scheme->bladeMaterials[e].materialBlade2, "obstacle");
    expect(scheme->obstacle_1_Materials[e], "obstacle");
    expect(scheme->obstacle_2_Materials[e], "obstacle");
    EXPECT_NE(scheme->enviroments[e].get(), nullptr) << "scenery " << e;
  }
  for (const std::string* shared :
       {&scheme->refMaterialFloor, &scheme->refMaterialSky, &scheme->refMaterialWater,
        &scheme->refMaterialBlade_1, &scheme->refMaterialBlade_2, &scheme->refMaterialObstacle_1,
        &scheme->refMaterialObstacle_2, &scheme->fogPlaneMaterial})
    EXPECT_NE(eng::materials().get(*shared), nullptr) << *shared;
  EXPECT_TRUE(eng::materials().errors().empty())
      << eng::to_string(eng::materials().errors().front());
}

TEST_F(Environments, DaySunsetAndNightBlocksEachLookTheirOwn) {
  ASSERT_NE(scheme, nullptr);
  std::set<std::vector<float>> skies;
  for (int trackIndex : {1, 21, 41}) {
    scheme->cycledLevel = trackIndex;
    scheme->ForceStart();
    const eng::Material& sky = *eng::materials().get(scheme->refMaterialSky);
    // Nine floats, three colours without alpha. The set drops equal vectors, so two blocks with
    // the same sky would leave fewer than three entries at the end.
    std::vector<float> look;
    for (const char* prop : {"_BgColor1", "_BgColor2", "_BgColor3"}) {
      const eng::Color c = sky.get_color(prop);
      look.insert(look.end(), {c.r, c.g, c.b});
    }
    skies.insert(look);
    // firstEnv is read after ForceStart, which has by then chosen the environment for this index.
    const bool water = !scheme->materialWater[static_cast<size_t>(scheme->firstEnv)].empty();
    ASSERT_NE(scheme->refRendererWater.get(), nullptr);
    EXPECT_EQ(scheme->refRendererWater->enabled(), water) << "track index " << trackIndex;
    EXPECT_EQ(eng::find_render_settings(w)->fog_color,
              scheme->colorFog[static_cast<size_t>(scheme->firstEnv)]);
    eng::Object* scenery = scheme->enviroments[static_cast<size_t>(scheme->firstEnv)];
    EXPECT_TRUE(scenery->active_in_hierarchy()) << "track index " << trackIndex;
  }
  EXPECT_EQ(skies.size(), 3u);
  // The first block is the day by the sea.
  EXPECT_FALSE(
      scheme->materialWater[static_cast<size_t>(scheme->EnvironmentForTrackIndex(1))].empty());
}

}  // namespace
