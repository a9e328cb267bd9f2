// The bone work of a hurt body in the late step: the hips reading that turns
// the crawl (and the dizzy stagger) into progress, the bend of a needled body
// and the squash of a hammered one. The rest of the pose layer is in
// PersScript_Pose.cpp; the reading comes first and the bend and squash last.
#include <cmath>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "game/runner/PersScript.h"

namespace {

// Added to the hips' local depth to get the reading the crawl compares.
constexpr float kHipsDepthBias = 0.9f;
constexpr float kArmHangShare = 0.9f;
const eng::vec3 kHummeredLeftArm{-30.0f, -10.0f, 55.0f};
const eng::vec3 kHummeredRightArm{-30.0f, -10.0f, -55.0f};
constexpr float kHummeredArmsOut = 1.0f;

}  // namespace

void PersScript::InjuryPoseEarly() {
  if (!(crowlB || dizzyB) || monkeyBarsB) return;
  eng::Object* hips = dizzyBoneZToRead;
  if (!hips) return;
  eng::vec3 local = hips->local_position();
  thisDizzyBoneZ = local.z + kHipsDepthBias;
  local.z = 0.0f;
  hips->set_local_position(local);
}

void PersScript::InjuryPoseLate() {
  eng::Object* root = Root();
  const eng::vec3 right = root ? root->right() : eng::world_right;

  if (needledB) {
    const float k = timeToEmpty > 0.0f ? eng::clamp01(injuredTimer / timeToEmpty) : 1.0f;
    for (size_t i = 0; i < spineBones.size() && i < needledAddBendAngles.size(); ++i)
      if (eng::Object* bone = spineBones[i])
        bone->rotate(right, needledAddBendAngles[i] * k, eng::Space::World);
    // The arms hang straight down, the left one facing the runner's right.
    for (size_t i = 0; i < armBones.size() && i < 2; ++i) {
      eng::Object* arm = armBones[i];
      if (!arm) continue;
      const eng::quat hanging = eng::look_rotation(i == 0 ? right : -right, eng::world_up);
      arm->set_rotation(eng::slerp(arm->rotation(), hanging, kArmHangShare * k));
    }
  }

  if (hummeredB) {
    for (size_t i = 2; i < spineBones.size(); ++i) {
      eng::Object* bone = spineBones[i];
      if (!bone) continue;
      eng::vec3 local = bone->local_position();
      if (i == 2)
        local.y = (i < interSpineBonesDists.size() ? interSpineBonesDists[i] : local.y) * 0.5f;
      else
        local.y = 0.0f;
      bone->set_local_position(local);
    }
    for (size_t i = 0; i < armBones.size() && i < 2; ++i) {
      eng::Object* arm = armBones[i];
      if (!arm) continue;
      arm->set_local_euler_angles(i == 0 ? kHummeredLeftArm : kHummeredRightArm);
      // Out to its side from where the skeleton holds it.
      eng::vec3 local = arm->local_position();
      const float side = i == 0 ? -1.0f : 1.0f;
      local.x = side * (std::abs(hummeredArmRestX[i]) + kHummeredArmsOut);
      arm->set_local_position(local);
    }
  }
}
