// Shared parts of controls.
#include "engine/ui/control.h"

#include "engine/core/object.h"
#include "engine/data/fields.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"

namespace eng {

// Finds a control's rectangle through its object and works out a selectable's tint afresh on each
// call from its interactable flag and press.
RectTransform* Control::rect_transform() const {
  return object() ? object()->get<RectTransform>() : nullptr;
}

Selectable::State Selectable::state() const {
  // Tested first because set_interactable(false) leaves pressed_ as it is: a control switched off
  // mid-press gives disabled_color, not pressed_color.
  if (!interactable_) return State::Disabled;
  return pressed() ? State::Pressed : State::Normal;
}

Color Selectable::tint() const {
  switch (state()) {
    case State::Pressed: return pressed_color;
    case State::Disabled: return disabled_color;
    case State::Normal: break;
  }
  return normal_color;
}

void Selectable::selectable_fields(FieldVisitor& v) {
  v.field("interactable", interactable_);
  v.field("target_graphic", target_graphic);
  v.field("normal_color", normal_color);
  v.field("pressed_color", pressed_color);
  v.field("disabled_color", disabled_color);
}

}  // namespace eng
