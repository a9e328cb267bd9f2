// The guide line drawn along a runner's segment. It is laid out once through a spline follower and
// then, every physics step, its colour gradient shows only a short stretch ahead of the runner:
// clear at the runner, brightest a third of the way in, clear again at maxVisibleDistance. Placed
// in the level's scenery; it changes no game state.
#pragma once

#include "engine/core/component.h"
#include "engine/data/fields.h"
#include "engine/math/gradient.h"

namespace eng {
class LineRenderer;
class SplineFollower;
}  // namespace eng

class PersScript;

class TrackGFXCreator : public eng::Component {
  ENG_COMPONENT(TrackGFXCreator)
 public:
  // Steps along the spline: resolution + 1 points.
  int resolution = 100;
  eng::Ref<eng::SplineFollower> splineFollower;
  eng::Ref<eng::LineRenderer> lineRenderer;
  // Lay the line out again even when it already has points.
  bool rewriteLine = true;
  bool fadeLine = true;
  eng::Ref<PersScript> persScript;
  float maxVisibleDistance = 30.0f;

  eng::Ref<eng::Object> playerTr;
  float posRatio = 0.0f;
  float splineLength = 0.0f;
  float maxVisibleRatio = 0.0f;
  float minVisibleRatio = 0.0f;
  eng::Gradient gradient;
  bool firstUpdate = true;
  // Follow the player's runner from segment to segment: take it once the roster made it, and lay
  // the line out again on each segment it enters.
  bool followPlayer = false;

  void fields(eng::FieldVisitor& v) override;

 protected:
  void on_physics_step() override;

 private:
  void SetUp();
  void Fade();
  // The segment the line was last laid out on, while following the player.
  int followedTrackIndex_ = -1;
};
