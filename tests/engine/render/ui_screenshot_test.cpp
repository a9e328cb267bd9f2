// UI screens drawn offscreen: pixel probes that hold on any GLES 3.0 driver (plain colours, alpha
// blending, scroll-view clipping, text ink where the text is, glyph edges that stay one pixel soft
// however far their distance fields are magnified, rounded and outlined images, outlined text),
// and comparisons with the reference pictures of this machine's GL flavour.
// HOLDRUN_UPDATE_REFERENCES=1 writes the references instead.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/render/gl.h"
#include "engine/render/gl_context.h"
#include "engine/render/ui_renderer.h"
#include "engine/ui/ui.h"
#include "tests/machine_needs.h"

namespace eng::test {
namespace {

constexpr int kWidth = 360;
constexpr int kHeight = 780;
const Color kSky{0.40f, 0.70f, 0.95f, 1.0f};
const Color kOrange{1.0f, 0.55f, 0.10f, 1.0f};
const Color kBar{0.20f, 0.80f, 0.30f, 1.0f};

struct Pixel {
  int r, g, b;
};

class UiScreenshot : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    context = create_offscreen_context(kWidth, kHeight, &error);
    if (!context) HOLDRUN_SKIP_OR_FAIL() << "no offscreen GLES 3.0 context: " << error;
    ASSERT_TRUE(context->make_current());
    ASSERT_TRUE(ui.init(&error)) << error;
    w.input().set_screen_size(kWidth, kHeight);
  }

  RectTransform* rect(Object* parent, const std::string& name, vec2 pos, vec2 size) {
    Object* o = w.create_object(name, parent);
    auto* rt = o->add<RectTransform>();
    rt->anchored_position = pos;
    rt->size_delta = size;
    return rt;
  }
  Image* image(Object* parent, const std::string& name, vec2 pos, vec2 size, Color c) {
    auto* img = rect(parent, name, pos, size)->object()->add<Image>();
    img->color = c;
    return img;
  }
  Text* text(Object* parent, const std::string& name, vec2 pos, vec2 size, std::string s,
             float font_size, Color c = Color::white()) {
    auto* t = rect(parent, name, pos, size)->object()->add<Text>();
    t->text = std::move(s);
    t->font_size = font_size;
    t->color = c;
    t->alignment = Alignment::MiddleCenter;
    return t;
  }

  // A start screen in canvas units of the 1080 x 2340 reference (one unit is a third of a pixel).
  void build_screen() {
    Object* canvas = w.create_object("Canvas");
    canvas->add<RectTransform>();
    canvas->add<Canvas>();
    RectTransform* bg = image(canvas, "Background", vec2(0.0f), vec2(0.0f), kSky)->rect_transform();
    bg->anchor_min = vec2(0.0f);
    bg->anchor_max = vec2(1.0f);
    text(canvas, "Title", {0.0f, 900.0f}, {1000.0f, 200.0f}, "HOLD TO RUN", 110.0f);
    text(canvas, "Japanese", {0.0f, 720.0f}, {1000.0f, 120.0f}, "長押しで走る", 90.0f,
         Color::black());
    // A half-transparent white panel with a button on it.
    Image* panel =
        image(canvas, "Panel", {0.0f, 300.0f}, {900.0f, 450.0f}, Color::white().with_alpha(0.5f));
    Image* face = image(panel->object(), "Button", {0.0f, -60.0f}, {600.0f, 180.0f}, kOrange);
    face->object()->add<Button>()->target_graphic = face;
    text(face->object(), "Label", vec2(0.0f), {600.0f, 180.0f}, "NEXT", 80.0f);
    // A scroll view 600 x 600 whose bars run past its bottom edge.
    Image* view =
        image(canvas, "Scroll", {0.0f, -500.0f}, {600.0f, 600.0f}, Color{0.1f, 0.1f, 0.2f, 1.0f});
    auto* scroll = view->object()->add<ScrollView>();
    RectTransform* content = rect(view->object(), "Content", {0.0f, -300.0f}, {600.0f, 1200.0f});
    scroll->content = content;
    for (int i = 0; i < 6; ++i)
      image(content->object(), "Bar" + std::to_string(i),
            {0.0f, 560.0f - 200.0f * static_cast<float>(i)}, {560.0f, 160.0f}, kBar);
  }

  void render() {
    glBindFramebuffer(GL_FRAMEBUFFER, context->framebuffer());
    glViewport(0, 0, kWidth, kHeight);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    ui.draw(w, {kWidth, kHeight});
    glFinish();
    context->read_rgba(pixels);
  }

  // x, y in pixels with the origin at the bottom left, like the UI.
  Pixel at(int x, int y) const {
    const size_t i = (static_cast<size_t>(kHeight - 1 - y) * kWidth + static_cast<size_t>(x)) * 4;
    return {pixels[i], pixels[i + 1], pixels[i + 2]};
  }
  // A canvas point (reference units from the screen centre) in pixels.
  static int px(float x) { return static_cast<int>(std::lround(kWidth / 2.0f + x / 3.0f)); }
  static int py(float y) { return static_cast<int>(std::lround(kHeight / 2.0f + y / 3.0f)); }

  // Compares the frame with references/<name>_<GL flavour>.png.
  void compare_with_reference(const std::string& name) {
    const std::string flavour =
        context->renderer_name().find("llvmpipe") != std::string::npos ? "llvmpipe" : "";
    if (flavour.empty()) HOLDRUN_SKIP_OR_FAIL() << "no reference for " << context->renderer_name();
    const std::string file = name + "_" + flavour + ".png";
    const std::string path =
        std::string(HOLDRUN_SOURCE_DIR) + "/tests/engine/render/references/" + file;
    if (const char* update = std::getenv("HOLDRUN_UPDATE_REFERENCES");
        update && std::string(update) == "1") {
      ASSERT_TRUE(write_png(path, kWidth, kHeight, pixels)) << path;
      GTEST_SKIP() << "wrote " << path;
    }
    int rw = 0, rh = 0;
    std::vector<uint8_t> reference;
    ASSERT_TRUE(read_png(path, &rw, &rh, reference))
        << path << " is missing: run with HOLDRUN_UPDATE_REFERENCES=1";
    ASSERT_EQ(rw, kWidth);
    ASSERT_EQ(rh, kHeight);
    // Anti-aliased edges may shift a little between driver versions; whole shapes may not.
    size_t differing = 0;
    for (size_t i = 0; i < pixels.size(); i += 4)
      for (size_t k = 0; k < 3; ++k)
        if (std::abs(int{pixels[i + k]} - int{reference[i + k]}) > 24) {
          ++differing;
          break;
        }
    const size_t allowed = static_cast<size_t>(kWidth) * kHeight / 200;
    EXPECT_LE(differing, allowed) << "pixels off the reference " << path;
    if (differing > allowed)
      write_png(std::string(::testing::TempDir()) + name + "_actual.png", kWidth, kHeight, pixels);
  }

  static void expect_color(Pixel p, Color c, const char* what, int tolerance = 3) {
    EXPECT_NEAR(p.r, c.r * 255.0f, tolerance) << what;
    EXPECT_NEAR(p.g, c.g * 255.0f, tolerance) << what;
    EXPECT_NEAR(p.b, c.b * 255.0f, tolerance) << what;
  }

  std::unique_ptr<GlContext> context;
  UiRenderer ui;
  World w;
  std::vector<uint8_t> pixels;
};

TEST_F(UiScreenshot, StartScreenDrawsColoursBlendingClippingAndText) {
  build_screen();
  render();

  expect_color(at(5, 5), kSky, "background corner");
  expect_color(at(px(-420.0f), py(480.0f)), kSky * 0.5f + Color::white() * 0.5f,
               "half-white panel over the sky");
  expect_color(at(px(-280.0f), py(240.0f)), kOrange, "button face");
  expect_color(at(px(0.0f), py(-240.0f)), kBar, "first bar inside the view");
  // The fourth bar (-920 .. -760) hangs across the view's bottom edge (-800): clipped, the sky
  // shows.
  expect_color(at(px(0.0f), py(-830.0f)), kSky, "bar clipped below the scroll view");
  expect_color(at(px(0.0f), py(-780.0f)), kBar, "the same bar just inside");

  // Ink of the dark Japanese line in its rectangle, none in the same-size strip below it.
  auto dark_pixels = [&](float center_y) {
    int n = 0;
    for (int y = py(center_y - 50.0f); y <= py(center_y + 50.0f); ++y)
      for (int x = px(-480.0f); x <= px(480.0f); ++x) n += at(x, y).r < 60 ? 1 : 0;
    return n;
  };
  EXPECT_GT(dark_pixels(720.0f), 200);
  EXPECT_EQ(dark_pixels(600.0f), 0);
}

// Edges in one pixel row: for each run of pixels between background and ink (a red channel
// strictly between the two, by a tenth of the range), its length.
std::vector<int> soft_runs(const std::vector<int>& row, int background, int ink) {
  std::vector<int> runs;
  const int lo = std::min(background, ink), hi = std::max(background, ink);
  const int margin = (hi - lo) / 10;
  int run = 0;
  for (int v : row) {
    if (v > lo + margin && v < hi - margin) {
      ++run;
    } else if (run > 0) {
      runs.push_back(run);
      run = 0;
    }
  }
  if (run > 0) runs.push_back(run);
  return runs;
}

TEST_F(UiScreenshot, MagnifiedGlyphsKeepOnePixelEdges) {
  // A 64-pixel field drawn at 8 times its size: magnified coverage would blur each edge over
  // about 8 pixels, a distance field keeps it within about one.
  Object* canvas = w.create_object("Canvas");
  canvas->add<RectTransform>();
  canvas->add<Canvas>()->scale_with_screen = false;
  RectTransform* bg =
      image(canvas, "Background", vec2(0.0f), vec2(0.0f), Color::black())->rect_transform();
  bg->anchor_min = vec2(0.0f);
  bg->anchor_max = vec2(1.0f);
  text(canvas, "Big", {0.0f, 100.0f}, {360.0f, 560.0f}, "H", 512.0f);
  text(canvas, "Small", {0.0f, -300.0f}, {360.0f, 60.0f}, "Hold to run", 20.0f);
  render();
  // Canvas units are pixels here: the H's stems span about y = 315 .. 685, its bar 490 .. 535.
  for (int y : {380, 450, 600, 650}) {
    std::vector<int> row;
    int crossings = 0;
    for (int x = 0; x < kWidth; ++x) {
      row.push_back(at(x, y).r);
      if (x > 0) crossings += (row[x] >= 128) != (row[x - 1] >= 128) ? 1 : 0;
    }
    EXPECT_EQ(crossings, 4) << "row " << y << " crosses both stems";
    for (int run : soft_runs(row, 0, 255)) EXPECT_LE(run, 2) << "row " << y;
  }
  // The small line still has ink.
  int ink = 0;
  for (int y = 60; y <= 120; ++y)
    for (int x = 0; x < kWidth; ++x) ink += at(x, y).r > 128 ? 1 : 0;
  EXPECT_GT(ink, 100);
}

TEST_F(UiScreenshot, RoundedOutlinedImagesAndOutlinedText) {
  Object* canvas = w.create_object("Canvas");
  canvas->add<RectTransform>();
  canvas->add<Canvas>()->scale_with_screen = false;
  RectTransform* bg = image(canvas, "Background", vec2(0.0f), vec2(0.0f), kSky)->rect_transform();
  bg->anchor_min = vec2(0.0f);
  bg->anchor_max = vec2(1.0f);
  // A pill 300 x 80 with a 10-pixel navy outline around an orange fill (pixels: canvas units are
  // pixels here, the centre at (180, 490)).
  const Color navy{0.11f, 0.13f, 0.29f, 1.0f};
  Image* pill = image(canvas, "Pill", {0.0f, 100.0f}, {300.0f, 80.0f}, kOrange);
  pill->corner_radius = 40.0f;
  pill->outline_width = 10.0f;
  pill->outline_color = navy;
  // A ring: no fill, an outline only.
  Image* ring = image(canvas, "Ring", {0.0f, -60.0f}, {120.0f, 120.0f}, kOrange.with_alpha(0.0f));
  ring->corner_radius = 60.0f;
  ring->outline_width = 12.0f;
  ring->outline_color = Color::white();
  // White text with a navy outline.
  Text* outlined = text(canvas, "Outlined", {0.0f, -250.0f}, {360.0f, 120.0f}, "I", 120.0f);
  outlined->outline_width = 8.0f;
  outlined->outline_color = navy;
  render();

  const auto screen = [](float x, float y) {
    return std::pair{static_cast<int>(std::lround(kWidth / 2.0f + x)),
                     static_cast<int>(std::lround(kHeight / 2.0f + y))};
  };
  const auto probe = [&](float x, float y) {
    const auto [px_, py_] = screen(x, y);
    return at(px_, py_);
  };
  expect_color(probe(0.0f, 100.0f), kOrange, "the pill's fill");
  expect_color(probe(0.0f, 100.0f + 35.0f), navy, "the pill's outline along its top");
  expect_color(probe(-150.0f + 5.0f, 100.0f), navy, "the pill's outline at its round end");
  expect_color(probe(-150.0f + 3.0f, 100.0f + 37.0f), kSky, "outside the pill's rounded corner");
  expect_color(probe(0.0f, -60.0f), kSky, "inside the ring, the sky");
  expect_color(probe(0.0f, -60.0f + 54.0f), Color::white(), "the ring");
  expect_color(probe(-43.0f, -60.0f + 43.0f), kSky, "outside the ring's round edge");
  // The stem of the I: white in the middle, navy just beside it, sky further out.
  std::vector<int> row;
  const int y = screen(0.0f, -250.0f).second;
  int white = 0, navy_px = 0;
  for (int x = 0; x < kWidth; ++x) {
    const Pixel p = at(x, y);
    white += p.r > 240 && p.g > 240 ? 1 : 0;
    navy_px += std::abs(p.r - 28) < 10 && std::abs(p.b - 74) < 10 ? 1 : 0;
  }
  EXPECT_GT(white, 8) << "the stem";
  EXPECT_GE(navy_px, 2 * 6) << "an outline about 8 pixels wide on both sides";
  EXPECT_LE(navy_px, 2 * 10);
  compare_with_reference("ui_shapes");
}

TEST_F(UiScreenshot, StartScreenMatchesTheReference) {
  build_screen();
  render();
  compare_with_reference("ui_start_screen");
}

}  // namespace
}  // namespace eng::test
