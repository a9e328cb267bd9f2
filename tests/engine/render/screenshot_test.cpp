// Known scenes rendered offscreen and compared with reference PNGs (references/), each with a few
// checks on the pixels that say what the scene is about, so a wrong reference cannot hide a fault.
#include <gtest/gtest.h>

#include "engine/mesh/skinned_mesh_renderer.h"
#include "engine/render/decal_projector.h"
#include "engine/render/gl.h"
#include "engine/render/line_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/shaders.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/ui.h"
#include "gl_test_support.h"
#include "render_scenes.h"

namespace {

using namespace eng;
using namespace render_test;

// Builds small worlds, renders them through the fixture's renderer and checks chosen pixels, pixel
// counts or renderer counters. A test first opens a context of its own size, which must come
// before any draw because it creates both the context and the renderer, then fills a World and
// calls draw to get a Frame. Scene tests finish by comparing a frame with a stored reference; the
// mesh buffer and overlay tests use no reference. Expected colours are the scene's float channels
// times 255.
constexpr std::array<int, 4> rgb(int r, int g, int b) { return {r, g, b, 255}; }
// Runs from 0 to 765 and leaves alpha out, so a white background scores 765.
int brightness(const std::array<int, 4>& p) { return p[0] + p[1] + p[2]; }

class Screenshot : public GlTest {};

TEST_F(Screenshot, LitCubeShowsItsBands) {
  OPEN_OR_SKIP(96, 96);
  World w;
  add_camera(w, {2.2f, 2.0f, -3.0f}, {0, 0, 0}, Color(0.9f, 0.95f, 1.0f));
  add_light(w, {0.6f, -1.0f, -0.5f});
  auto m = material("runner", Color(1.0f, 0.45f, 0.2f));
  m->set_color("_MidColor", Color(0.5f, 0.15f, 0.3f));
  m->set_color("_SpecColor", Color::white());
  add_mesh(w, "cube", cube_mesh(1.5f), m);
  const Frame f = draw(w);
  // 0.9 x 255 = 229.5 rounds to 230 and 0.95 x 255 = 242.25 to 242.
  EXPECT_EQ(f.at(2, 2), rgb(230, 242, 255)) << "the camera's background around the cube";
  // The top face faces the light and takes the main colour; the -Z face turns away from it (the
  // light comes from above, -X and +Z) and takes the mid colour.
  const auto top = f.at(48, 30), front = f.at(40, 66);
  // Red is 1.0 in the main colour but 0.5, about 128, in the mid colour, so 200 separates the
  // bands.
  EXPECT_GT(top[0], 200) << "lit band";
  EXPECT_LT(brightness(front), brightness(top) - 100) << "shadow band";
  // With the default share of 1%, up to 92 of the 9216 pixels may differ.
  EXPECT_TRUE(matches_reference("lit_cube", f));
}

TEST_F(Screenshot, ClipPlaneCutsAwayOneSideAndShowsTheCutInside) {
  OPEN_OR_SKIP(64, 64);
  World w;
  add_camera(w, {0.0f, 2.5f, -3.0f}, {0, 0, 0}, Color::black());
  add_light(w, {0.0f, -1.0f, 0.5f});
  auto m = material("runner_masked", Color::white());
  m->set_vector("_PlanePosition", vec4(0, 0, 0, 0));
  // Keeps what is below the plane: the top half of the cube is cut away.
  m->set_vector("_PlaneNormal", vec4(0, -1, 0, 0));
  m->set_color("_CutColor", Color::red());
  add_mesh(w, "cube", cube_mesh(1.5f), m);
  const Frame f = draw(w);
  // Looking down into the open box: the inside of the far walls shows the cut colour.
  const auto inside = f.at(32, 30);
  // A distance of 0 means the cut colour reaches the frame with no shading applied.
  EXPECT_EQ(channel_distance(inside, rgb(255, 0, 0)), 0) << "cut colour inside";
  EXPECT_TRUE(matches_reference("clip_plane", f));
}

// A bar of two stacked cubes, the lower on bone 0 and the upper on bone 1, bent 90 degrees at
// the joint by turning bone 1.
TEST_F(Screenshot, SkinnedBarBendsOnTheGpu) {
  OPEN_OR_SKIP(80, 80);
  World w;
  add_camera(w, {0.0f, 1.2f, -5.0f}, {0, 1.2f, 0}, Color::white());
  add_light(w, {0.3f, -0.5f, 1.0f});
  Object* skin = w.create_object("skin");
  Object* upper = w.create_object("upper");
  Object* lower = w.create_object("lower", upper);
  lower->set_local_position({0, 1, 0});
  auto mesh = std::make_shared<Mesh>("bar");
  const auto part = cube_mesh(0.5f);
  std::vector<uint32_t> tris;
  for (int piece = 0; piece < 2; ++piece) {
    const auto base = static_cast<uint32_t>(mesh->vertices.size());
    for (size_t i = 0; i < part->vertices.size(); ++i) {
      mesh->vertices.push_back(part->vertices[i] * vec3(1, 2, 1) + vec3(0, 0.5f + piece, 0));
      mesh->normals.push_back(part->normals[i]);
      BoneWeight bw;
      bw.index[0] = piece;
      bw.weight[0] = 1.0f;
      mesh->bone_weights.push_back(bw);
    }
    for (uint32_t t : part->triangles()) tris.push_back(base + t);
  }
  mesh->set_triangles(tris);
  mesh->recalculate_bounds();
  for (Object* b : {upper, lower})
    mesh->bind_poses.push_back(b->world_to_local() * skin->local_to_world());
  auto* smr = skin->add<SkinnedMeshRenderer>();
  smr->bones = {upper, lower};
  smr->shared_mesh = mesh;
  smr->set_shared_material(0, material("runner", Color(0.2f, 0.6f, 1.0f)));

  const Frame straight = draw(w);
  // Turning the upper bone +90 degrees about +Z swings the top piece to -X, which is screen left
  // for a camera looking along +Z.
  lower->set_local_euler_angles({0, 0, 90});
  const Frame bent = draw(w);
  const int top_x = 40, top_y = 30, side_x = 30, side_y = 43;
  EXPECT_LT(brightness(straight.at(top_x, top_y)), 600)
      << "straight: the top piece stands above the joint";
  EXPECT_GT(brightness(bent.at(top_x, top_y)), 700) << "bent: nothing above the joint any more";
  EXPECT_LT(brightness(bent.at(side_x, side_y)), 600) << "bent: the top piece lies to the side";
  EXPECT_TRUE(matches_reference("skinned_bend", bent));

  // More bones than the shader's array holds: the pose is skinned on the CPU and looks the same.
  // The extra bones move nothing, since no vertex is weighted to them.
  mesh->bind_poses.resize(60, mat4(1.0f));
  smr->bones.resize(60, Ref<Object>(upper));
  const Frame baked = draw(w);
  int differing = 0;
  for (int y = 0; y < baked.height; ++y)
    for (int x = 0; x < baked.width; ++x)
      differing += channel_distance(baked.at(x, y), bent.at(x, y)) > 12 ? 1 : 0;
  EXPECT_LT(differing, 20);
  EXPECT_LT(brightness(baked.at(side_x, side_y)), 600)
      << "the CPU-skinned piece lies to the side too";
}

TEST_F(Screenshot, LinearFogFadesDistantCubesToTheFogColour) {
  OPEN_OR_SKIP(120, 60);
  World w;
  add_camera(w, {0.0f, 1.0f, -2.0f}, {0, 0.5f, 10}, Color(0.6f, 0.7f, 0.8f));
  add_light(w, {0.2f, -1.0f, 0.4f});
  RenderSettings& fog = render_settings(w);
  fog.fog = true;
  fog.fog_color = Color(0.6f, 0.7f, 0.8f);
  fog.fog_start = 3.0f;
  fog.fog_end = 30.0f;
  auto m = material("obstacle", Color(0.9f, 0.1f, 0.1f));
  for (int i = 0; i < 5; ++i)
    add_mesh(w, "cube", cube_mesh(1.0f), m, {-2.5f + i * 1.6f, 0.5f, 2.0f + i * 6.0f});
  const Frame f = draw(w);
  EXPECT_TRUE(matches_reference("fog", f));

  // The nearest cube keeps its red; one past the fog's end is the fog colour.
  World far_world;
  add_camera(far_world, {0, 0, -40}, {0, 0, 0}, Color::black());
  add_light(far_world, {0.2f, -1.0f, 0.4f});
  RenderSettings& far_fog = render_settings(far_world);
  far_fog.fog = true;
  far_fog.fog_color = fog.fog_color;
  far_fog.fog_start = fog.fog_start;
  far_fog.fog_end = fog.fog_end;
  add_mesh(far_world, "far", cube_mesh(8.0f), m);
  const Frame far = draw(far_world);
  EXPECT_LE(channel_distance(far.at(60, 30), rgb(153, 178, 204)), 2);
}

TEST_F(Screenshot, CamerasDrawIntoTheirViewportsByDepth) {
  OPEN_OR_SKIP(90, 120);
  World w;
  add_light(w, {0.3f, -1.0f, 0.5f});
  Camera* left = add_camera(w, {0, 0, -4}, {0, 0, 0}, Color(1.0f, 0.9f, 0.6f), 0);
  // Viewports are x, y, width and height as fractions of the frame, with y measured from the
  // bottom.
  left->viewport = vec4(0.0f, 0.0f, 0.5f, 1.0f);
  Camera* right = add_camera(w, {0, 0, -4}, {0, 0, 0}, Color(0.6f, 0.9f, 1.0f), 0);
  right->viewport = vec4(0.5f, 0.0f, 0.5f, 1.0f);
  // Clears bit 3 alone, so this camera skips the cube's layer and still draws the others.
  right->culling_mask = ~(1 << 3);
  // Drawn last, over the right half's top corner.
  Camera* mini = add_camera(w, {0, 5, 0}, {0, 0, 0}, Color(0.2f, 0.2f, 0.2f), 5);
  // Covers columns 54 to 85 and, counted from the top, rows 6 to 35. The pixel checked at (80, 30)
  // is inside it but clear of the small cube in its middle.
  mini->viewport = vec4(0.6f, 0.7f, 0.35f, 0.25f);
  add_mesh(w, "cube", cube_mesh(1.0f), material("track", Color(0.3f, 0.8f, 0.3f)))->set_layer(3);
  const Frame f = draw(w);
  EXPECT_EQ(f.at(2, 60), rgb(255, 230, 153)) << "left background";
  EXPECT_EQ(f.at(88, 60), rgb(153, 230, 255)) << "right background";
  EXPECT_EQ(f.at(80, 30), rgb(51, 51, 51)) << "the mini view on top";
  EXPECT_NE(f.at(22, 60), rgb(255, 230, 153)) << "the left camera draws the cube";
  // The same spot relative to its viewport as (22, 60) on the left, where the cube does show.
  EXPECT_EQ(f.at(67, 60), rgb(153, 230, 255)) << "layer 3 is masked out on the right";
  EXPECT_TRUE(matches_reference("viewports", f));
}

// A picture-in-picture view with a frame behind it: the frame's canvas lies under the cameras from
// the mini view's depth on, so the main view is covered by it and it is covered by the mini view;
// a plain canvas still goes over every camera, and so does one whose depth no camera reaches.
TEST_F(Screenshot, CanvasUnderTheCamerasFromADepthLiesBetweenTheirPictures) {
  OPEN_OR_SKIP(90, 120);
  World w;
  w.input().set_screen_size(90, 120);
  add_camera(w, {0, 0, -4}, {0, 0, 0}, Color(1.0f, 0.9f, 0.6f), 0);
  Camera* mini = add_camera(w, {0, 5, 0}, {0, 0, 0}, Color(0.2f, 0.2f, 0.2f), 5);
  mini->viewport = vec4(0.6f, 0.7f, 0.4f, 0.3f);  // x 54..90, y 0..36 from the top

  auto canvas = [&w](const char* name, bool under, int depth) {
    Object* o = w.create_object(name);
    auto* c = o->add<Canvas>();
    c->scale_with_screen = false;
    c->under_cameras = under;
    c->under_camera_depth = depth;
    return o;
  };
  // A square of colour c whose top-right corner is `corner` pixels from the screen's top right.
  auto square = [&w](Object* parent, vec2 corner, float size, Color c) {
    Object* o = w.create_object("square", parent);
    auto* rt = o->add<RectTransform>();
    rt->anchor_min = rt->anchor_max = rt->pivot = vec2(1.0f);
    rt->anchored_position = -corner;
    rt->size_delta = vec2(size);
    o->add<Image>()->color = c;
  };
  // The frame: four pixels wider and higher than the mini view.
  square(canvas("Frame", true, 5), vec2(0.0f), 40.0f, Color::white());
  square(canvas("Overlay", false, 0), {14.0f, 12.0f}, 8.0f, Color::red());
  square(canvas("Past every camera", true, 9), {70.0f, 90.0f}, 10.0f, Color::blue());

  const Frame f = draw(w);
  EXPECT_EQ(f.at(80, 30), rgb(51, 51, 51)) << "the mini view over the frame";
  EXPECT_EQ(f.at(52, 20), rgb(255, 255, 255)) << "the frame's edge beside the view";
  EXPECT_EQ(f.at(70, 38), rgb(255, 255, 255)) << "and below it";
  EXPECT_EQ(f.at(72, 16), rgb(255, 0, 0)) << "a plain canvas over the mini view";
  EXPECT_EQ(f.at(15, 95), rgb(0, 0, 255)) << "no camera that deep: drawn over them all";
  EXPECT_EQ(f.at(5, 60), rgb(255, 230, 153)) << "the main view elsewhere";
}

TEST_F(Screenshot, LinesParticlesSpritesAndDecals) {
  OPEN_OR_SKIP(120, 90);
  World w;
  add_camera(w, {0, 3, -6}, {0, 0, 0}, Color(0.15f, 0.15f, 0.2f));
  add_light(w, {0.2f, -1.0f, 0.3f});
  add_mesh(w, "ground", ground_mesh(10.0f), material("track", Color(0.8f, 0.8f, 0.8f)));

  LineRenderer* line = w.create_object("line")->add<LineRenderer>();
  line->set_positions({{-3, 0.1f, -1}, {0, 0.1f, 1}, {3, 0.1f, -1}});
  line->start_width = line->end_width = 0.25f;
  line->color_gradient = Gradient::two_colors(Color::red(), Color::blue());

  Object* fx = w.create_object("fx");
  fx->set_position({0, 0.5f, 1});
  fx->set_forward({0, 1, 0});
  ParticleSystem* ps = fx->add<ParticleSystem>();
  ps->play_on_awake = false;
  ps->seed = 3;
  ps->emission_rate = 40.0f;
  ps->start_speed = 2.0f;
  ps->start_color = Color::yellow();
  ps->gravity_modifier = 0.2f;
  ps->play();
  for (int i = 0; i < 45; ++i) ps->simulate(1.0f / 60.0f);

  Object* sprite = w.create_object("sprite");
  sprite->set_position({-2.5f, 1.5f, 1});
  SpriteRenderer* s = sprite->add<SpriteRenderer>();
  s->color = Color::green();
  s->billboard = true;

  Object* decal = w.create_object("decal");
  decal->set_position({2.0f, 1.0f, 0});
  decal->set_forward({0, -1, 0});
  DecalProjector* d = decal->add<DecalProjector>();
  d->color = Color(1, 0, 1, 1);
  d->size = vec3(1.5f, 1.5f, 3.0f);

  const Frame f = draw(w);
  EXPECT_EQ(renderer_->draw_list().passes.at(0).particles.size(), 1u);
  auto count = [&f](auto pred) {
    int n = 0;
    for (int y = 0; y < f.height; ++y)
      for (int x = 0; x < f.width; ++x) n += pred(f.at(x, y)) ? 1 : 0;
    return n;
  };
  EXPECT_GT(count([](auto p) { return p[0] > 180 && p[2] < 80 && p[1] < 80; }), 10)
      << "the line's red start";
  EXPECT_GT(count([](auto p) { return p[2] > 180 && p[0] < 80 && p[1] < 80; }), 10)
      << "the line's blue end";
  EXPECT_GT(count([](auto p) { return p[0] > 200 && p[1] > 200 && p[2] < 100; }), 5)
      << "yellow particles";
  EXPECT_GT(count([](auto p) { return p[1] > 200 && p[0] < 60 && p[2] < 60; }), 20)
      << "the green sprite";
  EXPECT_GT(count([](auto p) { return p[0] > 200 && p[2] > 200 && p[1] < 60; }), 20)
      << "the magenta decal";
  EXPECT_TRUE(matches_reference("effects", f));
}

TEST_F(Screenshot, MeshBuffersFollowTheMeshRevisionAndAreDroppedWithTheMesh) {
  OPEN_OR_SKIP(32, 32);
  World w;
  add_camera(w, {0, 0, -3}, {0, 0, 0}, Color::black());
  auto mesh = cube_mesh(1.5f);
  // The material is unlit and white, so the pixel shows the vertex colour unchanged.
  mesh->colors.assign(mesh->vertex_count(), Color::red());
  Object* o = add_mesh(w, "cube", mesh, material("unlit", Color::white()));
  EXPECT_EQ(draw(w).at(16, 16), rgb(255, 0, 0));
  // Later checks are relative to this count, so they do not depend on how many uploads the first
  // frame took.
  const size_t uploads = renderer_->mesh_uploads();
  draw(w);
  EXPECT_EQ(renderer_->mesh_uploads(), uploads) << "an unchanged mesh keeps its buffers";

  mesh->colors.assign(mesh->vertex_count(), Color::green());
  EXPECT_EQ(draw(w).at(16, 16), rgb(255, 0, 0)) << "edits without a new revision are not seen";
  // The revision is what tells the renderer to upload again; after any direct edit of the arrays
  // this call is needed for the change to show.
  mesh->mark_changed();
  EXPECT_EQ(draw(w).at(16, 16), rgb(0, 255, 0));
  EXPECT_EQ(renderer_->mesh_uploads(), uploads + 1);

  o->get<MeshFilter>()->mesh = cube_mesh(0.5f);
  // The filter let go of the old mesh on the line before and this drops the test's own reference,
  // so the mesh is really freed.
  mesh.reset();
  // Removal need not happen on the very next frame, so the renderer gets 130 draws before the
  // count; the one entry left is the small cube.
  for (int i = 0; i < 130; ++i) draw(w);
  EXPECT_EQ(renderer_->cached_mesh_count(), 1u) << "the freed mesh's buffers are gone";
}

// The renderers skip GL calls that would change nothing. Later frames, and frames after other code
// left GL in another state, must still draw exactly what the first frame drew.
TEST_F(Screenshot, LaterFramesDrawWhatTheFirstDrewWhateverStateGlWasLeftIn) {
  OPEN_OR_SKIP(120, 90);
  World w;
  w.input().set_screen_size(120, 90);
  add_camera(w, {0, 3, -6}, {0, 0, 0}, Color(0.15f, 0.15f, 0.2f));
  Camera* corner = add_camera(w, {0, 6, 0.1f}, {0, 0, 0}, Color(0.3f, 0.1f, 0.1f), 1);
  corner->viewport = vec4(0.7f, 0.7f, 0.3f, 0.3f);
  add_light(w, {0.2f, -1.0f, 0.3f});
  // Without normals, uvs or colours: it draws with the constant values of those attributes.
  auto ground = ground_mesh(10.0f);
  ground->normals.clear();
  ground->uv.clear();
  add_mesh(w, "ground", ground, material("track", Color(0.8f, 0.8f, 0.8f)));
  auto lit = material("runner", Color(1.0f, 0.45f, 0.2f));
  lit->set_color("_MidColor", Color(0.5f, 0.15f, 0.3f));
  add_mesh(w, "lit", cube_mesh(1.0f), lit, {-1.5f, 0.5f, 0});
  // Vertex colours: the only mesh with a colour array, drawn between meshes without one.
  auto painted = cube_mesh(1.0f);
  painted->colors.assign(painted->vertex_count(), Color::blue());
  add_mesh(w, "painted", painted, material("unlit", Color::white()), {0, 0.5f, 0});
  add_mesh(w, "lit again", cube_mesh(0.8f), lit, {1.5f, 0.5f, -1.0f});
  add_mesh(w, "glass", cube_mesh(1.2f), material("unlit", Color(0.2f, 1.0f, 0.2f, 0.5f)),
           {1.5f, 0.6f, 0});
  LineRenderer* line = w.create_object("line")->add<LineRenderer>();
  line->set_positions({{-3, 0.1f, -1}, {3, 0.1f, -1}});
  line->start_width = line->end_width = 0.2f;
  SpriteRenderer* sprite = w.create_object("sprite")->add<SpriteRenderer>();
  sprite->object()->set_position({-2.5f, 1.5f, 1});
  sprite->color = Color::yellow();
  Object* canvas = w.create_object("Canvas");
  canvas->add<RectTransform>();
  canvas->add<Canvas>();
  Object* badge = w.create_object("Badge", canvas);
  badge->add<RectTransform>()->size_delta = vec2(30.0f, 20.0f);
  badge->add<Image>()->color = Color(1.0f, 0.0f, 1.0f, 0.7f);
  Text* label = badge->add<Text>();
  label->text = "Go";
  label->font_size = 14.0f;

  const Frame first = draw(w);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  // Another room's pass leaves GL as the renderers never set it.
  renderer_->overlay_passes.push_back([](World&, FrameTarget) {
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_FRONT);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, 1, 1);
    glUseProgram(0);
    glActiveTexture(GL_TEXTURE3);
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindVertexArray(0);
    glVertexAttrib4f(shaders::kColor, 1.0f, 0.0f, 0.0f, 1.0f);
    glVertexAttrib3f(shaders::kNormal, 0.0f, -1.0f, 0.0f);
  });
  for (int frame = 2; frame <= 4; ++frame) {
    const Frame later = draw(w);
    EXPECT_TRUE(later.rgba == first.rgba) << "frame " << frame << " differs from the first";
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << "frame " << frame;
  }
  EXPECT_EQ(renderer_->stats().cameras, 2);
  EXPECT_EQ(renderer_->stats().ui_draw_calls, 2) << "the badge and its text";
  EXPECT_GE(renderer_->stats().draw_calls, 11);
}

TEST_F(Screenshot, OverlayPassesRunAfterTheCamerasWithTheTarget) {
  OPEN_OR_SKIP(16, 8);
  World w;
  add_camera(w, {0, 0, -3}, {0, 0, 0}, Color::black());
  std::vector<std::string> calls;
  // The renderer keeps this callback, which refers to the local `calls`, so nothing may draw after
  // the test body returns.
  renderer_->overlay_passes.push_back([&calls](World&, FrameTarget t) {
    calls.push_back(std::to_string(t.width) + "x" + std::to_string(t.height));
  });
  draw(w);
  // One draw makes one call, with the size of the whole target.
  EXPECT_EQ(calls, (std::vector<std::string>{"16x8"}));
  EXPECT_EQ(renderer_->stats().cameras, 1);
}

}  // namespace
