// Toggle state and its check mark.
#include "engine/ui/toggle.h"

#include "engine/data/fields.h"
#include "engine/ui/graphic.h"

namespace eng {

void Toggle::fields(FieldVisitor& v) {
  selectable_fields(v);
  v.field("is_on", is_on_);
  v.field("graphic", graphic);
}

void Toggle::set_is_on(bool on) {
  // Also ends the recursion when a listener sets the same value again.
  if (on == is_on_) return;
  // State and graphic change first, so a listener that reads is_on() sees the new value.
  set_is_on_without_notify(on);
  on_value_changed_.invoke(on);
}

void Toggle::set_is_on_without_notify(bool on) {
  is_on_ = on;
  show_state();
}

void Toggle::show_state() {
  if (Graphic* g = graphic.get()) g->set_enabled(is_on_);
}

}  // namespace eng
