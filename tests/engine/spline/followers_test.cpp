// Followers, positioners and projectors: placement at once, offsets and flags, never moving by
// themselves, and template copies that follow their own spline.
#include <gtest/gtest.h>

#include "engine/data/instantiate.h"
#include "engine/spline/spline_follower.h"
#include "engine/spline/spline_positioner.h"
#include "engine/spline/spline_projector.h"
#include "spline_fixture.h"

namespace eng::test {
namespace {

using Followers = SplineWorld;

// The curve is 10 pi long, about 31.4, so 12 along it is a percent of about 0.38. No frame runs in
// this test, so the position has to come from the setter calls themselves.
TEST_F(Followers, SetDistancePlacesAtOnceWithLateralAndVerticalOffsets) {
  quarter_circle();
  Object* runner = w.create_object("Runner");
  auto* f = runner->add<SplineFollower>();
  f->spline = spline;
  f->motion_offset = {1.5f, 0.5f};
  f->set_distance(12.0f);

  const SplineSample s = spline->evaluate_distance(12.0f);
  EXPECT_FLOAT_EQ(f->distance(), 12.0f);
  EXPECT_NEAR(f->percent(), 12.0 / spline->length(), 1e-6);
  // result() holds the bare point on the curve; the motion offset shows only in the object's
  // position, x along the sample's right and y along its up.
  expect_near(f->result().position, s.position, 1e-5f);
  expect_near(runner->position(), s.position + s.right() * 1.5f + s.up * 0.5f, 1e-4f);
  expect_rotation(runner->rotation(), s.rotation(), 1e-5f);

  // The same offset is applied whichever setter is used. Half of the length is about 15.7, and
  // distance() has to agree with it.
  f->set_percent(0.5);
  EXPECT_NEAR(f->distance(), 0.5f * spline->length(), 1e-4f);
  const SplineSample mid = spline->evaluate(0.5);
  expect_near(runner->position(), mid.position + mid.right() * 1.5f + mid.up * 0.5f, 1e-4f);

  f->set_distance(spline->length() + 10.0f);
  EXPECT_FLOAT_EQ(f->distance(), spline->length()) << "clamped to the end";
}

// The path climbs 10 for every 50 forward, so 40 along it lies about 7.8 high. That is far enough
// from the object's own -7 to tell a kept height from a sampled one.
TEST_F(Followers, FlagsKeepTheObjectsRotationOrHeight) {
  make({{0, 0, 0}, {0, 10, 50}, {0, 20, 100}});
  Object* runner = w.create_object("Runner");
  runner->set_position({0, -7, 0});
  runner->set_rotation(from_euler(0, 30, 0));
  auto* f = runner->add<SplineFollower>();
  f->spline = spline;
  // Both flags are set before set_distance(), since that call does the placing and reads them
  // then.
  f->apply_rotation = false;
  f->apply_position_y = false;
  f->motion_offset = {2.0f, 0.0f};
  f->set_distance(40.0f);
  const SplineSample s = spline->evaluate_distance(40.0f);
  // Only the height is held back: the lateral offset of 2 still moves the object in x, and z still
  // follows the path.
  const vec3 expected = s.position + s.right() * 2.0f;
  EXPECT_FLOAT_EQ(runner->position().y, -7.0f);
  EXPECT_NEAR(runner->position().x, expected.x, 1e-4f);
  EXPECT_NEAR(runner->position().z, expected.z, 1e-4f);
  expect_rotation(runner->rotation(), from_euler(0, 30, 0), 1e-5f);

  f->apply_rotation = true;
  f->apply_position_y = true;
  // rebuild() places the object again at the distance it already holds, here 40, now with the
  // sampled height and rotation.
  f->rebuild();
  expect_near(runner->position(), expected, 1e-4f);
  expect_rotation(runner->rotation(), s.rotation(), 1e-5f);
}

TEST_F(Followers, AFollowerNeverAdvancesByItself) {
  make({{0, 0, 0}, {0, 0, 100}});
  Object* runner = w.create_object("Runner");
  auto* f = runner->add<SplineFollower>();
  f->spline = spline;
  f->set_distance(25.0f);
  const vec3 placed = runner->position();
  // Half a second of frames. The zero tolerance below means the object must not move at all.
  frames(30);
  EXPECT_FLOAT_EQ(f->distance(), 25.0f);
  expect_near(runner->position(), placed, 0.0f);

  // Even a rebuilt, moved spline only carries it along when asked to.
  nodes->set_position({4, 0, 0});
  // The nodes' move reaches the samples through this call. The follower keeps its old place
  // through the frames after it and catches up in its own rebuild(), with its distance unchanged.
  spline->rebuild();
  frames(3);
  expect_near(runner->position(), placed, 0.0f);
  f->rebuild();
  expect_near(runner->position(), placed + vec3(4, 0, 0), 1e-5f);
  EXPECT_FLOAT_EQ(f->distance(), 25.0f);
}

TEST_F(Followers, PositionerAppliesLateralOffsetAndRotationOffsetAfterTheSample) {
  quarter_circle();
  Object* zone = w.create_object("Zone");
  auto* p = zone->add<SplinePositioner>();
  p->spline = spline;
  p->position = 10.0f;
  p->motion_offset = {2.0f, 5.0f};  // y is not used
  p->rotation_offset = {0.0f, 90.0f, 0.0f};
  // Called by hand because no frame runs here; otherwise a late step would do the placing.
  p->rebuild();
  const SplineSample s = spline->evaluate_distance(10.0f);
  expect_near(zone->position(), s.position + s.right() * 2.0f, 1e-4f);
  // The offset is multiplied on the right, so it turns about the sample's own axes and not the
  // world's. Swapping the order would give another result wherever the sample is tilted.
  expect_rotation(zone->rotation(), s.rotation() * from_euler(0, 90, 0), 1e-5f);
  expect_near(zone->forward(), s.right(), 1e-4f,
              "a quarter yaw in the sample's frame faces its right");
  expect_near(p->result().position, s.position, 1e-5f);
}

TEST_F(Followers, PositionerFollowsItsSplineInLateStepsWhileEnabled) {
  make({{0, 0, 0}, {0, 0, 100}});
  Object* zone = w.create_object("Zone");
  auto* p = zone->add<SplinePositioner>();
  p->spline = spline;
  p->position = 30.0f;
  // Setting the fields moves nothing here by itself; the late step of this frame puts the zone at
  // 30.
  frames(1);
  expect_near(zone->position(), {0, 0, 30}, 1e-4f);

  nodes->set_position({0, 2, 0});
  spline->rebuild();
  // Unlike a follower, an enabled positioner picks up the rebuilt spline on the next frame without
  // a call of its own.
  frames(1);
  expect_near(zone->position(), {0, 2, 30}, 1e-4f);

  // While disabled it gets no late steps, so the new position of 60 is only stored. An explicit
  // rebuild() still applies it.
  p->set_enabled(false);
  p->position = 60.0f;
  frames(2);
  expect_near(zone->position(), {0, 2, 30}, 1e-4f);
  p->rebuild();
  expect_near(zone->position(), {0, 2, 60}, 1e-4f);
}

TEST_F(Followers, NothingIsPlacedOnASplineThatWasNeverBuilt) {
  // A spline added in code before its nodes stays unbuilt, so late steps leave markers alone.
  segment = w.create_object("Segment");
  // The fixture's members are filled by hand: make() would build the spline at once, and
  // add_node() further down needs nodes to be set.
  spline = segment->add<Spline>();
  EXPECT_FALSE(spline->built());
  Object* zone = w.create_object("Zone");
  zone->set_position({9, 9, 9});
  auto* p = zone->add<SplinePositioner>();
  p->spline = spline;
  p->position = 5.0f;
  // The positioner neither builds the spline nor moves the zone to some default point.
  frames(2);
  expect_near(zone->position(), {9, 9, 9}, 0.0f);

  // An explicit call builds it first.
  nodes = w.create_object("NodesParent", segment);
  add_node({0, 0, 0});
  add_node({0, 0, 20});
  Object* runner = w.create_object("Runner");
  auto* f = runner->add<SplineFollower>();
  f->spline = spline;
  // This call builds the shared spline, so the zone, whose late steps did nothing so far, lands at
  // its 5 on the next frame.
  f->set_distance(15.0f);
  EXPECT_TRUE(spline->built());
  expect_near(runner->position(), {0, 0, 15}, 1e-4f);
  frames(1);
  expect_near(zone->position(), {0, 0, 5}, 1e-4f);
}

TEST_F(Followers, ProjectorTracksItsObjectAlongTheSpline) {
  quarter_circle();
  Object* rake = w.create_object("Rake");
  auto* pr = rake->add<SplineProjector>();
  pr->spline = spline;
  const SplineSample s = spline->evaluate(0.4);
  // Right points at the arc's centre, so 3 units that way is radius 17 instead of 20, and the
  // nearest point on the curve is still the sample at 0.4.
  rake->set_position(s.position + s.right() * 3.0f);
  pr->rebuild();
  EXPECT_NEAR(pr->percent(), 0.4, 1e-3);
  EXPECT_NEAR(pr->distance(), 0.4f * spline->length(), 0.01f);
  expect_near(pr->result().position, s.position, 0.01f);

  const SplineSample later = spline->evaluate(0.8);
  rake->set_position(later.position);
  // No rebuild() this time: an enabled projector projects its object's new position again during
  // the frame.
  frames(1);
  EXPECT_NEAR(pr->percent(), 0.8, 1e-3);
}

TEST_F(Followers, ACopyOfATemplateFollowsItsOwnSpline) {
  // The template: a segment with its nodes, and a runner child whose follower and positioner
  // point at the segment's spline.
  Object* tpl = w.create_asset("Segment");
  auto* tspline = tpl->add<Spline>();
  Object* tnodes = w.create_asset("NodesParent", tpl);
  for (float z : {0.0f, 50.0f, 100.0f}) {
    Object* n = w.create_asset("Node", tnodes);
    n->set_local_position({0, 0, z});
    n->add<SplineNode>();
  }
  Object* trunner = w.create_asset("Runner", tpl);
  // This pointer leads to the template's spline. In a copy it has to lead to the copy's spline, or
  // runners of all copies would follow the template.
  trunner->add<SplineFollower>()->spline = tspline;
  Object* tzone = w.create_asset("Zone", tpl);
  auto* tpos = tzone->add<SplinePositioner>();
  tpos->spline = tspline;
  tpos->position = 20.0f;

  Object* copy = instantiate(tpl, vec3(100, 0, 0), quat(1, 0, 0, 0));
  auto* cspline = copy->get<Spline>();
  auto* cf = copy->find_child("Runner")->get<SplineFollower>();
  ASSERT_NE(cspline, nullptr);
  EXPECT_EQ(cf->spline.get(), cspline);
  EXPECT_EQ(copy->find_child("Zone")->get<SplinePositioner>()->spline.get(), cspline);
  EXPECT_FLOAT_EQ(copy->find_child("Zone")->get<SplinePositioner>()->position, 20.0f);
  EXPECT_TRUE(cspline->built()) << "a spline entering the scene builds from its nodes";
  EXPECT_NEAR(cspline->length(), 100.0f, 1e-3f);

  // The nodes are copied relative to the segment, so 40 along the copy is z = 40 with the copy's x
  // of 100.
  cf->set_distance(40.0f);
  expect_near(cf->object()->position(), {100, 0, 40}, 1e-4f);
  frames(1);
  expect_near(copy->find_child("Zone")->position(), {100, 0, 20}, 1e-4f);
  // Making the copy must leave the template's own reference as it was, so that it can be copied
  // again.
  EXPECT_EQ(tpl->find_child("Runner")->get<SplineFollower>()->spline.get(), tspline);
}

}  // namespace
}  // namespace eng::test
