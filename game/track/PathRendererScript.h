// Lines that show each runner the way still ahead: one line per runner slot, laid along the whole
// track (each at its own lateral offset) once the track is built, then cut every frame so it runs
// from the track's end to the runner. BuildLine lays the lines out (this component calls it itself
// when the track reports ready, if buildOnTrackReady is set); runners call UpdateLine after they
// advance.
#pragma once

#include <cstddef>
#include <vector>

#include "engine/core/component.h"
#include "engine/data/fields.h"
#include "engine/math/math.h"

namespace eng {
class LineRenderer;
class Spline;
class SplineFollower;
}  // namespace eng

class TrackParentScript;

struct PointsPositions {
  std::vector<eng::vec3> pointsPositions;

  void fields(eng::FieldVisitor& v) { v.field("pointsPositions", pointsPositions); }
};

class PathRendererScript : public eng::Component {
  ENG_COMPONENT(PathRendererScript)
 public:
  // One line per runner slot, indexed like the runners' persScriptIndex.
  std::vector<eng::Ref<eng::LineRenderer>> pathRenderers;
  // Lateral offset of each line, along the follower's right.
  std::vector<float> linesOffsets;
  eng::Ref<eng::SplineFollower> splineFollower;
  // Step between points, in track units.
  float resolution = 1.0f;
  // Points per line at most (more than the longest track a file may hold needs at a step of 1): a
  // longer track is laid with a wider step.
  static constexpr size_t kMaxLinePoints = 1u << 17;
  bool buildOnTrackReady = true;

  // Built by BuildLine, ordered from the end of the track back to its start.
  std::vector<PointsPositions> pointsPositionsLists;
  std::vector<float> pointsDistances;
  eng::Ref<TrackParentScript> trackParentScript;
  eng::Ref<eng::Spline> thisTrackPart;
  float overallDistance = 0.0f;
  float thisDistance = 0.0f;
  float trackLength = 0.0f;
  int thisTrackIndex = -1;

  void BuildLine(TrackParentScript* newTrackParentScript);
  // Cuts the line of runner slot persIndex at the runner, who is persOverallDistance along the
  // track at persParentPosition.
  void UpdateLine(int persIndex, float persOverallDistance, const eng::vec3& persParentPosition);

  void fields(eng::FieldVisitor& v) override;

 protected:
  void on_update() override;

 private:
  bool built_ = false;
};
