// Regeneration and revive: an injured runner waits out its revive time, then
// heals at the first frame no blade is inside its body and its obstacle is in
// its safe phase; the wound mask creeps back over the body meanwhile. A runner
// that was only thrown (a push, a rake, the vacuum) gets up instead. The
// checkpoint return puts a runner back at the last checkpoint and heals it.
#include <algorithm>

#include "engine/anim/animator.h"
#include "engine/anim/clip_player.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/trace.h"
#include "engine/core/world.h"
#include "engine/mesh/mesh_renderer.h"
#include "engine/mesh/skinned_mesh_renderer.h"
#include "engine/spline/spline.h"
#include "engine/spline/spline_follower.h"
#include "game/camera/CameraScript.h"
#include "game/camera/CameraSetter.h"
#include "game/camera/CameraSetterManager.h"
#include "game/cutting/MaskCutterController.h"
#include "game/meta/FaceManager.h"
#include "game/obstacles/ObstacleStateHandler.h"
#include "game/race/SceneObjects.h"
#include "game/runner/NearMissScript.h"
#include "game/runner/ObstacleDetector.h"
#include "game/runner/PersScript.h"
#include "game/settings/HapticManager.h"
#include "game/track/CheckPointGenerator.h"
#include "game/track/CheckPointScript.h"
#include "game/track/TrackParentScript.h"

namespace {

constexpr const char* kRootBone = "metarig.067";
constexpr const char* kHideWhenHurt = "Accessories_To_Hide";
constexpr const char* kLowerBodyRegeneration = "LowerBodyCucumberRegeneration";
constexpr float kNeedlesBackAfter = 2.0f;
constexpr float kShoeRestScale = 0.7f;
constexpr float kMarkerScale = 0.05f;
// Below the hips, where the wound mask ends its way back.
const eng::vec3 kMaskEndUnderHips{0.0f, -0.1f, 0.0f};
// The mask moves within the shortest revive time the upgrades allow when
// the revive time leaves it none.
constexpr float kMinMaskTravelTime = 0.1f;
constexpr float kCheckPointDelay = 1.0f;
constexpr float kCheckPointReviveStop = 1.0f;

void PlayUpper(const eng::Ref<eng::Component>& anim) {
  if (auto* player = dynamic_cast<eng::ClipPlayer*>(anim.get())) player->play();
}

void PlayLower(const eng::Ref<eng::Component>& anim) {
  if (auto* player = dynamic_cast<eng::ClipPlayer*>(anim.get()))
    player->play(kLowerBodyRegeneration);
}

}  // namespace

// ---- The revive wait ---------------------------------------------------------------

eng::Routine PersScript::ReviveWait(int serial) {
  ObstacleDetector* detector = Detector;
  if (detector) detector->object()->set_active(true);
  const float T = thisRegenerationTime;
  thisRegenerationTimer = 0.0f;
  auto fitDetector = [this] {
    ObstacleDetector* d = Detector;
    eng::Object* top = spineBones.empty() ? nullptr : spineBones.back().get();
    if (d && top) d->UpdateCollider(object()->position(), top->position());
  };
  // A later injury's wait takes over the count; this one only watches it.
  while (thisRegenerationTimer < T) {
    fitDetector();
    if (serial == reviveWaitSerial) thisRegenerationTimer += world().time().delta_time();
    co_await eng::next_frame();
  }
  while (injuredB) {
    canRegenerate = true;
    fitDetector();
    if (ObstacleDetector* d = Detector; d && d->HasObstacleInside) canRegenerate = false;
    if (const ObstacleStateHandler* obstacle = activeObstacle.get();
        obstacle && obstacle->UseSafeRegenTimers) {
      const float t = obstacle->CurrentAnimationTime;
      if (t < obstacle->SafeRegenTimeStart || t > obstacle->SafeRegenTImeEnd) canRegenerate = false;
    }
    co_await eng::next_frame();
    if (canRegenerate) {
      Regenerate();
      co_return;
    }
  }
}

// ---- Healing -----------------------------------------------------------------------

void PersScript::Regenerate() {
  if (!injuredB) return;
  // 1. Effects of the injury off.
  if (ObstacleDetector* d = Detector) d->object()->set_active(false);
  SetShadows(true);
  for (eng::Object* effect : {slicesPS.get(), grinderPS_1.get(), grinderPS_2.get()})
    SetShown(effect, false);

  // 2. The whole body again.
  if (auto* body = dynamic_cast<eng::SkinnedMeshRenderer*>(fill_SMR.get()); body && completeMesh)
    body->shared_mesh = completeMesh;
  UpdateMaterials(false);

  // 3. Hidden parts back.
  for (const eng::Ref<eng::Object>& bone : spineBones)
    if (eng::Object* b = bone) SetShown(b->find_child(kHideWhenHurt), true);
  for (const eng::Ref<eng::Object>& limb : thighBones) SetShown(limb, true);
  for (const eng::Ref<eng::Object>& limb : armBones) SetShown(limb, true);
  // A cut leaves the limbs it took off inactive (their objects, not only
  // their renderers); showing them brings both back.
  const auto show = [](eng::Renderer* r) {
    r->object()->set_active(true);
    r->set_enabled(true);
  };
  for (const eng::Ref<eng::Renderer>& hand : {left_Hand_SMR, right_Hand_SMR})
    if (eng::Renderer* r = hand) show(r);

  // 4, 5. Shoes at their rest size; legs (or the board's) back.
  for (const eng::Ref<eng::Object>& shoe : shoes)
    if (eng::Object* s = shoe) {
      eng::Object* model = s->child_count() > 0 ? s->child(0) : s;
      model->set_local_scale(eng::vec3(kShoeRestScale));
    }
  if (onGyroboard) {
    // The board's legs come back with the gyroboard.
  } else {
    for (const eng::Ref<eng::Renderer>& leg : {left_Leg_SMR, right_Leg_SMR})
      if (eng::Renderer* r = leg) show(r);
    SwitchShoesOn();
  }

  // 6. The wound mask.
  stop_routine(maskRegenCoroutine);
  JustCutted = false;
  if (MaskCutterController* mask = maskCutter) {
    mask->VerticalGrindBladeTransform = nullptr;
    mask->CurrentGrindObstacle = nullptr;
    mask->ResetMask();
  }
  ShowFeet(false);

  // 7. Squashed by a hammer.
  if (hummeredB) {
    for (const auto* bones : {&spineBones, &thighBones, &armBones})
      for (const eng::Ref<eng::Object>& bone : *bones)
        if (eng::Object* b = bone) b->set_local_scale(eng::vec3(1.0f));
    hummeredB = false;
  }
  // 8. Dizzy.
  if (dizzyB) {
    SetShown(stunnedStars, false);
    AnimBool("DizzyB", false);
    PlayUpper(upperBodyRegenerationAnim);
    dizzyB = false;
  }
  // 9. Flattened by a roller.
  if (rollB) PlayLower(lowerBodyRegenerationAnim);
  // 10. Crawling: a hop up onto the new legs.
  if (crowlB) {
    AnimBool("CrowlB", false);
    jumpTimer = 0.0f;
    jumpTime = uncrowlJumpTime;
    jumpHeight = uncrowlJumpHeight;
    PlayLower(lowerBodyRegenerationAnim);
    EndCuttedTrail();
    StartFootprintStretch();
    crowlB = false;
  }
  // 11. Cut in half.
  if (halfB) {
    AnimBool("HalfB", false);
    PlayUpper(upperBodyRegenerationAnim);
    halfB = false;
  }
  // 12. Hurt on a rope.
  if (ropedInjuryB) {
    PlayUpper(upperBodyRegenerationAnim);
    SetShown(dripPS, false);
    ropedInjuryB = false;
  }
  // 13, 14. Out of the blender; a held runner gets its near-miss box at once.
  mixerB = false;
  if (mouseHolded) SwitchNearMissOn();
  // 15. The face, calm again.
  SetFaceProjector(true);
  ShowFace(FaceManager::kNormalFace);
  // 16. Blades may cut this runner anew.
  alreadyCuttedBy.clear();
  canBeCuttedBy.clear();
  // 17. Running again.
  bendRatio = 0.0f;
  targetSpeed = maxSpeed;
  slicesCount += 1;
  injuredB = false;
  AnimBool("InjuredB", false);
  // 18. Needles fall out; their effects go back to the free list later.
  if (needledB) {
    for (const eng::Ref<eng::Object>& effect : workingNeedledPSs)
      if (eng::Object* e = effect) {
        e->set_parent(nullptr);
        e->set_position(eng::vec3(0.0f));
      }
    for (const eng::Ref<eng::Object>& arrow : parentedArrows) SetShown(arrow, false);
    parentedArrows.clear();
    stop_routine(needlesReturnCoroutine);
    if (object()->active_in_hierarchy())
      needlesReturnCoroutine = start_routine(ReturnNeedleEffects(needleHitSerial));
    needledB = false;
  }
  // 19. Monkey bars at their own pace again.
  if (monkeyBarsB) {
    AnimFloat("MonkeyBarSpeed", monkeyBarAnimSpeed);
    SetShown(dripPS, false);
  }
  // 20. Accessories back.
  for (const eng::Ref<eng::Object>& accessory : accessoriesInUse) SetShown(accessory, true);
  // 21. Unflattened.
  if (rollB) {
    if (eng::Object* rootBone = object()->find_deep(kRootBone))
      rootBone->set_local_scale(rollRootBoneScale);
    stop_routine(rollFlattenCoroutine);
    AnimBool("Roll", false);
    if (ObstacleDetector* d = Detector) d->SwitchDetectorToNormal();
    targetSpeed = maxSpeed;
    rollB = false;
  }
  // 22.
  if (isPlayer) HapticManager::SelectionHapticImpact();
  eng::trace("regenerate", {{"runner", persScriptIndex}});
  // 23. A race already lost: the runner stands where it is.
  if (losedInAdvance) {
    eng::log_info("Late Stop");
    object()->set_local_position(eng::vec3(0.0f, 0.2f, 0.0f));
    if (CameraSetterManager* zones = CameraSetterManager::cameraSetterManager.get())
      zones->StopObstacles();
    AnimTrigger("Lose");
  }
}

eng::Routine PersScript::ReturnNeedleEffects(int serial) {
  co_await eng::wait_seconds(kNeedlesBackAfter);
  if (serial != needleHitSerial) co_return;
  for (const eng::Ref<eng::Object>& effect : workingNeedledPSs) {
    if (eng::Object* e = effect) e->set_active(false);
    needledPSs.push_back(effect);
  }
  workingNeedledPSs.clear();
  needledPSRotations.assign(needledPSs.size(), eng::quat(1.0f, 0.0f, 0.0f, 0.0f));
  thisNeedledPSIndex = 0;
}

// ---- The wound mask ------------------------------------------------------------------

void PersScript::StartMaskRegeneration() {
  if (!object()->active_in_hierarchy()) return;
  stop_routine(maskRegenCoroutine);
  maskRegenCoroutine = start_routine(MaskRegeneration());
}

eng::Routine PersScript::MaskRegeneration() {
  co_await eng::wait_seconds(regenerationStartDelay);
  UpdateMaterials(true);
  for (const eng::Ref<eng::Renderer>& hand : {left_Hand_SMR, right_Hand_SMR})
    if (eng::Renderer* r = hand) r->set_enabled(true);
  MaskCutterController* mask = maskCutter;
  if (mask) mask->ApplyPlaneValues();
  if (!crowlB || !mask || spineBones.empty() || !spineBones[0]) co_return;

  // Markers of where the mask starts and ends, for the distance it travels.
  eng::Object* plane = world().create_object("plane", mask->positionParent.get());
  plane->set_local_position(eng::vec3(0.0f));
  plane->set_local_scale(eng::vec3(kMarkerScale));
  eng::Object* bone = world().create_object("bone", spineBones[0].get());
  bone->set_local_position(kMaskEndUnderHips);
  bone->set_local_scale(eng::vec3(kMarkerScale));
  eng::Ref<eng::Object> planeMarker = plane;
  eng::Ref<eng::Object> boneMarker = bone;
  const float travelTime =
      std::max(thisRegenerationTime - regenerationStartDelay, kMinMaskTravelTime);
  const float travel = eng::distance(plane->position(), bone->position());
  const float speed = travel / travelTime;

  // The mask stops just under the hips, where the body is whole again, even
  // when the healing itself has to wait longer (a blade still inside).
  // The mask moves along the up axis of the bone it rides on, down it unless
  // the pose turned that bone over: whichever way leads to the hips.
  float travelled = 0.0f;
  while (regenerationB && injuredB) {
    const float step = std::min(speed * world().time().delta_time(), travel - travelled);
    MaskCutterController* m = maskCutter;
    eng::Object* carrier = m ? m->positionParent.get() : nullptr;
    eng::Object* end = boneMarker.get();
    if (carrier && end && step > 0.0f) {
      const eng::Object* along = carrier->parent() ? carrier->parent() : carrier;
      const float way =
          eng::dot(end->position() - carrier->position(), along->up()) > 0.0f ? 1.0f : -1.0f;
      m->MoveMask(way * step, this);
    }
    travelled += step;
    co_await eng::next_frame();
  }
  if (eng::Object* p = planeMarker.get()) world().destroy(p);
  if (eng::Object* b = boneMarker.get()) world().destroy(b);
}

// ---- Revive ------------------------------------------------------------------------

void PersScript::EndRevive() {
  if (!injuredB) return;
  SwitchShoesOn();
  reviveB = false;
  superIdleB = false;
  injuredB = false;
  pushedB = false;
  for (const eng::Ref<eng::Object>& accessory : accessoriesInUse) SetShown(accessory, true);
  EndCuttedTrail();
  // A push hid the name label.
  if (!switchIndicationOffOnPlay) SetShown(playerIndication, true);
  stop_routine(reviveEndCoroutine);
  stop_routine(reviveEndFallbackCoroutine);
  eng::trace("revive", {{"runner", persScriptIndex}});
}

void PersScript::EndReviveDelayed(float delay) {
  if (object()->active_in_hierarchy()) reviveEndCoroutine = start_routine(EndReviveAfter(delay));
}

eng::Routine PersScript::EndReviveAfter(float delay) {
  co_await eng::wait_seconds(delay);
  EndRevive();
}

void PersScript::KipUpDelayed(float delay) {
  if (object()->active_in_hierarchy()) start_routine(KipUpAfter(delay));
}

eng::Routine PersScript::KipUpAfter(float delay) {
  co_await eng::wait_seconds(delay);
  AnimTrigger("KipUpT");
}

void PersScript::ReviveStopDelayed(float delay) {
  if (object()->active_in_hierarchy()) start_routine(ReviveStopAfter(delay));
}

eng::Routine PersScript::ReviveStopAfter(float delay) {
  co_await eng::wait_seconds(delay);
  reviveB = false;
}

// ---- Back to the last checkpoint ---------------------------------------------------------

void PersScript::StartCheckPointRegeneration() {
  if (object()->active_in_hierarchy()) start_routine(CheckPointRegeneratioDelay());
}

eng::Routine PersScript::CheckPointRegeneratioDelay() {
  co_await eng::wait_seconds(kCheckPointDelay);
  CheckPointGenerator* points = checkPointGenerator
                                    ? checkPointGenerator.get()
                                    : CheckPointGenerator::checkPointGenerator.get();
  if (!points || points->checkPointScripts.empty()) co_return;

  // The checkpoint before the first one ahead; the last when none is ahead
  // (and the first when the runner has not reached any yet).
  const std::vector<float>& d = points->checkPointsDistances;
  size_t chosen = points->checkPointScripts.size() - 1;
  for (size_t i = 0; i < d.size(); ++i) {
    if (d[i] > overallDistance) {
      chosen = i > 0 ? i - 1 : 0;
      break;
    }
  }
  chosen = std::min(chosen, points->checkPointScripts.size() - 1);
  CheckPointScript* point = points->checkPointScripts[chosen];
  if (!point) co_return;

  SetNewTrack(point->thisPointTrack.get());
  SetNewOverallDistanceImmediately(point->thisPointOverallDistance);
  thisDistance = point->thisPointTrackDistance;
  PlaceRunner();
  eng::Object* root = Root();
  if (eng::SplineFollower* follower = splineFollower; follower && root) {
    previousRot = follower->result().rotation();
    root->set_rotation(previousRot);
  }
  GetNextObstacle();
  Regenerate();
  StopGrinderHaptic();
  AnimPlay("Idle");
  RecalculateBotPosition();

  actionIndex = 0;
  if (TrackParentScript* track =
          trackParentScript ? trackParentScript.get() : TrackParentScript::trackParentScript.get())
    for (size_t i = 0; i < track->actionsDistances.size() && i < track->actionsHolders.size();
         ++i) {
      const CameraSetter* setter = track->actionsHolders[i];
      if (track->actionsDistances[i] < overallDistance &&
          (!setter || setter->endDistanceOffset == 0.0f || setter->endDistance < overallDistance))
        actionIndex += 1;
    }

  if (isPlayer && isLeadingCamera) {
    if (CameraScript* camera = cameraScript ? cameraScript.get() : CameraScript::cameraScript.get();
        camera && root)
      camera->SetRotation(root->rotation());
    if (CameraSetterManager* zones = Zones()) {
      zones->thisDistanceIndex = 0;
      zones->ResetPersCamera(overallDistance);
    }
  }
  AnimBool("RunB", false);
  reviveB = true;
  co_await eng::wait_seconds(kCheckPointReviveStop);
  reviveB = false;
}
