// Turns the track's checkpoint distances into checkpoint objects, each placed
// on the segment that holds it. SetCheckPoints is offered to scene events;
// the race flow does not call it. The runner's checkpoint return reads the
// lists filled here.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/data/fields.h"
#include "engine/spline/spline.h"

class CheckPointScript;
class TrackParentScript;

class CheckPointGenerator : public eng::Component {
  ENG_COMPONENT(CheckPointGenerator)
 public:
  static inline eng::Ref<CheckPointGenerator> checkPointGenerator;

  eng::Ref<TrackParentScript> trackParentScript;
  // The checkpoint template: its first child is the visible marker.
  eng::Ref<eng::Object> checkPointPrefab;

  // Filled by SetCheckPoints, from the track.
  std::vector<float> checkPointsDistances;
  std::vector<eng::Ref<CheckPointScript>> checkPointScripts;
  std::vector<float> lengths;
  std::vector<eng::Ref<eng::Spline>> splineComputers;

  void SetCheckPoints();

  void fields(eng::FieldVisitor& v) override;

 protected:
  void on_create() override;
};
