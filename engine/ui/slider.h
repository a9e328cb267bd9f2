// A value between a minimum and a maximum, set by pressing and dragging along
// the slider's rectangle (or from code: the loading bar). It places its fill
// and handle rectangles by moving their anchors to the value.
#pragma once

#include "engine/core/ref.h"
#include "engine/data/fields.h"
#include "engine/ui/control.h"
#include "engine/ui/listeners.h"

namespace eng {

class RectTransform;

class Slider : public Selectable {
  ENG_COMPONENT(Slider)
 public:
  enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

  float value() const { return value_; }
  // Clamps to the range (and rounds, for whole numbers; ties go to even);
  // tells the listeners only when the value changes.
  void set_value(float v);
  void set_value_without_notify(float v);
  // 0 at the minimum, 1 at the maximum.
  float normalized_value() const;
  void set_normalized_value(float t);

  float min_value() const { return min_value_; }
  float max_value() const { return max_value_; }
  bool whole_numbers() const { return whole_numbers_; }
  // Changing the range or the rounding re-clamps the value (and notifies).
  void set_min_value(float v);
  void set_max_value(float v);
  void set_whole_numbers(bool on);

  UiEvent<float>& on_value_changed() { return on_value_changed_; }

  Direction direction = Direction::LeftToRight;
  // Stretched from the start to the value.
  Ref<RectTransform> fill_rect;
  // Anchored at the value.
  Ref<RectTransform> handle_rect;

  void fields(FieldVisitor& v) override;

 protected:
  void on_enable() override;
  void handle_down(const PointerEvent& e) override { follow(e.position); }
  bool takes_drag() const override { return true; }
  bool drags_at_once() const override { return true; }
  void handle_drag(const PointerEvent& e) override { follow(e.position); }

 private:
  float clamp_value(float v) const;
  void apply(float v, bool notify);
  void follow(vec2 pixels);
  void place_visuals();

  float min_value_ = 0.0f;
  float max_value_ = 1.0f;
  bool whole_numbers_ = false;
  float value_ = 0.0f;
  UiEvent<float> on_value_changed_;
};

template <>
struct EnumNames<Slider::Direction> {
  static const EnumNameList& get() {
    static const EnumNameList names = {
        {"LeftToRight", 0}, {"RightToLeft", 1}, {"BottomToTop", 2}, {"TopToBottom", 3}};
    return names;
  }
};

}  // namespace eng
