/*
 * Samples the track's splines into evenly spaced points and shows each runner's line from the
 * track's end to that runner. on_update waits for the track's ready flag and calls BuildLine,
 * which steps one follower through the parts and stores a point list per line beside one shared
 * distance list. UpdateLine searches the distances and gives the renderer a shortened copy, so the
 * stored points stay whole. Before BuildLine has run the lists are empty and UpdateLine does
 * nothing.
 */
#include "game/track/PathRendererScript.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "engine/core/object.h"
#include "engine/render/line_renderer.h"
#include "engine/spline/spline.h"
#include "engine/spline/spline_follower.h"
#include "game/track/TrackParentScript.h"

void PathRendererScript::on_update() {
  if (built_ || !buildOnTrackReady) return;
  TrackParentScript* track = TrackParentScript::trackParentScript;
  if (track && track->trackIsReady) BuildLine(track);
}

void PathRendererScript::BuildLine(TrackParentScript* newTrackParentScript) {
  trackParentScript = newTrackParentScript;
  eng::SplineFollower* follower = splineFollower;
  if (!newTrackParentScript || !follower) return;
  // Set only once a track and a follower are present. The flag stops on_update from building
  // again; a direct call to BuildLine still lays the lines afresh.
  built_ = true;
  thisTrackIndex = -1;
  overallDistance = thisDistance = trackLength = 0.0f;
  pointsDistances.clear();
  pointsPositionsLists.assign(pathRenderers.size(), PointsPositions{});
  const std::vector<eng::Ref<eng::Spline>>& parts = newTrackParentScript->splineComputers;

  // A step of zero would never leave the first segment; a track too long for kMaxLinePoints at
  // the step asked for is laid with a wider one.
  double step = resolution > 0.0f && std::isfinite(resolution) ? resolution : 1.0;
  double total = 0.0;
  for (const eng::Ref<eng::Spline>& part : parts)
    if (const eng::Spline* s = part) total += s->length();
  if (!std::isfinite(total)) total = 0.0;
  // A track 262144 units long at a step of 1 would need twice kMaxLinePoints (131072), so its step
  // becomes 2.
  step = std::max(step, total / static_cast<double>(kMaxLinePoints));

  // Point i is i steps from the track's start, counted rather than summed (a running float sum
  // stops moving once it is large); laid start to end, then turned round.
  size_t i = 0;
  double partStart = 0.0;
  for (size_t p = 0; p < parts.size(); ++p) {
    thisTrackIndex = static_cast<int>(p);
    thisTrackPart = parts[p];
    eng::Spline* part = thisTrackPart;
    if (!part) continue;
    follower->spline = part;
    follower->rebuild();
    trackLength = part->length();
    const double partEnd = partStart + trackLength;
    // i runs on across parts, which keeps the spacing even over a join. With a step of 1 and a
    // first part 10.5 long, point 10 is the last on it and point 11 lies 0.5 into the next part.
    for (; static_cast<double>(i) * step < partEnd && i < kMaxLinePoints; ++i) {
      const double distance = static_cast<double>(i) * step;
      thisDistance = static_cast<float>(distance - partStart);
      // The follower's object serves as a probe: it is placed at the distance, then its position
      // and right axis give the point for each line. A line without an offset of its own runs
      // along the centre.
      follower->set_distance(thisDistance);
      const eng::Object* placed = follower->object();
      const eng::vec3 position = placed->position();
      const eng::vec3 right = placed->right();
      for (size_t k = 0; k < pointsPositionsLists.size(); ++k) {
        const float offset = k < linesOffsets.size() ? linesOffsets[k] : 0.0f;
        pointsPositionsLists[k].pointsPositions.push_back(position + right * offset);
      }
      pointsDistances.push_back(static_cast<float>(distance));
    }
    partStart = partEnd;
  }
  overallDistance = static_cast<float>(static_cast<double>(i) * step);
  // Distances and positions are turned round together, so an index still names the same point in
  // both.
  std::reverse(pointsDistances.begin(), pointsDistances.end());
  for (PointsPositions& list : pointsPositionsLists)
    std::reverse(list.pointsPositions.begin(), list.pointsPositions.end());

  for (size_t k = 0; k < pathRenderers.size(); ++k)
    if (eng::LineRenderer* line = pathRenderers[k])
      line->set_positions(pointsPositionsLists[k].pointsPositions);
  follower->set_enabled(false);
}

void PathRendererScript::UpdateLine(int persIndex, float persOverallDistance,
                                    const eng::vec3& persParentPosition) {
  if (persIndex < 0 || static_cast<size_t>(persIndex) >= pathRenderers.size() ||
      static_cast<size_t>(persIndex) >= pointsPositionsLists.size())
    return;
  eng::LineRenderer* line = pathRenderers[static_cast<size_t>(persIndex)];
  if (!line) return;
  const std::vector<eng::vec3>& points =
      pointsPositionsLists[static_cast<size_t>(persIndex)].pointsPositions;
  const size_t count =
      points.size() < pointsDistances.size() ? points.size() : pointsDistances.size();
  // The distances fall from the track's end to its start: the points still ahead of the runner
  // are the ones before the first at or behind it.
  const auto first = pointsDistances.begin();
  // The search needs the falling order made by BuildLine. For distances 4, 3, 2, 1, 0 and a runner
  // at 2.5 it gives 2, the points at 4 and 3.
  const size_t ahead =
      static_cast<size_t>(std::partition_point(first, first + static_cast<std::ptrdiff_t>(count),
                                               [&](float d) { return d > persOverallDistance; }) -
                          first);
  if (ahead == 0) {
    line->set_positions(points);
    return;
  }
  std::vector<eng::vec3> shown(points.begin(), points.begin() + static_cast<std::ptrdiff_t>(ahead));
  // The nearest point ahead is replaced by the runner's own position, so the line ends exactly
  // there. In the case above the line runs from the point at 4 to the runner, and the point at 3
  // is dropped.
  shown.back() = persParentPosition;
  line->set_positions(std::move(shown));
}

void PathRendererScript::fields(eng::FieldVisitor& v) {
  v.field("pathRenderers", pathRenderers);
  v.field("linesOffsets", linesOffsets);
  v.field("splineFollower", splineFollower);
  v.field("resolution", resolution);
  v.field("buildOnTrackReady", buildOnTrackReady);
}
