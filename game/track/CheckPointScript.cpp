/*
 * Puts a checkpoint on its spline, keeps its distances for later reading, and switches its marker
 * to the reached look one time.
 */
#include "game/track/CheckPointScript.h"

#include "engine/core/object.h"

void CheckPointScript::SetCheckPoint(eng::Spline* newTrack, float checkPointTrackDist,
                                     float checkPointOverallDist) {
  if (!splinePositioner) splinePositioner = object()->get<eng::SplinePositioner>();
  if (eng::SplinePositioner* positioner = splinePositioner) {
    positioner->spline = newTrack;
    positioner->position = checkPointTrackDist;
    // Rebuilding comes after spline and position are both set, and is skipped without a spline. On
    // a second segment starting at 50, track distance 70 arrives as position 20.
    if (newTrack) positioner->rebuild();
  }
  thisPointTrack = newTrack;
  thisPointTrackDistance = checkPointTrackDist;
  thisPointOverallDistance = checkPointOverallDist;
}

void CheckPointScript::ActivateAnim() {
  if (!once) return;
  eng::Object* marker = object()->child(0);
  if (!marker) return;
  if (eng::Object* idle = marker->child(0)) idle->set_active(false);
  if (eng::Object* reached = marker->child(1)) reached->set_active(true);
  // The reached animation is the animated object's own start-up: activating it
  // afresh plays it from the beginning.
  if (eng::Object* animated = marker->child(2)) {
    animated->set_active(false);
    animated->set_active(true);
  }
  // Cleared only here, so a call that found no marker leaves the animation still to play.
  once = false;
}

void CheckPointScript::fields(eng::FieldVisitor& v) {
  v.field("splinePositioner", splinePositioner);
  v.field("flag1", flag1);
  v.field("flag2", flag2);
  v.field("once", once);
}
