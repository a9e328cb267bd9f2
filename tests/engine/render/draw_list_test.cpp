// Draw lists without GL: which cameras draw in what order and where, what each camera's culling
// mask and frustum let through, how draws are split into sky, opaque and transparent lists, and
// where a decal lands.
#include <gtest/gtest.h>

#include <vector>

#include "engine/render/decal_projector.h"
#include "engine/render/draw_list.h"
#include "engine/render/line_renderer.h"
#include "render_scenes.h"

namespace {

using namespace eng;
using namespace render_test;

// Depths are given out of order (2, 0, 1), so the expected passes, main then top, come from
// sorting by depth and not from creation order. The disabled camera sits between the other two in
// depth.
TEST(DrawList, CamerasDrawByDepthIntoTheirViewports) {
  World w;
  Camera* top = add_camera(w, {0, 0, -5}, {0, 0, 0}, Color::red(), 2);
  Camera* main = add_camera(w, {0, 0, -5}, {0, 0, 0}, Color::black(), 0);
  Camera* off = add_camera(w, {0, 0, -5}, {0, 0, 0}, Color::black(), 1);
  off->set_enabled(false);
  // A viewport is x, y, width and height as fractions of the screen. On 400 by 800 pixels this one
  // starts at (0.5 * 400, 0.75 * 800) = (200, 600) and is 200 by 200.
  top->viewport = vec4(0.5f, 0.75f, 0.5f, 0.25f);
  // A viewport reaching past the screen is cut at its edge.
  main->viewport = vec4(-0.5f, 0.0f, 1.0f, 2.0f);

  FrameDrawList list;
  build_draw_lists(w, {400, 800}, list);
  ASSERT_EQ(list.passes.size(), 2u) << "the disabled camera draws nothing";
  EXPECT_EQ(list.passes[0].camera, main);
  EXPECT_EQ(list.passes[1].camera, top);
  const CameraPass& m = list.passes[0];
  // Across, the viewport runs from -0.5 to 0.5 of 400, that is -200 to 200, and the cut leaves 0
  // to 200. Its height of 2.0 would be 1600 pixels and is cut to 800.
  EXPECT_EQ((std::array<int, 4>{m.x, m.y, m.width, m.height}),
            (std::array<int, 4>{0, 0, 200, 800}));
  const CameraPass& t = list.passes[1];
  EXPECT_EQ((std::array<int, 4>{t.x, t.y, t.width, t.height}),
            (std::array<int, 4>{200, 600, 200, 200}));
}

TEST(DrawList, ViewAndProjectionPutWorldRightOnScreenRight) {
  World w;
  add_camera(w, {0, 0, -5}, {0, 0, 0}, Color::black());
  FrameDrawList list;
  build_draw_lists(w, {100, 100}, list);
  ASSERT_EQ(list.passes.size(), 1u);
  const mat4 vp = list.passes[0].projection * list.passes[0].view;
  // Takes a world point to normalized device coordinates. The divide by w needs a point in front
  // of the camera, which holds for each one used below: the nearest is at z = -4, one unit ahead
  // of the camera.
  auto ndc = [&vp](const vec3& p) {
    const vec4 c = vp * vec4(p, 1.0f);
    return vec3(c) / c.w;
  };
  EXPECT_GT(ndc({1, 0, 0}).x, 0.1f) << "+X is right of centre for a camera looking along +Z";
  EXPECT_GT(ndc({0, 1, 0}).y, 0.1f);
  EXPECT_LT(ndc({0, 0, 5}).z, 1.0f);
  EXPECT_GT(ndc({0, 0, 5}).z, ndc({0, 0, -4}).z) << "farther is deeper";
}

TEST(DrawList, CullingMaskAndFrustumDecideWhatACameraDraws) {
  struct Case {
    const char* what;
    int mask;
    int layer;
    vec3 position;
    bool drawn;
  };
  // Bit n of the mask lets layer n through, so -1 passes every layer and 0 none. In the last row a
  // cube of side 1 centred at x = 2.6 spans 2.1 to 3.1: its bounds must be tested against the
  // frustum, as part of it may be outside.
  const Case cases[] = {
      {"every layer", -1, 9, {0, 0, 0}, true},
      {"layer in the mask", 1 << 9, 9, {0, 0, 0}, true},
      {"layer outside the mask", 1 << 5, 9, {0, 0, 0}, false},
      {"nothing", 0, 0, {0, 0, 0}, false},
      {"behind the camera", -1, 0, {0, 0, -20}, false},
      {"far off to the side", -1, 0, {100, 0, 0}, false},
      {"past the far plane", -1, 0, {0, 0, 500}, false},
      {"partly inside at the edge", -1, 0, {2.6f, 0, 0}, true},
  };
  for (const Case& c : cases) {
    // A fresh world per row keeps exactly one camera and one mesh in play, so the opaque count
    // answers for that row alone.
    World w;
    add_camera(w, {0, 0, -5}, {0, 0, 0}, Color::black())->culling_mask = c.mask;
    add_mesh(w, "cube", cube_mesh(1.0f), material("track", Color::white()), c.position)
        ->set_layer(c.layer);
    FrameDrawList list;
    build_draw_lists(w, {100, 100}, list);
    // The pass is there even when its mask is 0: culling empties a camera's lists but does not
    // drop the camera.
    ASSERT_EQ(list.passes.size(), 1u);
    EXPECT_EQ(list.passes[0].opaque.size(), c.drawn ? 1u : 0u) << c.what;
  }
}

// Renderers under parents, grandparents and shared parents, more than a small table holds: each
// draw carries exactly its object's world matrix.
TEST(DrawList, EveryDrawCarriesItsObjectsWorldMatrix) {
  World w;
  // The leaves are around 200 units from the camera. The far plane has to lie well beyond them,
  // since one culled leaf would break the pairing of draws with objects by index.
  add_camera(w, {0, 40, -200}, {0, 0, 0}, Color::black())->far_clip = 1000.0f;
  auto mesh = cube_mesh(1.0f);
  auto m = material("track", Color::white());
  std::vector<Object*> drawn;
  Object* top = w.create_object("top");
  top->set_position({0.0f, -1.0f, 2.0f});
  // Makes 120 chains of root and mid under one shared top, with two leaves each: 240 draws in all.
  // Position, scale and turn change with i, so a matrix taken from the wrong chain cannot compare
  // equal.
  for (int i = 0; i < 120; ++i) {
    const float f = static_cast<float>(i);
    Object* root = w.create_object("root", top);
    root->set_position({f - 60.0f, 0.0f, 0.0f});
    root->set_local_scale(vec3(1.0f + 0.01f * f));
    Object* mid = w.create_object("mid", root);
    mid->set_local_position({0.0f, 0.5f, 0.1f * f});
    mid->set_local_euler_angles({0.0f, 3.0f * f, 0.0f});
    for (int k = 0; k < 2; ++k) {
      Object* leaf = add_mesh(w, "leaf", mesh, m);
      // Parent first, then the local position, so that the offset is measured from mid. The two
      // leaves share every ancestor and differ only by 0.3 in x.
      leaf->set_parent(mid, false);
      leaf->set_local_position({0.3f * static_cast<float>(k), 0.2f, 0.0f});
      drawn.push_back(leaf);
    }
  }
  FrameDrawList list;
  build_draw_lists(w, {200, 200}, list);
  ASSERT_EQ(list.passes.size(), 1u);
  const std::vector<MeshDraw>& draws = list.passes[0].opaque;
  ASSERT_EQ(draws.size(), drawn.size());
  // One material: the draws keep the order the renderers were made in.
  for (size_t i = 0; i < draws.size(); ++i)
    EXPECT_TRUE(draws[i].model == drawn[i]->local_to_world()) << "draw " << i;
}

TEST(DrawList, DrawsSplitIntoSkyOpaqueAndTransparentSortedFarToNear) {
  World w;
  add_camera(w, {0, 0, -10}, {0, 0, 0}, Color::black());
  // Two ways into the transparent list: glass is unlit with an alpha of 0.5, while fog has a fully
  // opaque colour and gets there with the fog_plane shader.
  auto glass = material("unlit", Color(1, 1, 1, 0.5f));
  auto fog = material("fog_plane", Color::white());
  // From the camera at z = -10 these centres are 8, 15 and 11 units away. Made in the order near,
  // far, middle, they match neither sort direction by accident.
  Object* near_glass = add_mesh(w, "near glass", cube_mesh(), glass, {0, 0, -2});
  Object* far_fog = add_mesh(w, "far fog", cube_mesh(), fog, {0, 0, 5});
  Object* mid_glass = add_mesh(w, "mid glass", cube_mesh(), glass, {0, 0, 1});
  add_mesh(w, "sky", cube_mesh(50.0f), material("sky_moon", Color::white()));
  auto red = material("runner", Color::red());
  auto blue = material("runner", Color::blue());
  // Red, blue, red: the two red cubes end up adjacent only if the opaque draws are grouped by
  // material.
  add_mesh(w, "a", cube_mesh(), red, {-1, 0, 0});
  add_mesh(w, "b", cube_mesh(), blue, {1, 0, 0});
  add_mesh(w, "c", cube_mesh(), red, {0, 1, 0});
  add_mesh(w, "water", cube_mesh(), material("water", Color::white()), {0, -1, 0});

  FrameDrawList list;
  build_draw_lists(w, {100, 100}, list);
  const CameraPass& p = list.passes.at(0);
  ASSERT_EQ(p.sky.size(), 1u);
  ASSERT_EQ(p.transparent.size(), 3u);
  // Only one object uses the fog material, so the material identifies it. The two glass cubes
  // share theirs and are told apart by their world matrices.
  const Material* fog_m = far_fog->get<MeshRenderer>()->shared_material();
  EXPECT_EQ(p.transparent[0].material, fog_m) << "farthest first";
  EXPECT_EQ(p.transparent[1].model, mid_glass->local_to_world());
  EXPECT_EQ(p.transparent[2].model, near_glass->local_to_world());
  ASSERT_EQ(p.opaque.size(), 4u) << "three toon cubes and the water";
  EXPECT_EQ(p.opaque[0].material, p.opaque[1].material) << "draws of one material sit together";
  EXPECT_NE(p.opaque[1].material, p.opaque[2].material);
}

TEST(DrawList, SubMeshesDrawWithTheirMaterialSlots) {
  World w;
  add_camera(w, {0, 0, -5}, {0, 0, 0}, Color::black());
  auto mesh = cube_mesh();
  std::vector<uint32_t> all = mesh->triangles();
  // 18 indices are six whole triangles, so the split does not cut through one.
  mesh->submeshes = {std::vector<uint32_t>(all.begin(), all.begin() + 18),
                     std::vector<uint32_t>(all.begin() + 18, all.end()),
                     {}};
  // Entry i is the material slot of sub-mesh i. The slots are crossed on purpose: sub-mesh 0 takes
  // slot 1 (green) and sub-mesh 1 takes slot 0 (red), so using the sub-mesh index as the slot
  // would swap the colours.
  mesh->submesh_materials = {1, 0, 0};
  Object* o = add_mesh(w, "two", mesh, material("track", Color::red()));
  o->get<MeshRenderer>()->set_shared_material(1, material("track", Color::green()));

  FrameDrawList list;
  build_draw_lists(w, {100, 100}, list);
  const CameraPass& p = list.passes.at(0);
  ASSERT_EQ(p.opaque.size(), 2u) << "the empty sub-mesh is skipped";
  for (const MeshDraw& d : p.opaque) {
    const Color expected = d.submesh == 0 ? Color::green() : Color::red();
    EXPECT_EQ(d.material->get_color("_ColorMain"), expected) << "sub-mesh " << d.submesh;
  }
}

TEST(DrawList, ShaderNamesPickTheirLooks) {
  // Toon is also the fallback, as the unknown name "something new" shows.
  const std::pair<const char*, ShaderKind> cases[] = {
      {"runner", ShaderKind::Toon},
      {"runner_masked", ShaderKind::Toon},
      {"track", ShaderKind::Toon},
      {"obstacle", ShaderKind::Toon},
      {"something new", ShaderKind::Toon},
      {"unlit", ShaderKind::Unlit},
      {"sky", ShaderKind::Sky},
      {"sky_lava", ShaderKind::Sky},
      {"water", ShaderKind::Water},
      {"fog_plane", ShaderKind::FogPlane},
  };
  for (const auto& [name, kind] : cases) EXPECT_EQ(shader_kind(name), kind) << name;
}

TEST(DrawList, DecalLandsOnTheNearestBoundsAlongItsForward) {
  World w;
  add_camera(w, {0, 5, -10}, {0, 0, 0}, Color::black());
  add_mesh(w, "floor", cube_mesh(8.0f), material("track", Color::white()),
           {0, -4, 0});  // top at y = 0
  add_mesh(w, "step", cube_mesh(1.0f), material("track", Color::white()),
           {3, 0, 0});  // top at y = 0.5
  Object* o = w.create_object("decal");
  o->set_position({0, 1.5f, 0});
  o->set_forward({0, -1, 0});
  DecalProjector* d = o->add<DecalProjector>();
  FrameDrawList list;
  build_draw_lists(w, {100, 100}, list);
  float distance = 0.0f;
  ASSERT_TRUE(decal_surface(*d, list.passes.at(0), &distance));
  EXPECT_NEAR(distance, 1.5f, 1e-4f);

  // Only the decal moves, so the pass built above still describes the meshes and is used again. At
  // x = 3 the decal is over both the floor and the step, whose top gives 1.5 - 0.5 = 1.0.
  o->set_position({3, 1.5f, 0});
  ASSERT_TRUE(decal_surface(*d, list.passes.at(0), &distance));
  EXPECT_NEAR(distance, 1.0f, 1e-4f) << "the step is nearer than the floor beside it";

  // size.z is the reach along the decal's forward: 0.5 stops short of the step 1.0 away.
  d->size.z = 0.5f;
  EXPECT_FALSE(decal_surface(*d, list.passes.at(0), &distance)) << "the surface is past the box";
}

TEST(LineRenderer, LocalPointsFollowTheObject) {
  World w;
  Object* o = w.create_object("line");
  o->set_position({1, 2, 3});
  LineRenderer* l = o->add<LineRenderer>();
  l->set_positions({{0, 0, 0}, {0, 0, 1}});
  EXPECT_EQ(l->world_positions()[1], vec3(0, 0, 1)) << "world space by default";
  l->use_world_space = false;
  EXPECT_EQ(l->world_positions()[1], vec3(1, 2, 4));
  l->start_width = 1.0f;
  l->end_width = 0.0f;
  // The width runs linearly from start to end: 1 + (0 - 1) * 0.25 = 0.75.
  EXPECT_FLOAT_EQ(l->width_at(0.25f), 0.75f);
}

}  // namespace
