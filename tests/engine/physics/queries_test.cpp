// Queries: ray casts (nearest, all), sphere casts and sphere overlaps; layer masks, triggers,
// disabled and inactive colliders, poses as they are at the call; and the colliders' own closest
// point and bounds.
#include <gtest/gtest.h>

#include <cmath>

#include "physics_fixture.h"

namespace eng::test {
namespace {

class QueryTest : public PhysicsTest {};

TEST_F(QueryTest, RayCastFindsTheNearestHitOnTheScaledTurnedShape) {
  // A unit box on an object scaled (1, 2, 3) and turned a quarter about Y: 3 wide along world X.
  BoxCollider* turned = box("Turned", {0, 0, 0});
  turned->object()->set_local_scale({1, 2, 3});
  turned->object()->set_rotation(from_euler(0, 90, 0));
  box("Behind", {-5, 0, 0});

  RaycastHit hit;
  ASSERT_TRUE(phys.ray_cast({10, 0, 0}, {-2, 0, 0}, 20.0f, hit));
  EXPECT_EQ(hit.collider, turned);
  EXPECT_EQ(hit.object(), turned->object());
  EXPECT_NEAR(hit.distance, 8.5f, 1e-4f);
  expect_near(hit.point, {1.5f, 0, 0}, 1e-4f);
  expect_near(hit.normal, {1, 0, 0}, 1e-4f);
  ASSERT_TRUE(phys.ray_cast({0, 10, 0}, {0, -1, 0}, 20.0f, hit));
  EXPECT_NEAR(hit.point.y, 1.0f, 1e-4f);

  EXPECT_FALSE(phys.ray_cast({10, 0, 0}, {-1, 0, 0}, 8.0f, hit)) << "too short";
  EXPECT_FALSE(phys.ray_cast({10, 0, 0}, {0, 0, 0}, 20.0f, hit)) << "no direction";
  EXPECT_FALSE(phys.ray_cast({10, 0, 0}, {1, 0, 0}, 20.0f, hit)) << "pointing away";
}

// A trigger blade on layer 8 floats above solid ground on layer 9; each mask finds what it names.
TEST_F(QueryTest, LayerMasksPickWhatRaysAndSphereCastsHit) {
  BoxCollider* b = blade("Blade", {0, 2, 0});
  BoxCollider* ground = box("Ground", {0, 0, 0}, {10, 1, 10});
  ground->object()->set_layer(9);
  struct Case {
    uint32_t mask;
    Collider* expected;
  };
  const Case cases[] = {
      {~0u, b},           {1u << 8, b},  {1u << 9, ground}, {(1u << 8) | (1u << 9), b},
      {1u << 3, nullptr}, {0u, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mask " << c.mask);
    RaycastHit ray, sweep;
    const bool ray_hit = phys.ray_cast({0, 10, 0}, {0, -1, 0}, 20.0f, ray, c.mask);
    const bool sweep_hit = phys.sphere_cast({0, 10, 0}, 0.25f, {0, -1, 0}, 20.0f, sweep, c.mask);
    EXPECT_EQ(ray_hit, c.expected != nullptr);
    EXPECT_EQ(sweep_hit, c.expected != nullptr);
    if (c.expected) {
      EXPECT_EQ(ray.collider, c.expected);
      EXPECT_EQ(sweep.collider, c.expected);
      EXPECT_NEAR(sweep.distance, ray.distance - 0.25f, 1e-3f)
          << "the sphere's centre stops a radius short";
    }
  }
}

TEST_F(QueryTest, DisabledAndInactiveCollidersAreNeverHit) {
  Object* parent = object("Parent", {0, 0, 0});
  BoxCollider* near = box("Near", {0, 3, 0}, vec3(1.0f), parent);
  BoxCollider* far = box("Far", {0, 0, 0});
  auto first_hit = [&]() -> Collider* {
    RaycastHit hit;
    return phys.ray_cast({0, 10, 0}, {0, -1, 0}, 20.0f, hit) ? hit.collider : nullptr;
  };
  ASSERT_EQ(first_hit(), near);
  near->set_enabled(false);
  EXPECT_EQ(first_hit(), far);
  near->set_enabled(true);
  EXPECT_EQ(first_hit(), near);
  near->object()->set_active(false);
  EXPECT_EQ(first_hit(), far);
  near->object()->set_active(true);
  parent->set_active(false);
  EXPECT_EQ(first_hit(), far);
  EXPECT_TRUE(phys.overlap_sphere({0, 3, 0}, 0.2f).empty());
  parent->set_active(true);
  EXPECT_EQ(first_hit(), near);
  w.destroy(parent);
  steps(1);
  EXPECT_EQ(first_hit(), far);
}

TEST_F(QueryTest, QueriesSeeObjectsWhereTheyAreNow) {
  BoxCollider* b = box("Box", {0, 0, 0});
  steps(1);
  // Moved and grown after the last step, and another added since: all seen at once.
  b->object()->set_position({5, 0, 0});
  b->size = {1, 4, 1};
  box("New", {-5, 0, 0});
  RaycastHit hit;
  ASSERT_TRUE(phys.ray_cast({5, 10, 0}, {0, -1, 0}, 20.0f, hit));
  EXPECT_EQ(hit.collider, b);
  EXPECT_NEAR(hit.point.y, 2.0f, 1e-4f);
  ASSERT_TRUE(phys.ray_cast({-5, 10, 0}, {0, -1, 0}, 20.0f, hit));
  EXPECT_EQ(hit.object()->name(), "New");
  EXPECT_FALSE(phys.ray_cast({0, 10, 0}, {0, -1, 0}, 20.0f, hit));
}

TEST_F(QueryTest, RayCastAllReportsEachColliderOnceNearestFirst) {
  blade("Top", {0, 6, 0});
  box("Middle", {0, 3, 0});
  box("Bottom", {0, 0, 0});
  box("Aside", {3, 3, 0});
  const std::vector<RaycastHit> hits = phys.ray_cast_all({0, 10, 0}, {0, -1, 0}, 20.0f);
  ASSERT_EQ(hits.size(), 3u);
  EXPECT_EQ(hits[0].object()->name(), "Top");
  EXPECT_EQ(hits[1].object()->name(), "Middle");
  EXPECT_EQ(hits[2].object()->name(), "Bottom");
  EXPECT_NEAR(hits[1].distance, 6.5f, 1e-4f);
  EXPECT_EQ(phys.ray_cast_all({0, 10, 0}, {0, -1, 0}, 20.0f, ~(1u << 8)).size(), 2u);
}

TEST_F(QueryTest, AQueryStartingInsideAShapeDoesNotReportIt) {
  box("Around", {0, 0, 0}, {4, 4, 4});
  box("Below", {0, -5, 0});
  RaycastHit hit;
  ASSERT_TRUE(phys.ray_cast({0, 0, 0}, {0, -1, 0}, 20.0f, hit));
  EXPECT_EQ(hit.object()->name(), "Below");
  // A sphere already cutting through the top face, and one wholly inside.
  for (const vec3& from : {vec3(0, 2.2f, 0), vec3(0, 0, 0)}) {
    ASSERT_TRUE(phys.sphere_cast(from, 0.5f, {0, -1, 0}, 20.0f, hit));
    EXPECT_EQ(hit.object()->name(), "Below");
  }
}

TEST_F(QueryTest, SphereCastsAreAsWideAsTheirRadius) {
  box("Pole", {0, 0, 0}, {0.2f, 10, 0.2f});
  RaycastHit hit;
  // Passing 0.6 beside the pole's axis: 0.5 from its face.
  EXPECT_FALSE(phys.sphere_cast({-5, 0, 0.6f}, 0.45f, {1, 0, 0}, 10.0f, hit));
  ASSERT_TRUE(phys.sphere_cast({-5, 0, 0.6f}, 0.55f, {1, 0, 0}, 10.0f, hit));
  EXPECT_EQ(hit.object()->name(), "Pole");
  // It first touches the pole's near edge (x = -0.1, z = 0.1), with its centre that radius away:
  // at x = -0.1 - sqrt(0.55^2 - 0.5^2). Box edges are rounded by a few millimetres.
  EXPECT_NEAR(hit.distance, 5.0f - 0.1f - std::sqrt(0.55f * 0.55f - 0.25f), 0.02f);
  EXPECT_NEAR(hit.point.z, 0.1f, 5e-3f);
}

TEST_F(QueryTest, OverlapSphereListsTouchedCollidersInCreationOrder) {
  BoxCollider* first_made = box("First", {1, 0, 0});
  BoxCollider* second_made = blade("Second", {-1, 0, 0});
  box("Corner", {1.1f, 1.1f, 0});  // its box reaches the sphere's bounds, its shape does not
  EXPECT_EQ(phys.overlap_sphere({0, 0, 0}, 0.75f),
            (std::vector<Collider*>{first_made, second_made}));
  EXPECT_EQ(phys.overlap_sphere({0, 0, 0}, 0.75f, 1u << 8), (std::vector<Collider*>{second_made}));
  EXPECT_TRUE(phys.overlap_sphere({0, 0, 0}, 0.4f).empty());
}

TEST_F(QueryTest, ClosestPointAndBoundsFollowTheShapeInTheWorld) {
  BoxCollider* b = box("Box", {10, 0, 0});
  b->object()->set_local_scale({2, 2, 2});
  b->object()->set_rotation(from_euler(0, 45, 0));
  b->center = {0, 1, 0};
  auto* sphere = object("Sphere", {0, 10, 0})->add<SphereCollider>();
  sphere->object()->set_local_scale({1, 3, 2});  // the largest factor scales a sphere
  auto* capsule = object("Capsule", {0, -10, 0})->add<CapsuleCollider>();
  capsule->direction = 0;
  capsule->height = 4.0f;
  capsule->radius = 0.5f;

  const float diag = std::sqrt(2.0f);
  struct Case {
    const char* name;
    Collider* c;
    vec3 query, expected;
  };
  const Case cases[] = {
      {"above the box", b, {10, 10, 0}, {10, 3, 0}},
      {"beside the box, past a corner", b, {20, 2, 0}, {10 + diag, 2, 0}},
      {"inside the box", b, {10, 2.5f, 0}, {10, 2.5f, 0}},
      {"beside the sphere", sphere, {5, 10, 0}, {1.5f, 10, 0}},
      {"past the capsule's end", capsule, {10, -10, 0}, {2, -10, 0}},
      {"beside the capsule's middle", capsule, {1, -5, 0}, {1, -9.5f, 0}},
      {"inside the capsule", capsule, {1.2f, -10.1f, 0}, {1.2f, -10.1f, 0}},
  };
  for (const Case& c : cases) expect_near(c.c->closest_point(c.query), c.expected, 1e-4f, c.name);

  const Bounds bb = b->bounds();
  expect_near(bb.center, {10, 2, 0}, 1e-4f, "box centre");
  expect_near(bb.extents, {diag, 1, diag}, 1e-4f, "box extents");
  expect_near(capsule->bounds().extents, {2, 0.5f, 0.5f}, 1e-4f, "capsule extents");
  expect_near(sphere->bounds().extents, {1.5f, 1.5f, 1.5f}, 1e-4f, "sphere extents");
}

}  // namespace
}  // namespace eng::test
