// Thrown pieces of a cut: a dynamic body with a convex collider made from a run-time mesh (every
// vertex repeated per triangle, thousands of them), thrown spinning, comes to rest on the ground
// on its hull, at whatever scale the piece has.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "physics_fixture.h"

namespace eng::test {
namespace {

// Half a sphere of radius 0.3 (y >= 0) with its flat cap, as the slicer leaves it: three fresh
// vertices per triangle.
std::shared_ptr<Mesh> cut_half() {
  auto m = std::make_shared<Mesh>("Split Mesh");
  const int rings = 16, segments = 32;
  auto at = [](int ring, int seg) {
    const float th = (pi * 0.5f) * static_cast<float>(ring) / static_cast<float>(rings);
    const float ph = 2.0f * pi * static_cast<float>(seg) / static_cast<float>(segments);
    return vec3(std::cos(ph) * std::cos(th), std::sin(th), std::sin(ph) * std::cos(th)) * 0.3f;
  };
  std::vector<uint32_t> skin, cap;
  auto tri = [&](std::vector<uint32_t>& sub, vec3 a, vec3 b, vec3 c) {
    for (const vec3& v : {a, b, c}) {
      sub.push_back(static_cast<uint32_t>(m->vertices.size()));
      m->vertices.push_back(v);
    }
  };
  for (int r = 0; r < rings; ++r)
    for (int s = 0; s < segments; ++s) {
      tri(skin, at(r, s), at(r + 1, s), at(r + 1, s + 1));
      tri(skin, at(r, s), at(r + 1, s + 1), at(r, s + 1));
    }
  for (int s = 0; s < segments; ++s) tri(cap, vec3(0.0f), at(0, s + 1), at(0, s));
  m->submeshes = {skin, cap};
  m->recalculate_normals();
  m->recalculate_bounds();
  return m;
}

class ConvexPieceTest : public PhysicsTest {};

TEST_F(ConvexPieceTest, AThrownSpinningPieceComesToRestOnItsHull) {
  box("Ground", {0, -0.5f, 0}, {40, 1, 40});
  // Scaled pieces, and one whose mesh sits a metre above its origin as an upper half's does (the
  // piece keeps the runner's origin at its feet).
  struct Case {
    vec3 scale;
    float lift;
  } cases[] = {
      {vec3(1.0f), 0.0f}, {vec3(0.6f), 0.0f}, {vec3(1.0f, 2.0f, 1.0f), 0.0f}, {vec3(0.8f), 1.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.scale) + " lift " + std::to_string(c.lift));
    const vec3 scale = c.scale;
    const auto mesh = cut_half();
    ASSERT_GT(mesh->vertex_count(), 3000u);
    for (vec3& v : mesh->vertices) v.y += c.lift;
    mesh->recalculate_bounds();
    Object* piece = object("[Cutterd]Body0", {0, 1.5f, 0});
    piece->set_local_scale(scale);
    auto* rb = piece->add<Rigidbody>();
    auto* hull = piece->add<MeshCollider>();
    hull->mesh = mesh;
    hull->convex = true;
    rb->set_velocity({2, 3, 0});
    rb->set_angular_velocity(vec3(40, 0, 0));
    steps(400);
    EXPECT_LT(magnitude(rb->velocity()), 0.05f);
    // Neither rolling nor rocking; a piece on its round side may keep spinning about the
    // vertical for a while (contacts have no spinning friction).
    EXPECT_LT(std::abs(rb->angular_velocity().x), 0.3f);
    EXPECT_LT(std::abs(rb->angular_velocity().z), 0.3f);
    // Its lowest vertex touches the ground: the hull neither floats above it nor sinks in.
    float lowest = 1e9f;
    for (const vec3& v : mesh->vertices) lowest = std::min(lowest, piece->transform_point(v).y);
    EXPECT_NEAR(lowest, 0.0f, 0.03f);
    w.destroy_now(piece);
  }
}

}  // namespace
}  // namespace eng::test
