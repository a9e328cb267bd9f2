// The runner's awareness of the obstacle ahead: the obstacle cursor, the
// scream stretch, the hold-back at a closed obstacle, the cut zone the blades
// read, the lean-strength change near some obstacles, the player's list of
// obstacle handlers (bots keep theirs in the driver) and the near-miss box
// and boost. Movements and the per-frame work call these at their places in
// the frame.
#include <algorithm>

#include "engine/core/object.h"
#include "engine/core/trace.h"
#include "engine/core/world.h"
#include "game/camera/CameraSetterManager.h"
#include "game/meta/FaceManager.h"
#include "game/obstacles/ObstacleScript.h"
#include "game/obstacles/ObstacleStateHandler.h"
#include "game/race/GameManager.h"
#include "game/runner/NearMissScript.h"
#include "game/runner/PersScript.h"
#include "game/track/TrackParentScript.h"

// The manager is looked up on first use and kept; while none exists the result is null and the
// next call looks again, so callers must check for null.
CameraSetterManager* PersScript::Zones() {
  if (!cameraSetterManager) cameraSetterManager = CameraSetterManager::cameraSetterManager;
  return cameraSetterManager.get();
}

bool PersScript::TrackLaidOut() const {
  const TrackParentScript* track = trackParentScript.get();
  if (!track) track = TrackParentScript::trackParentScript.get();
  return track && track->isUpdated;
}

void PersScript::GetNextObstacle() {
  CameraSetterManager* zones = Zones();
  // The two lists may differ in length, so the shorter one bounds the cursor. Out of range, only
  // the script is cleared and the distances keep their old values.
  if (!zones || thisObstacleIndex < 0 ||
      static_cast<size_t>(thisObstacleIndex) >=
          std::min(zones->obstaclesScripts.size(), zones->obstaclesDistances.size())) {
    thisObstacleScript = nullptr;
    return;
  }
  const size_t i = static_cast<size_t>(thisObstacleIndex);
  thisObstacleScript = zones->obstaclesScripts[i];
  trueObstacleDistance = zones->obstaclesDistances[i];
  const ObstacleScript* o = thisObstacleScript.get();
  if (!o) return;
  endObstacleDistance = trueObstacleDistance + o->endOffset;
  // Written only by an obstacle that changes the lean, so the value outlives the cursor's move to
  // the next one and ObstacleBendChange can still ease back from it.
  if (!jumpGameplay && o->changeBendSettings) bendChangerDistance = trueObstacleDistance;
  // A closeDistance of zero means 0.7: an obstacle at 50 then holds the runner from just past
  // 49.3.
  closeObstacleDistance =
      trueObstacleDistance - (o->closeDistance == 0.0f ? 0.7f : o->closeDistance);
}

// Picks the first obstacle at or beyond the runner, which needs distances in ascending order: with
// 10, 30, 50 and a runner at 30 the index is 1. Past them all it is one past the end. Only the
// index changes; GetNextObstacle must load the rest.
void PersScript::RecalculateNextObstacle() {
  const CameraSetterManager* zones = Zones();
  if (!zones) return;
  const std::vector<float>& d = zones->obstaclesDistances;
  const auto it =
      std::find_if(d.begin(), d.end(), [this](float x) { return !(x < overallDistance); });
  thisObstacleIndex = static_cast<int>(it - d.begin());
}

void PersScript::GetCutDistances() {
  const ObstacleScript* o = thisObstacleScript.get();
  if (!o) return;
  const float d = trueObstacleDistance;
  // One zero is enough to drop both values: an obstacle at 40 then cuts from 40.1 to 42.
  if (o->cutDistance == 0.0f || o->nonCutDistance == 0.0f) {
    cutObstacleDistance = d + 0.1f;
    noncutObstacleDistance = d + 2.0f;
  } else {
    cutObstacleDistance = d + o->cutDistance;
    noncutObstacleDistance = d + o->nonCutDistance;
  }
  // Both ends shift by the same amount, so the zone moves for side bots without changing length.
  if (o->sideCutCorrector != 0.0f && (botType == EBotType::Left || botType == EBotType::Right)) {
    cutObstacleDistance += o->sideCutCorrector;
    noncutObstacleDistance += o->sideCutCorrector;
  }
}

// Inside the stretch round an obstacle the face strains while the runner leans hard into it.
void PersScript::UpdateScreamFace() {
  if (injuredB || overallDistance <= startScreamObstacleDistance ||
      overallDistance >= endScreamObstacleDistance)
    return;
  ShowFace(bendRatio > 0.5f ? FaceManager::kStrainedFace : FaceManager::kNormalFace);
}

void PersScript::ShowFace(int faceId) {
  if (!faceManager)
    if (eng::Object* root = Root()) faceManager = root->get_in_children<FaceManager>(true);
  if (FaceManager* face = faceManager.get()) face->SetFace(faceId);
}

// Works in two phases split by bendSettingsChanged: the lean multiplier ramps to the obstacle's
// value on approach, then returns to bendMultiplier beyond it.
void PersScript::ObstacleBendChange() {
  const ObstacleScript* o = thisObstacleScript.get();
  if (!o || jumpGameplay) return;
  const float x = overallDistance;
  if (!bendSettingsChanged) {
    if (!o->changeBendSettings || x <= trueObstacleDistance - 22.0f) return;
    // For an obstacle at 100 the ramp runs from 80 to 95, so at 87.5 the multiplier is halfway.
    // Reaching 1 starts the second phase.
    superBendRatio =
        eng::inverse_lerp(trueObstacleDistance - 20.0f, trueObstacleDistance - 5.0f, x);
    newBendMultiplier = eng::lerp(bendMultiplier, o->newBendMultiplier, superBendRatio);
    thisBendMultiplier = newBendMultiplier;
    if (superBendRatio >= 1.0f) bendSettingsChanged = true;
  } else {
    const float b = bendChangerDistance;
    if (x <= b + 5.0f) return;
    // The bounds are reversed so the ratio falls with distance: 1 at 5 past the obstacle, 0.5 at
    // 12.5, 0 at 20. It blends from the stored newBendMultiplier because the cursor may already be
    // on another obstacle.
    superBendRatio = eng::inverse_lerp(b + 20.0f, b + 5.0f, x);
    thisBendMultiplier = eng::lerp(bendMultiplier, newBendMultiplier, superBendRatio);
    if (superBendRatio <= 0.0f) bendSettingsChanged = false;
  }
}

// Moves at most one obstacle per call, so a runner that has passed several catches up over
// successive frames.
void PersScript::MoveToNextObstacle() {
  const CameraSetterManager* zones = Zones();
  if (!zones || overallDistance <= endObstacleDistance) return;
  const int count = static_cast<int>(zones->obstaclesScripts.size());
  // Past the last obstacle the cursor stays one past the end.
  if (thisObstacleIndex >= count) return;
  thisObstacleIndex += 1;
  if (thisObstacleIndex < count)
    GetNextObstacle();
  else
    thisObstacleScript = nullptr;
}

void PersScript::HoldAtClosedObstacle() {
  const ObstacleScript* o = thisObstacleScript.get();
  if (o && o->closed && !crowlB && closeObstacleDistance < overallDistance &&
      overallDistance < trueObstacleDistance) {
    // With trueRun off, Movements skips the advance and lowers closeBendMultiplier, so the runner
    // stands and its lean fades while the obstacle stays closed. A finished runner is exempt,
    // since Movements turns trueRun back on.
    trueRun = false;
    if (!obstacleIsClosed) {
      // Held at the first frame: put the root back where the track says the
      // runner is, in case it slid ahead of its distance.
      if (overallDistance < cutObstacleDistance) PlaceRunner();
      obstacleIsClosed = true;
    }
    return;
  }
  obstacleIsClosed = false;
}

void PersScript::ScreamAndCutZones() {
  // The old zone is kept until 2 past its end, even if the cursor has moved on: a zone ending at
  // 42 is replaced only after 44.
  if (overallDistance > noncutObstacleDistance + 2.0f && thisObstacleScript) GetCutDistances();
  if (overallDistance > endScreamObstacleDistance) {
    if (!fakePers) ShowFace(FaceManager::kNormalFace);
    if (const ObstacleScript* o = thisObstacleScript.get()) {
      startScreamObstacleDistance = trueObstacleDistance - o->screamStartOffset;
      endScreamObstacleDistance = trueObstacleDistance + o->screamEndOffset;
    }
  }
}

void PersScript::UpdateObstacles() {
  if (!TrackLaidOut()) return;
  // The list is collected lazily and retried on later calls until the collection reports ready.
  if (Obstacles.empty()) {
    const CameraSetterManager* zones = Zones();
    if (!zones) return;
    bool ready = false;
    std::vector<ObstacleStateHandler*> found = ObstacleStateHandler::Collect(*zones, ready);
    if (!ready) return;
    for (ObstacleStateHandler* h : found) Obstacles.emplace_back(h);
    currentObstacleIndex = 0;
    if (Obstacles.empty()) return;
  }
  if (currentObstacleIndex >= 0 && static_cast<size_t>(currentObstacleIndex) < Obstacles.size()) {
    activeObstacle = Obstacles[static_cast<size_t>(currentObstacleIndex)];
    // The cursor steps after activeObstacle is set, so a passed handler stays active until the
    // next call, and the last one stays active for good.
    if (const ObstacleStateHandler* h = activeObstacle.get(); h && overallDistance > h->EndDistance)
      currentObstacleIndex += 1;
  }
}

void PersScript::NearMiss(bool showUI) {
  if (!isPlayer || jumpGameplay || levelInt <= 1) return;
  start_routine(NearMissRoutine(showUI));
}

eng::Routine PersScript::NearMissRoutine(bool showUI) {
  co_await eng::wait_seconds(0.1);
  // The runner may have been hurt during the wait, so the check comes after it.
  if (injuredB) co_return;
  nearMissBustB = true;
  // A near miss during a running boost restarts it from the beginning of the curve.
  nearMissBustTimer = 0.0f;
  eng::trace("near_miss", {{"runner", persScriptIndex}});
  PlaceLegFires();
  if (showUI && !injuredB)
    if (GameManager* race = gameManager.get() ? gameManager.get() : GameManager::gameManager.get())
      race->NearMissOn();
}

void PersScript::NearMissBust(float& distanceFactor, float& animationFactor, float& bendFactor) {
  const float dt = world().time().delta_time();
  nearMissBustTimer += dt;
  const float t =
      nearMissBustTime > 0.0f ? eng::clamp01(nearMissBustTimer / nearMissBustTime) : 1.0f;
  const float k = nearMissBustCurve.evaluate(t);
  distanceFactor = eng::lerp(1.0f, nearMissBustMaxSpeedMult, k);
  animationFactor = eng::lerp(1.0f, nearMissBustAnimationSpeedMult, k);
  thisCameraPosLerp = eng::lerp(defaultCameraPosLerp, nearMissCameraPosLerp, k);
  bendFactor = eng::lerp(1.0f, maxNearMissBendMult, k);
  if (t >= 1.0f) StopNearMiss();
}

// The camera rate and lean factor aren't reset here; Movements restores them on its next running
// frame without a boost.
void PersScript::StopNearMiss() {
  nearMissBustB = false;
  for (eng::Object* fire : {leftLegFire.get(), rightLegFire.get()})
    if (fire) fire->set_active(false);
}

void PersScript::PlaceLegFires() {
  eng::Object* fires[2] = {leftLegFire.get(), rightLegFire.get()};
  for (size_t i = 0; i < 2; ++i) {
    if (!fires[i]) continue;
    // Without a shoe the fire is still lit, but stays where it was.
    if (i < shoes.size() && shoes[i]) fires[i]->set_position(shoes[i]->position());
    fires[i]->set_active(true);
  }
}

void PersScript::SwitchNearMissOn() {
  if (NearMissScript* box = nearMiss_Box.get()) box->SwitchOn();
}

void PersScript::SwitchNearMissOff() {
  if (NearMissScript* box = nearMiss_Box.get()) box->SwitchOff();
}

void PersScript::UpdateNearMissBox() {
  // Same product that SendBendRatio gives the animator, so the box follows the visible lean; keep
  // the two in step.
  const float a = bendRatio * thisBendMultiplier * closeBendMultiplier * thisNearMissBendMult;
  if (mouseHolded) {
    nearMissBendRatio = eng::clamp01(a);
  } else {
    // After release the box shrinks gradually and switches off below 0.15; TouchDown switches it
    // on again for an uninjured runner.
    nearMissBendRatio = eng::lerp(nearMissBendRatio, eng::clamp01(a),
                                  unbendNearMissLerp * world().time().delta_time());
    if (nearMissBendRatio < 0.15f) SwitchNearMissOff();
  }
  if (NearMissScript* box = nearMiss_Box.get()) {
    eng::Object* o = box->object();
    o->set_local_scale(eng::lerp(unbendBoxSize, bendBoxSize, nearMissBendRatio));
    o->set_local_position(eng::lerp(unbendBoxPos, bendBoxPos, nearMissBendRatio));
  }
  // The boost keeps the leg fires at the shoes.
  if (nearMissBustB) PlaceLegFires();
}
