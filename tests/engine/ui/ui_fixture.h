// A world with a screen, one canvas and an event system, plus helpers to
// build rectangles and to tap and drag through queued input frame by frame.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/core/world.h"
#include "engine/ui/ui.h"

namespace eng::test {

inline constexpr float kFrame = 1.0f / 60.0f;

inline void expect_rect(const Rect& actual, const Rect& expected, const std::string& what = "") {
  EXPECT_NEAR(actual.min.x, expected.min.x, 1e-3f) << what;
  EXPECT_NEAR(actual.min.y, expected.min.y, 1e-3f) << what;
  EXPECT_NEAR(actual.max.x, expected.max.x, 1e-3f) << what;
  EXPECT_NEAR(actual.max.y, expected.max.y, 1e-3f) << what;
}

// A centred rectangle of a fixed size under parent.
inline RectTransform* add_rect(World& w, Object* parent, const std::string& name, vec2 pos,
                               vec2 size) {
  Object* o = w.create_object(name, parent);
  auto* rt = o->add<RectTransform>();
  rt->anchored_position = pos;
  rt->size_delta = size;
  return rt;
}

class UiWorld : public ::testing::Test {
 protected:
  // The screen matches the reference resolution, so canvas units are pixels
  // and the canvas origin is the screen centre (540, 1170).
  UiWorld() {
    w.input().set_screen_size(1080, 2340);
    canvas_obj = w.create_object("Canvas");
    canvas_obj->add<RectTransform>();
    canvas = canvas_obj->add<Canvas>();
    events_obj = w.create_object("EventSystem");
    events = events_obj->add<EventSystem>();
  }

  RectTransform* rect(const std::string& name, vec2 pos, vec2 size, Object* parent = nullptr) {
    return add_rect(w, parent ? parent : canvas_obj, name, pos, size);
  }
  // A button with an image, counting its clicks.
  Button* button(const std::string& name, vec2 pos, vec2 size, int* clicks,
                 Object* parent = nullptr) {
    RectTransform* rt = rect(name, pos, size, parent);
    rt->object()->add<Image>();
    auto* b = rt->object()->add<Button>();
    if (clicks) b->on_click().add_listener([clicks] { ++*clicks; });
    return b;
  }

  // Screen pixels of a canvas point (canvas units are pixels here).
  static vec2 px(float x, float y) { return {540.0f + x, 1170.0f + y}; }

  void frame() { w.frame(kFrame); }
  void down(vec2 p) {
    w.input().queue_pointer_down(p);
    frame();
  }
  void move(vec2 p) {
    w.input().queue_pointer_move(p);
    frame();
  }
  void up(vec2 p) {
    w.input().queue_pointer_up(p);
    frame();
  }
  void tap(vec2 p) {
    down(p);
    up(p);
  }

  World w;
  Object* canvas_obj = nullptr;
  Canvas* canvas = nullptr;
  Object* events_obj = nullptr;
  EventSystem* events = nullptr;
};

}  // namespace eng::test
