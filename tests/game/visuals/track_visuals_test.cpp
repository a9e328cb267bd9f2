// The level's decoration on small scenes made in code: terrain tiles, fog layers, the guide line
// and the path lines along a track, and the small followers (sky, light point, facing labels, face
// projector). No drawing: the tests read the meshes, points, gradients and material values.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/math/noise.h"
#include "engine/mesh/material.h"
#include "engine/mesh/mesh.h"
#include "engine/mesh/mesh_renderer.h"
#include "engine/render/camera.h"
#include "engine/render/decal_projector.h"
#include "engine/render/line_renderer.h"
#include "engine/spline/spline.h"
#include "engine/spline/spline_follower.h"
#include "engine/spline/spline_node.h"
#include "game/runner/PersScript.h"
#include "game/track/EnvironmentMesh.h"
#include "game/track/FogCube.h"
#include "game/track/LightPositionSetter.h"
#include "game/track/LockAtUI.h"
#include "game/track/PathRendererScript.h"
#include "game/track/ProjectorPosSetter.h"
#include "game/track/Sky.h"
#include "game/track/TerrainGenerator.h"
#include "game/track/TerrainParentScript.h"
#include "game/track/TrackGFXCreator.h"
#include "game/track/TrackParentScript.h"

namespace {

// Builds small scenes in a fresh world for each test, runs a few fixed frames and compares
// positions, mesh data, gradient keys and material values with numbers worked out by hand. Visuals
// supplies the world and the builders for splines, runners and terrain; GuideLine and PathLines
// add the wired component that their tests drive. Where start-up depends on settings, the
// component goes on an inactive object, gets its fields and is activated last. The material
// library and the static runner and track pointers are not part of the world, so they are cleared
// separately.
constexpr float kFrame = 1.0f / 60.0f;
constexpr float kTolerance = 1e-4f;

// Each axis is checked on its own with an absolute tolerance, so a failure shows which coordinate
// is off.
void ExpectNear(const eng::vec3& a, const eng::vec3& b, const std::string& what = {}) {
  EXPECT_NEAR(a.x, b.x, kTolerance) << what;
  EXPECT_NEAR(a.y, b.y, kTolerance) << what;
  EXPECT_NEAR(a.z, b.z, kTolerance) << what;
}

struct Visuals : ::testing::Test {
  eng::World w;

  void SetUp() override {
    // One physics step per frame, so hooks on the physics step run once a frame.
    w.time().set_fixed_delta_time(kFrame);
  }
  // The material library is shared by the whole process, so a material added by one test would
  // otherwise still be found by name in the next.
  void TearDown() override { eng::materials().clear(); }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) w.frame(kFrame);
  }
  // A straight spline from `from` along +Z, `length` long.
  eng::Spline* StraightSpline(const std::string& name, eng::vec3 from, float length) {
    // The first node stays at the object's origin and the second sits `length` along local Z, so
    // the spline runs from `from` to `from` plus length: z 100 with length 40 ends at 140.
    // rebuild() comes last, when the nodes and the object have their final places.
    eng::Object* o = w.create_object(name);
    auto* spline = o->add<eng::Spline>();
    eng::Object* nodes = w.create_object("NodesParent", o);
    w.create_object("Node0", nodes)->add<eng::SplineNode>();
    eng::Object* end = w.create_object("Node1", nodes);
    end->set_local_position({0.0f, 0.0f, length});
    end->add<eng::SplineNode>();
    o->set_position(from);
    spline->rebuild();
    return spline;
  }
  // A runner that stays inert: only its distances are read.
  PersScript* Runner(float trackLength, float thisDistance) {
    eng::Object* o = w.create_object("Runner");
    o->set_active(false);
    auto* pers = o->add<PersScript>();
    pers->trackLength = trackLength;
    pers->thisDistance = thisDistance;
    return pers;
  }
  // The object is returned inactive. Its tiles are made as soon as it is activated, without
  // waiting for a frame, so a test sets further fields such as terrainAngle first. A tile has
  // xSize quads a side, 2 units each.
  TerrainParentScript* Terrain(int xSize, int tiles, float maxHeight) {
    eng::Object* o = w.create_object("Terrain");
    o->set_active(false);
    auto* t = o->add<TerrainParentScript>();
    t->xSize = xSize;
    t->generatorsCount = tiles;
    t->interVerticesDistance = 2.0f;
    t->maxHeight = maxHeight;
    t->xNoiseScaler = 3.0f;
    t->zNoiseScaler = 2.0f;
    return t;
  }
};

TEST_F(Visuals, TerrainTilesAreNoiseGridsLaidEndToEnd) {
  TerrainParentScript* terrain = Terrain(10, 2, 5.0f);
  terrain->terrainAngle = 15.0f;
  terrain->object()->set_active(true);

  eng::Object* parent = terrain->object();
  ASSERT_EQ(parent->child_count(), 2u);
  EXPECT_EQ(parent->child(0)->name(), "0");
  EXPECT_EQ(parent->child(1)->name(), "1");
  ExpectNear(parent->child(1)->local_position(), {0.0f, 0.0f, 20.0f},
             "second tile one tile length on");
  // A quaternion and its negative are the same rotation, so only the size of the dot product
  // counts; 1 means equal.
  const eng::quat tilt = eng::angle_axis(15.0f, {1.0f, 0.0f, 0.0f});
  EXPECT_NEAR(std::abs(glm::dot(parent->local_rotation(), tilt)), 1.0f, kTolerance);

  const eng::Mesh& first = *parent->child(0)->get<TerrainGenerator>()->mesh;
  EXPECT_EQ(first.name, "Procedural Grid");
  // Ten quads a side need 11 x 11 = 121 vertices, and 100 quads of two triangles give 600 indices.
  EXPECT_EQ(first.vertex_count(), 121u);
  EXPECT_EQ(first.triangles().size(), 600u);
  EXPECT_EQ(parent->child(0)->get<eng::MeshFilter>()->mesh.get(), &first);
  const std::vector<uint32_t> indices = first.triangles();
  const std::vector<uint32_t> quad(indices.begin(), indices.begin() + 6);
  // A row holds 11 vertices, so vertex 11 lies directly beyond vertex 0. The order 0, 11, 1 makes
  // the triangle face up.
  EXPECT_EQ(quad, (std::vector<uint32_t>{0, 11, 1, 1, 11, 12}));

  // Row a = 3, column i = 7 of the second tile: x centred, valleys downwards, noise shifted by
  // one tile's worth of z.
  const eng::Mesh& second = *parent->child(1)->get<TerrainGenerator>()->mesh;
  // This is vertex 40. Its x is 7 * 2 less half the tile's width of 20, which gives 4, and its z
  // is 3 * 2 = 6, measured within the tile. The noise is read at (2.1, 2.6), where the 2 added to
  // z is the second tile's shift.
  const size_t v = 3 * 11 + 7;
  ExpectNear(second.vertices[v],
             {4.0f, -eng::perlin(0.7f * 3.0f, 0.3f * 2.0f + 2.0f) * 5.0f, 6.0f});
  EXPECT_NEAR(second.uv[v].x, 0.7f, kTolerance);
  EXPECT_NEAR(second.uv[v].y, 0.3f, kTolerance);
  EXPECT_EQ(second.tangents[v], eng::vec4(1.0f, 0.0f, 0.0f, -1.0f));

  // The last row of one tile has the heights of the first row of the next: no seam.
  for (size_t i = 0; i <= 10; ++i)
    EXPECT_FLOAT_EQ(first.vertices[10 * 11 + i].y, second.vertices[i].y) << "column " << i;
}

TEST_F(Visuals, FlatTerrainFacesUpAndAnExistingTileIsLeftAlone) {
  // A maximum height of 0 cancels the noise, so any normal that is not straight up would come from
  // the grid itself.
  TerrainParentScript* flat = Terrain(4, 1, 0.0f);
  flat->object()->set_active(true);
  for (const eng::vec3& n : flat->object()->child(0)->get<TerrainGenerator>()->mesh->normals)
    ExpectNear(n, {0.0f, 1.0f, 0.0f});

  // Three tiles are asked for, but a child already under the parent stops the generation
  // altogether: nothing is added beside it and the generator list stays empty.
  TerrainParentScript* authored = Terrain(4, 3, 1.0f);
  w.create_object("Authored tile", authored->object());
  authored->object()->set_active(true);
  EXPECT_EQ(authored->object()->child_count(), 1u);
  EXPECT_TRUE(authored->terrainGenerators.empty());
}

TEST_F(Visuals, TerrainDeveloperKeysRegenerateAndStepTheSaveCounter) {
  TerrainParentScript* terrain = Terrain(4, 2, 1.0f);
  terrain->object()->set_active(true);
  // Vertex 7 is row 1, column 2 of a grid five vertices wide. Heights are the noise times
  // maxHeight, so going from 1 to 3 must triple this one. The mesh is fetched again through the
  // component afterwards, so the check holds whether it was refilled or replaced.
  const float before = terrain->object()->child(0)->get<TerrainGenerator>()->mesh->vertices[7].y;
  terrain->maxHeight = 3.0f;
  w.input().queue_key(eng::Key::T, true);
  w.input().queue_key(eng::Key::Y, true);
  Frames(1);
  EXPECT_FLOAT_EQ(terrain->object()->child(0)->get<TerrainGenerator>()->mesh->vertices[7].y,
                  before * 3.0f);
  EXPECT_EQ(terrain->saveCounter, 1);
  // The release gets a frame of its own so that the next Y counts as a new press. With two tiles
  // the counter goes 0, 1, 0.
  w.input().queue_key(eng::Key::Y, false);
  Frames(1);
  w.input().queue_key(eng::Key::Y, true);
  Frames(1);
  EXPECT_EQ(terrain->saveCounter, 0) << "wraps after the last tile";
}

TEST_F(Visuals, FogLayersStackBelowTheComponentStepApart) {
  eng::Object* layer = w.create_object("Layer");
  // The layer starts away from the stack, so the check below proves that it was moved to the
  // component's own position.
  layer->set_position({5.0f, 5.0f, 5.0f});
  eng::Object* stack = w.create_object("Fog");
  stack->set_position({1.0f, 10.0f, 2.0f});
  auto* fog = stack->add<FogCube>();
  fog->fog = layer;
  Frames(1);

  ExpectNear(layer->position(), {1.0f, 10.0f, 2.0f});
  // The 50 copies hang under the stack from the top down, 0.5 apart: the first at y 9.5, the last
  // at y -15. posY ends as the total offset, 50 * -0.5 = -25, not as a world height.
  ASSERT_EQ(stack->child_count(), 50u);
  for (size_t i = 0; i < stack->child_count(); ++i)
    ExpectNear(stack->child(i)->position(), {1.0f, 10.0f - 0.5f * static_cast<float>(i + 1), 2.0f},
               "layer " + std::to_string(i));
  EXPECT_FLOAT_EQ(fog->posY, -25.0f);
}

// The guide is wired to a 100 unit spline with a runner at 10 and a visible distance of 30, then
// left inactive. Each test can still change rewriteLine, followPlayer or the runner before
// activation starts the component.
struct GuideLine : Visuals {
  eng::LineRenderer* line = nullptr;
  TrackGFXCreator* guide = nullptr;

  void SetUp() override {
    Visuals::SetUp();
    eng::Spline* spline = StraightSpline("Segment", {0.0f, 0.0f, 0.0f}, 100.0f);
    eng::Object* o = w.create_object("Guide");
    o->set_active(false);
    auto* follower = w.create_object("Follower", o)->add<eng::SplineFollower>();
    follower->spline = spline;
    line = o->add<eng::LineRenderer>();
    guide = o->add<TrackGFXCreator>();
    // Here resolution is a number of steps along the whole spline, so 4 gives five points 25 units
    // apart. In PathRendererScript it is the distance between points.
    guide->resolution = 4;
    guide->maxVisibleDistance = 30.0f;
    guide->splineFollower = follower;
    guide->lineRenderer = line;
    guide->persScript = Runner(100.0f, 10.0f);
  }
};

TEST_F(GuideLine, IsLaidAlongTheSplineAndLitJustAheadOfTheRunner) {
  guide->object()->set_active(true);
  Frames(1);
  ASSERT_EQ(line->position_count(), 5u);
  for (size_t i = 0; i < 5; ++i)
    ExpectNear(line->positions[i], {0.0f, 0.0f, 25.0f * static_cast<float>(i)});

  const eng::Gradient& g = line->color_gradient;
  ASSERT_EQ(g.alpha_keys().size(), 3u);
  // Key times are fractions of the line's length. The runner at 10 of 100 gives 0.1, the visible
  // distance of 30 ends the light at 0.4, and the peak lies at 0.2, 10 units ahead of the runner.
  EXPECT_NEAR(g.alpha_keys()[0].time, 0.1f, kTolerance);
  EXPECT_NEAR(g.alpha_keys()[1].time, 0.2f, kTolerance);
  EXPECT_NEAR(g.alpha_keys()[2].time, 0.4f, kTolerance);
  const struct {
    float t, alpha;
  } samples[] = {{0.05f, 0.0f}, {0.1f, 0.0f}, {0.15f, 0.5f}, {0.2f, 1.0f},
                 {0.3f, 0.5f},  {0.4f, 0.0f}, {0.9f, 0.0f}};
  // Alpha is linear between keys, hence 0.5 at 0.15 and 0.3. Outside the first and last key it
  // keeps their value of 0, so the line is dark behind the runner and far ahead.
  for (const auto& s : samples) EXPECT_NEAR(g.evaluate(s.t).a, s.alpha, kTolerance) << "t " << s.t;
  // Setting alpha to 1 takes its rounding out of the exact comparison, leaving only the colour.
  EXPECT_EQ(g.evaluate(0.2f).with_alpha(1.0f), eng::Color::white());

  // With the runner at 50 the peak moves to 0.6, and the old peak at 0.2 must be dark again, so no
  // earlier keys may remain.
  guide->persScript->thisDistance = 50.0f;
  Frames(1);
  EXPECT_NEAR(line->color_gradient.evaluate(0.6f).a, 1.0f, kTolerance);
  EXPECT_NEAR(line->color_gradient.evaluate(0.2f).a, 0.0f, kTolerance);
}

TEST_F(GuideLine, WithoutRewriteAnExistingLineIsKept) {
  guide->rewriteLine = false;
  // One point off the spline stands for an existing line. Laying the line out again would change
  // both the count and the position.
  line->positions.assign(1, eng::vec3(1.0f, 2.0f, 3.0f));
  guide->object()->set_active(true);
  Frames(2);
  ASSERT_EQ(line->position_count(), 1u);
  ExpectNear(line->positions[0], {1.0f, 2.0f, 3.0f});
}

TEST_F(GuideLine, WithoutRewriteAnEmptyLineIsStillLaidOut) {
  // With rewriteLine off, what decides is whether the line already holds points: one point was
  // enough to keep it above, none means it is laid out.
  guide->rewriteLine = false;
  guide->object()->set_active(true);
  Frames(1);
  EXPECT_EQ(line->position_count(), 5u);
}

TEST_F(GuideLine, FollowingThePlayerItIsLaidOutAgainOnEachSegmentTheRunnerEnters) {
  // Without a runner of its own the guide has to pick one up from PersScript::playerPersScript,
  // and until that is set it lays no points.
  guide->persScript = nullptr;
  guide->followPlayer = true;
  guide->object()->set_active(true);
  Frames(1);
  EXPECT_EQ(line->position_count(), 0u) << "no runner yet";

  PersScript* player = Runner(100.0f, 0.0f);
  player->splineFollower = player->object()->add<eng::SplineFollower>();
  player->splineFollower->spline = StraightSpline("First", {0.0f, 0.0f, 0.0f}, 100.0f);
  player->thisTrackIndex = 0;
  PersScript::playerPersScript = player;
  Frames(1);
  EXPECT_EQ(guide->persScript.get(), player);
  ASSERT_EQ(line->position_count(), 5u);
  ExpectNear(line->positions.back(), {0.0f, 0.0f, 100.0f});

  // Spline, length and track index change together, as on entering a new segment. The guide's own
  // follower still refers to a spline from 0 to 100, so points from 100 to 140 show that the
  // runner's spline is the one used.
  player->splineFollower->spline = StraightSpline("Second", {0.0f, 0.0f, 100.0f}, 40.0f);
  player->trackLength = 40.0f;
  player->thisTrackIndex = 1;
  Frames(1);
  ASSERT_EQ(line->position_count(), 5u);
  ExpectNear(line->positions.front(), {0.0f, 0.0f, 100.0f});
  ExpectNear(line->positions.back(), {0.0f, 0.0f, 140.0f});
  // The ratio is worked out again from the new length: 0.75 on 40 units, where 100 units gave 0.3.
  EXPECT_NEAR(guide->maxVisibleRatio, 30.0f / 40.0f, kTolerance);
  // The pointer is static and would otherwise outlive the runner, which belongs to this test's
  // world.
  PersScript::playerPersScript = nullptr;
}

// Two segments, 10 and 5 long, one after the other along +Z; points every 2 units; two lines one
// unit either side of the track.
struct PathLines : Visuals {
  TrackParentScript* track = nullptr;
  PathRendererScript* paths = nullptr;
  eng::SplineFollower* follower = nullptr;
  std::vector<eng::LineRenderer*> lines;

  void SetUp() override {
    Visuals::SetUp();
    eng::Object* trackObject = w.create_object("Track");
    // The track stays inactive, so it serves as plain data: the tests fill in its splines and
    // raise trackIsReady by hand.
    trackObject->set_active(false);
    track = trackObject->add<TrackParentScript>();
    track->splineComputers = {StraightSpline("A", {0.0f, 0.0f, 0.0f}, 10.0f),
                              StraightSpline("B", {0.0f, 0.0f, 10.0f}, 5.0f)};
    eng::Object* o = w.create_object("Paths");
    paths = o->add<PathRendererScript>();
    follower = w.create_object("Follower", o)->add<eng::SplineFollower>();
    paths->splineFollower = follower;
    paths->resolution = 2.0f;
    paths->linesOffsets = {-1.0f, 1.0f};
    for (int i = 0; i < 2; ++i) {
      lines.push_back(w.create_object("Line" + std::to_string(i), o)->add<eng::LineRenderer>());
      paths->pathRenderers.emplace_back(lines.back());
    }
  }
  void TearDown() override { TrackParentScript::trackParentScript.reset(); }
};

TEST_F(PathLines, AreLaidFromTheTrackEndBackToItsStart) {
  paths->BuildLine(track);
  // The track is 15 long, so the farthest multiple of 2 on it is 14 and the very end gets no
  // point. Index 0 is the far end, an order UpdateLine relies on when it shortens the line from
  // the back.
  const std::vector<float> distances{14, 12, 10, 8, 6, 4, 2, 0};
  EXPECT_EQ(paths->pointsDistances, distances);
  for (size_t k = 0; k < 2; ++k) {
    const float x = k == 0 ? -1.0f : 1.0f;
    ASSERT_EQ(lines[k]->position_count(), distances.size());
    for (size_t j = 0; j < distances.size(); ++j)
      ExpectNear(lines[k]->positions[j], {x, 0.0f, distances[j]}, "line " + std::to_string(k));
  }
  EXPECT_FALSE(follower->enabled());
}

// Far out the step is counted, not summed (a float sum stops moving at 1e8), and a track too long
// for the points a line may hold is laid with a wider step: the build always ends, in one pass.
TEST_F(PathLines, ATrackOfAnyLengthIsLaidInBoundedSteps) {
  // A step of 1 would need a thousand million points. The count is capped at kMaxLinePoints and
  // the step widens to the length divided by that count, so the first point lies one step short of
  // the end.
  track->splineComputers = {StraightSpline("Far", {0.0f, 0.0f, 0.0f}, 1e9f)};
  paths->resolution = 1.0f;
  paths->BuildLine(track);
  const size_t count = paths->pointsDistances.size();
  EXPECT_EQ(count, PathRendererScript::kMaxLinePoints);
  EXPECT_EQ(paths->pointsDistances.back(), 0.0f);
  // Floats near 1e9 are 64 apart, so the tolerance has to be far wider than elsewhere.
  EXPECT_NEAR(paths->pointsDistances.front(), 1e9f * (1.0f - 1.0f / static_cast<float>(count)),
              1e3f);
  // Each distance must be strictly smaller than the one before, which shows that no two neighbours
  // were rounded to the same value.
  for (size_t j = 1; j < count; ++j)
    ASSERT_GT(paths->pointsDistances[j - 1], paths->pointsDistances[j]) << j;
  EXPECT_EQ(lines[0]->position_count(), count);
}

TEST_F(PathLines, UpdateCutsTheLineAtTheRunner) {
  paths->BuildLine(track);
  const eng::vec3 runner{0.5f, 0.2f, 5.0f};
  // The count is the number of points ahead of the runner, and the nearest of them gives way to
  // the runner's position. At distance 5 the points 14, 12, 10, 8 and 6 are ahead, so the line
  // becomes 14, 12, 10, 8, runner.
  const struct {
    float distance;
    size_t count;
  } cases[] = {
      {5.0f, 5},   // the nearest point ahead is the one at 6
      {6.0f, 4},   // a point at the runner's own distance is behind it
      {-1.0f, 8},  // before the start every point is ahead
      {13.9f, 1},
  };
  // The cases share one line, which grows from four points back to eight, so each update must
  // start from the stored points and not from the last cut. With a count of 1 only the runner's
  // position is left, so there is no far end to check.
  for (const auto& c : cases) {
    paths->UpdateLine(0, c.distance, runner);
    ASSERT_EQ(lines[0]->position_count(), c.count) << "distance " << c.distance;
    ExpectNear(lines[0]->positions.back(), runner);
    if (c.count > 1) ExpectNear(lines[0]->positions.front(), {-1.0f, 0.0f, 14.0f});
  }
  // The other slot's line is untouched.
  EXPECT_EQ(lines[1]->position_count(), 8u);
}

TEST_F(PathLines, ARunnerPastTheLastPointSeesTheWholeLine) {
  paths->BuildLine(track);
  // The line is cut first so that the next call has something to restore. At 14.5 no point is
  // ahead, and the line gets back all eight points, ending at the track's start and not at the
  // runner.
  paths->UpdateLine(1, 5.0f, {0.0f, 0.0f, 5.0f});
  paths->UpdateLine(1, 14.5f, {0.0f, 0.0f, 14.5f});
  ASSERT_EQ(lines[1]->position_count(), 8u);
  ExpectNear(lines[1]->positions.back(), {1.0f, 0.0f, 0.0f});
  // Slots outside the list must be accepted and ignored. No check follows, since returning
  // normally is the result wanted.
  paths->UpdateLine(7, 1.0f, {});
  paths->UpdateLine(-1, 1.0f, {});
}

TEST_F(PathLines, BuildThemselvesOnceTheTrackIsReady) {
  // Nobody calls BuildLine here. The component finds the track through the static pointer, but
  // must wait for trackIsReady, so the first frame leaves the lines empty.
  TrackParentScript::trackParentScript = track;
  Frames(1);
  EXPECT_EQ(lines[0]->position_count(), 0u);
  track->trackIsReady = true;
  Frames(1);
  EXPECT_EQ(lines[0]->position_count(), 8u);
  EXPECT_EQ(paths->trackParentScript.get(), track);
}

TEST_F(Visuals, SkyFollowsItsObjectAfterTheUpdates) {
  eng::Object* camera = w.create_object("Camera");
  auto* sky = w.create_object("Sky")->add<Sky>();
  sky->cucumber = camera;
  // One frame must bring the sky all the way to this position, with no offset and no easing.
  camera->set_position({3.0f, 4.0f, 5.0f});
  Frames(1);
  ExpectNear(sky->object()->position(), {3.0f, 4.0f, 5.0f});
}

TEST_F(Visuals, LightPointSitsBeyondThePlayerAndReachesTheSharedBodyMaterials) {
  eng::Object* camera = w.create_object("Main Camera");
  camera->set_tag("MainCamera");
  camera->add<eng::Camera>();
  eng::Object* player = w.create_object("Player");
  // With the camera at the origin and the player at z 10, the light point goes to z 20, another 10
  // along the same line, and Offset raises it to y 1.
  player->set_position({0.0f, 0.0f, 10.0f});
  auto body = std::make_shared<eng::Material>("body", "runner");
  auto shorts = std::make_shared<eng::Material>("shorts", "runner");
  auto* skin = w.create_object("Skin")->add<eng::MeshRenderer>();
  skin->set_shared_material(0, body);
  skin->set_shared_material(1, shorts);
  auto* hand = w.create_object("Hand")->add<eng::MeshRenderer>();
  // The hand shares the body material with the skin, so both renderers depend on the same stored
  // light position.
  hand->set_shared_material(0, body);

  auto* setter = w.create_object("Light Point")->add<LightPositionSetter>();
  setter->Offset = {0.0f, 1.0f, 0.0f};
  setter->PlayerTransform = player;
  setter->Skin = skin;
  setter->LeftHand = hand;
  Frames(1);

  // CameraTransform was never set by the test; the component found the main camera itself.
  EXPECT_EQ(setter->CameraTransform.get(), camera);
  ExpectNear(setter->object()->position(), {0.0f, 1.0f, 20.0f});
  for (const auto& m : {body, shorts})
    EXPECT_EQ(m->get_vector("_LightPosVector"), eng::vec4(0.0f, 1.0f, 20.0f, 1.0f));
  // The renderer must still hold the original material. A private copy would take the light
  // position and leave the shared one unchanged.
  EXPECT_EQ(skin->shared_material(0), body.get()) << "no per-renderer copy";
}

TEST_F(Visuals, ALightPointFollowingThePlayerTakesTheRunnerOnceItExists) {
  eng::Object* camera = w.create_object("Main Camera");
  camera->set_tag("MainCamera");
  camera->add<eng::Camera>();
  auto* setter = w.create_object("Light Point")->add<LightPositionSetter>();
  setter->followPlayer = true;
  Frames(1);
  EXPECT_FALSE(setter->PlayerTransform) << "no runner yet";

  eng::Object* root = w.create_object("Runner");
  root->set_position({0.0f, 0.0f, 10.0f});
  eng::Object* body = w.create_object("Pers", root);
  // The body is inactive so that PersScript does not run; the setter needs only its references.
  body->set_active(false);
  auto* pers = body->add<PersScript>();
  auto skin = std::make_shared<eng::Material>("body", "runner");
  auto* fill = w.create_object("fill", body)->add<eng::MeshRenderer>();
  fill->set_shared_material(0, skin);
  pers->fill_SMR = fill;
  PersScript::playerPersScript = pers;
  Frames(1);
  // The setter follows the runner's root, not the "Pers" child that carries the script, and takes
  // its Skin from fill_SMR.
  EXPECT_EQ(setter->PlayerTransform.get(), root);
  EXPECT_EQ(setter->Skin.get(), fill);
  EXPECT_EQ(skin->get_vector("_LightPosVector"), eng::vec4(setter->object()->position(), 1.0f));
  PersScript::playerPersScript = nullptr;
}

TEST_F(Visuals, LabelsTurnTowardsTheCamera) {
  eng::Object* camera = w.create_object("Main Camera");
  camera->set_tag("MainCamera");
  camera->add<eng::Camera>();
  camera->set_position({0.0f, 0.0f, -10.0f});
  auto* label = w.create_object("Label")->add<LockAtUI>();
  label->object()->set_position({0.0f, 0.0f, 0.0f});
  Frames(1);
  // The label's forward axis points at the camera: towards -Z here, then towards +X once the
  // camera has moved.
  ExpectNear(label->object()->forward(), {0.0f, 0.0f, -1.0f});
  camera->set_position({10.0f, 0.0f, 0.0f});
  Frames(1);
  ExpectNear(label->object()->forward(), {1.0f, 0.0f, 0.0f});
}

TEST_F(Visuals, FaceProjectorGetsItsPositionAndCastRange) {
  auto face = std::make_shared<eng::Material>("face projector", "decal");
  // The setter refers to its material by name, so the material has to be in the library before the
  // frame runs.
  eng::materials().add(face);
  for (bool manual : {false, true}) {
    eng::Object* o = w.create_object("Face");
    o->set_position({1.0f, 2.0f, 3.0f});
    o->add<eng::DecalProjector>()->size = {1.0f, 1.0f, 7.0f};
    auto* setter = o->add<ProjectorPosSetter>();
    setter->projectorMaterial = "face projector";
    setter->SetCastRangeManually = manual;
    setter->CastRange = 2.5f;
    Frames(1);
    // Without the manual flag the range is the projector's depth, size.z = 7; with it, CastRange
    // applies. The two values differ, so one left over from the first pass could not satisfy the
    // second.
    EXPECT_FLOAT_EQ(face->get_float("_CastRange"), manual ? 2.5f : 7.0f);
    EXPECT_EQ(face->get_vector("_WorldPos"), eng::vec4(1.0f, 2.0f, 3.0f, 1.0f));
    // The first object is destroyed and a frame run before the next pass, so only one setter at a
    // time writes to the shared face material.
    w.destroy(o);
    Frames(1);
  }
}

TEST_F(Visuals, EnvironmentShapesGiveTheirFilterAMesh) {
  eng::Object* plane = w.create_object("Plane");
  plane->set_active(false);
  plane->add<eng::MeshFilter>();
  auto* shape = plane->add<EnvironmentMesh>();
  shape->size = {10.0f, 20.0f};
  shape->segments = 2;
  plane->set_active(true);
  const eng::Mesh& p = *plane->get<eng::MeshFilter>()->mesh;
  // Two segments a side give 3 x 3 vertices and 2 x 2 quads of two triangles. The second size
  // component runs along Z, so 20 becomes -10 to 10.
  EXPECT_EQ(p.vertex_count(), 9u);
  EXPECT_EQ(p.triangle_count(), 8u);
  ExpectNear(p.bounds.min(), {-5.0f, 0.0f, -10.0f});
  ExpectNear(p.bounds.max(), {5.0f, 0.0f, 10.0f});
  // Wound to face up, so the floor and the water are seen from above.
  eng::Mesh copy = p;
  // Normals are worked out again from the triangles on a copy, because stored normals could point
  // up even if the winding faced down.
  copy.recalculate_normals();
  for (const eng::vec3& n : copy.normals) ExpectNear(n, {0.0f, 1.0f, 0.0f});

  const std::shared_ptr<eng::Mesh> dome = EnvironmentMesh::MakeDome(50.0f, 8);
  for (const eng::vec3& v : dome->vertices) EXPECT_NEAR(eng::magnitude(v), 50.0f, 1e-3f);
  // Seen from the centre, the faces turn towards the viewer.
  eng::Mesh inside = *dome;
  inside.recalculate_normals();
  // The dome is centred on the origin, so a vertex is also its outward direction and a negative
  // dot product means the normal points inward. More than nine tenths must do so, which leaves
  // room for a few exceptions.
  size_t inward = 0;
  for (size_t i = 0; i < inside.vertex_count(); ++i)
    if (eng::dot(inside.normals[i], inside.vertices[i]) < 0.0f) ++inward;
  EXPECT_GT(inward, inside.vertex_count() * 9 / 10);
}

}  // namespace
