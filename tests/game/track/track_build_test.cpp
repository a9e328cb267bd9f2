// The track's four-frame build on small tracks made in code: measuring,
// offset windows, chaining, the finish object, zone registration, the water
// plane and the "track" trace event.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "engine/core/random.h"
#include "engine/core/trace.h"
#include "engine/data/instantiate.h"
#include "game/camera/CameraSetterManager.h"
#include "game/difficulty/ABTests.h"
#include "game/obstacles/ObstacleScript.h"
#include "game/race/GameManager.h"
#include "game/race/Prefs.h"
#include "game/track/TrackPartOffsetScript.h"
#include "tests/game/track/track_fixture.h"

namespace {

using track_test::AddEndSegment;
using track_test::AddSegment;
using track_test::AddZone;
using track_test::kFrame;
using track_test::Segment;

// For lengths measured along a spline and distances built from them, which need not hit the
// authored numbers exactly.
constexpr float kLengthTolerance = 1e-3f;

struct TrackBuild : ::testing::Test {
  // Declared before the world, so it is destroyed after it: members go in reverse order, and
  // components can still reach the store while the world is torn down.
  std::unique_ptr<eng::Store> store = eng::Store::open_in_memory();
  eng::World w;
  GameManager* race = nullptr;
  CameraSetterManager* manager = nullptr;
  eng::Object* track = nullptr;
  TrackParentScript* script = nullptr;

  // The preferences and the manager objects are in place before the track exists, because the
  // track's build works with them. Tests add segments to the inactive track and then activate it.
  void SetUp() override {
    SetPrefs(store.get());
    w.create_object("ABTests")->add<ABTests>();
    race = w.create_object("GameManager")->add<GameManager>();
    manager = w.create_object("CameraSetterManager")->add<CameraSetterManager>();
    // Built inactive, so the track's creation runs once its segments exist.
    track = w.create_object("Track");
    track->set_active(false);
    script = track->add<TrackParentScript>();
  }
  // Runs before the fixture's members are destroyed, so the preferences never point to a store
  // that is gone.
  void TearDown() override { SetPrefs(nullptr); }

  void frames(int n) {
    for (int i = 0; i < n; ++i) w.frame(kFrame);
  }
  // Activates the track and runs its whole build. The fatal check ends this helper, not the
  // calling test, which goes on with its next line.
  void Build() {
    track->set_active(true);
    frames(4);
    ASSERT_TRUE(script->trackIsReady);
  }
};

TEST_F(TrackBuild, SegmentLengthsWindowsAndZonesBecomeTrackDistances) {
  // The lengths 100, 50 and 80 put the segment starts at 0, 100 and 150 and the end of the track
  // at 230.
  Segment a = AddSegment(w, track, "A", 100.0f);
  Segment b = AddSegment(w, track, "B", 50.0f);
  Segment c = AddEndSegment(w, track, "C", 80.0f);

  auto* offsets = b.object->add<TrackPartOffsetScript>();
  // Windows are authored from the start of their own segment. B starts at 100, so 10 to 20 becomes
  // 110 to 120, and 30 to 40 becomes 130 to 140.
  offsets->offsetInfos = {{"lane", 10.0f, 20.0f, {1.0f, 0.0f, 0.0f}},
                          {"back", 30.0f, 40.0f, {0.0f, 0.0f, 0.0f}}};

  CameraSetter* first = AddZone(w, a, "First", 5.0f);
  auto* obstacle = w.create_object("Blade", first->object())->add<ObstacleScript>();
  CameraSetter* saw = AddZone(w, b, "Saw", 30.0f);
  // The action makes this zone an action holder. Its true distance is 100 + 30 = 130, and the
  // three offsets give 120 for newDistance, 128 for startDistance and 135 for endDistance.
  saw->action = "Slide";
  saw->distanceOffset = -10.0f;
  saw->startDistanceOffset = -2.0f;
  saw->endDistanceOffset = 5.0f;
  // Neither an action nor a colour change: the manager gets this zone, but the action lists leave
  // it out.
  CameraSetter* cameraOnly = AddZone(w, b, "Camera", 40.0f);
  CameraSetter* colour = AddZone(w, b, "Colour", 45.0f);
  // The flag alone, without an action, is enough to get into the action lists.
  colour->changeSetting = true;
  CameraSetter* last = AddZone(w, c, "Last", 10.0f);

  Build();

  ASSERT_EQ(script->lengths.size(), 3u);
  EXPECT_NEAR(script->lengths[0], 100.0f, kLengthTolerance);
  EXPECT_NEAR(script->lengths[1], 50.0f, kLengthTolerance);
  EXPECT_NEAR(script->lengths[2], 80.0f, kLengthTolerance);
  EXPECT_NEAR(script->overallTrackLength, 230.0f, kLengthTolerance);
  ASSERT_EQ(script->splineComputers.size(), 3u);
  // The per-segment lists run in parallel: one index means the same segment in lengths,
  // splineComputers, nodesParents and splineMeshes.
  EXPECT_EQ(script->splineComputers[1].get(), b.spline);
  EXPECT_EQ(script->nodesParents[2].get(), c.nodes);
  EXPECT_EQ(script->splineMeshes[0].get(), a.object->get<eng::SplineMesh>());

  // Taken from the measured length, not from 100, so the sums can be compared as floats. The
  // looser checks further down tie them to the authored numbers.
  const float startB = script->lengths[0];
  ASSERT_EQ(script->startOffsetDistances.size(), 2u);
  EXPECT_FLOAT_EQ(script->startOffsetDistances[0], startB + 10.0f);
  EXPECT_FLOAT_EQ(script->endOffsetDistances[0], startB + 20.0f);
  EXPECT_FLOAT_EQ(script->startOffsetDistances[1], startB + 30.0f);
  EXPECT_EQ(script->endPosOffsets[0], eng::vec3(1.0f, 0.0f, 0.0f));
  EXPECT_NEAR(script->startOffsetDistances[0], 110.0f, kLengthTolerance);
  EXPECT_NEAR(script->endOffsetDistances[0], 120.0f, kLengthTolerance);

  EXPECT_NEAR(saw->trueDistance, 130.0f, kLengthTolerance);
  EXPECT_FLOAT_EQ(saw->newDistance, saw->trueDistance - 10.0f);
  EXPECT_FLOAT_EQ(saw->startDistance, saw->trueDistance - 2.0f);
  EXPECT_FLOAT_EQ(saw->endDistance, saw->trueDistance + 5.0f);
  // 100 + 50 + 10 = 160: the lengths of all earlier segments count, not just that of the one
  // before.
  EXPECT_FLOAT_EQ(last->trueDistance, script->lengths[0] + script->lengths[1] + 10.0f);

  // Only the zones with an action or a colour change, in the order met.
  ASSERT_EQ(script->actionsHolders.size(), 2u);
  EXPECT_EQ(script->actionsHolders[0].get(), saw);
  EXPECT_EQ(script->actionsHolders[1].get(), colour);
  // The action list holds the zone's start distance, 128 for the saw, not its true distance of
  // 130.
  EXPECT_FLOAT_EQ(script->actionsDistances[0], saw->startDistance);
  EXPECT_FLOAT_EQ(script->actionsDistances[1], colour->startDistance);

  // Every zone moved under the manager, in running order; none is skipped by
  // the index walk although each leaves its list.
  const std::vector<CameraSetter*> expected = {first, saw, cameraOnly, colour, last};
  ASSERT_EQ(manager->cameraSetters.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(manager->cameraSetters[i].get(), expected[i]) << i;
    EXPECT_EQ(expected[i]->object()->parent(), manager->object()) << i;
  }
  // The zones were moved, not copied, so the segment's own list ends up empty.
  EXPECT_EQ(b.obstacles->child_count(), 0u);
  ASSERT_EQ(manager->obstaclesScripts.size(), 1u);
  EXPECT_EQ(manager->obstaclesScripts[0].get(), obstacle);
  // The obstacle sits under the first zone and takes that zone's place on the track, 0 + 5.
  EXPECT_FLOAT_EQ(obstacle->overallObstacleDistance, 5.0f);
}

TEST_F(TrackBuild, TakesFourFramesFromTheTracksFirstUpdate) {
  Segment a = AddSegment(w, track, "A", 100.0f);
  Segment b = AddEndSegment(w, track, "B", 50.0f);
  AddZone(w, b, "Zone", 10.0f);
  // The track arrives a few frames into the scene, as an instantiated one does.
  frames(3);
  // The four frames count from here, not from the start of the world, which has already run three.
  track->set_active(true);

  frames(1);
  // The first frame measures nothing yet, so code that reads lengths has to wait for the second.
  EXPECT_TRUE(script->lengths.empty());
  EXPECT_FALSE(script->trackIsReady);
  frames(1);
  EXPECT_EQ(script->lengths.size(), 2u) << "measured on the second frame";
  EXPECT_EQ(b.nodes->position(), eng::vec3(0.0f)) << "not chained yet";
  EXPECT_FALSE(script->trackIsReady);
  frames(1);
  EXPECT_TRUE(eng::nearly_equal(b.nodes->position(), a.exit->position()))
      << "chained on the third frame";
  // Zones are registered in the fourth frame, once the segments stand in their final places, and
  // that same frame raises both ready flags.
  EXPECT_TRUE(manager->cameraSetters.empty());
  EXPECT_FALSE(script->trackIsReady);
  EXPECT_FALSE(script->isUpdated);
  frames(1);
  EXPECT_TRUE(script->trackIsReady);
  EXPECT_TRUE(script->isUpdated);
  EXPECT_EQ(manager->cameraSetters.size(), 1u);
}

TEST_F(TrackBuild, EachSegmentStartsAtThePreviousExitFacingItsDirection) {
  struct Case {
    const char* name;
    eng::vec3 exitEuler;
    // When set, the height is dropped from the exit's direction, so the next segment starts level
    // even after a climb.
    bool normalizeVertical;
    bool exitMarker;  // false: the end node has no child, so no direction
  };
  const Case cases[] = {
      {"turn right", {0.0f, 90.0f, 0.0f}, false, true},
      {"climb", {-30.0f, 0.0f, 0.0f}, false, true},
      {"climb, flattened", {-30.0f, 45.0f, 0.0f}, true, true},
      {"no exit marker", {0.0f, 0.0f, 0.0f}, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A world of its own for every case, so segments and the chain's position don't carry over
    // from the case before.
    eng::World world;
    eng::Object* root = world.create_object("Track");
    root->set_active(false);
    auto* t = root->add<TrackParentScript>();
    // Before the build this field is where the chain begins; the first segment must start here and
    // not at its authored place.
    t->lastPartPos = {5.0f, 1.0f, 0.0f};
    Segment a = AddSegment(world, root, "A", 100.0f);
    Segment b = AddSegment(world, root, "B", 50.0f);
    a.spline->normalize_vertical = c.normalizeVertical;
    a.exit->set_local_position({2.0f, 0.0f, 0.0f});
    a.exit->set_local_euler_angles(c.exitEuler);
    // Moving the marker up to the segment leaves the end node without a child, which is how the
    // build sees a missing exit.
    if (!c.exitMarker) a.exit->set_parent(a.object);
    root->set_active(true);
    for (int i = 0; i < 4; ++i) world.frame(kFrame);

    EXPECT_TRUE(eng::nearly_equal(a.nodes->position(), eng::vec3(5.0f, 1.0f, 0.0f)));
    // The chain starts at (5, 1, 0) and A is 100 long. The marker's own shift of 2 along x gives
    // (7, 1, 100); without a marker the plain end point (5, 1, 100) is used.
    eng::vec3 endPoint =
        c.exitMarker ? eng::vec3(7.0f, 1.0f, 100.0f) : eng::vec3(5.0f, 1.0f, 100.0f);
    // A missing marker means a zero direction. The expected rotation comes from the same
    // look_rotation call, so the test follows whatever that returns for zero.
    eng::vec3 direction = c.exitMarker ? a.exit->forward() : eng::vec3(0.0f);
    if (c.normalizeVertical) direction.y = 0.0f;
    EXPECT_TRUE(eng::nearly_equal(b.nodes->position(), endPoint));
    EXPECT_TRUE(
        eng::nearly_equal(b.nodes->rotation(), eng::look_rotation(direction, eng::world_up)));
    // The field is moved along with the chain, so after the build it holds the exit of the last
    // segment.
    EXPECT_TRUE(eng::nearly_equal(t->lastPartPos, b.exit->position()))
        << "the chain moves on to the last segment";
    // The runners follow the chained place, not the authored one.
    const eng::SplineSample start = b.spline->evaluate(0.0);
    EXPECT_NEAR(eng::distance(start.position, endPoint), 0.0f, 1e-3f);
  }
}

TEST_F(TrackBuild, ASegmentWithoutNodesParentKeepsItsAuthoredPlace) {
  Segment a = AddSegment(w, track, "A", 100.0f);
  Segment b = AddSegment(w, track, "B", 50.0f);
  Segment c = AddSegment(w, track, "C", 80.0f);
  // The build finds the nodes parent by its name, so renaming the object hides it from the search.
  b.nodes->set_name("Path");
  // The spline keeps its direct reference to the nodes, which is why the segment still measures 50
  // although the search fails.
  b.spline->nodes_parent = b.nodes;
  b.nodes->set_local_position({40.0f, 0.0f, 0.0f});
  Build();

  // The entry is null and not left out, so the later indexes still match their segments.
  EXPECT_EQ(script->nodesParents[1].get(), nullptr);
  EXPECT_EQ(b.nodes->position(), eng::vec3(40.0f, 0.0f, 0.0f));
  EXPECT_NEAR(script->lengths[1], 50.0f, kLengthTolerance);
  // C starts at A's exit, not at B's end: B neither moves nor moves the chain on.
  EXPECT_TRUE(eng::nearly_equal(c.nodes->position(), a.exit->position()))
      << "the chain skips the segment";
}

TEST_F(TrackBuild, AnInactiveObstaclesParentGivesNoZonesButItsLengthCounts) {
  Segment a = AddSegment(w, track, "A", 100.0f);
  Segment b = AddEndSegment(w, track, "B", 50.0f);
  CameraSetter* hidden = AddZone(w, a, "Hidden", 10.0f);
  // Switching off the parent alone is enough; the zone below it is untouched and would otherwise
  // be registered.
  a.obstacles->set_active(false);
  CameraSetter* shown = AddZone(w, b, "Shown", 30.0f);
  Build();

  ASSERT_EQ(manager->cameraSetters.size(), 1u);
  EXPECT_EQ(manager->cameraSetters[0].get(), shown);
  // A skipped zone stays where it was authored and is not moved under the manager.
  EXPECT_EQ(hidden->object()->parent(), a.obstacles);
  // 100 + 30 = 130: A adds its full length even though its zones were ignored.
  EXPECT_NEAR(shown->trueDistance, 130.0f, kLengthTolerance);
  EXPECT_NEAR(script->overallTrackLength, 150.0f, kLengthTolerance);
}

TEST_F(TrackBuild, SetsGoUnderTheTrackAndTheEndSegmentStaysLast) {
  AddSegment(w, track, "A", 100.0f);
  AddSegment(w, track, "B", 50.0f);
  AddSegment(w, track, "C", 80.0f);
  eng::Object* trees = w.create_asset("Trees");
  // Authored away from the origin on purpose, so that finding the copy at zero shows the build
  // placed it there.
  trees->set_local_position({3.0f, 0.0f, 3.0f});
  script->sets = {trees};
  Build();

  std::vector<std::string> names;
  for (eng::Object* ch : track->children()) names.push_back(ch->name());
  // The set goes in just before the last child. Putting it at the end would cost C its place as
  // the end segment.
  EXPECT_EQ(names, (std::vector<std::string>{"A", "B", "Trees(Clone)", "C"}));
  EXPECT_EQ(track->child(2)->position(), eng::vec3(0.0f)) << "at the origin";
  EXPECT_EQ(script->lengths.size(), 3u) << "a set is no segment";
}

TEST_F(TrackBuild, RandomChildShufflesOnlyTheMiddleSegments) {
  std::set<std::string> orders;
  // One shuffle may well leave the order as it was, so thirty seeds are tried and the orders
  // collected.
  for (std::uint32_t seed = 1; seed <= 30; ++seed) {
    eng::World world;
    eng::Object* root = world.create_object("Track");
    root->set_active(false);
    root->add<TrackParentScript>()->randomChild = true;
    for (const char* name : {"A", "B", "C", "D", "E"}) AddSegment(world, root, name, 10.0f);
    // Seeded right before activation, so nothing done while setting up uses up random numbers and
    // each seed gives a repeatable order.
    eng::shared_random().seed(seed);
    root->set_active(true);
    // One frame is enough, since the shuffle comes before the segments are measured.
    world.frame(kFrame);
    std::string order;
    for (eng::Object* ch : root->children()) order += ch->name();
    EXPECT_EQ(order.front(), 'A') << seed;
    EXPECT_EQ(order.back(), 'E') << seed;
    orders.insert(order);
  }
  // Three middle segments allow six orders. Asking for more than one proves the shuffle without
  // tying the test to a certain random sequence.
  EXPECT_GT(orders.size(), 1u) << "the middle does get shuffled";
}

TEST_F(TrackBuild, TheFinishObjectTakesTheMarkersPlaceAndTheMarkerIsNoZone) {
  for (bool boss : {false, true}) {
    SCOPED_TRACE(boss ? "boss level" : "normal level");
    eng::World world;
    world.create_object("ABTests")->add<ABTests>();
    auto* gm = world.create_object("GameManager")->add<GameManager>();
    // A value the track can't produce, so the 160 found at the end must have come from the finish
    // zone.
    gm->finishDistance = 999.0f;
    gm->bossLevel = boss;
    auto* presets = world.create_object("CameraSetterManager")->add<CameraSetterManager>();
    eng::Object* root = world.create_object("Track");
    root->set_active(false);
    auto* t = root->add<TrackParentScript>();
    AddSegment(world, root, "A", 100.0f);
    Segment end = AddSegment(world, root, "End", 80.0f);
    // A marker that looks like a zone must still not count as one.
    eng::Object* marker = world.create_object("FinishMarker", end.obstacles);
    marker->add<CameraSetter>();
    marker->set_local_position({0.0f, 0.0f, 60.0f});
    CameraSetter* zone = AddZone(world, end, "Zone", 20.0f);

    eng::Object* finish = world.create_asset("Finish");
    finish->set_tag("Finish");
    auto* finishPositioner = finish->add<eng::SplinePositioner>();
    // The distance along the end segment, the same as the marker's 60. After A's 100 it gives a
    // finish at 160.
    finishPositioner->position = 60.0f;
    finish->add<CameraSetter>()->splinePositioner = finishPositioner;
    // Inactive in the template, so a normal level has to switch the stairs on. The plate's two
    // children start in the normal state, so a boss level has to swap them.
    world.create_asset("Stairs", finish)->set_active(false);
    eng::Object* plate = world.create_asset("Finish Plate", finish);
    world.create_asset("Normal", plate);
    world.create_asset("Boss", plate)->set_active(false);
    t->finishGO = finish;

    root->set_active(true);
    world.frame(kFrame);
    // The marker is taken off the segment but still exists, so its position can be compared with
    // the finish object's below.
    EXPECT_EQ(marker->parent(), nullptr);
    ASSERT_EQ(end.obstacles->child_count(), 2u);
    // With the marker gone, the zone moves up to index 0 and the finish object, added last, is at
    // 1.
    eng::Object* placed = end.obstacles->child(1);
    EXPECT_EQ(placed->name(), "Finish(Clone)");
    EXPECT_TRUE(eng::nearly_equal(placed->position(), marker->position()));
    EXPECT_EQ(placed->get<eng::SplinePositioner>()->spline.get(), end.spline);
    EXPECT_EQ(placed->find_child("Stairs")->active_self(), !boss);
    EXPECT_EQ(placed->find_child("Finish Plate/Normal")->active_self(), !boss);
    EXPECT_EQ(placed->find_child("Finish Plate/Boss")->active_self(), boss);

    // Three more frames complete the four; the finish object was already placed in the first, in
    // time to be registered as a zone.
    for (int i = 0; i < 3; ++i) world.frame(kFrame);
    ASSERT_TRUE(t->trackIsReady);
    // The marker carries a CameraSetter too, so a count of three would mean it had been
    // registered.
    ASSERT_EQ(presets->cameraSetters.size(), 2u);
    EXPECT_EQ(presets->cameraSetters[0].get(), zone);
    EXPECT_EQ(presets->cameraSetters[1].get(), placed->get<CameraSetter>());
    EXPECT_NEAR(gm->finishDistance, 160.0f, kLengthTolerance)
        << "the finish zone sets the race's finish";
  }
}

TEST_F(TrackBuild, AZoneFacingExactlyBackwardsLosesItsRotationOffset) {
  Segment a = AddEndSegment(w, track, "A", 100.0f);
  CameraSetter* backwards = AddZone(w, a, "Backwards", 10.0f);
  CameraSetter* sideways = AddZone(w, a, "Sideways", 20.0f);
  for (CameraSetter* z : {backwards, sideways}) {
    // Left where they are authored until the build rebuilds them.
    z->splinePositioner->set_enabled(false);
    z->splinePositioner->rotation_offset = {0.0f, 30.0f, 0.0f};
  }
  backwards->object()->set_local_rotation(
      eng::quat(0.0f, 0.0f, 1.0f, 0.0f));  // exactly 180 degrees about Y
  // One degree short of backwards: the rule applies to the exact case, so this zone must keep its
  // offset.
  sideways->object()->set_local_rotation(eng::angle_axis(179.0f, eng::world_up));
  // Guards the setup: with a rounding error in the rotation, the zone would no longer be the exact
  // case the test is about.
  ASSERT_EQ(backwards->object()->forward(), eng::vec3(0.0f, 0.0f, -1.0f));
  Build();

  EXPECT_EQ(backwards->splinePositioner->rotation_offset, eng::vec3(0.0f));
  EXPECT_EQ(sideways->splinePositioner->rotation_offset, eng::vec3(0.0f, 30.0f, 0.0f));
}

TEST_F(TrackBuild, MeshesTakeTheUVRotationAndZeroUpSamplesBecomeWorldUp) {
  Segment a = AddSegment(w, track, "A", 100.0f);
  script->trackUVRotation = 90.0f;
  track->set_active(true);
  // Stops one frame before the end, when the samples exist but the last step, which replaces zero
  // up vectors, has not run.
  frames(3);
  // A reference to the spline's own samples, so the values written here are the ones the fourth
  // frame works on.
  std::vector<eng::SplineSample>& samples = a.spline->samples();
  ASSERT_GT(samples.size(), 2u);
  samples[1].up = eng::vec3(0.0f);
  samples[2].up = eng::vec3(0.0f, 0.0f, 1e-7f);
  frames(1);

  EXPECT_EQ(samples[1].up, eng::world_up);
  EXPECT_EQ(samples[2].up, eng::vec3(0.0f, 0.0f, 1e-7f)) << "only an exactly zero up is replaced";
  auto* mesh = a.object->get<eng::SplineMesh>();
  EXPECT_FLOAT_EQ(mesh->channels[0].uv_rotation, 90.0f);
  // The fourth frame must also have built the mesh, not merely set its channel.
  ASSERT_TRUE(mesh->mesh());
  EXPECT_GT(mesh->mesh()->vertices.size(), 0u);
}

TEST_F(TrackBuild, WhenReadyTheWaterIsSetAndTheTrackIsTraced) {
  const std::string path = ::testing::TempDir() + "track_trace.jsonl";
  std::string error;
  // The tracer has to be open before the build, because the event is written when the track
  // becomes ready.
  ASSERT_TRUE(eng::tracer().open(path, &error)) << error;
  store->set_int("Cycled Saved Level", 3);
  store->set_int("True Saved Level", 3);
  // Five entries make the saved level, 3, a valid index. The trace reports it as the track's
  // index.
  race->trackParents.resize(5);
  // This track has no finish zone to replace the value, so 140 should reach the trace unchanged.
  race->finishDistance = 140.0f;
  eng::Object* water = w.create_object("Water");
  // The x and z differ from zero to show that the build changes just the height.
  water->set_position({3.0f, 0.0f, 4.0f});
  manager->waterTr = water;
  script->thisWaterLevelY = -7.0f;
  Segment a = AddSegment(w, track, "A", 100.0f);
  Segment b = AddEndSegment(w, track, "B", 50.0f);
  AddZone(w, a, "One", 10.0f);
  AddZone(w, b, "Two", 10.0f);
  Build();
  // Closing the tracer finishes the file before it is read back.
  eng::tracer().close();

  EXPECT_EQ(water->position(), eng::vec3(3.0f, -7.0f, 4.0f));
  EXPECT_EQ(script->waterTr.get(), water);

  std::ifstream in(path);
  std::vector<nlohmann::json> events;
  for (std::string line; std::getline(in, line);) {
    nlohmann::json j = nlohmann::json::parse(line);
    // The file holds one JSON object per line; events of other kinds are passed over.
    if (j["event"] == "track") events.push_back(j);
  }
  // Deleted before the checks, so a fatal failure below leaves no file behind.
  std::remove(path.c_str());
  ASSERT_EQ(events.size(), 1u);
  const nlohmann::json& e = events[0];
  EXPECT_EQ(e["frame"], 4);
  EXPECT_EQ(e["index"], 3);
  ASSERT_TRUE(e["lengths"].is_array());
  ASSERT_EQ(e["lengths"].size(), 2u);
  // Compared exactly, without a tolerance: the number must survive being written as text and read
  // back as the same float.
  EXPECT_EQ(e["lengths"][0].get<float>(), script->lengths[0]);
  EXPECT_EQ(e["lengths"][1].get<float>(), script->lengths[1]);
  EXPECT_EQ(e["overallTrackLength"].get<float>(), script->overallTrackLength);
  EXPECT_EQ(e["zones"], 2);
  EXPECT_EQ(e["finishDistance"].get<float>(), 140.0f);
}

}  // namespace
