// The level's look. Every level object that follows the environment draws with one of a few shared
// materials (floor, sky, water, blades, obstacles); applying an environment copies that
// environment's materials into the shared ones, so everything changes at once. The race set-up
// gives it the track index and calls ForceStart; the player's runner blends the water and the fog
// plane towards another environment at zones that ask for it (StartSettingChange,
// ChangeSettingImmediatly); the race controller's developer button flips that blend.
//
// Materials are named as in the material library (content/materials/<name>.json); an empty or
// unknown name is skipped, so an environment can leave any look alone.
#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/data/fields.h"
#include "engine/math/curve.h"
#include "engine/math/math.h"

namespace eng {
class Image;
class Material;
class Renderer;
}  // namespace eng

class LevelsBackgroundScript;
class TrackParentScript;

struct FogDistances {
  float startDistance = 30.0f;
  float endDistance = 120.0f;

  void fields(eng::FieldVisitor& v) {
    v.field("startDistance", startDistance);
    v.field("endDistance", endDistance);
  }
};

struct Blade {
  // Authored with each environment; the blades are recoloured either way.
  bool enableBlade = true;
  std::string materialBlade1;
  std::string materialBlade2;

  void fields(eng::FieldVisitor& v) {
    v.field("enableBlade", enableBlade);
    v.field("materialBlade1", materialBlade1);
    v.field("materialBlade2", materialBlade2);
  }
};

class ColorScheme : public eng::Component {
  ENG_COMPONENT(ColorScheme)
 public:
  static inline eng::Ref<ColorScheme> instance;

  // ---- Per environment, all indexed by the environment index ------------------------------
  std::vector<std::string> materialFloor;
  std::vector<std::string> materialSky;
  // An empty entry: that environment has no water.
  std::vector<std::string> materialWater;
  std::vector<eng::Color> colorFog;
  std::vector<FogDistances> fogDistances;
  std::vector<Blade> bladeMaterials;
  std::vector<std::string> obstacle_1_Materials;
  std::vector<std::string> obstacle_2_Materials;
  std::vector<int> trackUVRotations;
  // Background scenery: scene objects to switch on one at a time, or templates to copy when
  // instantiateEnvironment is set.
  std::vector<eng::Ref<eng::Object>> enviroments;

  // ---- Choice ------------------------------------------------------------------------------
  // One environment index per block of 20 track indices; the last entry serves every later block.
  std::vector<int> settingsOrder;
  std::vector<int> randomSettingsList;
  bool setRandomSettingFromListOnStart = false;
  bool setRandomSettingOnStart = false;
  bool alwaysUpdate = false;
  bool instantiateEnvironment = false;
  bool hideWaterWithFog = false;

  // ---- Fog plane and water blend -----------------------------------------------------------
  eng::Curve fogHideCurve;
  float fogHideMaxValue = 0.33f;
  std::string fogPlaneMaterial;
  // Authored with the scene; the water's fade is linear in the blend ratio.
  eng::Curve waterCurve;

  // ---- The shared materials every level object draws with ------------------------------------
  std::string refMaterialFloor;
  std::string refMaterialSky;
  std::string refMaterialWater;
  std::string refMaterialBlade_1;
  std::string refMaterialBlade_2;
  std::string refMaterialObstacle_1;
  std::string refMaterialObstacle_2;
  std::string refMaterialNotch;
  // Hidden when neither environment of a blend has water.
  eng::Ref<eng::Renderer> refRendererWater;

  // ---- What else follows the environment ---------------------------------------------------
  // The level menu's plate: its second material slot takes the obstacle look.
  eng::Ref<eng::Renderer> menuPlateMR;
  eng::Ref<eng::Image> cloudBackgroundImage;
  eng::Ref<LevelsBackgroundScript> levelsBackgroundScript;
  eng::Ref<TrackParentScript> trackParentScript;

  // ---- State ---------------------------------------------------------------------------------
  // The track index, set by the race controller before ForceStart.
  int cycledLevel = 1;
  int firstEnv = 0;
  int secondEnv = 0;
  float changeTime = 0.0f;
  float changeTimer = 100.0f;
  // 0 shows firstEnv's water and fog plane, 1 secondEnv's.
  float settingRatio = 0.0f;
  float previousSettingRatio = 0.0f;
  bool firstUpdate = true;

  // Chooses the environment of the track index and applies it, track texture rotation included.
  void ForceStart();
  // Starts a blend of the water and fog plane towards targetEnv over newChangeTime seconds.
  void StartSettingChange(int targetEnv, float newChangeTime);
  // Shows targetEnv's water and fog plane at once.
  void ChangeSettingImmediatly(int targetEnv);
  // Applies again with the current blend ratio.
  void ChangeSettingImmediatly();
  // Flips the blend between 0 and 1 and applies.
  void ChangeSettingOnButton();
  void SetRandomColorScheme();
  void SetRandomColorSchemeFromList();

  // The environment a track index uses (index 1..20 the first block).
  int EnvironmentForTrackIndex(int trackIndex) const;
  // Copies environment firstEnv into the shared materials, with the water and fog plane blended
  // by ratio towards secondEnv. updateTrackRotation also sets the track's texture rotation and the
  // floor texture, which only the race set-up does.
  void Apply(float ratio, bool updateTrackRotation);
  // The scenery copy made with instantiateEnvironment, if any.
  eng::Object* EnvironmentInstance() const { return environmentInstance_.get(); }

  void fields(eng::FieldVisitor& v) override;

 protected:
  void on_update() override;

 private:
  bool HasWater(int env) const;
  void ApplyWater(float ratio);
  void ApplyScenery();

  eng::Ref<eng::Object> environmentInstance_;
  int environmentInstanceIndex_ = -1;
};
