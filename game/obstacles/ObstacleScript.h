// The animated part of an obstacle. For now it only carries what the track
// build and the camera-preset manager give it (its distance along the track)
// and the stop operation the manager calls; the obstacle loop, its timing and
// its animation events arrive with the obstacle model.
#pragma once

#include "engine/core/component.h"
#include "engine/data/fields.h"

class ObstacleScript : public eng::Component {
  ENG_COMPONENT(ObstacleScript)
 public:
  // Track distance of the zone that holds this obstacle; set when the zone is
  // registered during the track build.
  float overallObstacleDistance = 0.0f;

  // Stops the obstacle's animation (on a loss in advance and on a
  // regeneration). There is no clip to stop until the obstacle model lands.
  void StopAnimation();

  // The authored fields arrive with the obstacle model; the distance above
  // is computed, so nothing is listed yet.
  void fields(eng::FieldVisitor&) override {}
};
