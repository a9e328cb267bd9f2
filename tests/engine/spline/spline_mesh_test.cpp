// The swept segment mesh: counts, vertices at the profile points in each sample's frame (in the
// mesh object's local space), normals and winding, UVs and their rotation.
#include <gtest/gtest.h>

#include "engine/mesh/mesh_renderer.h"
#include "engine/spline/spline_mesh.h"
#include "spline_fixture.h"

namespace eng::test {
namespace {

class SplineMeshTest : public SplineWorld {
 protected:
  SplineMesh* mesh_on_segment(std::vector<SplineMeshChannel> channels) {
    auto* sm = segment->add<SplineMesh>();
    sm->channels = std::move(channels);
    sm->rebuild();
    return sm;
  }
  static SplineMeshChannel channel(std::vector<vec2> profile, float uv_scale = 1.0f, int slot = 0) {
    SplineMeshChannel c;
    c.profile = std::move(profile);
    c.uv_scale = uv_scale;
    c.material_slot = slot;
    return c;
  }
};

TEST_F(SplineMeshTest, OneRingPerSampleAndOneSubMeshPerChannel) {
  make({{0, 0, 0}, {0, 0, 40}, {10, 0, 80}});
  SplineMesh* sm = mesh_on_segment(
      {channel({{-3, 0}, {3, 0}}), channel({{3, 0}, {3.5f, 0.5f}, {4, 0}}, 1.0f, 1)});
  const size_t rings = spline->samples().size();
  const Mesh& m = *sm->mesh();
  EXPECT_EQ(m.vertex_count(), rings * 5);
  EXPECT_EQ(m.normals.size(), m.vertex_count());
  EXPECT_EQ(m.uv.size(), m.vertex_count());
  EXPECT_EQ(m.tangents.size(), m.vertex_count());
  ASSERT_EQ(m.submeshes.size(), 2u);
  EXPECT_EQ(m.submeshes[0].size(), (rings - 1) * 1 * 6);
  EXPECT_EQ(m.submeshes[1].size(), (rings - 1) * 2 * 6);
  EXPECT_EQ(m.triangle_count(), (rings - 1) * 3 * 2);
  EXPECT_EQ(m.material_slot(0), 0);
  EXPECT_EQ(m.material_slot(1), 1);
  // The mesh is the object's MeshFilter's, added for it.
  ASSERT_NE(segment->get<MeshFilter>(), nullptr);
  EXPECT_EQ(segment->get<MeshFilter>()->mesh, sm->mesh());
}

TEST_F(SplineMeshTest, VerticesSitAtProfilePointsInEachSamplesFrame) {
  make({{0, 0, 0}, {5, 3, 30}, {-5, 6, 60}, {0, 6, 90}});
  node(2)->up_twist = 20.0f;
  spline->rebuild();
  // The mesh object is moved and turned: its vertices are in its own local space.
  Object* road = w.create_object("Road");
  road->set_position({7, -2, 3});
  road->set_rotation(from_euler(10, 35, 0));
  road->set_local_scale({2, 2, 2});
  auto* sm = road->add<SplineMesh>();
  sm->spline = spline;
  const std::vector<vec2> profile{{-3, 0}, {0, 0.5f}, {3, 0}};
  sm->channels = {channel(profile)};
  sm->rebuild();

  const Mesh& m = *sm->mesh();
  const auto& samples = spline->samples();
  ASSERT_EQ(m.vertex_count(), samples.size() * 3);
  for (size_t i = 0; i < samples.size(); ++i) {
    const SplineSample& s = samples[i];
    for (size_t j = 0; j < profile.size(); ++j) {
      const vec3 world = road->transform_point(m.vertices[i * 3 + j]);
      expect_near(world, s.position + s.right() * profile[j].x + s.up * profile[j].y, 1e-3f,
                  "ring " + std::to_string(i) + " point " + std::to_string(j));
    }
    // The middle point's normal is the profile's up, turned into the sample's frame.
    expect_near(road->transform_direction(m.normals[i * 3 + 1]), s.up, 1e-4f,
                "normal " + std::to_string(i));
  }
}

TEST_F(SplineMeshTest, TrianglesFaceTheProfileNormalsSide) {
  make({{0, 0, 0}, {10, 2, 30}, {0, 0, 60}});
  SplineMesh* sm = mesh_on_segment({channel({{-3, 0}, {-1, 0.3f}, {1, 0.3f}, {3, 0}})});
  const Mesh& m = *sm->mesh();
  const auto& t = m.submeshes[0];
  ASSERT_FALSE(t.empty());
  for (size_t i = 0; i < t.size(); i += 3) {
    const vec3 face =
        cross(m.vertices[t[i + 1]] - m.vertices[t[i]], m.vertices[t[i + 2]] - m.vertices[t[i]]);
    for (int k = 0; k < 3; ++k)
      EXPECT_GT(dot(face, m.normals[t[i + k]]), 0.0f) << "triangle " << i / 3;
  }
  // A flat road faces up.
  make({{0, 0, 0}, {0, 0, 20}});
  SplineMesh* flat = mesh_on_segment({channel({{-3, 0}, {3, 0}})});
  for (const vec3& n : flat->mesh()->normals) expect_near(n, world_up, 1e-6f);
}

TEST_F(SplineMeshTest, UvsRunAcrossTheProfileAndAlongTheDistance) {
  make({{0, 0, 0}, {0, 0, 60}});
  SplineMesh* sm = mesh_on_segment({channel({{-3, 0}, {0, 0}, {3, 0}}, 2.0f)});
  std::vector<vec2> plain = sm->mesh()->uv;
  const size_t rings = spline->samples().size();
  ASSERT_EQ(plain.size(), rings * 3);
  for (size_t i = 0; i < rings; ++i) {
    const float v = static_cast<float>(spline->sample_distance(i)) * 2.0f / 6.0f;
    for (size_t j = 0; j < 3; ++j) {
      EXPECT_NEAR(plain[i * 3 + j].x, 0.5f * static_cast<float>(j), 1e-6f);
      EXPECT_NEAR(plain[i * 3 + j].y, v, 1e-4f);
    }
  }
  EXPECT_NEAR(plain.back().y, 20.0f, 1e-3f);

  // A quarter turn about (0.5, 0.5): u' = 1 - v and v' = u. Nothing changes until the rebuild.
  sm->set_uv_rotation(0, 90.0f);
  EXPECT_EQ(sm->mesh()->uv, plain);
  sm->rebuild();
  const std::vector<vec2>& turned = sm->mesh()->uv;
  ASSERT_EQ(turned.size(), plain.size());
  for (size_t k = 0; k < plain.size(); ++k) {
    EXPECT_NEAR(turned[k].x, 1.0f - plain[k].y, 1e-4f) << k;
    EXPECT_NEAR(turned[k].y, plain[k].x, 1e-4f) << k;
  }
  // Half a turn mirrors both.
  sm->set_uv_rotation(0, 180.0f);
  sm->rebuild();
  EXPECT_NEAR(sm->mesh()->uv[1 * 3 + 0].x, 1.0f - plain[1 * 3 + 0].x, 1e-4f);
  EXPECT_NEAR(sm->mesh()->uv[1 * 3 + 0].y, 1.0f - plain[1 * 3 + 0].y, 1e-4f);
  sm->set_uv_rotation(5, 90.0f);  // no such channel: ignored
}

TEST_F(SplineMeshTest, RebuildFollowsTheSplineAndKeepsTheFiltersMesh) {
  make({{0, 0, 0}, {0, 0, 30}});
  SplineMesh* sm = mesh_on_segment({channel({{-1, 0}, {1, 0}})});
  const std::shared_ptr<Mesh> first = sm->mesh();
  const vec3 before = first->vertices.back();
  nodes->set_position({0, 0, 10});
  spline->rebuild();
  sm->rebuild();
  EXPECT_EQ(sm->mesh(), first) << "regenerated in place";
  expect_near(sm->mesh()->vertices.back(), before + vec3(0, 0, 10), 1e-4f);
  expect_near(sm->mesh()->bounds.center, {0, 0, 25}, 1e-4f);

  // A profile of fewer than two points gives an empty sub-mesh; a repeated point a hard edge.
  sm->channels = {channel({{0, 0}}), channel({{-1, 0}, {0, 0}, {0, 0}, {0, -1}})};
  sm->rebuild();
  const Mesh& m = *sm->mesh();
  ASSERT_EQ(m.submeshes.size(), 2u);
  EXPECT_TRUE(m.submeshes[0].empty());
  const size_t rings = spline->samples().size();
  EXPECT_EQ(m.submeshes[1].size(), (rings - 1) * 2 * 6);
  expect_near(m.normals[1], world_up, 1e-6f);
  expect_near(m.normals[2], world_right, 1e-6f);
}

}  // namespace
}  // namespace eng::test
