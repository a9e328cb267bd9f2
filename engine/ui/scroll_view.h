// A view whose content rectangle the pointer drags, horizontally and/or
// vertically, clamped so that the content never leaves a gap inside the
// viewport. No inertia: the content stops when the finger does.
#pragma once

#include "engine/core/ref.h"
#include "engine/ui/control.h"

namespace eng {

class RectTransform;

class ScrollView : public Control {
  ENG_COMPONENT(ScrollView)
 public:
  // The rectangle that moves (its anchored position changes).
  Ref<RectTransform> content;
  // The visible window; empty means the scroll view's own rectangle.
  Ref<RectTransform> viewport;
  bool horizontal = true;
  bool vertical = true;

  void fields(FieldVisitor& v) override;

  // Moves the content by a screen distance along the enabled axes, clamped.
  void scroll_by_pixels(vec2 delta);
  // Puts the content back inside its limits (after its size changed).
  void clamp_content() { scroll_by_pixels(vec2(0.0f)); }

 protected:
  bool takes_drag() const override { return true; }
  void handle_begin_drag(const PointerEvent& e) override;
  void handle_drag(const PointerEvent& e) override;

 private:
  RectTransform* view_rect() const;
  vec2 drag_start_content_{0.0f};
  vec2 drag_start_pointer_{0.0f};
};

}  // namespace eng
