// The base of everything the pointer can operate: buttons, tap areas,
// toggles, sliders, scroll views. The event system (event_system.h) decides
// which control an event goes to and calls the handlers below; controls never
// read Input themselves.
#pragma once

#include "engine/core/component.h"
#include "engine/math/math.h"

namespace eng {

class Graphic;
class RectTransform;
class EventSystem;
struct UiDispatch;

struct PointerEvent {
  vec2 position{0.0f};        // pixels, origin at the bottom left
  vec2 press_position{0.0f};  // where this press began
  vec2 delta{0.0f};           // since the previous event of this press
};

class Control : public Component {
 public:
  // A control that is not interactable still takes the events aimed at it
  // (nothing behind it gets them) but does nothing with them.
  virtual bool interactable() const { return true; }
  // Between a press that began on this control and its release, unless the
  // press was cancelled.
  bool pressed() const { return pressed_; }
  // Drops the press in progress: no pointer-up or click follows for it.
  // Disabling the component (or deactivating its object) does this too.
  void cancel_press() { pressed_ = false; }

  RectTransform* rect_transform() const;

 protected:
  void on_disable() override { pressed_ = false; }

  virtual void handle_down(const PointerEvent&) {}
  virtual void handle_up(const PointerEvent&) {}
  virtual void handle_click(const PointerEvent&) {}
  // Controls that follow the pointer while it is held. A drag begins once the
  // pointer has moved past the event system's threshold, and then a press on
  // another control under this one (a button in a scroll view) is cancelled.
  virtual bool takes_drag() const { return false; }
  // Sliders follow the pointer from the press on, without a threshold.
  virtual bool drags_at_once() const { return false; }
  virtual void handle_begin_drag(const PointerEvent&) {}
  virtual void handle_drag(const PointerEvent&) {}
  virtual void handle_end_drag(const PointerEvent&) {}

 private:
  friend class EventSystem;
  friend struct UiDispatch;
  bool pressed_ = false;
};

// A control with an interactable flag and a tint for its target graphic,
// which the renderer multiplies into that graphic's colour.
class Selectable : public Control {
 public:
  enum class State { Normal, Pressed, Disabled };

  bool interactable() const override { return interactable_; }
  void set_interactable(bool on) { interactable_ = on; }

  // The graphic this control tints by state (usually its own image).
  Ref<Graphic> target_graphic;
  Color normal_color = Color::white();
  Color pressed_color{0.78f, 0.78f, 0.78f, 1.0f};
  Color disabled_color{0.78f, 0.78f, 0.78f, 0.5f};

  State state() const;
  Color tint() const;

 protected:
  void selectable_fields(FieldVisitor& v);

 private:
  bool interactable_ = true;
};

}  // namespace eng
