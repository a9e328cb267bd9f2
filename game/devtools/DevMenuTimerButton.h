// The hidden area that reveals the developer menu: an invisible tap area in a corner of the menu
// canvas. Holding it for more than holdSeconds of unscaled time (ten) shows the menu's button for
// good and opens the menu; letting go earlier starts the count again.
#pragma once

#include "engine/core/component.h"
#include "engine/data/fields.h"

class DebugDevMenu;

class DevMenuTimerButton : public eng::Component {
  ENG_COMPONENT(DevMenuTimerButton)
 public:
  eng::Ref<DebugDevMenu> devMenu;
  float holdSeconds = 10.0f;

  // The area's press and release (bound to the tap area on this object at creation).
  void PointerDown();
  void PointerUp();
  bool Held() const { return held_; }

  void fields(eng::FieldVisitor& v) override {
    v.field("devMenu", devMenu);
    v.field("holdSeconds", holdSeconds);
  }

 protected:
  void on_create() override;
  void on_update() override;
  void on_disable() override { PointerUp(); }

 private:
  bool held_ = false;
  bool revealed_ = false;
  double pressedAt_ = 0.0;
};
