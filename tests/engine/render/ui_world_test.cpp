// World-space canvases without GL: where a name label lands on screen through the main camera, how
// its size follows the distance, when it is left out, and how it orders against screen-space UI.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/ui_renderer.h"
#include "engine/ui/ui.h"
#include "tests/machine_needs.h"

namespace eng::test {
namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr float kFov = 60.0f;
const Color kPlate{0.9f, 0.2f, 0.6f, 1.0f};
const Color kInk{0.1f, 0.1f, 0.1f, 1.0f};

class UiWorld : public ::testing::Test {
 protected:
  UiWorld() {
    w.input().set_screen_size(1080, 2340);
    std::string error;
    fonts_ok = fonts.load_system_fonts(&error);
    Object* cam = w.create_object("Main Camera");
    cam->set_tag("MainCamera");
    camera = cam->add<Camera>();
    camera->field_of_view = kFov;
    camera->near_clip = 0.3f;
    camera->far_clip = 100.0f;
  }

  // A runner's label: a 1.6 x 0.4 plate with a name on it, at `position`.
  Object* label(const std::string& name, vec3 position, Color plate = kPlate) {
    Object* o = w.create_object(name);
    o->set_position(position);
    o->add<RectTransform>()->size_delta = {1.6f, 0.4f};
    o->add<Canvas>()->render_mode = CanvasRenderMode::WorldSpace;
    o->add<Image>()->color = plate;
    Object* text = w.create_object("Name", o);
    auto* rt = text->add<RectTransform>();
    rt->anchor_min = vec2(0.0f);
    rt->anchor_max = vec2(1.0f);
    rt->size_delta = vec2(0.0f);
    auto* t = text->add<Text>();
    t->text = "Bob";
    t->font_size = 0.3f;
    t->color = kInk;
    t->alignment = Alignment::MiddleCenter;
    return o;
  }

  UiDrawList draw() { return build_ui_draw_list(w, {kWidth, kHeight}, fonts); }

  static const UiQuad* quad_of(const UiDrawList& l, Color c) {
    for (const UiBatch& b : l.batches)
      for (const UiQuad& q : b.quads)
        if (q.color == c) return &q;
    return nullptr;
  }
  // The box around every text quad.
  static Rect ink_bounds(const UiDrawList& l) {
    Rect r{vec2(1e9f), vec2(-1e9f)};
    for (const UiBatch& b : l.batches)
      if (b.kind == UiBatch::Kind::Text)
        for (const UiQuad& q : b.quads)
          r = {glm::min(r.min, q.rect.min), glm::max(r.max, q.rect.max)};
    return r;
  }

  World w;
  Camera* camera = nullptr;
  FontLibrary fonts;
  bool fonts_ok = false;
};

// Pixels per world unit at view depth z, worked out from the field of view alone.
float px_per_unit(float z, float viewport_height = kHeight) {
  return viewport_height * 0.5f / (z * std::tan(kFov * 0.5f * 3.14159265f / 180.0f));
}

TEST_F(UiWorld, LabelLandsWhereTheCameraSeesItsCentreAndSizedByDistance) {
  struct Case {
    const char* what;
    vec3 camera_position, camera_target, label_position;
    vec3 scale;
    vec2 view_offset;  // the label's centre in view space, world units
    float depth;
  };
  const Case cases[] = {
      {"straight ahead", vec3(0.0f), {0, 0, 1}, {0, 0, 10}, vec3(1.0f), {0, 0}, 10.0f},
      {"up and to the right", vec3(0.0f), {0, 0, 1}, {2, 1, 10}, vec3(1.0f), {2, 1}, 10.0f},
      {"nearer is bigger", vec3(0.0f), {0, 0, 1}, {-1, 0, 5}, vec3(1.0f), {-1, 0}, 5.0f},
      {"scaled object", vec3(0.0f), {0, 0, 1}, {0, 0, 10}, vec3(2.0f, 0.5f, 1.0f), {0, 0}, 10.0f},
      // Looking down -X from x = 10 (y up, x right, z forward): world +Z is the camera's right.
      {"moved and turned camera", {10, 0, 0}, {0, 0, 0}, {0, 0, 1}, vec3(1.0f), {1, 0}, 10.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    camera->object()->set_position(c.camera_position);
    camera->object()->look_at(c.camera_target);
    Object* o = label("Label", c.label_position);
    o->set_local_scale(c.scale);

    const UiDrawList list = draw();
    const UiQuad* plate = quad_of(list, kPlate);
    ASSERT_NE(plate, nullptr);
    const float ppu = px_per_unit(c.depth);
    const vec2 centre = vec2(kWidth, kHeight) * 0.5f + c.view_offset * ppu;
    EXPECT_NEAR(plate->rect.center().x, centre.x, 0.5f);
    EXPECT_NEAR(plate->rect.center().y, centre.y, 0.5f);
    EXPECT_NEAR(plate->rect.width(), 1.6f * c.scale.x * ppu, 0.05f);
    EXPECT_NEAR(plate->rect.height(), 0.4f * c.scale.y * ppu, 0.05f);
    w.destroy_now(o);
  }
}

TEST_F(UiWorld, TextIsSizedInWorldUnitsAndFollowsTheDistance) {
  if (!fonts_ok) HOLDRUN_SKIP_OR_FAIL() << "system fonts missing";
  Object* o = label("Label", {0, 0, 4});
  const Rect near_ink = ink_bounds(draw());
  o->set_position({0, 0, 8});
  const Rect far_ink = ink_bounds(draw());
  ASSERT_GT(near_ink.height(), 0.0f);
  ASSERT_GT(far_ink.height(), 0.0f);

  // "Bob" stands about a cap height tall: most of the 0.3 unit em, never more than it, and its
  // quads reach an eighth of an em further above and below for the glyphs' soft edges.
  const float em_near = 0.3f * px_per_unit(4.0f);
  EXPECT_GT(near_ink.height(), 0.5f * em_near);
  EXPECT_LT(near_ink.height(), 1.25f * em_near);
  EXPECT_NEAR(near_ink.height() / far_ink.height(), 2.0f, 0.2f);
  EXPECT_NEAR(near_ink.width() / far_ink.width(), 2.0f, 0.2f);
  // Centred on the plate.
  EXPECT_NEAR(near_ink.center().x, kWidth * 0.5f, 2.0f);
  EXPECT_NEAR(near_ink.center().y, kHeight * 0.5f, 0.2f * em_near);
}

TEST_F(UiWorld, LabelsTheCameraCannotShowAreLeftOut) {
  struct Case {
    const char* what;
    vec3 position;
  };
  const Case cases[] = {
      {"behind the camera", {0, 0, -10}},           {"beside the camera", {3, 0, 0}},
      {"closer than the near clip", {0, 0, 0.2f}},  {"past the far clip", {0, 0, 150}},
      {"off the side of the picture", {40, 0, 10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Object* o = label("Label", c.position);
    EXPECT_EQ(draw().quad_count(), 0u);
    w.destroy_now(o);
  }

  // A layer the camera does not draw hides the label too; with no camera at all nothing draws it.
  Object* o = label("Label", {0, 0, 10});
  ASSERT_GT(draw().quad_count(), 0u);
  o->set_layer(5);
  camera->culling_mask = ~(1 << 5);
  EXPECT_EQ(draw().quad_count(), 0u);
  camera->culling_mask = -1;
  camera->set_enabled(false);
  EXPECT_EQ(draw().quad_count(), 0u);
}

TEST_F(UiWorld, HalfOnScreenLabelIsClippedToTheCameraViewport) {
  // The camera draws the right half of the target only.
  camera->viewport = {0.5f, 0.0f, 0.5f, 1.0f};
  label("Label", {0, 0, 10});
  const UiDrawList list = draw();
  const UiBatch& plate_batch = list.batches.front();
  ASSERT_FALSE(plate_batch.quads.empty());
  EXPECT_EQ(plate_batch.clip, (UiClip{400, 0, 400, 600}));
  EXPECT_NEAR(plate_batch.quads.front().rect.center().x, 600.0f, 0.5f);
  // The aspect of a half-width viewport widens the view, the vertical scale stays.
  EXPECT_NEAR(plate_batch.quads.front().rect.height(), 0.4f * px_per_unit(10.0f), 0.05f);
}

TEST_F(UiWorld, WorldLabelsDrawUnderScreenUiAndNearOverFar) {
  Object* screen = w.create_object("Hud");
  screen->add<RectTransform>();
  screen->add<Canvas>()->sort_order = -10;  // still over every label
  Object* hud = w.create_object("Banner", screen);
  hud->add<RectTransform>()->size_delta = {200.0f, 100.0f};
  hud->add<Image>()->color = Color::green();

  const Color near_plate = Color::red(), far_plate = Color::blue();
  label("Near", {0, 0, 5}, near_plate);
  label("Far", {0.5f, 0, 20}, far_plate);

  std::vector<Color> order;
  for (const UiBatch& b : draw().batches)
    for (const UiQuad& q : b.quads)
      if (b.kind != UiBatch::Kind::Text) order.push_back(q.color);
  EXPECT_EQ(order, (std::vector<Color>{far_plate, near_plate, Color::green()}));
}

TEST_F(UiWorld, LayoutStaysInCanvasUnitsWhateverTheScreen) {
  Object* o = label("Label", {0, 0, 10});
  const Rect before = quad_of(draw(), kPlate)->rect;
  w.input().set_screen_size(540, 700);
  const Rect after = quad_of(draw(), kPlate)->rect;
  EXPECT_EQ(before, after);

  // The canvas's own rectangle is its size about the pivot, and its children sit on its plane.
  Canvas* canvas = o->get<Canvas>();
  EXPECT_EQ(canvas->scale_factor(), 1.0f);
  o->get<RectTransform>()->pivot = {0.0f, 0.5f};
  EXPECT_EQ(canvas->local_rect(), (Rect{{0.0f, -0.2f}, {1.6f, 0.2f}}));
  o->set_position({3, 2, 1});
  o->look_at({3, 2, 0});  // facing -Z: its right is world -X
  const vec3 text_centre = o->children().front()->get<RectTransform>()->world_position();
  EXPECT_NEAR(text_centre.x, 3.0f - 0.8f, 1e-4f);
  EXPECT_NEAR(text_centre.y, 2.0f, 1e-4f);
  EXPECT_NEAR(text_centre.z, 1.0f, 1e-4f);
}

}  // namespace
}  // namespace eng::test
