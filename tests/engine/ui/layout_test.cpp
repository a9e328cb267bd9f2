// Anchor layout: rectangles in the parent's space, offsets, nesting, scale,
// canvas scaling and world positions.
#include <gtest/gtest.h>

#include <cmath>

#include "ui_fixture.h"

namespace eng::test {
namespace {

struct LayoutCase {
  const char* name;
  vec2 anchor_min, anchor_max, pivot, anchored_position, size_delta;
  Rect expected;  // in the parent's space; the parent is 1000 x 500 around its centre pivot
};

const LayoutCase kCases[] = {
    {"centred",
     {0.5f, 0.5f},
     {0.5f, 0.5f},
     {0.5f, 0.5f},
     {0, 0},
     {100, 50},
     {{-50, -25}, {50, 25}}},
    {"stretch full", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {{-500, -250}, {500, 250}}},
    {"stretch inset",
     {0, 0},
     {1, 1},
     {0.5f, 0.5f},
     {-10, -10},
     {-40, -60},
     {{-490, -230}, {470, 210}}},
    {"top-right corner", {1, 1}, {1, 1}, {1, 1}, {-10, -20}, {100, 50}, {{390, 180}, {490, 230}}},
    {"bottom-left corner", {0, 0}, {0, 0}, {0, 0}, {5, 5}, {100, 50}, {{-495, -245}, {-395, -195}}},
    {"pivot top-left", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 1}, {0, 0}, {100, 50}, {{0, -50}, {100, 0}}},
    {"horizontal stretch",
     {0, 0.5f},
     {1, 0.5f},
     {0.5f, 0.5f},
     {0, 100},
     {-100, 80},
     {{-450, 60}, {450, 140}}},
    {"stretch, pivot off centre",
     {0, 0},
     {1, 1},
     {0, 0},
     {20, 30},
     {-50, -50},
     {{-480, -220}, {470, 230}}},
};

class Layout : public UiWorld {
 protected:
  Layout() { panel = rect("Panel", {0, 0}, {1000, 500}); }
  RectTransform* child_with(const LayoutCase& c) {
    RectTransform* rt = rect(c.name, {0, 0}, {0, 0}, panel->object());
    rt->anchor_min = c.anchor_min;
    rt->anchor_max = c.anchor_max;
    rt->pivot = c.pivot;
    rt->anchored_position = c.anchored_position;
    rt->size_delta = c.size_delta;
    return rt;
  }
  RectTransform* panel = nullptr;
};

TEST_F(Layout, RectsOffsetsAndSizesFollowAnchorsAndPivot) {
  const Rect parent = panel->local_rect();
  expect_rect(parent, {{-500, -250}, {500, 250}});
  for (const LayoutCase& c : kCases) {
    RectTransform* rt = child_with(c);
    expect_rect(rt->rect(), c.expected, c.name);
    expect_rect(rt->local_rect(),
                {-c.expected.size() * c.pivot, c.expected.size() * (vec2(1.0f) - c.pivot)}, c.name);
    EXPECT_NEAR(rt->size().x, c.expected.width(), 1e-3f) << c.name;

    // Offsets are the corners measured from their anchors.
    const vec2 a_min = parent.min + c.anchor_min * parent.size();
    const vec2 a_max = parent.min + c.anchor_max * parent.size();
    EXPECT_TRUE(nearly_equal(rt->offset_min(), c.expected.min - a_min)) << c.name;
    EXPECT_TRUE(nearly_equal(rt->offset_max(), c.expected.max - a_max)) << c.name;

    // Setting both offsets on a fresh rectangle with the same anchors and
    // pivot lands on the same rectangle, whatever its size and position were.
    RectTransform* copy = rect(std::string(c.name) + " copy", {123, -45}, {7, 9}, panel->object());
    copy->anchor_min = c.anchor_min;
    copy->anchor_max = c.anchor_max;
    copy->pivot = c.pivot;
    copy->set_offset_min(rt->offset_min());
    copy->set_offset_max(rt->offset_max());
    expect_rect(copy->rect(), c.expected, std::string(c.name) + " via offsets");
  }
}

TEST_F(Layout, SettingOneOffsetMovesOnlyThatCorner) {
  RectTransform* rt = child_with(kCases[0]);
  rt->set_offset_max(rt->offset_max() + vec2(30, 0));
  expect_rect(rt->rect(), {{-50, -25}, {80, 25}});
  rt->set_offset_min(vec2(-60, -40));
  expect_rect(rt->rect(), {{-60, -40}, {80, 25}});
}

TEST_F(Layout, SetSizeKeepsAnchorsAndPivot) {
  RectTransform* rt = child_with(kCases[2]);  // stretched with an inset
  rt->set_size({200, 100});
  EXPECT_EQ(rt->anchor_min, vec2(0, 0));
  EXPECT_EQ(rt->anchor_max, vec2(1, 1));
  EXPECT_NEAR(rt->rect().width(), 200.0f, 1e-3f);
  EXPECT_NEAR(rt->rect().center().x, -10.0f, 1e-3f) << "the pivot stays where it was";
}

TEST_F(Layout, StretchedChildrenFollowTheirParentsSize) {
  RectTransform* rt = child_with(kCases[2]);
  panel->size_delta = {600, 300};
  expect_rect(rt->rect(), {{-290, -130}, {270, 110}});
}

TEST_F(Layout, ScreenRectsGoThroughTheCanvasScaleAndEveryLocalScale) {
  w.input().set_screen_size(540, 1170);  // half the reference: 0.5 pixels per unit
  expect_rect(panel->screen_rect(), {{20, 460}, {520, 710}});
  RectTransform* corner = child_with(kCases[3]);
  expect_rect(corner->screen_rect(), {{465, 675}, {515, 700}});

  // Scale works about the pivot (here its upper-left corner, at the panel's centre).
  RectTransform* scaled = child_with(kCases[5]);
  scaled->object()->set_local_scale({2, 2, 1});
  expect_rect(scaled->screen_rect(), {{270, 535}, {370, 585}});
  expect_rect(scaled->rect(), kCases[5].expected, "rect() is before the object's own scale");

  // A parent's scale shrinks its children's places and sizes alike.
  panel->object()->set_local_scale({0.5f, 0.5f, 1});
  expect_rect(panel->screen_rect(), {{145, 522.5f}, {395, 647.5f}});
  expect_rect(corner->screen_rect(), {{367.5f, 630}, {392.5f, 642.5f}});
}

TEST_F(Layout, ObjectsWithoutARectInBetweenArePassedOver) {
  Object* group = w.create_object("Plain", panel->object());
  RectTransform* rt = rect("Inner", {0, 0}, {0, 0}, group);
  rt->anchor_min = {0, 0};
  rt->anchor_max = {1, 1};
  EXPECT_EQ(rt->parent_rect(), panel);
  expect_rect(rt->screen_rect(), panel->screen_rect());
}

TEST_F(Layout, TheCanvasFillsTheScreenWhateverItsOwnFields) {
  auto* own = canvas_obj->get<RectTransform>();
  own->size_delta = {10, 10};
  own->anchored_position = {300, 300};
  w.input().set_screen_size(540, 1170);
  expect_rect(own->screen_rect(), {{0, 0}, {540, 1170}});
  expect_rect(own->local_rect(), {{-540, -1170}, {540, 1170}}, "in canvas units");
  EXPECT_EQ(own->parent_rect(), nullptr);
  EXPECT_EQ(panel->parent_rect(), own);
}

TEST_F(Layout, ALooseRectLaysOutInTheScreenInPixels) {
  Object* o = w.create_object("Loose");
  auto* rt = o->add<RectTransform>();
  rt->anchor_min = rt->anchor_max = rt->pivot = {0, 0};
  rt->anchored_position = {10, 20};
  expect_rect(rt->screen_rect(), {{10, 20}, {110, 120}});
  EXPECT_EQ(rt->canvas(), nullptr);
}

TEST_F(Layout, WorldPositionIsCanvasUnitsFromTheCentreThroughTheCanvasTransform) {
  RectTransform* item = rect("Item", {300, -40}, {10, 10}, panel->object());
  w.input().set_screen_size(540, 1170);  // the scale factor does not change world positions
  EXPECT_NEAR(item->world_position().x, 300.0f, 1e-3f);
  EXPECT_NEAR(item->world_position().y, -40.0f, 1e-3f);
  // A canvas placed in the world (as a camera-facing one is) carries its items along.
  canvas_obj->set_local_position({5, 0, 100});
  canvas_obj->set_local_scale({0.01f, 0.01f, 0.01f});
  EXPECT_NEAR(item->world_position().x, 8.0f, 1e-4f);
  EXPECT_NEAR(item->world_position().z, 100.0f, 1e-4f);
}

TEST(CanvasScale, ReferenceResolutionAgainstScreens) {
  struct Case {
    vec2 screen;
    float match;
    float expected;
  };
  const vec2 ref{1080, 2340};
  const Case cases[] = {
      {{540, 1170}, 0.0f, 0.5f},
      {{540, 1170}, 1.0f, 0.5f},
      {{540, 1170}, 0.5f, 0.5f},
      {{1920, 1080}, 0.0f, 1920.0f / 1080.0f},
      {{1920, 1080}, 1.0f, 1080.0f / 2340.0f},
      // Halfway on a log scale: the geometric mean of the two ratios.
      {{1920, 1080}, 0.5f, std::sqrt((1920.0f / 1080.0f) * (1080.0f / 2340.0f))},
      {{1080, 2340}, 0.3f, 1.0f},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(Canvas::scale_factor_for(c.screen, ref, c.match), c.expected, 1e-5f)
        << c.screen.x << "x" << c.screen.y << " match " << c.match;
}

TEST(CanvasScale, TheCanvasReadsTheScreenFromInput) {
  World w;
  auto* c = w.create_object("Canvas")->add<Canvas>();
  c->match_width_or_height = 1.0f;
  w.input().set_screen_size(1920, 1080);
  EXPECT_NEAR(c->scale_factor(), 1080.0f / 2340.0f, 1e-5f);
  // The canvas is as big in units as the screen divided by the scale.
  EXPECT_NEAR(c->local_rect().width(), 1920.0f * 2340.0f / 1080.0f, 1e-2f);
  EXPECT_NEAR(c->local_rect().height(), 2340.0f, 1e-2f);
  c->scale_with_screen = false;
  EXPECT_EQ(c->scale_factor(), 1.0f);
}

TEST(CanvasScale, ShorterSideKeepsControlsInProportionWhicheverWayTheScreenIsTurned) {
  struct Case {
    vec2 screen;
    float expected;
    vec2 canvas;  // the canvas in units
  };
  // The reference is a portrait phone; its shorter side, 1080 units, is what every screen's
  // shorter side shows.
  const Case cases[] = {
      {{1080, 2340}, 1.0f, {1080, 2340}},
      {{450, 975}, 450.0f / 1080.0f, {1080, 2340}},
      {{1280, 720}, 720.0f / 1080.0f, {1920, 1080}},  // landscape: wider, never taller
      {{1170, 2532}, 1170.0f / 1080.0f, {1080, 2532.0f * 1080.0f / 1170.0f}},
      {{800, 800}, 800.0f / 1080.0f, {1080, 1080}},
      {{0, 720}, 1.0f, {0, 720}},  // no screen yet: one unit a pixel
  };
  World w;
  auto* c = w.create_object("Canvas")->add<Canvas>();
  c->scale_mode = CanvasScaleMode::ShorterSide;
  c->match_width_or_height = 1.0f;  // not used in this mode
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.screen.x) + "x" + std::to_string(k.screen.y));
    EXPECT_NEAR(Canvas::shorter_side_scale_for(k.screen, {1080, 2340}), k.expected, 1e-6f);
    // A landscape reference has the same shorter side.
    EXPECT_NEAR(Canvas::shorter_side_scale_for(k.screen, {2340, 1080}), k.expected, 1e-6f);
    w.input().set_screen_size(static_cast<int>(k.screen.x), static_cast<int>(k.screen.y));
    EXPECT_NEAR(c->scale_factor(), k.expected, 1e-6f);
    EXPECT_NEAR(c->local_rect().width(), k.canvas.x, 0.05f);
    EXPECT_NEAR(c->local_rect().height(), k.canvas.y, 0.05f);
  }
  // A 160-unit button in the corner is the same share of the shorter side on both screens.
  Object* button = w.create_object("Button", c->object());
  auto* rt = button->add<RectTransform>();
  rt->anchor_min = rt->anchor_max = rt->pivot = {0.0f, 1.0f};
  rt->anchored_position = {40.0f, -40.0f};
  rt->size_delta = {160.0f, 160.0f};
  for (vec2 screen : {vec2(450, 975), vec2(1280, 720)}) {
    w.input().set_screen_size(static_cast<int>(screen.x), static_cast<int>(screen.y));
    const Rect r = rt->screen_rect();
    const float shorter = std::min(screen.x, screen.y);
    EXPECT_NEAR(r.width() / shorter, 160.0f / 1080.0f, 1e-4f);
    EXPECT_NEAR(r.min.x / shorter, 40.0f / 1080.0f, 1e-4f);
    EXPECT_NEAR((screen.y - r.max.y) / shorter, 40.0f / 1080.0f, 1e-4f);
  }
}

}  // namespace
}  // namespace eng::test
