// Track files into the track's object tree: the tree a small fixture track becomes (and how the
// game's four-frame build measures it), the errors a bad file gives, and shared pieces.
#include <gtest/gtest.h>

#include "engine/physics/physics_world.h"

#include "engine/data/instantiate.h"
#include "engine/mesh/mesh_renderer.h"
#include "engine/render/camera.h"
#include "engine/spline/spline_mesh.h"
#include "engine/spline/spline_node.h"
#include "engine/spline/spline_positioner.h"
#include "game/camera/CameraSetter.h"
#include "game/camera/CameraSetterManager.h"
#include "game/obstacles/ObstacleScript.h"
#include "game/track/TrackParentScript.h"
#include "game/track/TrackPartOffsetScript.h"
#include "tests/game/trackfile/trackfile_fixture.h"

namespace {

using trackfile_test::Content;
using Names = std::vector<std::string>;

// Keeps the children in tree order, so one comparison with a Names list checks their number, names
// and order together.
Names ChildNames(const eng::Object* o) {
  Names out;
  for (const eng::Object* c : o->children()) out.push_back(c->name());
  return out;
}

// Three nodes 50 apart along z, which makes a spline 100 long. It gives no profile, camera or
// finish, so a track using it shows the defaults for the first two and has to supply the finish
// itself.
const char* kStraight = R"({"name": "Straight", "nodes": [[0, 0, 0], [0, 0, 50], [0, 0, 100]]})";

// Two segments (a piece and an inline one), a zone with a camera change and an obstacle, an
// offset window and the finish.
const char* kTiny = R"(// The smallest track with every part.
{
  "thisWaterLevelY": -3,
  "lastPartPos": {"x": 5, "y": 0, "z": 0},
  "segments": [
    {"piece": "straight", "zones": [
      {"at": 30, "name": "Slide In", "action": "Slide", "endDistanceOffset": 4, "camera": {"preset": "low", "fov": 52},
       "obstacle": {"instance": "obstacles/post", "overrides": {":ObstacleScript": {"enabled": false}}},
       "children": [{"name": "Land Here", "position": {"x": 0, "y": 0, "z": 6}}],
       "actionTargetTr": "#ObstaclesParent/Slide In/Land Here"}
    ]},
    {
      "name": "Turn",
      "normalize_vertical": false,
      "nodes": [[0, 0, 0], {"position": [0, 0, 40], "up_twist": 10}, [20, 0, 60]],
      "profile": [[-2, 0], {"x": 2, "y": 0}],
      "offsetInfos": [{"name": "Narrow", "startDistance": 10, "endDistance": 20, "endPosOffset": {"x": 1, "y": 0, "z": 0}}],
      "finish": 40,
      "zones": [{"at": 40, "name": "Finish", "tag": "Finish", "timeToChange": 1.5}]
    }
  ]
})";

// Follows one track through both stages: first the template tree the library makes from the file,
// then a copy of it run in a world until the race's distances are measured. The second stage
// repeats numbers from the file, so a change to kTiny has to be carried through both halves.
TEST_F(Content, FixtureTrackBecomesTheTreeTheRaceBuilds) {
  // The piece is stored under the name that kTiny's first segment refers to, and both files are in
  // place before the library is asked for the track.
  piece("straight", kStraight);
  track("tiny", kTiny);
  eng::Object* tiny = library->get("tracks/tiny");
  ASSERT_NE(tiny, nullptr) << errors();
  // The library hands out a template. The race part below therefore works on an instantiated copy
  // and leaves this tree as loaded.
  EXPECT_TRUE(tiny->is_asset());
  EXPECT_EQ(tiny->name(), "tiny");
  auto* script = tiny->get<TrackParentScript>();
  ASSERT_NE(script, nullptr);
  EXPECT_EQ(script->thisWaterLevelY, -3.0f);
  // This is where the first segment will begin once the track is built. The check near the end
  // relies on it: 100 forward from (5, 0, 0) puts the second segment at (5, 0, 100).
  EXPECT_EQ(script->lastPartPos, eng::vec3(5, 0, 0));
  // The first name comes from the piece's own file and the second from the inline segment, in the
  // order of the file's list.
  EXPECT_EQ(ChildNames(tiny), (Names{"Straight", "Turn"}));

  // Segment 0, from the piece.
  eng::Object* first = tiny->child(0);
  EXPECT_EQ(ChildNames(first), (Names{"NodesParent", "ObstaclesParent"}));
  auto* spline = first->get<eng::Spline>();
  ASSERT_NE(spline, nullptr);
  // Compares addresses, not contents: the spline has to refer to the node parent inside this very
  // segment.
  EXPECT_EQ(spline->nodes_parent.get(), first->find_child("NodesParent"));
  EXPECT_TRUE(spline->normalize_vertical) << "the format's default";
  auto* mesh = first->get<eng::SplineMesh>();
  ASSERT_NE(mesh, nullptr);
  EXPECT_EQ(mesh->spline.get(), spline);
  ASSERT_EQ(mesh->channels.size(), 1u);
  // kStraight has no profile, so this is the default road: a flat strip 7 wide, centred on the
  // spline.
  EXPECT_EQ(mesh->channels[0].profile, (std::vector<eng::vec2>{{-3.5f, 0.0f}, {3.5f, 0.0f}}));
  EXPECT_NE(first->get<eng::MeshFilter>(), nullptr);
  ASSERT_NE(first->get<eng::MeshRenderer>(), nullptr);
  EXPECT_EQ(first->get<eng::MeshRenderer>()->material_names, Names{"track"});
  eng::Object* nodes = first->find_child("NodesParent");
  ASSERT_EQ(nodes->child_count(), 3u);
  EXPECT_EQ(nodes->child(2)->local_position(), eng::vec3(0, 0, 100));
  // Only the last node carries a marker. Its forward, checked below, gives the direction in which
  // the segment ends, which is straight along z here.
  ASSERT_EQ(nodes->child(2)->child_count(), 1u) << "the end marker";
  EXPECT_EQ(nodes->child(0)->child_count(), 0u);
  EXPECT_TRUE(eng::nearly_equal(nodes->child(2)->child(0)->forward(), eng::vec3(0, 0, 1)));

  // find_child takes a path with slashes, and a zone's object is named by the zone's "name",
  // spaces included.
  eng::Object* zone = first->find_child("ObstaclesParent/Slide In");
  ASSERT_NE(zone, nullptr);
  auto* setter = zone->get<CameraSetter>();
  auto* positioner = zone->get<eng::SplinePositioner>();
  ASSERT_TRUE(setter && positioner);
  EXPECT_EQ(setter->action, "Slide");
  EXPECT_EQ(setter->endDistanceOffset, 4.0f);
  // The setter and its positioner sit on the same zone object, and the positioner in turn refers
  // to the segment's spline. That chain ties the zone's distance to the road.
  EXPECT_EQ(setter->splinePositioner.get(), positioner);
  EXPECT_EQ(positioner->spline.get(), spline);
  // The zone's "at", still counted from the start of its own segment. Distances along the whole
  // track appear only after the build below.
  EXPECT_EQ(positioner->position, 30.0f);
  // The camera target comes first, then the obstacle instance, then the zone's own children,
  // whatever order the keys have in the file.
  EXPECT_EQ(ChildNames(zone), (Names{"TargetCameraTr", "Post", "Land Here"}));
  // The file writes "#ObstaclesParent/Slide In/Land Here", a path that begins below the segment
  // object and not below the zone that holds the field.
  EXPECT_EQ(setter->actionTargetTr.get(), zone->find_child("Land Here"))
      << "references start from the segment";
  eng::Object* camera = zone->find_child("TargetCameraTr");
  EXPECT_EQ(camera->local_position(), eng::vec3(0, 3, -7)) << "the preset's pose";
  // The zone names the preset "low" and changes one value. The pose checked above stays the
  // preset's, while the field of view is 52 and not the 50 that "low" gives in the shared piece
  // test.
  EXPECT_EQ(camera->get<eng::Camera>()->field_of_view, 52.0f) << "the zone's change";
  // The override key ":ObstacleScript" has nothing before the colon and reaches the component on
  // the root of the instance.
  EXPECT_FALSE(zone->find_child("Post")->get<ObstacleScript>()->enabled());

  // Segment 1, inline.
  eng::Object* second = tiny->child(1);
  // Set to false in the file, against the default of true seen on segment 0.
  EXPECT_FALSE(second->get<eng::Spline>()->normalize_vertical);
  ASSERT_EQ(second->get<eng::SplineMesh>()->channels.size(), 1u);
  // The file writes one point as a list and the other as an object with x and y. Both forms have
  // to give the same kind of point.
  EXPECT_EQ(second->get<eng::SplineMesh>()->channels[0].profile,
            (std::vector<eng::vec2>{{-2.0f, 0.0f}, {2.0f, 0.0f}}));
  EXPECT_EQ(second->get<eng::MeshRenderer>()->material_names, Names{"track"});
  // The middle node is written in object form because a plain [x, y, z] list has no room for a
  // twist.
  EXPECT_EQ(second->find_child("NodesParent")->child(1)->get<eng::SplineNode>()->up_twist, 10.0f);
  auto* offsets = second->get<TrackPartOffsetScript>();
  ASSERT_NE(offsets, nullptr);
  ASSERT_EQ(offsets->offsetInfos.size(), 1u);
  EXPECT_EQ(offsets->offsetInfos[0].name, "Narrow");
  EXPECT_EQ(offsets->offsetInfos[0].endPosOffset, eng::vec3(1, 0, 0));
  eng::Object* obstacles = second->find_child("ObstaclesParent");
  // Marker and zone both lie at 40 in the file. The marker is placed first, and child(1) below
  // depends on that.
  EXPECT_EQ(ChildNames(obstacles), (Names{"Finish Marker", "Finish"}));
  EXPECT_EQ(obstacles->child(1)->tag(), "Finish");
  EXPECT_EQ(obstacles->child(1)->get<CameraSetter>()->timeToChange, 1.5f);
  EXPECT_EQ(first->find_child("ObstaclesParent")->child_count(), 1u)
      << "only the last segment has a marker";

  // The track's own finish object: a copy of the default one, its positioner at the line.
  ASSERT_TRUE(script->finishGO);
  // The positioner is moved to this track's line, so the finish has to be a separate object.
  // Writing 40 into the library's default finish would change it for other tracks too.
  EXPECT_NE(script->finishGO.get(), library->get("track/finish"));
  EXPECT_EQ(script->finishGO->get<eng::SplinePositioner>()->position, 40.0f);

  // What the race makes of it.
  eng::Object* managerObject = world.create_object("CameraSetterManager");
  auto* manager = managerObject->add<CameraSetterManager>();
  eng::Object* copy = eng::instantiate(tiny);
  auto* built = copy->get<TrackParentScript>();
  built->cameraSetterManager = manager;
  // The build is spread over frames, and four of them have to be enough for trackIsReady. The
  // lists read below are filled by then.
  for (int i = 0; i < 4; ++i) world.frame(1.0f / 60.0f);
  ASSERT_TRUE(built->trackIsReady);
  ASSERT_EQ(built->lengths.size(), 2u);
  // The length is measured along the curve, hence a tolerance here where the values read straight
  // from the file are compared exactly.
  EXPECT_NEAR(built->lengths[0], 100.0f, 1e-3f);
  // The measured length, and not a literal 100, is the base for the sums below, so those can be
  // compared exactly without being upset by the small measuring error.
  const float first_length = built->lengths[0];
  // The window runs from 10 to 20 inside segment 1, so on the whole track it lies at about 110 to
  // 120. Segment 0 has no window and adds no entry, which leaves one element in each list.
  EXPECT_EQ(built->startOffsetDistances, std::vector<float>{first_length + 10.0f});
  EXPECT_EQ(built->endOffsetDistances, std::vector<float>{first_length + 20.0f});
  ASSERT_EQ(manager->cameraSetters.size(), 2u);
  // Segment 0 begins at distance 0, so the zone's 30 stays 30.
  EXPECT_EQ(manager->cameraSetters[0]->trueDistance, 30.0f);
  // The zone's endDistanceOffset of 4 is added to its start: 30 + 4 = 34.
  EXPECT_EQ(manager->cameraSetters[0]->endDistance, 34.0f);
  // The finish zone is 40 into segment 1, so the length of segment 0 is added, giving about 140.
  EXPECT_EQ(manager->cameraSetters[1]->trueDistance, first_length + 40.0f);
  // 52 is the first zone's own change. The finish zone names no camera and neither does the track,
  // so 45 is what the default camera gives.
  EXPECT_EQ(manager->targetCameraFOVs, (std::vector<float>{52.0f, 45.0f}));
  // The post is collected although its script was switched off by the override. Its distance is
  // that of the zone it stands in.
  ASSERT_EQ(manager->obstaclesScripts.size(), 1u);
  EXPECT_EQ(manager->obstaclesDistances, std::vector<float>{30.0f});
  // The second segment starts where the first ended: (5, 0, 0) + 100 forward.
  EXPECT_TRUE(
      eng::nearly_equal(built->splineComputers[1]->evaluate(0.0).position, eng::vec3(5, 0, 100)));
  // "(Clone)" is the suffix that instantiate adds to a name, so this is a copy of the finish
  // object and not the "Finish" zone beside it.
  eng::Object* finish = copy->child(1)->find_child("ObstaclesParent/Finish(Clone)");
  ASSERT_NE(finish, nullptr) << "the finish object sits where the marker was";
  // The copied finish has to follow the spline of the built track. A reference left pointing into
  // the template would place it on a road that is not in the world.
  EXPECT_EQ(finish->get<eng::SplinePositioner>()->spline.get(), built->splineComputers[1].get());

  // Every segment's road is ground: a ray down on the ground layer lands on it, on each segment.
  for (size_t i = 0; i < 2; ++i) {
    // The middle of the segment by fraction, not by distance. On segment 1 it lies in the twisted
    // bend, where the mesh is hardest to match to the spline.
    const eng::vec3 on = built->splineComputers[i]->evaluate(0.5).position;
    eng::RaycastHit hit;
    // The ray starts 5 above the road and is 10 long, so it ends 5 below it. The last argument is
    // a layer mask with just bit 9 set, which keeps hits on other layers out.
    ASSERT_TRUE(eng::physics(world).ray_cast(on + eng::vec3(0, 5, 0), eng::vec3(0, -1, 0), 10.0f,
                                             hit, 1u << 9))
        << "segment " << i;
    EXPECT_NEAR(hit.point.y, on.y, 0.01f)
        << "the mesh follows the spline to within its tessellation";
    // The hit has to belong to the segment being tested. A neighbour's road reaching under the ray
    // would otherwise pass unnoticed.
    EXPECT_EQ(hit.object(), copy->child(i));
  }
}

// Breaks one thing at a time in an otherwise valid track and expects exactly one error, compared
// in full. The wording is part of what is tested, so rewording a message in the reader means
// changing it here.
TEST_F(Content, BadFilesNameTheFileTheJsonPathAndWhatWasExpected) {
  piece("straight", kStraight);
  // "what" only labels a failure. The other three fields are the file's text and the JSON path and
  // message of the one error it has to give.
  struct Case {
    const char* what;
    std::string json;
    std::string path;
    std::string message;
  };
  // Begins with a comma so that it can be appended to an object already holding a key. "good"
  // becomes {"piece": "straight", "finish": 50}, a complete last segment.
  const std::string finish = R"(, "finish": 50)";
  const std::string good = R"({"piece": "straight")" + finish + "}";
  // The misspelt names and keys are deliberate, as they set off the suggestions and the list of
  // allowed keys. Messages about an absent template contain the path where it was looked for, so
  // that part is built with path_of and not written out.
  const Case cases[] = {
      {"a wrong CameraSetter field name",
       R"({"segments": [{"piece": "straight", "finish": 50, "zones": [{"at": 5, "timeToChnage": 1}]}]})",
       "/segments/0/zones/0/timeToChnage",
       "unknown field 'timeToChnage' on CameraSetter (did you mean 'timeToChange'?)"},
      {"a wrong track field name", R"({"thisWaterLevel": 2, "segments": [)" + good + "]}",
       "/thisWaterLevel",
       "unknown field 'thisWaterLevel' on TrackParentScript (did you mean 'thisWaterLevelY'?)"},
      {"a wrong segment key", R"({"segments": [{"piece": "straight", "finish": 50, "nodez": []}]})",
       "/segments/0/nodez",
       "unknown key 'nodez' in a segment (expected one of: piece, name, nodes, profile, "
       "normalize_vertical, mirror, "
       "offsetInfos, zones, finish, fall)"},
      {"a wrong type",
       R"({"segments": [{"piece": "straight", "finish": 50, "zones": [{"at": 5, "action": 3}]}]})",
       "/segments/0/zones/0/action", "expected a string, got a number"},
      {"a wrong type in a node",
       R"({"segments": [{"nodes": [[0, 0, 0], [0, "up", 9]], "finish": 5}]})",
       "/segments/0/nodes/1", "expected [x, y, z] (three numbers)"},
      {"a wrong type in an offset window",
       R"({"segments": [{"piece": "straight", "finish": 50, "offsetInfos": [{"startDistance": "10"}]}]})",
       "/segments/0/offsetInfos/0/startDistance", "expected a number, got a string"},
      {"an unknown piece", R"({"segments": [{"piece": "stright"}, )" + good + "]}",
       "/segments/0/piece",
       "segment piece: unknown template 'track/segments/stright' (no file " +
           library->path_of("track/segments/stright") + ")"},
      {"an unknown camera preset",
       R"({"segments": [{"piece": "straight", "finish": 50, "zones": [{"at": 5, "camera": "drone"}]}]})",
       "/segments/0/zones/0/camera",
       "camera preset: unknown template 'track/cameras/drone' (no file " +
           library->path_of("track/cameras/drone") + ")"},
      {"a zone out of order",
       R"({"segments": [{"piece": "straight", "finish": 50, "zones": [{"at": 40}, {"at": 20}]}]})",
       "/segments/0/zones/1/at",
       "zone out of order: at 20 comes after a zone at 40 (zones are listed by distance)"},
      {"a zone without a distance",
       R"({"segments": [{"piece": "straight", "finish": 50, "zones": [{"name": "A"}]}]})",
       "/segments/0/zones/0", "missing 'at' (the zone's distance into the segment)"},
      {"a missing finish", R"({"segments": [{"piece": "straight"}, {"piece": "straight"}]})",
       "/segments/1",
       "the last segment needs a 'finish' (the distance into it where the finish line goes)"},
      {"a finish before the last segment", R"({"segments": [)" + good + ", " + good + "]}",
       "/segments/0/finish", "only the last segment has a finish (this is segment 0 of 2)"},
      {"a dangling reference",
       R"({"segments": [{"piece": "straight", "finish": 50, "zones": [{"at": 5, "objectToHide": "#Nowhere"}]}]})",
       "/segments/0/zones/0/objectToHide", "'#Nowhere' names no object in this file"},
      {"no segments", R"({"segments": []})", "/segments",
       "expected a list of at least one segment, got an empty list"},
      {"an unknown default camera", R"({"camera": "drone", "segments": [)" + good + "]}", "/camera",
       "camera preset: unknown template 'track/cameras/drone' (no file " +
           library->path_of("track/cameras/drone") + ")"},
  };
  int n = 0;
  for (const Case& c : cases) {
    // Each case gets a track name of its own (bad0, bad1 and so on), so none can be answered from
    // a file or result of an earlier one.
    const std::string name = "bad" + std::to_string(n++);
    const std::string file = track(name, c.json);
    // The library's error list keeps growing over the cases. Remembering its size lets the errors
    // of this load be cut out below.
    const size_t before = library->errors().size();
    EXPECT_EQ(library->get("tracks/" + name), nullptr) << c.what;
    const std::vector<eng::DataError> found(
        library->errors().begin() + static_cast<std::ptrdiff_t>(before), library->errors().end());
    // A second error would mean that one mistake set off a follow-up complaint. The assertion also
    // guards the found[0] below, which needs at least one element.
    ASSERT_EQ(found.size(), 1u) << c.what << "\n" << errors();
    EXPECT_EQ(found[0], (eng::DataError{file, c.path, c.message})) << c.what << "\n"
                                                                   << eng::to_string(found[0]);
  }

  // The text stops inside the list, so it fails in the JSON parser before any track rule is
  // applied.
  const std::string broken = track("broken", R"({"segments": [)");
  EXPECT_EQ(library->get("tracks/broken"), nullptr);
  EXPECT_EQ(library->errors().back().file, broken);
  // rfind with position 0 can match only at the start, so this tests for a prefix. What follows it
  // depends on the parser and is left open.
  EXPECT_EQ(library->errors().back().message.rfind("not valid JSON", 0), 0u)
      << library->errors().back().message;

  // Nothing was written under this name. The error still names the file that was looked for, and
  // its JSON path is empty because there is no document to point into.
  const size_t before = library->errors().size();
  EXPECT_EQ(library->get("tracks/none"), nullptr);
  ASSERT_EQ(library->errors().size(), before + 1);
  EXPECT_EQ(library->errors().back(), (eng::DataError{files->TrackPath("tracks/none"), "",
                                                      "unknown template 'tracks/none' (no file " +
                                                          files->TrackPath("tracks/none") + ")"}));
}

// A number that is not finite or is huge, or a list too long, would hang or break the race: each
// is an error at its place, whichever reader takes it (the format's own keys, the component fields
// of zones, nodes, offset windows and the track, an obstacle entry's properties).
TEST_F(Content, HugeOrNonFiniteNumbersAndOverlongListsAreRefusedAtTheirPlace) {
  // Used by most cases here, so that the refused value is the one thing wrong with them.
  piece("straight", kStraight);
  // Leaves the segment object open after a comma. Each case that uses it adds one more key and
  // then closes the object, the list and the track.
  const std::string head = R"({"segments": [{"piece": "straight", "finish": 50, )";
  // Joins n copies with commas between them. It is used to go one past a limit: 257 profile points
  // against 256, and 1001 segments against 1000.
  auto repeat = [](int n, const std::string& item) {
    std::string out;
    for (int i = 0; i < n; ++i) out += (i ? ", " : "") + item;
    return out;
  };
  // The distances run from 0 to 89 and then start again at 0, so the list is also out of order
  // from its 91st zone on. The single error expected is the one about the count, which therefore
  // has to be checked before the order.
  std::string zones;
  for (int i = 0; i < 1001; ++i)
    zones += std::string(i ? ", " : "") + "{\"at\": " + std::to_string(i % 90) + "}";
  struct Case {
    const char* what;
    std::string json;
    std::string path;
    std::string message;
  };
  // JSON has no literal for nan or infinity, so they are written as strings and the reader takes
  // them as numbers, unlike the "10" refused in the test above. The track with 1001 segments has
  // no finish, yet only its count may be reported. In the last case each coordinate is within
  // range, but 60000 + 60000 = 120000 passes the limit of 100000, and the error sits at the
  // segment where the sum crosses it.
  const Case cases[] = {
      {"a zone field", head + R"("zones": [{"at": 5, "timeToChange": "nan"}]}]})",
       "/segments/0/zones/0/timeToChange", "expected a finite number, got nan"},
      {"a track field",
       R"({"thisWaterLevelY": -1e9, "segments": [{"piece": "straight", "finish": 50}]})",
       "/thisWaterLevelY", "expected a number from -1e+06 to 1e+06, got -1e+09"},
      {"a list of track floats",
       R"({"checkPointsDistances": [10, "-inf"], "segments": [{"piece": "straight", "finish": 50}]})",
       "/checkPointsDistances/1", "expected a finite number, got -inf"},
      {"an offset window",
       head + R"("offsetInfos": [{"endPosOffset": {"x": "inf", "y": 0, "z": 0}}]}]})",
       "/segments/0/offsetInfos/0/endPosOffset", "'x': expected a finite number, got inf"},
      {"a node's tangent",
       R"({"segments": [{"nodes": [[0, 0, 0], {"position": [0, 0, 9], "out_tangent": {"x": 0, "y": 1e7, "z": 0}}], "finish": 5}]})",
       "/segments/0/nodes/1/out_tangent", "'y': expected a number from -1e+06 to 1e+06, got 1e+07"},
      {"a node in object form",
       R"({"segments": [{"nodes": [[0, 0, 0], {"position": {"x": 0, "y": "nan", "z": 9}}], "finish": 5}]})",
       "/segments/0/nodes/1/position", "'y': expected a finite number, got nan"},
      {"an obstacle's position",
       head +
           R"("zones": [{"at": 5, "obstacle": {"instance": "obstacles/post", "position": {"x": "nan", "y": 0, "z": 0}}}]}]})",
       "/segments/0/zones/0/obstacle/position", "'x': expected a finite number, got nan"},
      {"a camera's field of view", head + R"("zones": [{"at": 5, "camera": {"fov": 1e9}}]}]})",
       "/segments/0/zones/0/camera/fov", "expected a number from -1e+06 to 1e+06, got 1e+09"},
      {"the finish", R"({"segments": [{"piece": "straight", "finish": "inf"}]})",
       "/segments/0/finish", "expected a finite number, got inf"},
      {"a profile point", head + R"("profile": [[0, 0], ["nan", 0]]}]})", "/segments/0/profile/1",
       "[0]: expected a finite number, got nan"},
      {"too many profile points", head + R"("profile": [)" + repeat(257, "[0, 0]") + "]}]}",
       "/segments/0/profile", "expected at most 256 profile points, got 257"},
      {"too many zones", head + R"("zones": [)" + zones + "]}]}", "/segments/0/zones",
       "expected at most 1000 zones in a segment, got 1001"},
      {"too many segments", R"({"segments": [)" + repeat(1001, R"({"piece": "straight"})") + "]}",
       "/segments", "expected at most 1000 segments, got 1001"},
      {"a track too long to race",
       R"({"segments": [{"nodes": [[0, 0, 0], [0, 0, 60000]]}, {"nodes": [[0, 0, 0], [0, 0, 60000]], "finish": 5}]})",
       "/segments/1",
       "the track is 120000 long by the end of this segment; a track is at most 100000"},
  };
  int n = 0;
  // Same procedure as for the bad files above: a new name per case, then exactly one new error,
  // compared in full.
  for (const Case& c : cases) {
    const std::string name = "huge" + std::to_string(n++);
    const std::string file = track(name, c.json);
    const size_t before = library->errors().size();
    EXPECT_EQ(library->get("tracks/" + name), nullptr) << c.what;
    const std::vector<eng::DataError> found(
        library->errors().begin() + static_cast<std::ptrdiff_t>(before), library->errors().end());
    ASSERT_EQ(found.size(), 1u) << c.what << "\n" << errors();
    EXPECT_EQ(found[0], (eng::DataError{file, c.path, c.message})) << c.what << "\n"
                                                                   << eng::to_string(found[0]);
  }

  // A piece is held to the same: its own file is named.
  const std::string bad = piece("wild", R"({"nodes": [[0, 0, 0], [0, 0, 50], [0, 0, 1e300]]})");
  track("wild", R"({"segments": [{"piece": "wild", "finish": 10}]})");
  EXPECT_EQ(library->get("tracks/wild"), nullptr);
  // Looks for the piece's error inside the joined text and does not count errors, because the
  // track using the piece may report as well. The "[2]" is the index of the bad number within the
  // node's list.
  EXPECT_NE(
      errors().find(bad + ":/nodes/2: [2]: expected a number from -1e+06 to 1e+06, got 1e+300"),
      std::string::npos)
      << errors();
}

// One piece file is used plain by track a, and mirrored, renamed and with extra zones by track b.
// What b changes must not show in a.
TEST_F(Content, ASharedPieceServesTwoTracks) {
  // Turns towards positive x, and its last node has both a tangent and a twist, so mirroring has
  // something to flip in each. The camera is written as a bare preset name, the short form of the
  // object used in kTiny.
  const std::string bend = piece("bend", R"({
    "name": "Bend",
    "nodes": [[0, 0, 0], [0, 0, 20], {"position": [20, 0, 40], "out_tangent": {"x": 20, "y": 0, "z": 0}, "up_twist": 6}],
    "zones": [{"at": 10, "name": "Bend Camera", "camera": "low"}]
  })");
  piece("straight", kStraight);
  track("a", R"({"segments": [{"piece": "bend"}, {"piece": "straight", "finish": 60}]})");
  // The track's own zones at 5 and 30 lie on either side of the piece's zone at 10, which makes
  // the merged order differ from simply appending one list to the other.
  track("b", R"({"camera": "low", "segments": [
    {"piece": "bend", "name": "Left Bend", "mirror": true, "zones": [{"at": 5, "name": "Early"}, {"at": 30, "name": "Late"}]},
    {"piece": "straight", "finish": 60}]})");
  eng::Object* a = library->get("tracks/a");
  eng::Object* b = library->get("tracks/b");
  ASSERT_TRUE(a && b) << errors();

  // The piece itself is one segment object, loaded once for both.
  eng::Object* alone = library->get("track/segments/bend");
  ASSERT_NE(alone, nullptr);
  EXPECT_NE(alone->get<eng::Spline>(), nullptr);
  EXPECT_EQ(library->path_of("track/segments/bend"), bend);

  EXPECT_EQ(ChildNames(a->child(0)->find_child("ObstaclesParent")), Names{"Bend Camera"});
  EXPECT_EQ(ChildNames(b->child(0)->find_child("ObstaclesParent")),
            (Names{"Early", "Bend Camera", "Late"}))
      << "a track's zones merge with the piece's by distance";
  EXPECT_EQ(b->child(0)->name(), "Left Bend");

  // Mirrored: the nodes, their tangents and their roll flip; the end turns the other way.
  eng::Object* endA = a->child(0)->find_child("NodesParent")->child(2);
  eng::Object* endB = b->child(0)->find_child("NodesParent")->child(2);
  EXPECT_EQ(endA->local_position(), eng::vec3(20, 0, 40));
  // Mirroring negates x and leaves y and z, so (20, 0, 40) becomes (-20, 0, 40).
  EXPECT_EQ(endB->local_position(), eng::vec3(-20, 0, 40));
  EXPECT_EQ(endB->get<eng::SplineNode>()->out_tangent, eng::vec3(-20, 0, 0));
  EXPECT_EQ(endB->get<eng::SplineNode>()->up_twist, -6.0f);
  // Only the side matters here. The exact direction depends on how the curve is evaluated, so the
  // marker's forward is held to a clear sign in x.
  EXPECT_GT(endA->child(0)->forward().x, 0.5f);
  EXPECT_LT(endB->child(0)->forward().x, -0.5f);

  // A zone naming no camera takes its track's default.
  auto fov = [](eng::Object* zone) {
    return zone->find_child("TargetCameraTr")->get<eng::Camera>()->field_of_view;
  };
  // Early names no camera and gets the "low" of track b. Bend Camera names "low" itself, so it has
  // the same 50 in track a, which sets no default.
  EXPECT_EQ(fov(b->child(0)->find_child("ObstaclesParent/Early")), 50.0f);
  EXPECT_EQ(fov(a->child(0)->find_child("ObstaclesParent/Bend Camera")), 50.0f);

  // The source is the parsed form of the track after its pieces are merged in. Each zone in it
  // remembers the file and JSON path it was written at.
  const TrackSource* source = files->Source("tracks/b");
  ASSERT_NE(source, nullptr);
  ASSERT_EQ(source->segments.size(), 2u);
  EXPECT_EQ(source->segments[0].piece, "bend");
  ASSERT_EQ(source->segments[0].zones.size(), 3u);
  EXPECT_EQ(source->segments[0].zones[1].file, bend) << "a piece's zone is the piece file's";
  // Index 1 is the zone's place in the merged list, but the path counts within the piece's own
  // file, where it is the first zone.
  EXPECT_EQ(source->segments[0].zones[1].jsonPath, "/zones/0");
  // Late is third after merging but second in the track's own list, hence index 1 in the path.
  EXPECT_EQ(source->segments[0].zones[2].jsonPath, "/segments/0/zones/1");
}

// Two tracks share a piece with one mistake. The mistake is reported once, and each track then
// adds only a pointer to the piece's file.
TEST_F(Content, ABrokenPieceIsReportedOnceInItsOwnFile) {
  const std::string bad =
      piece("bad", R"({"nodes": [[0, 0, 0], [0, 0, 10]], "zones": [{"at": 1, "lockPersPos": 1}]})");
  track("a", R"({"segments": [{"piece": "bad", "finish": 5}]})");
  const std::string b = track("b", R"({"segments": [{"piece": "bad", "finish": 5}]})");
  EXPECT_EQ(library->get("tracks/a"), nullptr);
  EXPECT_EQ(library->get("tracks/b"), nullptr);
  const std::string see =
      "segment piece: template 'track/segments/bad' has errors (see " + bad + ")";
  // One error from the piece and one from each track. A fourth would mean that the piece was read
  // and reported again for the second track.
  ASSERT_EQ(library->errors().size(), 3u) << errors();
  // The piece's error comes first because the piece is loaded while track a is still being read.
  EXPECT_EQ(library->errors()[0].file, bad);
  EXPECT_EQ(library->errors()[0].json_path, "/zones/0/lockPersPos");
  EXPECT_EQ(library->errors()[2], (eng::DataError{b, "/segments/0/piece", see}));
}

}  // namespace
