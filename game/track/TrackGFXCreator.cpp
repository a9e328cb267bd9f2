/*
 * Samples a spline into a line once per layout, then moves a three-key gradient along it as the
 * runner advances. The physics step picks the runner, calls SetUp when a layout is due, then Fade;
 * that order matters because Fade uses the length and ratios SetUp stores.
 */
#include "game/track/TrackGFXCreator.h"

#include <vector>

#include "engine/core/object.h"
#include "engine/render/line_renderer.h"
#include "engine/spline/spline_follower.h"
#include "game/runner/PersScript.h"

void TrackGFXCreator::on_physics_step() {
  if (followPlayer) {
    PersScript* player = PersScript::playerPersScript.get();
    if (!player || !player->splineFollower || !player->splineFollower->spline ||
        player->trackLength <= 0.0f)
      return;
    persScript = player;
    // followedTrackIndex_ starts at -1, so a first index of 0 or more already counts as a change
    // and triggers a layout.
    if (player->thisTrackIndex != followedTrackIndex_) {
      followedTrackIndex_ = player->thisTrackIndex;
      if (eng::SplineFollower* follower = splineFollower)
        follower->spline = player->splineFollower->spline;
      firstUpdate = true;
    }
  }
  if (firstUpdate) {
    firstUpdate = false;
    SetUp();
  }
  if (fadeLine) Fade();
}

void TrackGFXCreator::SetUp() {
  gradient = eng::Gradient();
  if (PersScript* pers = persScript) {
    playerTr = pers->object();
    splineLength = pers->trackLength;
  }
  // Distances become fractions of the spline: 30 visible units on a 120-unit segment give 0.25,
  // with the brightest point at about 0.083. These are set before the early returns below, so Fade
  // has them even when existing points are kept.
  maxVisibleRatio = splineLength > 0.0f ? maxVisibleDistance / splineLength : 0.0f;
  minVisibleRatio = maxVisibleRatio / 3.0f;

  eng::LineRenderer* line = lineRenderer;
  eng::SplineFollower* follower = splineFollower;
  if (!line || !follower) return;
  if (!rewriteLine && line->position_count() > 0) return;
  std::vector<eng::vec3> points;
  const int steps = resolution > 0 ? resolution : 1;
  points.reserve(static_cast<size_t>(steps) + 1);
  for (int i = 0; i <= steps; ++i) {
    follower->set_percent(static_cast<double>(i) / steps);
    points.push_back(follower->object()->position());
  }
  line->set_positions(std::move(points));
}

void TrackGFXCreator::Fade() {
  eng::LineRenderer* line = lineRenderer;
  PersScript* pers = persScript;
  if (!line || !pers || splineLength <= 0.0f) return;
  posRatio = pers->thisDistance / splineLength;
  const eng::Color white = eng::Color::white();
  // At distance 60 of 120, alpha is 0 at 0.5, 1 at about 0.583 and 0 again at 0.75.
  gradient.set_keys(
      {{white, posRatio}, {white, posRatio + minVisibleRatio}, {white, posRatio + maxVisibleRatio}},
      {{0.0f, posRatio}, {1.0f, posRatio + minVisibleRatio}, {0.0f, posRatio + maxVisibleRatio}});
  line->color_gradient = gradient;
}

void TrackGFXCreator::fields(eng::FieldVisitor& v) {
  v.field("resolution", resolution);
  v.field("splineFollower", splineFollower);
  v.field("lineRenderer", lineRenderer);
  v.field("rewriteLine", rewriteLine);
  v.field("fadeLine", fadeLine);
  v.field("persScript", persScript);
  v.field("maxVisibleDistance", maxVisibleDistance);
  v.field("followPlayer", followPlayer);
}
