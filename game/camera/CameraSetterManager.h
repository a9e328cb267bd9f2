// Owner of the track's zone markers and their camera presets. The track build
// registers every zone here in running order (AddObstacle), which also builds
// the distance-ordered obstacle list the runners consult. Once the race has
// started, each late step enters the presets the player's runner has passed
// and blends the camera towards the current one, by time or by distance.
// The runner's checkpoint return resets the camera (ResetPersCamera); a loss
// in advance and a regeneration stop every obstacle (StopObstacles).
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/data/fields.h"
#include "engine/math/curve.h"
#include "engine/math/math.h"
#include "engine/render/camera.h"

class CameraScript;
class CameraSetter;
class ObstacleScript;
class PersScript;

class CameraSetterManager : public eng::Component {
  ENG_COMPONENT(CameraSetterManager)
 public:
  static inline eng::Ref<CameraSetterManager> cameraSetterManager;

  // Every registered zone, in running order.
  std::vector<eng::Ref<CameraSetter>> cameraSetters;
  // One entry per camera preset (the zones whose component is enabled).
  std::vector<float> distances;
  std::vector<bool> transitWithDistance;
  std::vector<float> times;
  std::vector<eng::vec3> cameraRotatorEulers;
  std::vector<eng::Ref<eng::Object>> cameraTargetTrs;
  std::vector<float> targetCameraFOVs;
  std::vector<eng::Ref<eng::Object>> objectsToHide;
  std::vector<bool> lockPersRotations;
  std::vector<eng::vec3> lockPersPoss;
  // The first obstacle of each zone that has one, with the zone's distance.
  std::vector<eng::Ref<ObstacleScript>> obstaclesScripts;
  std::vector<float> obstaclesDistances;

  // The camera rig. The preset pose is written to cameraTr's local pose and
  // the FOV to camera.
  eng::Ref<eng::Object> mainCameraParent;
  eng::Ref<eng::Object> cameraRotatorTr;
  eng::Ref<eng::Object> cameraTr;
  eng::Ref<eng::Camera> camera;
  // The race camera; empty until it exists, so its position locks are not
  // applied yet.
  eng::Ref<CameraScript> cameraScript;
  // The player's runner, taken again whenever it is missing or inactive.
  eng::Ref<PersScript> persScript;

  // Blend state.
  int thisDistanceIndex = 0;
  bool lockPersRotation = false;
  eng::Ref<eng::Object> targetCameraTr;
  float targetCameraFOV = 0.0f;
  float currentCameraFOV = 40.0f;
  float cameraFOVMultiplier = 1.0f;
  eng::vec3 startPos{0.0f};
  eng::quat startRot{1.0f, 0.0f, 0.0f, 0.0f};
  float startCameraFOV = 0.0f;
  float timerCameraRatio = 0.0f;
  float distanceCameraRatio = 0.0f;
  // Blend profile over the ratio 0..1; straight unless the scene says otherwise
  // (an empty curve would hold the camera at its start pose).
  eng::Curve timeCurve = eng::Curve::linear(0.0f, 0.0f, 1.0f, 1.0f);
  bool transitCameraWithDistance = false;
  float distOnTransitStart = 0.0f;
  float defaultTimeToChange = 0.0f;
  float timeToChange = 0.0f;
  float timerToChange = 0.0f;

  // The water plane; the track sets its height.
  eng::Ref<eng::Object> waterTr;

  // Registers one zone; zones must arrive in running order.
  void AddObstacle(CameraSetter* zone);
  // Puts the camera back for a runner returned to newOverallDistance.
  void ResetPersCamera(float newOverallDistance);
  void StopObstacles();

  void fields(eng::FieldVisitor& v) override;

 protected:
  void on_create() override;
  void on_late_step() override;

 private:
  void EnterPreset(size_t i);
  void Blend();
  void RealignRig();
};
