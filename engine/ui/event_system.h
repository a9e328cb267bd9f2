// Pointer dispatch for the UI: which element is under a point, which control
// an event goes to, and the press / release / click / drag sequence. The
// EventSystem component holds the state of the press in progress; one frame
// hook per world (installed by the first EventSystem, or by install_ui) runs
// it before the per-frame updates, so game code sees this frame's clicks
// already delivered. Scripted input (`click PATH`) goes through ui_click.
#pragma once

#include <string>
#include <string_view>

#include "engine/core/ref.h"
#include "engine/math/math.h"
#include "engine/ui/control.h"

namespace eng {

class World;
class Object;
class RectTransform;

class EventSystem : public Component {
  ENG_COMPONENT(EventSystem)
 public:
  // Pixels the pointer must travel from the press before a drag begins
  // (and a press on a button inside a scroll view gives way to the scroll).
  float drag_threshold = 10.0f;

  void fields(FieldVisitor& v) override;

  // The control being pressed now, or null.
  Control* pressed_control() const { return press_control_.get(); }
  // Runs one frame of pointer input; the frame hook calls it.
  void process();

 protected:
  void on_create() override;
  // Deactivating the event system drops the press in progress, so nothing
  // pressed before a block clicks after it.
  void on_disable() override { reset_press(); }

 private:
  void press(vec2 at);
  void move(vec2 to);
  void release(vec2 at);
  void reset_press();
  PointerEvent event_at(vec2 at) const;

  Ref<Control> press_control_;
  Ref<Control> drag_control_;
  bool press_active_ = false;
  bool click_eligible_ = false;
  bool dragging_ = false;
  vec2 press_position_{0.0f};
  vec2 last_position_{0.0f};
  vec2 last_delta_{0.0f};
};

// Adds the UI frame hook to the world, once (later calls do nothing).
void install_ui(World& world);

// The enabled EventSystem on an active object, first in creation order, or null.
EventSystem* active_event_system(World& world);

// The topmost element under a point in pixels (origin bottom left): canvases
// by sort order, higher first, then later in the hierarchy on top; inside a
// canvas, later siblings and children over their parents. An element counts
// when it is active, has a RectTransform containing the point, and has an
// enabled raycast-target graphic or an enabled control. RectMasks clip.
Object* ui_hit_test(World& world, vec2 pixels);

// The control an event on this object goes to: the nearest enabled control
// on the object or its parents, or null.
Control* control_for(Object* hit);

// Whether the pointer is over a UI element now. False while UI input is
// blocked (no active event system).
bool pointer_over_ui(World& world);

// Whether a point in pixels lies in the rectangle's screen rectangle (edges included).
bool rect_contains_screen_point(const RectTransform* rect, vec2 pixels);

// The object at a hierarchy path "Root/child/grandchild", looking through
// the root objects in creation order. An object that is active in the
// hierarchy wins over an inactive one at the same path; inactive ones are
// found only with include_inactive.
Object* find_object_by_path(World& world, std::string_view path, bool include_inactive = false);

// Presses the button, tap area or toggle at that path as a tap on it would:
// down, up and click, delivered at once without hit-testing. Refused (false,
// nothing happens, the reason in *why) when the path names nothing, the
// object is hidden, the control is disabled or not interactable, there is no
// such control there, or UI input is blocked.
bool ui_click(World& world, std::string_view path, std::string* why = nullptr);

}  // namespace eng
