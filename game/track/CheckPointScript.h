// One checkpoint along the track: where a runner can be put back after a
// fall. CheckPointGenerator places it on a segment's spline; reaching it plays
// its flag change once (ActivateAnim, offered to scene events).
#pragma once

#include "engine/core/component.h"
#include "engine/data/fields.h"
#include "engine/spline/spline.h"
#include "engine/spline/spline_positioner.h"

class CheckPointScript : public eng::Component {
  ENG_COMPONENT(CheckPointScript)
 public:
  // Places the checkpoint on its segment's spline.
  eng::Ref<eng::SplinePositioner> splinePositioner;
  // The segment's spline, the distance within it and the track distance.
  eng::Ref<eng::Spline> thisPointTrack;
  float thisPointTrackDistance = 0.0f;
  float thisPointOverallDistance = 0.0f;
  eng::Ref<eng::Object> flag1;
  eng::Ref<eng::Object> flag2;
  // The reached animation has not played yet.
  bool once = true;

  // newTrack may be empty (a distance past the end of the track).
  void SetCheckPoint(eng::Spline* newTrack, float checkPointTrackDist, float checkPointOverallDist);
  // The marker (first child) swaps its idle flag (child 0) for the reached
  // flag (child 1) and replays child 2, once.
  void ActivateAnim();

  void fields(eng::FieldVisitor& v) override;
};
