// An on/off switch: a click flips it and tells its listeners. Its graphic
// (a check mark) is enabled exactly while it is on.
#pragma once

#include "engine/ui/control.h"
#include "engine/ui/listeners.h"

namespace eng {

class Toggle : public Selectable {
  ENG_COMPONENT(Toggle)
 public:
  bool is_on() const { return is_on_; }
  // Tells the listeners only when the state changes.
  void set_is_on(bool on);
  void set_is_on_without_notify(bool on);
  UiEvent<bool>& on_value_changed() { return on_value_changed_; }

  // Shown while on.
  Ref<Graphic> graphic;

  void fields(FieldVisitor& v) override;

 protected:
  void on_enable() override { show_state(); }
  void handle_click(const PointerEvent&) override { set_is_on(!is_on_); }

 private:
  void show_state();
  bool is_on_ = false;
  UiEvent<bool> on_value_changed_;
};

}  // namespace eng
