// Pointer dispatch through whole frames with queued input: which control an
// event reaches, when a press clicks, and what blocks or cancels it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui_fixture.h"

namespace eng::test {
namespace {

using Dispatch = UiWorld;

// Records, from its own per-frame hook, how many clicks it could already see.
class ClickWatcher : public Component {
  ENG_COMPONENT(ClickWatcher)
 public:
  const int* clicks = nullptr;
  std::vector<int> seen;

 protected:
  void on_update() override { seen.push_back(*clicks); }
};

TEST_F(Dispatch, APressReleasedOnTheButtonClicksBeforeTheFramesUpdates) {
  int clicks = 0;
  Button* b = button("B", {0, 0}, {200, 100}, &clicks);
  auto* watch = w.create_object("Watch")->add<ClickWatcher>();
  watch->clicks = &clicks;
  frame();
  down(px(10, 10));
  EXPECT_TRUE(b->pressed());
  EXPECT_EQ(b->state(), Selectable::State::Pressed);
  EXPECT_EQ(events->pressed_control(), b);
  EXPECT_EQ(clicks, 0) << "a press alone does not click";
  up(px(-90, 45));  // still inside, near the corner
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(b->pressed());
  EXPECT_EQ(watch->seen.back(), 1) << "the click is delivered before the per-frame updates";
  tap(px(0, 0));
  EXPECT_EQ(clicks, 2);
}

TEST_F(Dispatch, ATapWithinOneFrameClicks) {
  int clicks = 0;
  button("B", {0, 0}, {200, 100}, &clicks);
  w.input().queue_pointer_down(px(0, 0));
  w.input().queue_pointer_up(px(0, 0));
  frame();
  EXPECT_EQ(clicks, 1);
}

TEST_F(Dispatch, OnlyAPressAndReleaseOnTheSameControlClicks) {
  int a = 0, b = 0;
  button("A", {-300, 0}, {200, 100}, &a);
  button("B", {300, 0}, {200, 100}, &b);
  down(px(-300, 0));
  move(px(300, 0));
  up(px(300, 0));
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 0) << "B never saw the press";

  // Sliding off and back on before letting go still clicks.
  down(px(-300, 0));
  move(px(0, 500));
  move(px(-300, 10));
  up(px(-300, 10));
  EXPECT_EQ(a, 1);

  // Released over nothing at all.
  down(px(-300, 0));
  up(px(0, 800));
  EXPECT_EQ(a, 1);
}

TEST_F(Dispatch, TheTopmostElementTakesThePointer) {
  int under = 0, over = 0, other_canvas = 0;
  button("Under", {0, 0}, {400, 400}, &under);
  button("Over", {0, 0}, {200, 200}, &over);  // a later sibling draws on top
  tap(px(0, 0));
  EXPECT_EQ(over, 1);
  EXPECT_EQ(under, 0);
  tap(px(150, 150));  // only Under is there
  EXPECT_EQ(under, 1);

  // A canvas with a higher sort order covers the first even though it came
  // earlier; with equal orders the later canvas wins.
  Object* top = w.create_object("TopCanvas");
  top->add<RectTransform>();
  auto* top_canvas = top->add<Canvas>();
  button("Cover", {0, 0}, {100, 100}, &other_canvas, top);
  tap(px(0, 0));
  EXPECT_EQ(other_canvas, 1) << "equal sort order, later canvas";
  top_canvas->sort_order = -1;
  tap(px(0, 0));
  EXPECT_EQ(over, 2);
  canvas->sort_order = -2;
  tap(px(0, 0));
  EXPECT_EQ(other_canvas, 2);
}

TEST_F(Dispatch, AWorldSpaceCanvasNeverTakesThePointer) {
  int under = 0, label = 0;
  button("Under", {0, 0}, {400, 400}, &under);
  // A label in world units over a runner: its rectangle numbers are not screen pixels, so a tap
  // at the same numbers must pass it by and reach the screen's button.
  Object* world_label = w.create_object("Label");
  world_label->add<RectTransform>();
  auto* label_canvas = world_label->add<Canvas>();
  label_canvas->render_mode = CanvasRenderMode::WorldSpace;
  label_canvas->sort_order = 10;
  button("Tag", {0, 0}, {4000, 4000}, &label, world_label);
  tap(px(10, 10));
  EXPECT_EQ(label, 0);
  EXPECT_EQ(under, 1);
}

TEST_F(Dispatch, AHitOnAChildGoesToTheNearestControlAbove) {
  int clicks = 0;
  Button* b = button("Button", {0, 0}, {300, 100}, &clicks);
  Object* label_holder = rect("Label", {0, 0}, {280, 80}, b->object())->object();
  label_holder->add<Text>()->text = "Play";
  Object* icon = rect("Icon", {0, 0}, {40, 40}, label_holder)->object();
  icon->add<Image>();
  EXPECT_EQ(ui_hit_test(w, px(0, 0)), icon);
  EXPECT_EQ(control_for(icon), b);
  tap(px(0, 0));
  EXPECT_EQ(clicks, 1);
}

TEST_F(Dispatch, ElementsThatDoNotCatchThePointerLetItThrough) {
  int under = 0;
  button("Under", {0, 0}, {400, 400}, &under);
  // A decoration that is no raycast target, a disabled image and a plain
  // rectangle with nothing on it: none of them blocks the button.
  rect("Glow", {0, 0}, {400, 400})->object()->add<Image>()->raycast_target = false;
  rect("Off", {0, 0}, {400, 400})->object()->add<Image>()->set_enabled(false);
  rect("Empty", {0, 0}, {400, 400});
  tap(px(0, 0));
  EXPECT_EQ(under, 1);
}

TEST_F(Dispatch, ANonInteractableButtonSwallowsTheTap) {
  int under = 0, over = 0;
  button("Under", {0, 0}, {400, 400}, &under);
  Button* b = button("Over", {0, 0}, {200, 200}, &over);
  b->set_interactable(false);
  EXPECT_EQ(b->state(), Selectable::State::Disabled);
  tap(px(0, 0));
  EXPECT_EQ(over, 0);
  EXPECT_EQ(under, 0) << "nothing behind it gets the event";
  EXPECT_TRUE(pointer_over_ui(w));
  b->set_interactable(true);
  tap(px(0, 0));
  EXPECT_EQ(over, 1);
}

TEST_F(Dispatch, HiddenControlsDoNotReceive) {
  int under = 0, over = 0;
  button("Under", {0, 0}, {400, 400}, &under);
  Object* panel = rect("Panel", {0, 0}, {400, 400})->object();
  button("Over", {0, 0}, {200, 200}, &over, panel);
  panel->set_active(false);
  tap(px(0, 0));
  EXPECT_EQ(over, 0);
  EXPECT_EQ(under, 1);

  // A control disabled as a component is passed over too: its image routes
  // the tap to the next control above (here none), not to the disabled one.
  panel->set_active(true);
  auto* over_button = panel->find_child("Over")->get<Button>();
  over_button->set_enabled(false);
  tap(px(0, 0));
  EXPECT_EQ(over, 0);
  EXPECT_EQ(under, 1) << "the disabled button's image still covers Under";
}

TEST_F(Dispatch, DisablingAndReEnablingTheButtonMidPressCancelsTheClick) {
  int clicks = 0;
  Button* b = button("B", {0, 0}, {200, 100}, &clicks);
  down(px(0, 0));
  b->set_enabled(false);
  b->set_enabled(true);
  EXPECT_FALSE(b->pressed());
  up(px(0, 0));
  EXPECT_EQ(clicks, 0);
  tap(px(0, 0));
  EXPECT_EQ(clicks, 1) << "the next press works as usual";

  // Deactivating the object for a moment does the same.
  down(px(0, 0));
  b->object()->set_active(false);
  b->object()->set_active(true);
  up(px(0, 0));
  EXPECT_EQ(clicks, 1);
}

TEST_F(Dispatch, ADeactivatedEventSystemBlocksAllUiInput) {
  int clicks = 0;
  button("B", {0, 0}, {200, 100}, &clicks);
  events_obj->set_active(false);
  tap(px(0, 0));
  EXPECT_EQ(clicks, 0);
  w.input().queue_pointer_down(px(0, 0));
  frame();
  EXPECT_FALSE(pointer_over_ui(w));
  up(px(0, 0));

  // Blocked in the middle of a press: the press is gone when input returns.
  events_obj->set_active(true);
  down(px(0, 0));
  events_obj->set_active(false);
  frame();
  events_obj->set_active(true);
  up(px(0, 0));
  EXPECT_EQ(clicks, 0);
  tap(px(0, 0));
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(w.hooks().before_updates.size(), 1u) << "one dispatch hook per world";
}

TEST_F(Dispatch, RebindingLeavesExactlyOneListener) {
  int clicks = 0;
  Button* b = button("B", {0, 0}, {200, 100}, nullptr);
  for (int i = 0; i < 2; ++i) {
    b->on_click().remove_all_listeners();
    b->on_click().add_listener([&] { ++clicks; });
  }
  tap(px(0, 0));
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(b->on_click().listener_count(), 1u);
}

TEST_F(Dispatch, AListenerMayRebindTheButtonItIsCalledFrom) {
  int first = 0, second = 0;
  Button* b = button("B", {0, 0}, {200, 100}, nullptr);
  b->on_click().add_listener([&] {
    ++first;
    b->on_click().remove_all_listeners();
    b->on_click().add_listener([&] { ++second; });
  });
  tap(px(0, 0));
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 0) << "a listener added during the click waits for the next one";
  tap(px(0, 0));
  EXPECT_EQ(second, 1);
}

TEST_F(Dispatch, TapAreaEntriesFireForDownUpAndClick) {
  std::vector<std::string> log;
  auto* area = rect("Area", {0, 0}, {1080, 2340})->object()->add<TapArea>();
  area->add_entry(TapEvent::PointerDown, [&] { log.push_back("down"); });
  area->add_entry(TapEvent::PointerUp, [&] { log.push_back("up"); });
  area->add_entry(TapEvent::PointerClick, [&] { log.push_back("click"); });
  area->add_entry(TapEvent::PointerClick, [&] { log.push_back("click 2"); });
  down(px(0, 0));
  EXPECT_EQ(log, (std::vector<std::string>{"down"}));
  up(px(0, 0));
  EXPECT_EQ(log, (std::vector<std::string>{"down", "up", "click", "click 2"}));

  // A tap area needs no image to catch the pointer; released elsewhere it
  // still hears the release, but no click.
  log.clear();
  area->object()->get<RectTransform>()->size_delta = {100, 100};
  down(px(0, 0));
  up(px(400, 400));
  EXPECT_EQ(log, (std::vector<std::string>{"down", "up"}));

  log.clear();
  area->clear_entries();
  area->add_entry(TapEvent::PointerClick, [&] { log.push_back("only"); });
  tap(px(0, 0));
  EXPECT_EQ(log, (std::vector<std::string>{"only"}));
}

TEST_F(Dispatch, AMaskClipsWhatItsSubtreeCanCatch) {
  int clicks = 0;
  RectTransform* view = rect("Viewport", {0, 0}, {200, 200});
  view->object()->add<RectMask>();
  button("Scrolled away", {0, 300}, {200, 200}, &clicks, view->object());
  tap(px(0, 300));
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(ui_hit_test(w, px(0, 300)), nullptr);
  view->object()->get<RectMask>()->set_enabled(false);
  tap(px(0, 300));
  EXPECT_EQ(clicks, 1);
}

TEST_F(Dispatch, PointerQueries) {
  RectTransform* b = button("B", {0, 0}, {200, 100}, nullptr)->rect_transform();
  EXPECT_TRUE(rect_contains_screen_point(b, px(100, 50))) << "edges count";
  EXPECT_FALSE(rect_contains_screen_point(b, px(101, 0)));
  EXPECT_FALSE(rect_contains_screen_point(nullptr, px(0, 0)));
  w.input().queue_pointer_move(px(0, 0));
  frame();
  EXPECT_TRUE(pointer_over_ui(w));
  w.input().queue_pointer_move(px(0, 300));
  frame();
  EXPECT_FALSE(pointer_over_ui(w));
}

}  // namespace
}  // namespace eng::test
