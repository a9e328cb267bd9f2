// The level's colour scheme on a small scheme made in code: which environment a track index gets,
// what applying one copies into the shared materials, and the water / fog-plane blend between two
// environments with and without water.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/random.h"
#include "engine/core/world.h"
#include "engine/mesh/material.h"
#include "engine/mesh/mesh_renderer.h"
#include "engine/render/light.h"
#include "engine/ui/image.h"
#include "game/track/ColorScheme.h"
#include "game/track/LevelsBackgroundScript.h"
#include "game/track/TrackParentScript.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr float kTolerance = 1e-4f;
// The water colours whose alpha the blend changes, listed once so that the tests can check all
// three alike.
const char* const kWaterColors[] = {"_DepthGradientShallow", "_DepthGradientDeep", "_FoamColor"};

// Registers the material under its name, which is how ColorScheme's fields refer to it. The
// returned pointer lets SetUp add a texture or a float to the same object.
std::shared_ptr<eng::Material> AddMaterial(const std::string& name, const std::string& shader,
                                           eng::Color main) {
  auto m = std::make_shared<eng::Material>(name, shader);
  m->set_color("_ColorMain", main);
  eng::materials().add(m);
  return m;
}

// The RGB values are the same for each water material and only the alphas come from the caller, so
// an alpha read later tells which environment it came from and how far it has faded.
std::shared_ptr<eng::Material> AddWater(const std::string& name, float shallowAlpha,
                                        float deepAlpha, float foamAlpha) {
  auto m = std::make_shared<eng::Material>(name, "water");
  m->set_color("_DepthGradientShallow", {0.2f, 0.8f, 0.9f, shallowAlpha});
  m->set_color("_DepthGradientDeep", {0.1f, 0.3f, 0.7f, deepAlpha});
  m->set_color("_FoamColor", {1.0f, 1.0f, 1.0f, foamAlpha});
  m->set_float("_WaveSpeed", 2.0f);
  eng::materials().add(m);
  return m;
}

// Three environments: 0 and 2 with water, 1 without.
struct Scheme : ::testing::Test {
  // The raw pointers below refer to objects created in this world, so they are usable only as long
  // as it lives.
  eng::World w;
  ColorScheme* scheme = nullptr;
  TrackParentScript* track = nullptr;
  eng::Renderer* waterRenderer = nullptr;
  eng::Image* clouds = nullptr;
  eng::Image* menuBack = nullptr;
  std::vector<eng::Object*> scenery;

  // Builds the shared materials that the game draws with, then the set each environment copies
  // from, then the scene objects, and last the scheme that ties them together by name and pointer.
  void SetUp() override {
    // The registry is global to the process, so materials from an earlier test could still be in
    // it under the same names.
    eng::materials().clear();
    AddMaterial("floor", "floor", {});
    AddMaterial("sky", "sky", {});
    AddWater("water", 1.0f, 1.0f, 1.0f);
    // A blend gives the fog plane a value of 0 or more, so a -1 still there later shows that
    // nothing has written to it.
    AddMaterial("fogplane", "fog_plane", {})->set_float("_Transparency", -1.0f);
    for (const char* shared : {"blade1", "blade2", "obstacle1", "obstacle2"})
      AddMaterial(shared, "obstacle", {});
    for (int e = 0; e < 3; ++e) {
      const std::string n = std::to_string(e);
      // Gives 0.1, 0.4 and 0.7, so a colour copied from the wrong environment cannot pass a
      // comparison.
      const float tint = 0.1f + 0.3f * static_cast<float>(e);
      AddMaterial("floor" + n, "floor", {tint, 0.5f, 0.5f})->set_texture("_Texture", "ground" + n);
      AddMaterial("sky" + n, "sky", {0.5f, tint, 0.5f});
      AddMaterial("bladeA" + n, "obstacle", {tint, tint, 0.0f});
      AddMaterial("bladeB" + n, "obstacle", {0.0f, tint, tint});
      AddMaterial("obstacleA" + n, "obstacle", {tint, 0.0f, tint});
      AddMaterial("obstacleB" + n, "obstacle", {tint, 0.2f, 0.2f});
    }
    AddWater("water0", 1.0f, 0.8f, 0.6f);
    AddWater("water2", 0.9f, 1.0f, 0.5f);

    // Inactive: the track's own build never runs, the scheme only writes its rotation.
    eng::Object* trackObject = w.create_object("Track");
    trackObject->set_active(false);
    track = trackObject->add<TrackParentScript>();

    eng::Object* water = w.create_object("Water");
    waterRenderer = water->add<eng::MeshRenderer>();
    clouds = w.create_object("Clouds")->add<eng::Image>();
    eng::Object* menu = w.create_object("LevelsBackground");
    auto* back = menu->add<LevelsBackgroundScript>();
    menuBack = menu->add<eng::Image>();
    back->backImage = menuBack;
    // Red, green and blue for environments 0, 1 and 2.
    back->backgroundColors = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};

    scheme = w.create_object("ColorScheme")->add<ColorScheme>();
    // These lists run in parallel: entry e in each belongs to environment e. A list that misses an
    // entry would shift the later ones onto the wrong environment.
    for (int e = 0; e < 3; ++e) {
      const std::string n = std::to_string(e);
      scheme->materialFloor.push_back("floor" + n);
      scheme->materialSky.push_back("sky" + n);
      scheme->materialWater.push_back(e == 1 ? "" : "water" + n);
      scheme->colorFog.push_back({0.1f * static_cast<float>(e), 0.5f, 0.9f, 1.0f});
      // Start and end of the fog: 10 to 100, 20 to 200 and 30 to 300.
      scheme->fogDistances.push_back(
          {10.0f * static_cast<float>(e + 1), 100.0f * static_cast<float>(e + 1)});
      scheme->bladeMaterials.push_back({true, "bladeA" + n, "bladeB" + n});
      scheme->obstacle_1_Materials.push_back("obstacleA" + n);
      scheme->obstacle_2_Materials.push_back("obstacleB" + n);
      scheme->trackUVRotations.push_back(90 * e);
      scenery.push_back(w.create_object("Scenery" + n));
      scheme->enviroments.emplace_back(scenery.back());
    }
    // The first block of tracks takes environment 0, the second 1 and the third 2. StartAt(1),
    // StartAt(21) and StartAt(41) in the tests rely on this order.
    scheme->settingsOrder = {0, 1, 2};
    scheme->refMaterialFloor = "floor";
    scheme->refMaterialSky = "sky";
    scheme->refMaterialWater = "water";
    scheme->refMaterialBlade_1 = "blade1";
    scheme->refMaterialBlade_2 = "blade2";
    scheme->refMaterialObstacle_1 = "obstacle1";
    scheme->refMaterialObstacle_2 = "obstacle2";
    scheme->fogPlaneMaterial = "fogplane";
    // A straight line from 0 to 1, so at the end of a blend the curve leaves fogHideMaxValue as it
    // is.
    scheme->fogHideCurve = eng::Curve({{0.0f, 0.0f, 1.0f, 1.0f}, {1.0f, 1.0f, 1.0f, 1.0f}});
    scheme->refRendererWater = waterRenderer;
    scheme->cloudBackgroundImage = clouds;
    scheme->levelsBackgroundScript = back;
    scheme->trackParentScript = track;
  }
  // The static instance and the material registry both outlive the fixture. Without the reset the
  // instance would carry over from this test's world into the next test.
  void TearDown() override {
    ColorScheme::instance.reset();
    eng::materials().clear();
  }

  // The result is dereferenced straight away, so the name has to be one that SetUp registered.
  static eng::Material& M(const std::string& name) { return *eng::materials().get(name); }
  static float FogPlane() { return M("fogplane").get_float("_Transparency"); }
  static float WaterAlpha(const char* prop) { return M("water").get_color(prop).a; }
  // The level is set first because ForceStart picks the environment from it.
  void StartAt(int trackIndex) {
    scheme->cycledLevel = trackIndex;
    scheme->ForceStart();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) w.frame(kFrame);
  }
};

// The order is changed from the fixture's, so a plain block number cannot be mistaken for the
// environment it maps to.
TEST_F(Scheme, TrackIndicesTakeTheEnvironmentOfTheirBlockOfTwenty) {
  scheme->settingsOrder = {2, 0, 1};
  const struct {
    int trackIndex;
    int env;
  } cases[] = {{1, 2}, {20, 2}, {21, 0}, {40, 0}, {41, 1}, {60, 1}, {61, 1}, {500, 1}, {0, 2}};
  // Indices count from 1: 1 to 20 take the first entry, 21 to 40 the second and 41 to 60 the
  // third. 61 and 500 lie past the last block and stay on the third, and 0 is treated like the
  // first.
  for (const auto& c : cases) {
    StartAt(c.trackIndex);
    EXPECT_EQ(scheme->firstEnv, c.env) << "track index " << c.trackIndex;
  }
  EXPECT_EQ(ColorScheme::instance.get(), scheme);
}

TEST_F(Scheme, ForceStartCopiesTheEnvironmentIntoEverySharedLook) {
  // Index 41 is the first of the third block, which is environment 2 in the fixture's order.
  StartAt(41);
  ASSERT_EQ(scheme->firstEnv, 2);
  EXPECT_EQ(M("floor").get_color("_ColorMain"), M("floor2").get_color("_ColorMain"));
  EXPECT_EQ(M("floor").get_texture("_Texture"), "ground2");
  // The properties are copied into the shared material, but it keeps its own name and so can still
  // be found under it.
  EXPECT_EQ(M("floor").name, "floor");
  EXPECT_EQ(M("sky").get_color("_ColorMain"), M("sky2").get_color("_ColorMain"));
  EXPECT_EQ(M("blade1").get_color("_ColorMain"), M("bladeA2").get_color("_ColorMain"));
  EXPECT_EQ(M("blade2").get_color("_ColorMain"), M("bladeB2").get_color("_ColorMain"));
  EXPECT_EQ(M("obstacle1").get_color("_ColorMain"), M("obstacleA2").get_color("_ColorMain"));
  EXPECT_EQ(M("obstacle2").get_color("_ColorMain"), M("obstacleB2").get_color("_ColorMain"));
  for (const char* prop : kWaterColors)
    EXPECT_EQ(M("water").get_color(prop), M("water2").get_color(prop)) << prop;
  EXPECT_FLOAT_EQ(M("water").get_float("_WaveSpeed"), 2.0f);
  EXPECT_TRUE(waterRenderer->enabled());
  // Both sides of the (empty) blend have water and the fog plane is not asked to hide it.
  EXPECT_FLOAT_EQ(FogPlane(), -1.0f);

  // 90 * 2, the rotation entry of environment 2.
  EXPECT_FLOAT_EQ(track->trackUVRotation, 180.0f);
  eng::RenderSettings* settings = eng::find_render_settings(w);
  ASSERT_NE(settings, nullptr);
  EXPECT_TRUE(settings->fog);
  EXPECT_EQ(settings->fog_color, scheme->colorFog[2]);
  // 10 * 3 here and 100 * 3 for the end, the fog distances of environment 2.
  EXPECT_FLOAT_EQ(settings->fog_start, 30.0f);
  EXPECT_FLOAT_EQ(settings->fog_end, 300.0f);
  EXPECT_EQ(clouds->color, scheme->colorFog[2]);
  EXPECT_EQ(menuBack->color, eng::Color(0, 0, 1, 1));
  EXPECT_FALSE(scenery[0]->active_self());
  EXPECT_FALSE(scenery[1]->active_self());
  EXPECT_TRUE(scenery[2]->active_self());
}

TEST_F(Scheme, LaterApplicationsLeaveTheTrackRotationAndFloorTextureAlone) {
  StartAt(1);
  // Both values are ones that no environment has, so what the next call overwrites and what it
  // leaves can be told apart.
  track->trackUVRotation = 45.0f;
  M("floor").set_texture("_Texture", "painted");
  scheme->ChangeSettingImmediatly();
  EXPECT_FLOAT_EQ(track->trackUVRotation, 45.0f);
  // The floor's properties are copied again, texture included; only ForceStart names it apart.
  EXPECT_EQ(M("floor").get_texture("_Texture"), "ground0");
}

TEST_F(Scheme, BlendFromWaterToDryLandFadesTheWaterAndThickensTheFogPlane) {
  StartAt(1);
  // Goes from environment 0 to 1 within one second, so the 30 frames below reach about the middle.
  scheme->StartSettingChange(1, 1.0f);
  Frames(30);
  // The ratio is read back and used in the checks that follow. The exact frame timing then needs
  // only the loose 0.02, while the blend formulas are held to kTolerance.
  const float r = scheme->settingRatio;
  EXPECT_NEAR(r, 0.5f, 0.02f);
  EXPECT_NEAR(WaterAlpha("_DepthGradientShallow"), 1.0f * (1.0f - r), kTolerance);
  // The source alpha is scaled and not replaced: at a ratio of 0.5 the 0.8 becomes 0.4.
  EXPECT_NEAR(WaterAlpha("_DepthGradientDeep"), 0.8f * (1.0f - r), kTolerance);
  EXPECT_NEAR(WaterAlpha("_FoamColor"), 0.6f * (1.0f - r), kTolerance);
  // Setting both alphas to 1 leaves just the RGB to compare, which the fade must not touch.
  EXPECT_EQ(M("water").get_color("_DepthGradientDeep").with_alpha(1.0f),
            M("water0").get_color("_DepthGradientDeep").with_alpha(1.0f));
  EXPECT_NEAR(FogPlane(), 0.33f * r, kTolerance);

  // 70 frames in all, past the 60 the blend lasts, so the ratio has to stop at 1.
  Frames(40);
  EXPECT_FLOAT_EQ(scheme->settingRatio, 1.0f);
  for (const char* prop : kWaterColors) EXPECT_FLOAT_EQ(WaterAlpha(prop), 0.0f) << prop;
  EXPECT_NEAR(FogPlane(), 0.33f, kTolerance);
  // Only the water and the fog plane blend: the rest still shows the first environment.
  EXPECT_EQ(scheme->firstEnv, 0);
  EXPECT_EQ(M("floor").get_color("_ColorMain"), M("floor0").get_color("_ColorMain"));
  EXPECT_TRUE(scenery[0]->active_self());
}

TEST_F(Scheme, BlendFromDryLandToWaterShowsTheWaterAndClearsTheFogPlane) {
  // Index 21 gives environment 1, which has no water. The water is not drawn and the fog plane has
  // its full 0.33 before any blend starts.
  StartAt(21);
  EXPECT_FALSE(waterRenderer->enabled());
  EXPECT_NEAR(FogPlane(), 0.33f, kTolerance);

  // Over two seconds, 60 frames are half the blend.
  scheme->StartSettingChange(2, 2.0f);
  Frames(60);
  const float r = scheme->settingRatio;
  EXPECT_NEAR(r, 0.5f, 0.02f);
  // The renderer has to be on during the blend already, or the water would appear all at once at
  // the end.
  EXPECT_TRUE(waterRenderer->enabled());
  EXPECT_NEAR(WaterAlpha("_DepthGradientShallow"), 0.9f * r, kTolerance);
  EXPECT_NEAR(WaterAlpha("_FoamColor"), 0.5f * r, kTolerance);
  EXPECT_NEAR(FogPlane(), 0.33f * (1.0f - r), kTolerance);

  // 130 frames in all, past the 120 the blend lasts.
  Frames(70);
  for (const char* prop : kWaterColors)
    EXPECT_EQ(M("water").get_color(prop), M("water2").get_color(prop)) << prop;
  EXPECT_NEAR(FogPlane(), 0.0f, kTolerance);
}

TEST_F(Scheme, BetweenTwoWateredEnvironmentsTheFogPlaneFollowsItsCurveWhenAskedToHideTheWater) {
  StartAt(1);
  // With water on both sides the fog plane is otherwise left alone. This flag makes it rise along
  // fogHideCurve, scaled by fogHideMaxValue.
  scheme->hideWaterWithFog = true;
  scheme->fogHideMaxValue = 0.5f;
  // Goes to environment 2 with the ratio at 1 at once. The curve gives 1 there, so the fog plane
  // gets 1 * 0.5.
  scheme->ChangeSettingImmediatly(2);
  EXPECT_FLOAT_EQ(scheme->settingRatio, 1.0f);
  EXPECT_NEAR(FogPlane(), 0.5f, kTolerance);
  // The first environment's water stays: the fog plane is what hides it.
  for (const char* prop : kWaterColors)
    EXPECT_EQ(M("water").get_color(prop), M("water0").get_color(prop)) << prop;
  Frames(3);
  EXPECT_NEAR(FogPlane(), 0.5f, kTolerance);
}

TEST_F(Scheme, TheDeveloperButtonTwiceReturnsToTheStartingLook) {
  StartAt(1);
  // The starting look here is the finished change to environment 1: water faded out and the fog
  // plane at its full value.
  scheme->ChangeSettingImmediatly(1);
  std::vector<eng::Color> before;
  for (const char* prop : kWaterColors) before.push_back(M("water").get_color(prop));
  const float fogBefore = FogPlane();
  EXPECT_FLOAT_EQ(WaterAlpha("_DepthGradientShallow"), 0.0f);

  // The first press takes the ratio from 1 back to 0, which shows environment 0 with its water at
  // full alpha.
  scheme->ChangeSettingOnButton();
  EXPECT_FLOAT_EQ(scheme->settingRatio, 0.0f);
  for (const char* prop : kWaterColors)
    EXPECT_EQ(M("water").get_color(prop), M("water0").get_color(prop)) << prop;
  // 0 and not the untouched -1, because one side of this blend is dry and the fog plane follows
  // the ratio.
  EXPECT_FLOAT_EQ(FogPlane(), 0.0f);

  scheme->ChangeSettingOnButton();
  EXPECT_FLOAT_EQ(scheme->settingRatio, 1.0f);
  for (size_t i = 0; i < before.size(); ++i)
    EXPECT_EQ(M("water").get_color(kWaterColors[i]), before[i]);
  EXPECT_FLOAT_EQ(FogPlane(), fogBefore);
  // Nothing blends on by itself afterwards.
  Frames(3);
  EXPECT_FLOAT_EQ(scheme->settingRatio, 1.0f);
}

// Both ways of choosing at random skip environment 1, which has no water. In the second case it
// fills two of the list's three places, yet 2 is the only result allowed.
TEST_F(Scheme, RandomChoiceOnTheFirstFrameOnlyDrawsEnvironmentsWithWater) {
  const struct {
    bool fromList;
    std::vector<int> list;
    std::vector<int> allowed;
  } cases[] = {
      {false, {}, {0, 2}},
      {true, {1, 2, 1}, {2}},
  };
  for (const auto& c : cases) {
    for (uint32_t seed = 1; seed <= 8; ++seed) {
      // Fixed seeds make the draws repeatable, and eight of them give a wrongly allowed
      // environment several chances to come up.
      eng::shared_random().seed(seed);
      // The choice is made in a component's first frame, so each seed needs a new ColorScheme.
      auto* s = w.create_object("Random ColorScheme")->add<ColorScheme>();
      s->materialFloor = scheme->materialFloor;
      s->materialWater = scheme->materialWater;
      s->randomSettingsList = c.list;
      // The list wins when both options are set.
      s->setRandomSettingOnStart = true;
      s->setRandomSettingFromListOnStart = c.fromList;
      w.frame(kFrame);
      EXPECT_NE(std::find(c.allowed.begin(), c.allowed.end(), s->firstEnv), c.allowed.end())
          << "seed " << seed << " drew " << s->firstEnv;
      // Both ends of the blend are the same environment, so no change is under way after the draw.
      EXPECT_EQ(s->secondEnv, s->firstEnv);
      EXPECT_FALSE(s->firstUpdate);
    }
  }
}

TEST_F(Scheme, InstantiatedSceneryIsCopiedOncePerEnvironment) {
  scheme->instantiateEnvironment = true;
  eng::Object* plate = w.create_object("MenuPlate");
  auto* plateRenderer = plate->add<eng::MeshRenderer>();
  scheme->menuPlateMR = plateRenderer;

  StartAt(1);
  eng::Object* first = scheme->EnvironmentInstance();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->name(), "Scenery0(Clone)");
  EXPECT_EQ(first->position(), eng::vec3(0.0f));
  // Slot 1 of the plate gets the environment's own obstacle material from the registry, not the
  // shared "obstacle1" that the scheme copies into.
  EXPECT_EQ(plateRenderer->shared_material(1), eng::materials().get("obstacleA0").get());

  // Neither applying the same environment again nor updating on each frame may make a second copy,
  // so the pointer has to stay the same.
  scheme->ChangeSettingImmediatly();
  scheme->alwaysUpdate = true;
  Frames(2);
  EXPECT_EQ(scheme->EnvironmentInstance(), first);

  StartAt(41);
  // A frame runs before the old copy is searched for by name, so its removal need not be complete
  // within ForceStart itself.
  Frames(1);
  ASSERT_NE(scheme->EnvironmentInstance(), nullptr);
  EXPECT_EQ(scheme->EnvironmentInstance()->name(), "Scenery2(Clone)");
  EXPECT_EQ(w.find_object("Scenery0(Clone)"), nullptr);
}

}  // namespace
