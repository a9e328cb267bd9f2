// A runner-sized box with its name label drawn offscreen through the whole frame renderer: the
// label's colour shows just above the box, stays on top of geometry in front of it, and is gone
// once the camera turns away.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/ui/ui.h"
#include "tests/engine/render/gl_test_support.h"
#include "tests/engine/render/render_scenes.h"

namespace render_test {
namespace {

constexpr int kW = 320;
constexpr int kH = 480;
const Color kSky{0.40f, 0.70f, 0.95f, 1.0f};
const Color kBody{0.20f, 0.20f, 0.25f, 1.0f};
const Color kPlate{1.0f, 0.10f, 0.80f, 1.0f};

class UiWorldScreenshot : public GlTest {
 protected:
  void build() {
    w.input().set_screen_size(kW, kH);
    camera = add_camera(w, {0.0f, 1.6f, -6.0f}, {0.0f, 1.6f, 0.0f}, kSky);
    camera->object()->set_tag("MainCamera");
    add_light(w, {0.3f, -1.0f, 0.5f});
    // A runner's bounds: 0.6 x 1.8 x 0.6 standing on the origin.
    Object* body = add_mesh(w, "Runner", cube_mesh(), material("unlit", kBody), {0.0f, 0.9f, 0.0f});
    body->set_local_scale({0.6f, 1.8f, 0.6f});

    Object* plate = w.create_object("PlayerIndication");
    plate->set_position({0.0f, 2.45f, 0.0f});
    plate->add<RectTransform>()->size_delta = {1.6f, 0.4f};
    plate->add<Canvas>()->render_mode = CanvasRenderMode::WorldSpace;
    plate->add<Image>()->color = kPlate;
    Object* name = w.create_object("Name", plate);
    auto* rt = name->add<RectTransform>();
    rt->anchor_min = vec2(0.0f);
    rt->anchor_max = vec2(1.0f);
    rt->size_delta = vec2(0.0f);
    auto* text = name->add<Text>();
    text->text = "PLAYER";
    text->font_size = 0.3f;
    text->color = Color::black();
    text->alignment = Alignment::MiddleCenter;
  }

  // Where a world point at height y on the runner's axis shows, in rows from the top.
  static int row_of(float y) {
    const float depth = 6.0f;
    const float ppu = kH * 0.5f / (depth * std::tan(50.0f * 0.5f * 3.14159265f / 180.0f));
    return static_cast<int>(std::lround(kH * 0.5f - (y - 1.6f) * ppu));
  }
  static bool near(const std::array<int, 4>& p, Color c, int tolerance = 6) {
    return std::abs(p[0] - c.r * 255.0f) <= tolerance &&
           std::abs(p[1] - c.g * 255.0f) <= tolerance && std::abs(p[2] - c.b * 255.0f) <= tolerance;
  }

  World w;
  Camera* camera = nullptr;
};

TEST_F(UiWorldScreenshot, LabelShowsAboveTheRunnerOverAnythingInFront) {
  OPEN_OR_SKIP(kW, kH);
  build();
  Frame f = draw(w);

  // The plate's left end (clear of the name's ink), its centre row, and the body below it.
  const int plate_row = row_of(2.45f);
  const int left_end =
      kW / 2 -
      static_cast<int>(0.7f * (kH * 0.5f / (6.0f * std::tan(25.0f * 3.14159265f / 180.0f))));
  EXPECT_TRUE(near(f.at(left_end, plate_row), kPlate)) << "plate at the label's left end";
  EXPECT_TRUE(near(f.at(kW / 2, row_of(1.0f)), kBody)) << "runner's body";
  EXPECT_TRUE(near(f.at(kW / 2, row_of(3.2f)), kSky)) << "sky above the label";
  EXPECT_TRUE(near(f.at(kW - 5, plate_row), kSky)) << "sky beside the label";
  EXPECT_TRUE(near(f.at(kW / 2, row_of(2.0f)), kSky)) << "gap between the head and the label";
  int ink = 0;
  for (int x = kW / 2 - 40; x <= kW / 2 + 40; ++x) ink += f.at(x, plate_row)[0] < 100 ? 1 : 0;
  EXPECT_GT(ink, 5) << "the name's dark ink on the plate";

  // A wall between the camera and the label hides the runner but not the label.
  add_mesh(w, "Wall", cube_mesh(), material("unlit", Color::green()), {0.0f, 1.6f, -3.0f})
      ->set_local_scale({4.0f, 4.0f, 0.2f});
  f = draw(w);
  EXPECT_TRUE(near(f.at(left_end, plate_row), kPlate)) << "plate through the wall";
  EXPECT_TRUE(near(f.at(kW / 2, row_of(1.0f)), Color::green())) << "wall over the body";

  // Turned away, the camera shows no label.
  camera->object()->look_at({0.0f, 1.6f, -12.0f});
  f = draw(w);
  int plate_pixels = 0;
  for (int y = 0; y < kH; y += 2)
    for (int x = 0; x < kW; x += 2) plate_pixels += near(f.at(x, y), kPlate) ? 1 : 0;
  EXPECT_EQ(plate_pixels, 0);
}

}  // namespace
}  // namespace render_test
