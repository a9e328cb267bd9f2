/*
 * Applies an environment's look by copying its materials into the shared ones and setting fog,
 * scenery and track rotation. ForceStart picks firstEnv from cycledLevel, so cycledLevel has to be
 * set before it. Afterwards on_update advances settingRatio and calls Apply when the ratio
 * changes, or every frame with alwaysUpdate. Apply takes everything from firstEnv except the water
 * step, where ApplyWater also looks at secondEnv and the ratio.
 */
#include "game/track/ColorScheme.h"

#include <memory>

#include "engine/core/object.h"
#include "engine/core/random.h"
#include "engine/core/world.h"
#include "engine/data/instantiate.h"
#include "engine/mesh/material.h"
#include "engine/mesh/mesh_renderer.h"
#include "engine/render/light.h"
#include "engine/ui/image.h"
#include "game/track/LevelsBackgroundScript.h"
#include "game/track/TrackParentScript.h"

namespace {

constexpr int kTrackIndicesPerEnvironment = 20;
// How opaque the fog plane gets where one side of a blend has no water.
constexpr float kFogPlaneOverDryLand = 0.33f;
// The colours whose alpha ApplyWater fades when just one side of a blend has water.
constexpr const char* kWaterColors[] = {"_DepthGradientShallow", "_DepthGradientDeep",
                                        "_FoamColor"};

// Gives null for an index outside the list, negative ones included, so lists of different lengths
// can share one environment index. The pointer refers into the list and must not be kept across a
// change to it.
template <class T>
const T* At(const std::vector<T>& list, int i) {
  return i >= 0 && static_cast<size_t>(i) < list.size() ? &list[static_cast<size_t>(i)] : nullptr;
}

std::shared_ptr<eng::Material> MaterialNamed(const std::string* name) {
  if (!name || name->empty()) return nullptr;
  return eng::materials().get(*name);
}

void CopyInto(const std::string& shared, const std::string* source) {
  std::shared_ptr<eng::Material> to = MaterialNamed(&shared);
  std::shared_ptr<eng::Material> from = MaterialNamed(source);
  // Two names can lead to the same material, in which case there is nothing to copy.
  if (to && from && to != from) to->copy_properties_from(*from);
}

}  // namespace

int ColorScheme::EnvironmentForTrackIndex(int trackIndex) const {
  if (settingsOrder.empty()) return 0;
  // Subtracting 1 makes index 20 end the first block: 19 / 20 is 0, while index 21 gives 20 / 20 =
  // 1. With three entries, index 75 gives block 3, which is lowered to 2, the last entry.
  int block = (trackIndex - 1) / kTrackIndicesPerEnvironment;
  // Track index 0 (a level tried out in the editor) counts as the first block.
  if (block < 0) block = 0;
  if (static_cast<size_t>(block) >= settingsOrder.size())
    block = static_cast<int>(settingsOrder.size()) - 1;
  return settingsOrder[static_cast<size_t>(block)];
}

void ColorScheme::ForceStart() {
  instance = this;
  if (!trackParentScript) trackParentScript = TrackParentScript::trackParentScript;
  // A timer beyond the blend time counts as finished, so on_update does not continue a blend left
  // from before, as long as changeTime is at most 100.
  changeTimer = 100.0f;
  settingRatio = 0.0f;
  firstEnv = EnvironmentForTrackIndex(cycledLevel);
  // No blend target yet: the race starts with firstEnv's water, or none, rather than with
  // whatever the previous race left behind.
  secondEnv = firstEnv;
  Apply(0.0f, true);
}

void ColorScheme::StartSettingChange(int targetEnv, float newChangeTime) {
  // firstEnv is left alone, so floor, sky, obstacles and scenery stay as they are during the
  // blend, and a later blend starts from the same environment again. The ratio itself first moves
  // in the next on_update.
  secondEnv = targetEnv;
  changeTime = newChangeTime;
  changeTimer = 0.0f;
}

void ColorScheme::ChangeSettingImmediatly(int targetEnv) {
  secondEnv = targetEnv;
  // Kept at 1 so a later flip on the developer button goes back to firstEnv.
  settingRatio = 1.0f;
  Apply(1.0f, false);
}

void ColorScheme::ChangeSettingImmediatly() { Apply(settingRatio, false); }

void ColorScheme::ChangeSettingOnButton() {
  // A blend caught halfway goes to the farther end: 0.3 becomes 1, and 0.5 or more becomes 0.
  settingRatio = settingRatio < 0.5f ? 1.0f : 0.0f;
  Apply(settingRatio, false);
}

void ColorScheme::SetRandomColorScheme() {
  const int count = static_cast<int>(materialFloor.size());
  // Without any watered environment the draw would never end.
  bool any = false;
  for (int i = 0; i < count && !any; ++i) any = HasWater(i);
  if (!any) return;
  int env = 0;
  do {
    env = eng::shared_random().range_int(0, count);
  } while (!HasWater(env));
  // With both sides equal, ApplyWater finds water on each of them and takes its full-copy branch,
  // whatever the ratio.
  firstEnv = secondEnv = env;
  Apply(0.0f, false);
}

void ColorScheme::SetRandomColorSchemeFromList() {
  bool any = false;
  // Entries are checked through HasWater, which also rejects indices outside materialWater, so one
  // usable entry is enough for the draw below to end.
  for (int env : randomSettingsList) any = any || HasWater(env);
  if (!any) return;
  int env = 0;
  do {
    env = randomSettingsList[static_cast<size_t>(
        eng::shared_random().range_int(0, static_cast<int>(randomSettingsList.size())))];
  } while (!HasWater(env));
  firstEnv = secondEnv = env;
  Apply(0.0f, false);
}

void ColorScheme::on_update() {
  // The random choice waits for the first update, so it replaces an environment that ForceStart
  // applied earlier. The list wins when both flags are set.
  if (firstUpdate) {
    firstUpdate = false;
    if (setRandomSettingFromListOnStart)
      SetRandomColorSchemeFromList();
    else if (setRandomSettingOnStart)
      SetRandomColorScheme();
  }
  if (changeTimer < changeTime) {
    changeTimer += world().time().delta_time();
    // With changeTime 2, a timer at 0.5 gives 0.25. The clamp makes the last step land on exactly
    // 1 even when the frame overshoots, and the condition above then ends the blend.
    settingRatio = eng::clamp01(changeTimer / changeTime);
  }
  if (alwaysUpdate || settingRatio != previousSettingRatio) Apply(settingRatio, false);
  previousSettingRatio = settingRatio;
}

bool ColorScheme::HasWater(int env) const {
  const std::string* name = At(materialWater, env);
  return name && !name->empty();
}

void ColorScheme::Apply(float ratio, bool updateTrackRotation) {
  if (LevelsBackgroundScript* back = levelsBackgroundScript) back->SetBackImage(firstEnv);

  CopyInto(refMaterialFloor, At(materialFloor, firstEnv));
  CopyInto(refMaterialSky, At(materialSky, firstEnv));

  if (updateTrackRotation) {
    // Looked up again because ForceStart may have run before the track object registered itself,
    // or not at all.
    if (!trackParentScript) trackParentScript = TrackParentScript::trackParentScript;
    if (TrackParentScript* track = trackParentScript)
      if (const int* rotation = At(trackUVRotations, firstEnv))
        track->trackUVRotation = static_cast<float>(*rotation);
    std::shared_ptr<eng::Material> floor = MaterialNamed(&refMaterialFloor);
    std::shared_ptr<eng::Material> source = MaterialNamed(At(materialFloor, firstEnv));
    if (floor && source && source->has_texture("_Texture"))
      floor->set_texture("_Texture", source->get_texture("_Texture"));
  }

  ApplyWater(ratio);

  if (const Blade* blade = At(bladeMaterials, firstEnv)) {
    CopyInto(refMaterialBlade_1, &blade->materialBlade1);
    CopyInto(refMaterialBlade_2, &blade->materialBlade2);
  }
  CopyInto(refMaterialObstacle_1, At(obstacle_1_Materials, firstEnv));
  CopyInto(refMaterialObstacle_2, At(obstacle_2_Materials, firstEnv));

  const eng::Color* fogColor = At(colorFog, firstEnv);
  const FogDistances* distances = At(fogDistances, firstEnv);
  // An environment with neither entry leaves the scene's fog as it was. With only one of them, the
  // other value keeps its earlier setting.
  if (fogColor || distances) {
    eng::RenderSettings& settings = eng::render_settings(world());
    settings.fog = true;
    if (fogColor) settings.fog_color = *fogColor;
    if (distances) {
      settings.fog_start = distances->startDistance;
      settings.fog_end = distances->endDistance;
    }
  }
  if (fogColor)
    if (eng::Image* clouds = cloudBackgroundImage) clouds->color = *fogColor;

  ApplyScenery();
}

void ColorScheme::ApplyWater(float ratio) {
  std::shared_ptr<eng::Material> water = MaterialNamed(&refMaterialWater);
  std::shared_ptr<eng::Material> fogPlane = MaterialNamed(&fogPlaneMaterial);
  std::shared_ptr<eng::Material> w1 =
      HasWater(firstEnv) ? MaterialNamed(At(materialWater, firstEnv)) : nullptr;
  std::shared_ptr<eng::Material> w2 =
      HasWater(secondEnv) ? MaterialNamed(At(materialWater, secondEnv)) : nullptr;
  eng::Renderer* waterRenderer = refRendererWater;
  // Shown again whenever one side of the blend has water: a blend into a watered environment
  // would otherwise fade in on a hidden plane.
  if (waterRenderer) waterRenderer->set_enabled(w1 || w2);

  float transparency = kFogPlaneOverDryLand;
  bool setTransparency = true;
  if (w1 && w2) {
    if (water && waterRenderer && water != w1) water->copy_properties_from(*w1);
    // With water on both sides the fog plane is written only when hideWaterWithFog is set. A curve
    // value of 0.5 and a maximum of 0.33 then give 0.165.
    setTransparency = hideWaterWithFog;
    transparency = eng::lerp(0.0f, fogHideMaxValue, fogHideCurve.evaluate(ratio));
  } else if (w1) {
    // Each colour fades from its own alpha, so a half-clear foam stays half as strong.
    if (water)
      for (const char* prop : kWaterColors) {
        // The colour is read from the environment's own material, not from the shared one, so
        // repeated calls do not fade an already faded value. An alpha of 0.8 at ratio 0.5 gives
        // 0.4, with the fog plane at 0.165.
        const eng::Color c = w1->get_color(prop);
        water->set_color(prop, c.with_alpha(eng::lerp(c.a, 0.0f, ratio)));
      }
    transparency = eng::lerp(0.0f, kFogPlaneOverDryLand, ratio);
  } else if (w2) {
    if (water)
      for (const char* prop : kWaterColors) {
        const eng::Color c = w2->get_color(prop);
        water->set_color(prop, c.with_alpha(eng::lerp(0.0f, c.a, ratio)));
      }
    // The mirror of the case above: at ratio 0.25 an alpha of 0.8 has reached 0.2, and the fog
    // plane has dropped from 0.33 to about 0.25.
    transparency = eng::lerp(0.0f, kFogPlaneOverDryLand, 1.0f - ratio);
  }
  if (setTransparency && fogPlane) fogPlane->set_float("_Transparency", transparency);
}

void ColorScheme::ApplyScenery() {
  eng::Object* scenery = nullptr;
  if (const eng::Ref<eng::Object>* entry = At(enviroments, firstEnv)) scenery = entry->get();
  if (instantiateEnvironment) {
    // One copy per environment: repeated applications during a blend or with alwaysUpdate keep
    // the copy they already made, and a different environment replaces it.
    if (environmentInstance_ && environmentInstanceIndex_ == firstEnv) return;
    if (eng::Object* old = environmentInstance_) world().destroy(old);
    environmentInstance_.reset();
    // Recorded together with the cleared reference, before the early return, so an environment
    // without scenery removes the old copy and leaves none behind.
    environmentInstanceIndex_ = firstEnv;
    if (!scenery) return;
    eng::Object* copy =
        eng::instantiate(scenery, eng::vec3(0.0f), eng::quat(1.0f, 0.0f, 0.0f, 0.0f));
    environmentInstance_ = copy;
    // Reached only when a new copy was requested, so the plate's material changes along with the
    // scenery and not on every Apply.
    if (eng::Renderer* plate = menuPlateMR)
      if (const std::string* name = At(obstacle_1_Materials, firstEnv))
        if (std::shared_ptr<eng::Material> m = MaterialNamed(name))
          plate->set_shared_material(1, m);
    return;
  }
  // Everything is hidden before the chosen entry is shown, so an object listed for several
  // environments still ends up visible.
  for (const eng::Ref<eng::Object>& entry : enviroments)
    if (eng::Object* o = entry) o->set_active(false);
  if (scenery) scenery->set_active(true);
}

// Only authored settings are listed. The track index, both environments, the timers and the ratio
// are run-time state and stay out.
void ColorScheme::fields(eng::FieldVisitor& v) {
  v.field("materialFloor", materialFloor);
  v.field("materialSky", materialSky);
  v.field("materialWater", materialWater);
  v.field("colorFog", colorFog);
  v.field("fogDistances", fogDistances);
  v.field("bladeMaterials", bladeMaterials);
  v.field("obstacle_1_Materials", obstacle_1_Materials);
  v.field("obstacle_2_Materials", obstacle_2_Materials);
  v.field("trackUVRotations", trackUVRotations);
  v.field("enviroments", enviroments);
  v.field("settingsOrder", settingsOrder);
  v.field("randomSettingsList", randomSettingsList);
  v.field("setRandomSettingFromListOnStart", setRandomSettingFromListOnStart);
  v.field("setRandomSettingOnStart", setRandomSettingOnStart);
  v.field("alwaysUpdate", alwaysUpdate);
  v.field("instantiateEnvironment", instantiateEnvironment);
  v.field("hideWaterWithFog", hideWaterWithFog);
  v.field("fogHideCurve", fogHideCurve);
  v.field("fogHideMaxValue", fogHideMaxValue);
  v.field("fogPlaneMaterial", fogPlaneMaterial);
  v.field("waterCurve", waterCurve);
  v.field("refMaterialFloor", refMaterialFloor);
  v.field("refMaterialSky", refMaterialSky);
  v.field("refMaterialWater", refMaterialWater);
  v.field("refMaterialBlade_1", refMaterialBlade_1);
  v.field("refMaterialBlade_2", refMaterialBlade_2);
  v.field("refMaterialObstacle_1", refMaterialObstacle_1);
  v.field("refMaterialObstacle_2", refMaterialObstacle_2);
  v.field("refMaterialNotch", refMaterialNotch);
  v.field("refRendererWater", refRendererWater);
  v.field("menuPlateMR", menuPlateMR);
  v.field("cloudBackgroundImage", cloudBackgroundImage);
  v.field("levelsBackgroundScript", levelsBackgroundScript);
  v.field("trackParentScript", trackParentScript);
}
