// What the UI would draw, checked without GL: canvas and hierarchy order, what is left out, control
// tints, scissor clips of masks and scroll views, canvas scaling into the target, and the corner
// radii and outlines of plain images and texts in target pixels.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/render/ui_renderer.h"
#include "engine/ui/ui.h"
#include "tests/machine_needs.h"

namespace eng::test {
namespace {

class UiDraw : public ::testing::Test {
 protected:
  UiDraw() {
    w.input().set_screen_size(1080, 2340);
    std::string error;
    // A failed font load is only recorded here, so the tests without text still run on a machine
    // that lacks the fonts.
    fonts_ok = fonts.load_system_fonts(&error);
  }

  Object* canvas(const std::string& name, int sort_order = 0, Object* parent = nullptr) {
    Object* o = w.create_object(name, parent);
    o->add<RectTransform>();
    o->add<Canvas>()->sort_order = sort_order;
    return o;
  }
  Image* image(Object* parent, const std::string& name, Color c, vec2 pos = vec2(0.0f),
               vec2 size = vec2(100.0f)) {
    Object* o = w.create_object(name, parent);
    auto* rt = o->add<RectTransform>();
    rt->anchored_position = pos;
    rt->size_delta = size;
    auto* img = o->add<Image>();
    img->color = c;
    return img;
  }

  UiDrawList draw(int width = 1080, int height = 2340) {
    return build_ui_draw_list(w, {width, height}, fonts);
  }

  // Every quad's colour in drawing order.
  static std::vector<Color> colors(const UiDrawList& l) {
    std::vector<Color> out;
    for (const UiBatch& b : l.batches)
      for (const UiQuad& q : b.quads) out.push_back(q.color);
    return out;
  }
  // The batch holding the first quad of that colour.
  static const UiBatch* batch_of(const UiDrawList& l, Color c) {
    // The result points into the list passed in, so keep that list in a variable before reading
    // through the pointer. A temporary list is good only for a null check within the same
    // expression.
    for (const UiBatch& b : l.batches)
      for (const UiQuad& q : b.quads)
        if (q.color == c) return &b;
    return nullptr;
  }
  static void expect_rect(const Rect& r, const Rect& expected) {
    // The tolerance is needed because scales such as 720 / 2340 have no exact float value.
    EXPECT_NEAR(r.min.x, expected.min.x, 1e-3f);
    EXPECT_NEAR(r.min.y, expected.min.y, 1e-3f);
    EXPECT_NEAR(r.max.x, expected.max.x, 1e-3f);
    EXPECT_NEAR(r.max.y, expected.max.y, 1e-3f);
  }

  World w;
  FontLibrary fonts;
  bool fonts_ok = false;
};

const Color kRed = Color::red(), kGreen = Color::green(), kBlue = Color::blue(),
            kYellow = Color::yellow();
const Color kGray = Color::gray();

TEST_F(UiDraw, CanvasesBySortOrderThenParentsUnderChildrenInSiblingOrder) {
  Object* top = canvas("Top", 1);
  image(top, "OnTop", kRed);
  Object* under = canvas("Under", 0);
  Image* panel = image(under, "Panel", kGreen);
  image(panel->object(), "Child", kBlue);
  image(panel->object(), "LaterChild", kYellow);
  // Nothing of these is drawn.
  image(under, "Inactive", kGray)->object()->set_active(false);
  image(under, "Disabled", kGray)->set_enabled(false);
  image(under, "Invisible", kGray.with_alpha(0.0f));
  Object* off = canvas("Off", 2);
  off->get<Canvas>()->set_enabled(false);
  image(off, "InDisabledCanvas", kGray);

  EXPECT_EQ(colors(draw()), (std::vector<Color>{kGreen, kBlue, kYellow, kRed}));

  // A canvas nested in another is drawn in its own sort order, not with its parent's subtree.
  Object* nested = canvas("Nested", 5, under);
  image(nested, "InNested", kGray);
  image(under, "AfterNested", kGreen.with_alpha(0.5f));
  EXPECT_EQ(colors(draw()),
            (std::vector<Color>{kGreen, kBlue, kYellow, kGreen.with_alpha(0.5f), kRed, kGray}));

  // Canvases of one sort order go in hierarchy order (roots in their order, then siblings), not in
  // the order they were made.
  Object* first_root = w.create_object("FirstRoot");
  Object* second_root = w.create_object("SecondRoot");
  image(canvas("InSecond", 7, second_root), "B", kBlue.with_alpha(0.5f));
  image(canvas("InFirst", 7, first_root), "A", kRed.with_alpha(0.5f));
  Object* moved = canvas("MovedFirst", 7, first_root);
  image(moved, "C", kYellow.with_alpha(0.5f));
  moved->set_sibling_index(0);
  const std::vector<Color> all = colors(draw());
  ASSERT_EQ(all.size(), 9u);
  EXPECT_EQ(std::vector<Color>(all.end() - 3, all.end()),
            (std::vector<Color>{kYellow.with_alpha(0.5f), kRed.with_alpha(0.5f),
                                kBlue.with_alpha(0.5f)}));
}

// The drawn colour is the graphic's colour times the state colour, channel by channel: (1, 0.5,
// 0.5) times (0.5, 1, 1) gives 0.5 in all three.
TEST_F(UiDraw, ControlsTintTheirTargetGraphic) {
  Object* c = canvas("Canvas");
  Image* face = image(c, "Button", Color{1.0f, 0.5f, 0.5f, 1.0f});
  auto* button = face->object()->add<Button>();
  button->target_graphic = face;
  button->normal_color = Color{0.5f, 1.0f, 1.0f, 1.0f};
  EXPECT_EQ(colors(draw()), (std::vector<Color>{Color{0.5f, 0.5f, 0.5f, 1.0f}}));

  button->set_interactable(false);
  const Color d = button->disabled_color;
  // The face has red and alpha of 1, so those two channels of the disabled colour come through
  // unchanged and the other two are halved.
  EXPECT_EQ(colors(draw()), (std::vector<Color>{Color{d.r, 0.5f * d.g, 0.5f * d.b, d.a}}));

  // A toggle's check mark shows only while it is on.
  Image* box = image(c, "Toggle", kGray);
  Image* check = image(box->object(), "Check", kGreen, vec2(0.0f), vec2(60.0f));
  auto* toggle = box->object()->add<Toggle>();
  toggle->graphic = check;
  toggle->set_is_on(true);
  EXPECT_NE(batch_of(draw(), kGreen), nullptr);
  toggle->set_is_on(false);
  EXPECT_EQ(batch_of(draw(), kGreen), nullptr);
}

TEST_F(UiDraw, MasksAndScrollViewsClipTheirSubtrees) {
  Object* c = canvas("Canvas");
  // A scroll view 400 x 300 at the screen centre (540, 1170); its content runs far below.
  Image* view = image(c, "Scroll", kGray, vec2(0.0f), vec2(400.0f, 300.0f));
  auto* scroll = view->object()->add<ScrollView>();
  Image* content =
      image(view->object(), "Content", kBlue, vec2(0.0f, -300.0f), vec2(400.0f, 900.0f));
  scroll->content = content->object()->get<RectTransform>();
  image(content->object(), "Item", kYellow, vec2(0.0f, 400.0f), vec2(380.0f, 80.0f));
  image(c, "Outside", kRed, vec2(0.0f, 600.0f));

  const UiClip viewport{340, 1020, 400, 300};
  const UiClip full{0, 0, 1080, 2340};
  UiDrawList l = draw();
  EXPECT_EQ(batch_of(l, kGray)->clip, viewport);
  EXPECT_EQ(batch_of(l, kBlue)->clip, viewport);
  EXPECT_EQ(batch_of(l, kYellow)->clip, viewport);
  EXPECT_EQ(batch_of(l, kRed)->clip, full);

  // A separate viewport clips to its own rectangle; a mask inside narrows it further.
  Image* port = image(view->object(), "Viewport", kGreen, vec2(0.0f), vec2(200.0f, 300.0f));
  content->object()->set_parent(port->object(), false);
  scroll->viewport = port->object()->get<RectTransform>();
  Image* masked = image(content->object(), "Masked", kGray.with_alpha(0.5f), vec2(0.0f, 400.0f),
                        vec2(100.0f, 50.0f));
  masked->object()->add<RectMask>();
  image(masked->object(), "InMask", kRed.with_alpha(0.5f), vec2(0.0f), vec2(300.0f));
  l = draw();
  EXPECT_EQ(batch_of(l, kGray)->clip, full)
      << "the scroll view's own image is outside its viewport";
  EXPECT_EQ(batch_of(l, kBlue)->clip, (UiClip{440, 1020, 200, 300}));
  EXPECT_EQ(batch_of(l, kRed.with_alpha(0.5f))->clip, (UiClip{490, 1245, 100, 50}));

  // A mask scrolled wholly out of its viewport draws nothing of its subtree.
  content->object()->get<RectTransform>()->anchored_position = vec2(0.0f, -2000.0f);
  l = draw();
  EXPECT_EQ(batch_of(l, kGray.with_alpha(0.5f)), nullptr);
  EXPECT_EQ(batch_of(l, kRed.with_alpha(0.5f)), nullptr);
}

TEST_F(UiDraw, CanvasScalingAndTheTargetSizeMeetInPixels) {
  Object* c = canvas("Canvas");
  image(c, "Square", kRed, vec2(0.0f, 200.0f), vec2(100.0f));
  struct Case {
    const char* name;
    vec2 screen, target;
    float match;
    Rect expected;
  };
  // Reference 1080 x 2340: half the phone's size halves everything; a landscape desktop window
  // matched on height scales by 720 / 2340; a target twice the screen doubles the pixels.
  const float s = 720.0f / 2340.0f;
  const Case cases[] = {
      {"reference phone", {1080, 2340}, {1080, 2340}, 0.0f, {{490, 1320}, {590, 1420}}},
      {"half-size phone", {540, 1170}, {540, 1170}, 0.0f, {{245, 660}, {295, 710}}},
      {"desktop by height",
       {1280, 720},
       {1280, 720},
       1.0f,
       {{640 - 50 * s, 360 + 150 * s}, {640 + 50 * s, 360 + 250 * s}}},
      {"screenshot twice the screen", {540, 1170}, {1080, 2340}, 0.0f, {{490, 1320}, {590, 1420}}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    w.input().set_screen_size(static_cast<int>(k.screen.x), static_cast<int>(k.screen.y));
    c->get<Canvas>()->match_width_or_height = k.match;
    const UiDrawList l = draw(static_cast<int>(k.target.x), static_cast<int>(k.target.y));
    ASSERT_EQ(l.quad_count(), 1u);
    expect_rect(l.batches[0].quads[0].rect, k.expected);
    EXPECT_EQ(l.batches[0].clip,
              (UiClip{0, 0, static_cast<int>(k.target.x), static_cast<int>(k.target.y)}));
  }
}

TEST_F(UiDraw, SpritesAndTextsBatchApart) {
  if (!fonts_ok) HOLDRUN_SKIP_OR_FAIL() << "no system fonts";
  Object* c = canvas("Canvas");
  image(c, "Plain", kRed);
  image(c, "Gem", kBlue)->sprite = "gem";
  image(c, "OtherGem", kBlue)->sprite = "gem";
  Object* label = w.create_object("Label", c);
  label->add<RectTransform>()->size_delta = vec2(600.0f, 100.0f);
  auto* text = label->add<Text>();
  text->text = "HOLD 日本";
  text->font_size = 40.0f;
  text->color = kYellow;
  image(c, "Last", kGreen);

  const UiDrawList l = draw();
  ASSERT_EQ(l.batches.size(), 4u);
  EXPECT_EQ(l.batches[0].kind, UiBatch::Kind::Solid);
  EXPECT_EQ(l.batches[1].kind, UiBatch::Kind::Sprite);
  EXPECT_EQ(l.batches[1].sprite, "gem");
  EXPECT_EQ(l.batches[1].quads.size(), 2u);
  EXPECT_EQ(l.batches[1].quads[0].uv_min, vec2(0.0f, 1.0f))
      << "the picture's top row is at the rectangle's top";
  EXPECT_EQ(l.batches[2].kind, UiBatch::Kind::Text);
  EXPECT_EQ(l.batches[2].quads.size(), 6u) << "the space has no quad";
  EXPECT_EQ(l.batches[3].kind, UiBatch::Kind::Solid);

  // The text's size follows the canvas scale.
  const float full = l.batches[2].quads[0].rect.height();
  w.input().set_screen_size(540, 1170);
  const UiDrawList half = draw(540, 1170);
  EXPECT_NEAR(half.batches[2].quads[0].rect.height(), full * 0.5f, 1.0f);
}

TEST_F(UiDraw, RoundedCornersAndOutlinesScaleWithTheCanvas) {
  if (!fonts_ok) HOLDRUN_SKIP_OR_FAIL() << "no system fonts";
  Object* c = canvas("Canvas");
  Image* pill = image(c, "Pill", kRed, vec2(0.0f), {300.0f, 80.0f});
  pill->corner_radius = 1000.0f;  // more than the pill can take
  pill->outline_width = 10.0f;
  pill->outline_color = kBlue;
  Image* ring = image(c, "Ring", kGreen.with_alpha(0.0f), {0.0f, 300.0f});
  ring->outline_width = 12.0f;
  image(c, "Nothing", kGreen.with_alpha(0.0f), {0.0f, 600.0f});  // no fill, no outline
  Object* label = w.create_object("Label", c);
  label->add<RectTransform>()->size_delta = vec2(600.0f, 100.0f);
  auto* text = label->add<Text>();
  text->text = "I";
  text->font_size = 64.0f;
  text->color = kYellow;
  text->outline_width = 4.0f;
  text->outline_color = kBlue;

  // The half-size phone: every canvas unit is half a pixel.
  w.input().set_screen_size(540, 1170);
  const UiDrawList l = draw(540, 1170);
  ASSERT_EQ(l.quad_count(), 3u) << "the ring is drawn, the empty image is not";
  const UiQuad& p = l.batches[0].quads[0];
  EXPECT_FLOAT_EQ(p.radius, 20.0f) << "half the pill's height";
  EXPECT_FLOAT_EQ(p.outline, 5.0f);
  EXPECT_EQ(p.outline_color, kBlue);
  EXPECT_EQ(p.uv_min, vec2(-75.0f, -20.0f)) << "the corners' places from the centre";
  EXPECT_EQ(p.uv_max, vec2(75.0f, 20.0f));
  const UiQuad& r = l.batches[0].quads[1];
  EXPECT_FLOAT_EQ(r.radius, 0.0f);
  EXPECT_FLOAT_EQ(r.outline, 6.0f);
  EXPECT_EQ(r.outline_color, Color::black()) << "the default outline colour";
  // Text: 2 pixels at a 32-pixel size are 4 pixels of the 64-pixel field, in its units; the quad
  // spans the glyph's ink and the field's margin around it.
  ASSERT_EQ(l.batches[1].kind, UiBatch::Kind::Text);
  const UiQuad& g = l.batches[1].quads[0];
  EXPECT_NEAR(g.outline, 4.0f * kSdfUnitsPerPixel / 255.0f, 1e-5f);
  const TextLayout ink =
      fonts.layout("DejaVuSans", "I", 32.0f, {{0, 0}, {1, 1}}, Alignment::UpperLeft);
  EXPECT_NEAR(g.rect.height(), ink.quads[0].rect.height() + 2.0f * ink.quads[0].margin, 1e-3f);
  EXPECT_NEAR(g.uv_min.y - g.uv_max.y,
              ink.quads[0].uv_min.y - ink.quads[0].uv_max.y + 2 * kSdfPadding, 1e-3f);
}

}  // namespace
}  // namespace eng::test
