// Checkpoints: placing each distance on the segment that holds it, hiding
// the markers at the two ends, and the one-time reached animation.
#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "engine/data/instantiate.h"
#include "game/track/CheckPointGenerator.h"
#include "game/track/CheckPointScript.h"
#include "tests/game/track/track_fixture.h"

namespace {

using track_test::AddSegment;
using track_test::Segment;

// Stands in for the reached animation: it plays from the start each time
// its object is enabled.
class ReplayCounter : public eng::Component {
  ENG_COMPONENT(ReplayCounter)
 public:
  int plays = 0;

 protected:
  void on_enable() override { ++plays; }
};

// A checkpoint template as the content has it: the marker with its idle
// flag, reached flag and animated object.
eng::Object* MakeCheckPointTemplate(eng::World& w) {
  eng::Object* root = w.create_asset("CheckPoint");
  root->add<eng::SplinePositioner>();
  root->add<CheckPointScript>();
  eng::Object* marker = w.create_asset("Marker", root);
  w.create_asset("Idle", marker);
  w.create_asset("Reached", marker)->set_active(false);
  w.create_asset("Burst", marker)->add<ReplayCounter>();
  return root;
}

TEST(CheckPoints, EachDistanceLandsOnTheSegmentThatHoldsIt) {
  eng::World w;
  eng::Object* trackObject = w.create_object("Track");
  trackObject->set_active(false);
  auto* track = trackObject->add<TrackParentScript>();
  Segment a = AddSegment(w, trackObject, "A", 100.0f);
  Segment b = AddSegment(w, trackObject, "B", 50.0f);
  a.spline->rebuild();
  b.spline->rebuild();
  track->splineComputers = {a.spline, b.spline};
  // Round lengths, so the segment boundaries are exact.
  track->lengths = {100.0f, 50.0f};
  track->checkPointsDistances = {30.0f, 100.0f, 149.0f, 150.0f};

  auto* generator = w.create_object("CheckPoints")->add<CheckPointGenerator>();
  generator->trackParentScript = track;
  generator->checkPointPrefab = MakeCheckPointTemplate(w);
  EXPECT_EQ(CheckPointGenerator::checkPointGenerator.get(), generator);
  generator->SetCheckPoints();

  struct Expected {
    eng::Spline* spline;
    float local;
    bool markerShown;
  };
  const Expected expected[] = {
      {a.spline, 30.0f, false},  // the first has no marker
      {b.spline, 0.0f, true},    // a boundary belongs to the next segment
      {b.spline, 49.0f, true},
      {nullptr, 0.0f, false},  // at the very end: no segment, and the last has no marker
  };
  ASSERT_EQ(generator->checkPointScripts.size(), 4u);
  EXPECT_EQ(generator->lengths, track->lengths);
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    CheckPointScript* point = generator->checkPointScripts[i];
    ASSERT_NE(point, nullptr);
    EXPECT_EQ(point->object()->parent(), generator->object());
    EXPECT_EQ(point->thisPointTrack.get(), expected[i].spline);
    EXPECT_FLOAT_EQ(point->thisPointTrackDistance, expected[i].local);
    EXPECT_FLOAT_EQ(point->thisPointOverallDistance, track->checkPointsDistances[i]);
    EXPECT_EQ(point->object()->child(0)->active_self(), expected[i].markerShown);
    if (expected[i].spline) {
      EXPECT_EQ(point->splinePositioner->spline.get(), expected[i].spline);
      const eng::vec3 onSpline = expected[i].spline->evaluate_distance(expected[i].local).position;
      EXPECT_NEAR(eng::distance(point->object()->position(), onSpline), 0.0f, 1e-3f)
          << "placed at once";
    }
  }
}

TEST(CheckPoints, TheReachedAnimationPlaysOnce) {
  eng::World w;
  eng::Object* point = eng::instantiate(MakeCheckPointTemplate(w));
  auto* script = point->get<CheckPointScript>();
  eng::Object* marker = point->child(0);

  auto* burst = marker->child(2)->get<ReplayCounter>();
  ASSERT_EQ(burst->plays, 1);

  script->ActivateAnim();
  EXPECT_FALSE(marker->child(0)->active_self());
  EXPECT_TRUE(marker->child(1)->active_self());
  EXPECT_EQ(burst->plays, 2) << "the animation restarts";
  EXPECT_FALSE(script->once);

  // Whatever changed since the first time stays as it is.
  marker->child(1)->set_active(false);
  script->ActivateAnim();
  EXPECT_FALSE(marker->child(1)->active_self());
  EXPECT_EQ(burst->plays, 2);
}

}  // namespace
