// A push button: a press that begins on it and is released on it clicks,
// and a click calls its listeners. Screens bind the listeners in code.
#pragma once

#include "engine/ui/control.h"
#include "engine/ui/listeners.h"

namespace eng {

class Button : public Selectable {
  ENG_COMPONENT(Button)
 public:
  UiEvent<>& on_click() { return on_click_; }

  void fields(FieldVisitor& v) override { selectable_fields(v); }

 protected:
  void handle_click(const PointerEvent&) override { on_click_.invoke(); }

 private:
  UiEvent<> on_click_;
};

}  // namespace eng
