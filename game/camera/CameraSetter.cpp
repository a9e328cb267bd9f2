/*
 * Turns a zone's place on its track segment into absolute track distances, and switches the zone's
 * action on and off. CalculateTrueDistance must run before the distances are read, and again after
 * an offset or the positioner changes, because they are stored and not worked out on demand.
 */
#include "game/camera/CameraSetter.h"

#include "engine/core/object.h"

void CameraSetter::CalculateTrueDistance(float overallDistance) {
  // An authored positioner wins; one found here is kept, so later calls need no search.
  if (!splinePositioner) splinePositioner = object()->get<eng::SplinePositioner>();
  const float intoSegment = splinePositioner ? splinePositioner->position : 0.0f;
  // A zone 12 into a segment that starts at 100 gets 112; a distanceOffset of -5 then puts its
  // preset at 107. Without a positioner the zone counts as sitting at the segment's start.
  trueDistance = intoSegment + overallDistance;
  newDistance = trueDistance + distanceOffset;
  endDistance = trueDistance + endDistanceOffset;
  startDistance = trueDistance + startDistanceOffset;
}

void CameraSetter::ActivateAction() { actionIsActive = true; }

void CameraSetter::DeacticateAction() {
  // A runner held by a grinder is made to finish its cut and let go here once
  // the grinders exist; until then nothing can be held.
  actionIsActive = false;
}

void CameraSetter::fields(eng::FieldVisitor& v) {
  v.field("distanceOffset", distanceOffset);
  v.field("transitCameraWithDistance", transitCameraWithDistance);
  v.field("lockPersRotation", lockPersRotation);
  v.field("lockPersPos", lockPersPos);
  v.field("startDistanceOffset", startDistanceOffset);
  v.field("endDistanceOffset", endDistanceOffset);
  v.field("cameraRotatorEuler", cameraRotatorEuler);
  v.field("timeToChange", timeToChange);
  v.field("actionIsActive", actionIsActive);
  v.field("action", action);
  v.field("actionTargetTr", actionTargetTr);
  v.field("narrowRunTargetX", narrowRunTargetX);
  v.field("narrowRunCurve", narrowRunCurve);
  v.field("regionAccTime", regionAccTime);
  v.field("regionAccCurve", regionAccCurve);
  v.field("regionMaxSpeed", regionMaxSpeed);
  v.field("actionFloat", actionFloat);
  v.field("objectsToTransfer", objectsToTransfer);
  v.field("splinePositioner", splinePositioner);
  v.field("objectToHide", objectToHide);
  v.field("changeSetting", changeSetting);
  v.field("targetSettingIndex", targetSettingIndex);
  v.field("changeTime", changeTime);
  v.field("setAnimationOffset", setAnimationOffset);
}
