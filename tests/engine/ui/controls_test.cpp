// Toggles, sliders, scroll views, the horizontal layout group, scripted
// clicks by path, and the authored field lists scenes are written against.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/data/fields.h"
#include "ui_fixture.h"

namespace eng::test {
namespace {

using Controls = UiWorld;

// Covers both ways a toggle's state changes. A tap or set_is_on notifies on a real change, while
// set_is_on_without_notify stays silent; either way the check image's enabled flag must follow
// is_on().
TEST_F(Controls, AClickFlipsAToggleAndTellsItsListeners) {
  RectTransform* rt = rect("Sound", {0, 0}, {100, 100});
  auto* check = rect("Check", {0, 0}, {50, 50}, rt->object())->object()->add<Image>();
  auto* t = rt->object()->add<Toggle>();
  t->graphic = check;
  t->set_is_on_without_notify(true);
  std::vector<bool> heard;
  // Added after the initial state is set, so `heard` holds just the changes made below.
  t->on_value_changed().add_listener([&](bool on) { heard.push_back(on); });
  EXPECT_TRUE(check->enabled());

  // The check image is enabled here and its 50 by 50 square covers (0, 0), so the hit has to pass
  // up to the Toggle on the parent.
  tap(px(0, 0));
  EXPECT_FALSE(t->is_on());
  EXPECT_FALSE(check->enabled()) << "the check mark shows the state";
  tap(px(20, 20));  // on the check mark: routed to the toggle
  EXPECT_TRUE(t->is_on());
  EXPECT_EQ(heard, (std::vector<bool>{false, true}));

  t->set_is_on(true);  // no change, no call
  // Silent, but the graphic must still go off, which the last expectation checks.
  t->set_is_on_without_notify(false);
  EXPECT_EQ(heard.size(), 2u);
  EXPECT_FALSE(check->enabled());
}

class SliderTest : public UiWorld {
 protected:
  // 1000 pixels wide from x = 40 to 1040 on screen, values 0..10.
  SliderTest() {
    RectTransform* rt = rect("Volume", {0, 0}, {1000, 40});
    // Fill has zero size_delta, so its width comes from its anchors alone: a value of 8 out of 10
    // puts anchor_max.x at 0.8, which is 800 of the 1000 pixels.
    fill = rect("Fill", {0, 0}, {0, 0}, rt->object());
    handle = rect("Handle", {0, 0}, {20, 20}, rt->object());
    s = rt->object()->add<Slider>();
    s->fill_rect = fill;
    s->handle_rect = handle;
    // The range is set before the listener is added, so setup leaves nothing in `heard`.
    s->set_max_value(10.0f);
    s->on_value_changed().add_listener([this](float v) { heard.push_back(v); });
  }
  // Screen point at a fraction of the track's length, at mid-height. For example, 0.37 gives x =
  // 410, which on a 0..10 range reads as 3.7. Fractions above 1 lie past the right end.
  static vec2 at(float fraction) { return {40.0f + 1000.0f * fraction, 1170.0f}; }

  Slider* s = nullptr;
  RectTransform* fill = nullptr;
  RectTransform* handle = nullptr;
  std::vector<float> heard;
};

TEST_F(SliderTest, PressingAndDraggingAlongItSetsTheValue) {
  down(at(0.37f));
  EXPECT_NEAR(s->value(), 3.7f, 1e-4f);
  move(at(0.5f));
  EXPECT_NEAR(s->value(), 5.0f, 1e-4f) << "follows at once, no drag threshold";
  // x = 1440 is well outside the rectangle, yet the slider keeps following because the press began
  // on it; 14 is then clamped to 10.
  move(at(1.4f));  // past the end, and off the slider
  EXPECT_EQ(s->value(), 10.0f);
  up(at(1.4f));
  // One call each for 3.7, 5 and 10. The release is at the same point as the last move, so it
  // changes nothing and adds no fourth call.
  EXPECT_EQ(heard.size(), 3u);
  EXPECT_EQ(fill->anchor_max.x, 1.0f);
  EXPECT_EQ(handle->anchor_min.x, 1.0f);
}

// Rounding comes before the change check, so several pointer positions can give the same value and
// only the first of them notifies. The fill follows the rounded value, not the raw pointer: 8
// gives 0.8, where the pointer is at 0.75.
TEST_F(SliderTest, WholeNumbersRoundTiesToEvenAndOnlyChangesNotify) {
  s->set_whole_numbers(true);
  down(at(0.25f));  // 2.5
  EXPECT_EQ(s->value(), 2.0f);
  move(at(0.27f));  // 2.7
  EXPECT_EQ(s->value(), 3.0f);
  move(at(0.31f));  // 3.1: still 3
  move(at(0.75f));  // 7.5: ties to 8
  EXPECT_EQ(s->value(), 8.0f);
  up(at(0.75f));
  EXPECT_EQ(heard, (std::vector<float>{2.0f, 3.0f, 8.0f}));
  EXPECT_NEAR(fill->anchor_max.x, 0.8f, 1e-6f);
  EXPECT_EQ(fill->anchor_min.x, 0.0f);
}

TEST_F(SliderTest, ValuesFromCodeAreClampedAndANonInteractableSliderIgnoresThePointer) {
  // Clamps to 0, the value it already has, so this notifying setter makes no call either and
  // `heard` is still empty below.
  s->set_value(-3.0f);
  EXPECT_EQ(s->value(), 0.0f);
  s->set_value_without_notify(7.5f);
  EXPECT_TRUE(heard.empty());
  EXPECT_NEAR(s->normalized_value(), 0.75f, 1e-6f);
  EXPECT_NEAR(handle->anchor_max.x, 0.75f, 1e-6f);
  // The value was 7.5, so lowering the maximum to 5 must move it at once, without waiting for the
  // next set_value.
  s->set_max_value(5.0f);
  EXPECT_EQ(s->value(), 5.0f) << "a smaller range pulls the value in";
  s->set_interactable(false);
  // On an interactable slider this tap would give 0.1 * 5 = 0.5.
  tap(at(0.1f));
  EXPECT_EQ(s->value(), 5.0f);

  // Right to left mirrors the track: a tap at 0.1 from the left is 0.9 of the range, so 0.9 * 5 =
  // 4.5. The fill then grows from the right edge, with anchors from 0.1 to 1.
  s->direction = Slider::Direction::RightToLeft;
  s->set_interactable(true);
  tap(at(0.1f));
  EXPECT_NEAR(s->value(), 4.5f, 1e-4f);
  EXPECT_NEAR(fill->anchor_min.x, 0.1f, 1e-5f);
  EXPECT_EQ(fill->anchor_max.x, 1.0f);
}

class ScrollTest : public UiWorld {
 protected:
  // A 400-high viewport with a 1000-high list pinned at its top.
  ScrollTest() {
    RectTransform* view_rt = rect("Scroll", {0, 0}, {400, 400});
    // Gives a press between items something to hit: Content has no graphic, and the item covers
    // only part of the view.
    view_rt->object()->add<Image>();
    view_rt->object()->add<RectMask>();
    content = rect("Content", {0, 0}, {400, 1000}, view_rt->object());
    // With anchor and pivot both at the top centre, anchored_position.y is how far the list has
    // scrolled: 0 shows its top, and 1000 - 400 = 600 shows its bottom.
    content->anchor_min = content->anchor_max = {0.5f, 1.0f};
    content->pivot = {0.5f, 1.0f};
    view = view_rt->object()->add<ScrollView>();
    view->content = content;
    view->horizontal = false;
    item = button("Item", {0, -100}, {400, 100}, &clicks, content->object());
    // Anchored to the list's top, which rests at y = 200 on the canvas. The item's centre is 100
    // below that, so it spans y 50 to 150 and moves up as the list scrolls.
    item->rect_transform()->anchor_min = item->rect_transform()->anchor_max = {0.5f, 1.0f};
  }
  ScrollView* view = nullptr;
  RectTransform* content = nullptr;
  Button* item = nullptr;
  int clicks = 0;
};

TEST_F(ScrollTest, DraggingMovesTheContentWithinItsLimits) {
  down(px(0, 0));
  // One jump past the drag threshold. The full 150 counts, with no threshold subtracted, and the
  // 30 sideways is dropped because horizontal is off.
  move(px(30, 150));
  EXPECT_EQ(content->anchored_position, vec2(0, 150)) << "from the press point, vertical only";
  move(px(0, 5000));
  EXPECT_EQ(content->anchored_position.y, 600.0f) << "the list's bottom stops at the view's bottom";
  move(px(0, -5000));
  EXPECT_EQ(content->anchored_position.y, 0.0f) << "and its top at the view's top";
  up(px(0, -5000));

  // Shorter than the view: it stays where its pivot puts it.
  content->size_delta.y = 200;
  // A 200-high list in a 400-high view has no scroll range, so a drag of 100 must leave it at 0.
  down(px(0, 0));
  move(px(0, 100));
  EXPECT_EQ(content->anchored_position.y, 0.0f);
  up(px(0, 100));
}

TEST_F(ScrollTest, ATapOnAnItemClicksButADragCancelsIt) {
  tap(px(0, 90));  // the item spans y 50..150 on the canvas
  EXPECT_EQ(clicks, 1);

  down(px(0, 90));
  EXPECT_TRUE(item->pressed());
  move(px(0, 95));  // under the drag threshold: still a press
  EXPECT_TRUE(item->pressed());
  move(px(0, 130));
  EXPECT_FALSE(item->pressed()) << "the scroll takes over";
  // 130 - 90 = 40, measured from the press, so the 5 units moved while still under the threshold
  // are included.
  EXPECT_EQ(content->anchored_position.y, 40.0f);
  // The item has scrolled along to y 90..190, so this release is still over it. There is no click
  // because the drag cancelled the press, not because the pointer missed.
  up(px(0, 130));
  EXPECT_EQ(clicks, 1);
}

TEST_F(Controls, TheLayoutGroupPlacesActiveChildrenLeftToRightUntilSwitchedOff) {
  RectTransform* row_rt = rect("Row", {0, 0}, {1000, 200});
  Object* row = row_rt->object();
  // The starting position of (77, 77) is arbitrary; the group must overwrite it.
  RectTransform* a = rect("A", {77, 77}, {100, 50}, row);
  RectTransform* hidden = rect("Hidden", {0, 0}, {100, 50}, row);
  hidden->object()->set_active(false);
  RectTransform* b = rect("B", {0, 0}, {0, 80}, row);
  b->anchor_min = {0, 0};
  b->anchor_max = {0.2f, 0};  // stretched: 200 wide, kept when placed
  auto* group = row->add<HorizontalLayoutGroup>();
  // The expected rectangles show the order: the first number insets the left edge, the third the
  // top. The row spans x -500..500 and y -100..100, so A starts at x = -490 with its top at y =
  // 80.
  group->padding = {10, 0, 20, 0};
  group->spacing = 5;
  group->apply();
  expect_rect(a->rect(), {{-490, 30}, {-390, 80}}, "A");
  // B starts at A's right edge plus the spacing, -390 + 5 = -385. Had the hidden child taken a
  // slot, B would start 105 further right.
  expect_rect(b->rect(), {{-385, 0}, {-185, 80}}, "B after the gap, the hidden child skipped");

  group->child_alignment = Alignment::MiddleCenter;
  frame();  // placed again in the late step
  // Row of 305 in 990 free: starts at -500 + 10 + 342.5; each child centred in the 180 below the
  // padding.
  expect_rect(a->rect(), {{-147.5f, -35}, {-47.5f, 15}}, "A centred");

  group->set_enabled(false);
  // From the centred -147.5 this gives 852.5, which must survive the next frame's late step.
  a->anchored_position.x += 1000;
  frame();
  EXPECT_NEAR(a->rect().min.x, 852.5f, 1e-3f) << "a disabled group leaves its children alone";
}

// ui_click does a whole press and release on the control at a path, or returns false with a
// reason. The three controls do not overlap, so each click can only reach its own target.
TEST_F(Controls, UiClickPressesTheControlAtAPath) {
  int clicks = 0;
  Object* panel = rect("Panel", {0, 0}, {600, 600})->object();
  Button* play = button("Play", {0, 0}, {200, 100}, &clicks, panel);
  std::vector<std::string> log;
  auto* area = rect("Area", {0, 200}, {100, 100}, panel)->object()->add<TapArea>();
  area->add_entry(TapEvent::PointerDown, [&] { log.push_back("down"); });
  area->add_entry(TapEvent::PointerUp, [&] { log.push_back("up"); });
  area->add_entry(TapEvent::PointerClick, [&] { log.push_back("click"); });
  auto* toggle = rect("Sound", {0, -200}, {100, 100}, panel)->object()->add<Toggle>();

  std::string why;
  EXPECT_TRUE(ui_click(w, "Canvas/Panel/Play", &why)) << why;
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(ui_click(w, "Canvas/Panel/Area"));
  EXPECT_EQ(log, (std::vector<std::string>{"down", "up", "click"}));
  EXPECT_TRUE(ui_click(w, "Canvas/Panel/Sound"));
  EXPECT_TRUE(toggle->is_on());
  EXPECT_FALSE(play->pressed());

  // Refusals change nothing and say why.
  struct Refusal {
    const char* path;
    const char* reason;
  };
  // Each control is made unavailable in a different way, an inactive object, a non-interactable
  // control and a disabled component, because each has its own message.
  play->object()->set_active(false);
  toggle->set_interactable(false);
  area->set_enabled(false);
  const Refusal refusals[] = {
      {"Canvas/Panel/Play", "Canvas/Panel/Play is hidden"},
      {"Canvas/Panel/Sound", "Canvas/Panel/Sound: its Toggle is not interactable"},
      {"Canvas/Panel/Area", "Canvas/Panel/Area: its TapArea is disabled"},
      {"Canvas/Panel", "Canvas/Panel has no button, tap area or toggle"},
      {"Canvas/Panel/Nope", "no object at Canvas/Panel/Nope"},
  };
  for (const Refusal& r : refusals) {
    // Cleared on each pass so that a reason left by the previous path cannot satisfy the check.
    why.clear();
    EXPECT_FALSE(ui_click(w, r.path, &why)) << r.path;
    EXPECT_EQ(why, r.reason);
  }
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(toggle->is_on());
  EXPECT_EQ(log.size(), 3u);

  // Play is shown again first; otherwise the refusal would be about the hidden object and not
  // about the inactive event system.
  play->object()->set_active(true);
  events_obj->set_active(false);
  EXPECT_FALSE(ui_click(w, "Canvas/Panel/Play", &why));
  EXPECT_NE(why.find("blocked"), std::string::npos) << why;
}

TEST_F(Controls, PathsPreferAnActiveObjectAmongRootsOfTheSameName) {
  int first = 0, second = 0;
  Object* hidden_canvas = w.create_object("Menu");
  hidden_canvas->add<RectTransform>();
  hidden_canvas->add<Canvas>();
  button("Go", {0, 0}, {100, 100}, &first, hidden_canvas);
  Object* shown_canvas = w.create_object("Menu");
  shown_canvas->add<RectTransform>();
  shown_canvas->add<Canvas>();
  button("Go", {0, 0}, {100, 100}, &second, shown_canvas);
  // Both roots are active here, so the path is ambiguous and the first one created wins. The
  // parent tells the two Go buttons apart.
  EXPECT_EQ(find_object_by_path(w, "Menu/Go")->parent(), hidden_canvas) << "creation order first";
  hidden_canvas->set_active(false);
  EXPECT_TRUE(ui_click(w, "Menu/Go"));
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
  // A leading slash is accepted, and the active root is preferred for a bare root name too.
  EXPECT_EQ(find_object_by_path(w, "/Menu"), shown_canvas);
}

// Collects the names a component's field list reports.
class FieldNames : public FieldVisitor {
 public:
  // Kept in visiting order, so comparing against a list checks the order of the fields as well as
  // their names.
  std::vector<std::string> names;
  void visit(const char* n, bool&) override { names.push_back(n); }
  void visit(const char* n, int&) override { names.push_back(n); }
  void visit(const char* n, float&) override { names.push_back(n); }
  void visit(const char* n, double&) override { names.push_back(n); }
  void visit(const char* n, std::string&) override { names.push_back(n); }
  void visit(const char* n, vec2&) override { names.push_back(n); }
  void visit(const char* n, vec3&) override { names.push_back(n); }
  void visit(const char* n, vec4&) override { names.push_back(n); }
  void visit(const char* n, quat&) override { names.push_back(n); }
  void visit(const char* n, Color&) override { names.push_back(n); }
  void visit(const char* n, Curve&) override { names.push_back(n); }
  void visit(const char* n, Gradient&) override { names.push_back(n); }
  void visit_enum(const char* n, int&, const EnumNameList&) override { names.push_back(n); }
  void visit_ref(const char* n, RefAccess&) override { names.push_back(n); }
  // Arrays and records add their own name only; their contents are not visited.
  void visit_array(const char* n, ArrayAccess&) override { names.push_back(n); }
  void visit_record(const char* n, RecordAccess&) override { names.push_back(n); }
};

template <class T>
std::vector<std::string> field_names() {
  // Built on its own, with no object or world behind it, so T needs a default constructor and its
  // fields() must work without an owner.
  T t;
  FieldNames v;
  t.fields(v);
  return v.names;
}

TEST(UiFields, AuthoredDataIsListedUnderTheNamesScenesUse) {
  using Names = std::vector<std::string>;
  // Shared by Button, Toggle and Slider, which list these before any of their own.
  const Names selectable = {"interactable", "target_graphic", "normal_color", "pressed_color",
                            "disabled_color"};
  auto with = [&](Names extra) {
    Names all = selectable;
    all.insert(all.end(), extra.begin(), extra.end());
    return all;
  };
  EXPECT_EQ(field_names<RectTransform>(),
            (Names{"anchor_min", "anchor_max", "pivot", "anchored_position", "size_delta"}));
  EXPECT_EQ(field_names<Canvas>(), (Names{"reference_resolution", "match_width_or_height",
                                          "scale_with_screen", "sort_order", "render_mode",
                                          "under_cameras", "under_camera_depth", "scale_mode"}));
  EXPECT_EQ(field_names<Image>(), (Names{"color", "raycast_target", "sprite", "corner_radius",
                                         "outline_width", "outline_color"}));
  EXPECT_EQ(field_names<Text>(), (Names{"color", "raycast_target", "text", "font", "font_size",
                                        "alignment", "outline_width", "outline_color"}));
  EXPECT_EQ(field_names<Button>(), selectable);
  EXPECT_EQ(field_names<Toggle>(), with({"is_on", "graphic"}));
  EXPECT_EQ(field_names<Slider>(), with({"min_value", "max_value", "whole_numbers", "value",
                                         "direction", "fill_rect", "handle_rect"}));
  EXPECT_EQ(field_names<ScrollView>(), (Names{"content", "viewport", "horizontal", "vertical"}));
  EXPECT_EQ(field_names<HorizontalLayoutGroup>(), (Names{"padding", "spacing", "child_alignment"}));
  EXPECT_EQ(field_names<EventSystem>(), (Names{"drag_threshold"}));
  EXPECT_TRUE(field_names<TapArea>().empty()) << "its entries are bound in code";
}

}  // namespace
}  // namespace eng::test
