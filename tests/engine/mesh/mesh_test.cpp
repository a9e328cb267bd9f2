// Mesh data: smooth normals, UV tangents with their handedness, bounds and counts.
#include <gtest/gtest.h>

#include "engine/mesh/mesh.h"

namespace eng::test {
namespace {

void expect_near(const vec3& a, const vec3& b, float tol, const std::string& what = "") {
  EXPECT_NEAR(a.x, b.x, tol) << what;
  EXPECT_NEAR(a.y, b.y, tol) << what;
  EXPECT_NEAR(a.z, b.z, tol) << what;
}

// A 2 x 2 quad on the ground (y = 0), wound to face up, u along +x and v along +z.
Mesh flat_quad() {
  Mesh m("quad");
  m.vertices = {{0, 0, 0}, {2, 0, 0}, {0, 0, 2}, {2, 0, 2}};
  m.uv = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
  m.set_triangles({0, 2, 1, 1, 2, 3});
  return m;
}

TEST(Mesh, NormalsOfAFlatQuadFaceItsWindingSide) {
  Mesh m = flat_quad();
  m.recalculate_normals();
  ASSERT_EQ(m.normals.size(), 4u);
  for (const vec3& n : m.normals) expect_near(n, world_up, 1e-6f);
  // The other winding faces down.
  m.set_triangles({0, 1, 2, 1, 3, 2});
  m.recalculate_normals();
  for (const vec3& n : m.normals) expect_near(n, -world_up, 1e-6f);
}

TEST(Mesh, SharedVerticesAreSmoothedByArea) {
  // Vertex 0 is shared by a 4 x 4 floor triangle (facing up) and a 1 x 1 wall triangle (facing
  // -z): the floor's area is 16 times the wall's, so its normal dominates.
  Mesh m;
  m.vertices = {{0, 0, 0}, {0, 0, 4}, {4, 0, 0}, {1, 0, 0}, {0, 1, 0}, {9, 9, 9}};
  m.set_triangles({0, 1, 2, 0, 4, 3});
  m.recalculate_normals();
  expect_near(m.normals[0], glm::normalize(vec3(0, 16, 0) + vec3(0, 0, -1)), 1e-5f);
  expect_near(m.normals[1], world_up, 1e-6f);
  expect_near(m.normals[4], vec3(0, 0, -1), 1e-6f);
  EXPECT_EQ(m.normals[5], vec3(0.0f)) << "an unused vertex has no normal";
}

TEST(Mesh, TangentsFollowUAndTheirHandednessFollowsTheUvLayout) {
  Mesh m = flat_quad();
  m.recalculate_tangents();  // normals come first, by themselves
  ASSERT_EQ(m.normals.size(), 4u);
  ASSERT_EQ(m.tangents.size(), 4u);
  // The bitangent cross(n, t) * w points along +v (+z here). With our axes (X right, Y up, Z
  // forward) this plain layout is the one with w = -1; mirroring v flips it.
  for (const vec4& t : m.tangents) {
    expect_near(vec3(t), world_right, 1e-5f);
    EXPECT_FLOAT_EQ(t.w, -1.0f);
    expect_near(cross(world_up, vec3(t)) * t.w, world_forward, 1e-5f);
  }
  for (vec2& uv : m.uv) uv.y = 1.0f - uv.y;
  m.recalculate_tangents();
  for (const vec4& t : m.tangents) {
    expect_near(vec3(t), world_right, 1e-5f);
    EXPECT_FLOAT_EQ(t.w, 1.0f);
    expect_near(cross(world_up, vec3(t)) * t.w, -world_forward, 1e-5f);
  }
  // Without UVs every tangent is still a unit vector square to its normal.
  m.uv.clear();
  m.recalculate_tangents();
  for (const vec4& t : m.tangents) {
    EXPECT_NEAR(magnitude(vec3(t)), 1.0f, 1e-6f);
    EXPECT_NEAR(dot(vec3(t), world_up), 0.0f, 1e-6f);
  }
}

TEST(Mesh, BoundsCountsAndClear) {
  Mesh m = flat_quad();
  m.vertices[3].y = 1.0f;
  m.submeshes.push_back({0, 1, 3});
  m.recalculate_bounds();
  expect_near(m.bounds.center, {1, 0.5f, 1}, 1e-6f);
  expect_near(m.bounds.extents, {1, 0.5f, 1}, 1e-6f);
  EXPECT_TRUE(m.bounds.contains({2, 1, 0}));
  EXPECT_FALSE(m.bounds.contains({2.1f, 0, 0}));
  EXPECT_EQ(m.triangle_count(), 3u);
  EXPECT_EQ(m.triangles(), (std::vector<uint32_t>{0, 2, 1, 1, 2, 3, 0, 1, 3}));
  EXPECT_EQ(m.material_slot(1), 1);

  m.clear();
  EXPECT_EQ(m.name, "quad");
  EXPECT_EQ(m.vertex_count(), 0u);
  EXPECT_EQ(m.triangle_count(), 0u);
  m.recalculate_bounds();
  EXPECT_EQ(m.bounds.extents, vec3(0.0f));
}

}  // namespace
}  // namespace eng::test
