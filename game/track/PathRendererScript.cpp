/*
 * Samples the track by moving a spline follower along it, then trims the stored points against a
 * runner's distance. BuildLine drives the walk and NextTrackPart switches splines. Points and
 * distances are parallel lists with the far end first, so they must grow together, and UpdateLine
 * has points to cut once BuildLine has run.
 */
#include "game/track/PathRendererScript.h"

#include <cstddef>
#include <vector>

#include "engine/core/object.h"
#include "engine/render/line_renderer.h"
#include "engine/spline/spline.h"
#include "engine/spline/spline_follower.h"
#include "game/track/TrackParentScript.h"

void PathRendererScript::on_update() {
  // built_ is set after BuildLine's own checks, so a missing follower means another try next
  // frame.
  if (built_ || !buildOnTrackReady) return;
  TrackParentScript* track = TrackParentScript::trackParentScript;
  if (track && track->trackIsReady) BuildLine(track);
}

void PathRendererScript::NextTrackPart() {
  thisTrackIndex += 1;
  // Carries the overshoot into the next part: with steps of 1 and a part 10.5 long, the walk
  // reaches 11 and starts the next part at 0.5.
  thisDistance -= trackLength;
  const TrackParentScript* track = trackParentScript;
  // The index has already moved past the last part here, which is what ends the loop in BuildLine.
  if (!track || static_cast<size_t>(thisTrackIndex) >= track->splineComputers.size()) return;
  thisTrackPart = track->splineComputers[static_cast<size_t>(thisTrackIndex)];
  eng::SplineFollower* follower = splineFollower;
  eng::Spline* part = thisTrackPart;
  if (!follower || !part) {
    // A length of zero makes the walk leave this part after one step.
    trackLength = 0.0f;
    return;
  }
  follower->spline = part;
  follower->rebuild();
  trackLength = part->length();
  if (static_cast<size_t>(thisTrackIndex) + 1 < track->splineComputers.size()) follower->set_distance(thisDistance);
}

void PathRendererScript::BuildLine(TrackParentScript* newTrackParentScript) {
  trackParentScript = newTrackParentScript;
  eng::SplineFollower* follower = splineFollower;
  if (!newTrackParentScript || !follower) return;
  built_ = true;
  // Starting at -1 with a zero trackLength lets the first NextTrackPart land on part 0 without
  // changing the distance.
  thisTrackIndex = -1;
  overallDistance = thisDistance = trackLength = 0.0f;
  pointsDistances.clear();
  pointsPositionsLists.assign(pathRenderers.size(), PointsPositions{});
  // A step of zero would never leave the first segment.
  const float step = resolution > 0.0f ? resolution : 1.0f;

  NextTrackPart();
  const size_t parts = newTrackParentScript->splineComputers.size();
  while (thisTrackIndex >= 0 && static_cast<size_t>(thisTrackIndex) < parts) {
    follower->set_distance(thisDistance);
    const eng::Object* placed = follower->object();
    const eng::vec3 position = placed->position();
    const eng::vec3 right = placed->right();
    for (size_t k = 0; k < pointsPositionsLists.size(); ++k) {
      const float offset = k < linesOffsets.size() ? linesOffsets[k] : 0.0f;
      std::vector<eng::vec3>& points = pointsPositionsLists[k].pointsPositions;
      points.insert(points.begin(), position + right * offset);
    }
    // Added in the same pass as the points, so index j means the same place in both lists.
    pointsDistances.insert(pointsDistances.begin(), overallDistance);
    overallDistance += step;
    thisDistance += step;
    if (thisDistance >= trackLength) NextTrackPart();
  }

  for (size_t k = 0; k < pathRenderers.size(); ++k)
    if (eng::LineRenderer* line = pathRenderers[k]) line->set_positions(pointsPositionsLists[k].pointsPositions);
  follower->set_enabled(false);
}

void PathRendererScript::UpdateLine(int persIndex, float persOverallDistance, const eng::vec3& persParentPosition) {
  if (persIndex < 0 || static_cast<size_t>(persIndex) >= pathRenderers.size() ||
      static_cast<size_t>(persIndex) >= pointsPositionsLists.size())
    return;
  eng::LineRenderer* line = pathRenderers[static_cast<size_t>(persIndex)];
  if (!line) return;
  const std::vector<eng::vec3>& points = pointsPositionsLists[static_cast<size_t>(persIndex)].pointsPositions;
  const size_t count = points.size() < pointsDistances.size() ? points.size() : pointsDistances.size();
  // Distances fall as j rises, so the search from the back meets the nearest point ahead first.
  // With distances 3, 2, 1, 0 and a runner at 1.4 it stops at j = 1, keeps two points and puts the
  // runner in place of the second.
  for (size_t j = count; j-- > 0;) {
    if (pointsDistances[j] > persOverallDistance) {
      std::vector<eng::vec3> shown(points.begin(), points.begin() + static_cast<std::ptrdiff_t>(j) + 1);
      shown.back() = persParentPosition;
      line->set_positions(std::move(shown));
      return;
    }
  }
  line->set_positions(points);
}

void PathRendererScript::fields(eng::FieldVisitor& v) {
  v.field("pathRenderers", pathRenderers);
  v.field("linesOffsets", linesOffsets);
  v.field("splineFollower", splineFollower);
  v.field("resolution", resolution);
  v.field("buildOnTrackReady", buildOnTrackReady);
}
