// Mesh colliders: the MeshFilter's mesh and rebuilding when it changes, front faces only, convex
// hulls on dynamic bodies; the road profile's ground collider on a spline segment; and the physics
// types as data.
#include <gtest/gtest.h>

#include "engine/data/instantiate.h"
#include "engine/data/templates.h"
#include "engine/data/type_registry.h"
#include "engine/mesh/mesh_renderer.h"
#include "engine/mesh/register.h"
#include "engine/physics/register.h"
#include "engine/spline/register.h"
#include "engine/spline/spline.h"
#include "engine/spline/spline_mesh.h"
#include "engine/spline/spline_node.h"
#include "physics_fixture.h"

namespace eng::test {
namespace {

// A 4 x 4 square at height y, facing up.
std::shared_ptr<Mesh> floor_mesh(float y) {
  auto m = std::make_shared<Mesh>("Floor");
  m->vertices = {{-2, y, -2}, {2, y, -2}, {2, y, 2}, {-2, y, 2}};
  m->set_triangles({0, 2, 1, 0, 3, 2});
  m->recalculate_bounds();
  return m;
}

// The eight corners of a cube of edge 1 around the origin.
std::shared_ptr<Mesh> cube_mesh() {
  auto m = std::make_shared<Mesh>("Cube");
  for (int i = 0; i < 8; ++i)
    m->vertices.push_back({i & 1 ? 0.5f : -0.5f, i & 2 ? 0.5f : -0.5f, i & 4 ? 0.5f : -0.5f});
  m->recalculate_bounds();
  return m;
}

class MeshColliderTest : public PhysicsTest {
 protected:
  // Height of the first hit straight down through (x, z), or -100 for none.
  float ground_at(float x, float z, uint32_t mask = ~0u) {
    RaycastHit hit;
    return phys.ray_cast({x, 50, z}, {0, -1, 0}, 100.0f, hit, mask) ? hit.point.y : -100.0f;
  }
};

TEST_F(MeshColliderTest, FollowsTheMeshFilterAsItsMeshChanges) {
  Object* o = object("Floor", {0, 0, 0});
  auto* filter = o->add<MeshFilter>();
  filter->mesh = floor_mesh(1.0f);
  auto* collider = o->add<MeshCollider>();
  EXPECT_EQ(collider->source_mesh(), filter->mesh);
  EXPECT_NEAR(ground_at(0, 0), 1.0f, 1e-4f);
  EXPECT_EQ(ground_at(3, 0), -100.0f);

  // Rewritten in place, same pointer and vertex count, as the spline mesh does.
  for (vec3& v : filter->mesh->vertices) v.y = 2.0f;
  filter->mesh->recalculate_bounds();
  EXPECT_NEAR(ground_at(0, 0), 2.0f, 1e-4f);

  // Another mesh on the filter; then the object's scale, which the vertices take.
  filter->mesh = floor_mesh(3.0f);
  EXPECT_NEAR(ground_at(0, 0), 3.0f, 1e-4f);
  o->set_local_scale({2, 2, 2});
  EXPECT_NEAR(ground_at(3.5f, 0), 6.0f, 1e-4f);

  // A mesh set on the collider wins over the filter's; none at all leaves nothing to hit.
  collider->mesh = floor_mesh(-1.0f);
  EXPECT_NEAR(ground_at(0, 0), -2.0f, 1e-4f);
  collider->mesh = nullptr;
  filter->mesh = nullptr;
  EXPECT_EQ(ground_at(0, 0), -100.0f);
}

TEST_F(MeshColliderTest, TrianglesAreHitFromTheirFrontOnly) {
  Object* o = object("Floor", {0, 0, 0});
  o->add<MeshCollider>()->mesh = floor_mesh(0.0f);
  RaycastHit hit;
  ASSERT_TRUE(phys.ray_cast({0, 5, 0}, {0, -1, 0}, 10.0f, hit));
  expect_near(hit.normal, {0, 1, 0}, 1e-4f);
  EXPECT_FALSE(phys.ray_cast({0, -5, 0}, {0, 1, 0}, 10.0f, hit));
  // Mirrored by a negative scale, the floor still faces up.
  o->set_local_scale({-1, 1, 1});
  EXPECT_TRUE(phys.ray_cast({0, 5, 0}, {0, -1, 0}, 10.0f, hit));
}

TEST_F(MeshColliderTest, AConvexHullOnADynamicBodyLandsOnAMeshGround) {
  object("Ground", {0, 0, 0})->add<MeshCollider>()->mesh = floor_mesh(0.0f);
  Object* piece = object("Piece", {0, 2, 0});
  auto* hull = piece->add<MeshCollider>();
  hull->mesh = cube_mesh();
  hull->convex = true;
  piece->add<Rigidbody>();
  ContactLog* log = log_on(piece);
  steps(100);
  EXPECT_NEAR(piece->position().y, 0.5f, 0.03f)
      << "resting on the floor (hulls have a thin margin)";
  EXPECT_EQ(log->count("collision-enter"), 1);
  expect_near(hull->bounds().extents, vec3(0.5f), 0.01f);
}

// The road profile from the game's content, swept along a climbing spline: every point of the road
// top is hit from above by a ground ray, at the spline's height.
TEST(MeshColliderContent, TheRoadProfileGivesASegmentAGroundColliderOnLayer9) {
  World w;
  TypeRegistry types;
  register_spline_types(types);
  register_mesh_types(types);
  register_physics_types(types);
  TemplateLibrary library(w, types, std::string(HOLDRUN_SOURCE_DIR) + "/content");
  Object* tpl = library.get("track/profiles/road");
  for (const DataError& e : library.errors()) ADD_FAILURE() << to_string(e);
  ASSERT_NE(tpl, nullptr);

  Object* road = instantiate(tpl);
  EXPECT_EQ(road->layer(), 9);
  auto* spline = road->add<Spline>();
  Object* nodes = w.create_object("NodesParent", road);
  const vec3 points[] = {{0, 0, 0}, {0, 0, 25}, {0, 4, 50}, {5, 8, 75}};
  for (const vec3& p : points) {
    Object* n = w.create_object("Node", nodes);
    n->set_local_position(p);
    n->add<SplineNode>();
  }
  spline->rebuild();
  road->get<SplineMesh>()->rebuild();

  PhysicsWorld& phys = physics(w);
  for (float d : {1.0f, 30.0f, 52.0f, 70.0f}) {
    SCOPED_TRACE(d);
    const SplineSample s = spline->evaluate_distance(d);
    for (float lateral : {-3.0f, 0.0f, 3.0f}) {
      const vec3 above = s.position + s.right() * lateral + vec3(0, 20, 0);
      RaycastHit hit;
      ASSERT_TRUE(phys.ray_cast(above, {0, -1, 0}, 25.0f, hit, 1u << 9));
      EXPECT_EQ(hit.object(), road);
      EXPECT_NE(dynamic_cast<MeshCollider*>(hit.collider), nullptr);
      // The top is flat across, so off the centre line the height only follows the spline's
      // slope along the way (small here).
      EXPECT_NEAR(hit.point.y, s.position.y, lateral == 0.0f ? 0.02f : 0.1f);
      EXPECT_GT(hit.normal.y, 0.9f);
      EXPECT_FALSE(phys.ray_cast(above, {0, -1, 0}, 25.0f, hit, ~(1u << 9)));
    }
    // Beside the road: the sides face outwards, so a ray down past the edge finds nothing.
    RaycastHit hit;
    EXPECT_FALSE(phys.ray_cast(s.position + s.right() * 4.0f + vec3(0, 20, 0), {0, -1, 0}, 25.0f,
                               hit, 1u << 9));
  }
}

TEST(MeshColliderContent, PhysicsTypesHaveSoundFieldLists) {
  TypeRegistry types;
  register_physics_types(types);
  for (const char* name :
       {"SphereCollider", "BoxCollider", "CapsuleCollider", "MeshCollider", "Rigidbody"})
    EXPECT_TRUE(types.contains(name)) << name;
  for (const DataError& e : find_component_type_errors(types)) ADD_FAILURE() << to_string(e);
}

}  // namespace
}  // namespace eng::test
