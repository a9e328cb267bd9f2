// A push button: a press that begins on it and is released on it clicks,
// and a click calls its listeners. Screens bind the listeners in code. The
// press's start and end have listeners too (a hold on the button, or a list
// item that must know it is under the finger before the click).
#pragma once

#include "engine/ui/control.h"
#include "engine/ui/listeners.h"

namespace eng {

class Button : public Selectable {
  ENG_COMPONENT(Button)
 public:
  UiEvent<>& on_click() { return on_click_; }
  // A press begins on the button; the press ends (released, or given way to a drag).
  UiEvent<>& on_down() { return on_down_; }
  UiEvent<>& on_up() { return on_up_; }

  void fields(FieldVisitor& v) override { selectable_fields(v); }

 protected:
  void handle_down(const PointerEvent&) override { on_down_.invoke(); }
  void handle_up(const PointerEvent&) override { on_up_.invoke(); }
  void handle_click(const PointerEvent&) override { on_click_.invoke(); }

 private:
  UiEvent<> on_click_;
  UiEvent<> on_down_;
  UiEvent<> on_up_;
};

}  // namespace eng
