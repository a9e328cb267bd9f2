#include "game/camera/CameraSetterManager.h"

#include "engine/core/world.h"
#include "engine/mesh/mesh_renderer.h"
#include "game/camera/CameraScript.h"
#include "game/camera/CameraSetter.h"
#include "game/obstacles/ObstacleScript.h"
#include "game/race/GameManager.h"
#include "game/runner/PersScript.h"

namespace {
// ResetPersCamera clamps its indices to this, whatever the preset count.
constexpr int kMaxPresetIndex = 99;
// Blend time after a checkpoint return, in seconds.
constexpr float kResetTimeToChange = 0.5f;

// The preset pose is authored as the target object's local pose under its
// zone, i.e. relative to where the rig would stand there; it is applied to
// the camera's local pose in the rig.
void PlaceLocal(eng::Object* camera, const eng::vec3& pos, const eng::quat& rot) {
  if (!camera) return;
  camera->set_local_position(pos);
  camera->set_local_rotation(rot);
}
}  // namespace

void CameraSetterManager::on_create() { cameraSetterManager = this; }

void CameraSetterManager::AddObstacle(CameraSetter* zone) {
  if (!zone) return;
  eng::Object* zoneObject = zone->object();
  cameraSetters.emplace_back(zone);

  // A disabled zone still fixes its obstacle's distance; only its preset is
  // left out.
  if (zone->enabled()) {
    distances.push_back(zone->newDistance);
    transitWithDistance.push_back(zone->transitCameraWithDistance);
    lockPersRotations.push_back(zone->lockPersRotation);
    lockPersPoss.push_back(zone->lockPersPos);
    times.push_back(zone->timeToChange == 0.0f ? defaultTimeToChange : zone->timeToChange);
    cameraRotatorEulers.push_back(zone->cameraRotatorEuler);

    eng::Object* target = zoneObject->find_child("TargetCameraTr");
    if (!target && zoneObject->child_count() > 0) {
      // Obstacle templates may bring their own camera target one level down;
      // it is lifted under the zone so every preset looks the same.
      target = zoneObject->child(0)->find_child("TargetCameraTr");
      if (target) target->set_parent(zoneObject);
    }
    cameraTargetTrs.emplace_back(target);
    const eng::Camera* targetCamera = target ? target->get<eng::Camera>() : nullptr;
    // A target without a camera keeps the FOV of the preset before it.
    float fov = targetCameraFOVs.empty() ? currentCameraFOV : targetCameraFOVs.back();
    if (targetCamera) fov = targetCamera->field_of_view;
    targetCameraFOVs.push_back(fov);
    objectsToHide.push_back(zone->objectToHide);
  }

  const std::vector<ObstacleScript*> obstacles = zoneObject->get_all_in_children<ObstacleScript>();
  if (!obstacles.empty()) {
    obstaclesScripts.emplace_back(obstacles.front());
    obstaclesDistances.push_back(zone->trueDistance);
  }
  for (ObstacleScript* o : obstacles) o->overallObstacleDistance = zone->trueDistance;

  if (zoneObject->compare_tag("Finish") && GameManager::gameManager)
    GameManager::gameManager->finishDistance = zone->trueDistance;
}

void CameraSetterManager::on_late_step() {
  // After the updates, so the runner has already moved this frame.
  GameManager* race = GameManager::gameManager;
  if (!race || !race->gameStarted) return;
  if (!persScript || !persScript->object()->active_in_hierarchy())
    persScript = PersScript::playerPersScript;
  PersScript* pers = persScript;
  if (!pers) return;

  // A runner that jumped past several presets enters each of them now, in
  // order, so the last one's target wins.
  while (!pers->rakedB && thisDistanceIndex < static_cast<int>(distances.size()) &&
         pers->overallDistance > distances[thisDistanceIndex])
    EnterPreset(static_cast<size_t>(thisDistanceIndex));

  Blend();
  if (camera) camera->field_of_view = cameraFOVMultiplier * currentCameraFOV;
}

void CameraSetterManager::EnterPreset(size_t i) {
  PersScript* pers = persScript;
  pers->lockPersRotation = lockPersRotations[i];
  if (lockPersRotation && !lockPersRotations[i]) RealignRig();
  lockPersRotation = lockPersRotations[i];
  // The race camera freezes the axes this preset asks for; entering a preset
  // never lets them go again.
  CameraScript* cam = cameraScript ? cameraScript.get() : CameraScript::cameraScript.get();
  if (cam) {
    cam->lockCameraPos = lockPersPoss[i];
    if (eng::magnitude(lockPersPoss[i]) > 0.1f) cam->lockCameraPosB = true;
  }

  if (cameraTr) {
    startPos = cameraTr->local_position();
    startRot = cameraTr->local_rotation();
  }
  startCameraFOV = currentCameraFOV;
  targetCameraTr = cameraTargetTrs[i];
  targetCameraFOV = targetCameraFOVs[i];
  timeToChange = times[i];
  // The blend towards the next preset follows that preset's own flag.
  if (i + 1 < distances.size()) transitCameraWithDistance = transitWithDistance[i + 1];

  if (eng::Object* hide = objectsToHide[i]) {
    if (auto* renderer = hide->get<eng::MeshRenderer>())
      renderer->set_enabled(false);
    else
      hide->set_active(false);
  }

  timerToChange = 0.0f;
  distOnTransitStart = pers->overallDistance;
  thisDistanceIndex = static_cast<int>(i) + 1;
}

void CameraSetterManager::RealignRig() {
  // A preset that locked the runner's rotation left the rig facing wherever
  // it was; turn it back to the runner's heading without moving the rotator
  // in the world.
  if (!cameraRotatorTr || !mainCameraParent || !persScript) return;
  eng::Object* runner = persScript->object();
  eng::Object* slot = runner->parent() ? runner->parent() : runner;
  eng::Object* rotatorParent = cameraRotatorTr->parent();
  cameraRotatorTr->set_parent(nullptr);
  mainCameraParent->set_rotation(slot->rotation());
  cameraRotatorTr->set_parent(rotatorParent);
}

void CameraSetterManager::Blend() {
  if (!targetCameraTr) return;
  const float distance = persScript->overallDistance;
  const size_t next = static_cast<size_t>(thisDistanceIndex);

  if (transitCameraWithDistance && next < distances.size()) {
    // The camera moves towards the next preset as the runner approaches it.
    distanceCameraRatio = eng::inverse_lerp(distOnTransitStart, distances[next], distance);
    const float a = timeCurve.evaluate(distanceCameraRatio);
    eng::Object* nextTarget = cameraTargetTrs[next];
    float nextFov = targetCameraFOVs[next];
    if (nextTarget) {
      PlaceLocal(cameraTr, eng::lerp(startPos, nextTarget->local_position(), a),
                 eng::slerp(startRot, nextTarget->local_rotation(), a));
      if (const eng::Camera* c = nextTarget->get<eng::Camera>()) nextFov = c->field_of_view;
    }
    currentCameraFOV = eng::lerp(startCameraFOV, nextFov, a);
    return;
  }

  if (timerToChange < timeToChange) {
    timerToChange += world().time().delta_time();
    timerCameraRatio = eng::clamp01(timerToChange / timeToChange);
    const float a = timeCurve.evaluate(timerCameraRatio);
    PlaceLocal(cameraTr, eng::lerp(startPos, targetCameraTr->local_position(), a),
               eng::slerp(startRot, targetCameraTr->local_rotation(), a));
    currentCameraFOV = eng::lerp(startCameraFOV, targetCameraFOV, a);
    if (timerCameraRatio >= 1.0f) distOnTransitStart = distance;
  }
}

void CameraSetterManager::ResetPersCamera(float newOverallDistance) {
  int apply = thisDistanceIndex;
  for (size_t i = 0; i < distances.size(); ++i) {
    if (distances[i] < newOverallDistance) {
      thisDistanceIndex = eng::clamp(static_cast<int>(i) - 1, 0, kMaxPresetIndex);
      apply = eng::clamp(thisDistanceIndex - 1, 0, kMaxPresetIndex);
      break;
    }
  }
  // Past the last preset with no earlier one qualifying there is nothing to
  // apply; the next advance carries on from the index as it is.
  if (apply < 0 || apply >= static_cast<int>(distances.size())) return;
  const size_t d = static_cast<size_t>(apply);

  if (eng::Object* target = cameraTargetTrs[d])
    PlaceLocal(cameraTr, target->local_position(), target->local_rotation());
  currentCameraFOV = targetCameraFOVs[d];
  if (camera) camera->field_of_view = cameraFOVMultiplier * currentCameraFOV;
  lockPersRotation = lockPersRotations[d];
  if (cameraTr) {
    startPos = cameraTr->local_position();
    startRot = cameraTr->local_rotation();
  }
  startCameraFOV = currentCameraFOV;
  targetCameraTr = cameraTargetTrs[d];
  targetCameraFOV = targetCameraFOVs[d];
  transitCameraWithDistance = false;
  timeToChange = kResetTimeToChange;
  timerToChange = 0.0f;
}

void CameraSetterManager::StopObstacles() {
  // The three sources overlap; stopping an obstacle twice is harmless, and
  // together they also reach obstacles outside any zone.
  for (const eng::Ref<ObstacleScript>& o : obstaclesScripts)
    if (o) o->StopAnimation();
  for (const eng::Ref<CameraSetter>& zone : cameraSetters)
    if (zone)
      for (ObstacleScript* o : zone->object()->get_all_in_children<ObstacleScript>())
        o->StopAnimation();
  for (ObstacleScript* o : world().find_objects_of_type<ObstacleScript>()) o->StopAnimation();
}

void CameraSetterManager::fields(eng::FieldVisitor& v) {
  v.field("mainCameraParent", mainCameraParent);
  v.field("cameraRotatorTr", cameraRotatorTr);
  v.field("cameraTr", cameraTr);
  v.field("camera", camera);
  v.field("currentCameraFOV", currentCameraFOV);
  v.field("cameraFOVMultiplier", cameraFOVMultiplier);
  v.field("timeCurve", timeCurve);
  v.field("defaultTimeToChange", defaultTimeToChange);
  v.field("waterTr", waterTr);
}
