// A zone marker on a track segment. It fixes the track distance of the
// obstacle it wraps, carries the camera preset that applies when the player
// reaches it, and may carry a track action (with its parameters) that the
// runner performs as it passes. The track build computes its distances and
// hands it to CameraSetterManager; obstacles switch its action on and off.
#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/data/fields.h"
#include "engine/math/curve.h"
#include "engine/math/math.h"
#include "engine/spline/spline_positioner.h"

class PersScript;

class CameraSetter : public eng::Component {
  ENG_COMPONENT(CameraSetter)
 public:
  // Offset from trueDistance at which the camera preset starts.
  float distanceOffset = 0.0f;
  // Blend to this preset by distance travelled instead of by time.
  bool transitCameraWithDistance = false;
  bool lockPersRotation = false;
  // Camera axes to freeze: a component > 0 freezes that axis.
  eng::vec3 lockPersPos{0.0f};

  // Computed by CalculateTrueDistance: the zone's track distance and the
  // distances derived from it by the offsets below.
  float trueDistance = 0.0f;
  float newDistance = 0.0f;
  float startDistanceOffset = 0.0f;
  float startDistance = 0.0f;
  // For the actions that test it, an offset of 0 means "no end distance".
  float endDistanceOffset = 0.0f;
  float endDistance = 0.0f;

  // Recorded with the preset; no camera motion reads it.
  eng::vec3 cameraRotatorEuler{0.0f};
  // Seconds to blend to this preset; 0 means the manager's default.
  float timeToChange = 0.0f;

  // Track action.
  bool actionIsActive = true;
  std::string action;
  eng::Ref<eng::Object> actionTargetTr;
  float narrowRunTargetX = 1.0f;
  eng::Curve narrowRunCurve;
  float regionAccTime = 0.0f;
  eng::Curve regionAccCurve;
  // 0 means no region speed limit.
  float regionMaxSpeed = 0.0f;
  float actionFloat = 0.0f;
  // The runner currently held by this zone's action (spinner grinder).
  eng::Ref<PersScript> persScriptInAction;
  // One object per runner slot, handed over by some actions.
  std::vector<eng::Ref<eng::Object>> objectsToTransfer;

  // Places the zone on its segment's spline; its position is the distance
  // into the segment. When left empty the zone's own positioner is used.
  eng::Ref<eng::SplinePositioner> splinePositioner;
  // Hidden when the player reaches the preset.
  eng::Ref<eng::Object> objectToHide;

  // Colour-setting change when the zone is passed.
  bool changeSetting = false;
  int targetSettingIndex = 0;
  // 0 changes at once.
  float changeTime = 0.0f;
  // Added to the obstacle's animation offset.
  float setAnimationOffset = 0.0f;

  // overallDistance is the track distance at which the zone's segment starts.
  void CalculateTrueDistance(float overallDistance);
  void ActivateAction();
  void DeacticateAction();

  void fields(eng::FieldVisitor& v) override;
};
