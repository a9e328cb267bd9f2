// Slider value rules and the placement of its fill and handle.
#include "engine/ui/slider.h"

#include "engine/ui/rect_transform.h"

namespace eng {

void Slider::fields(FieldVisitor& v) {
  selectable_fields(v);
  v.field("min_value", min_value_);
  v.field("max_value", max_value_);
  v.field("whole_numbers", whole_numbers_);
  v.field("value", value_);
  v.field("direction", direction);
  v.field("fill_rect", fill_rect);
  v.field("handle_rect", handle_rect);
}

// Rounding comes after clamping and sends ties to the even neighbour: in a whole-number range of 0
// to 10, 2.5 becomes 2 and 3.5 becomes 4.
float Slider::clamp_value(float v) const {
  v = clamp(v, min_value_, max_value_);
  return whole_numbers_ ? round_half_even(v) : v;
}

// The value is stored and the visuals placed before listeners run, so a callback reads the new
// state. Placement happens even for an unchanged value, because a new range moves it: 5 sits at
// 0.5 in 0 to 10, but at 0.25 in 0 to 20.
void Slider::apply(float v, bool notify) {
  v = clamp_value(v);
  const bool changed = v != value_;
  value_ = v;
  place_visuals();
  if (changed && notify) on_value_changed_.invoke(v);
}

void Slider::set_value(float v) { apply(v, true); }
void Slider::set_value_without_notify(float v) { apply(v, false); }

float Slider::normalized_value() const { return inverse_lerp(min_value_, max_value_, value_); }

void Slider::set_normalized_value(float t) { set_value(lerp(min_value_, max_value_, t)); }

void Slider::set_min_value(float v) {
  min_value_ = v;
  set_value(value_);
}

void Slider::set_max_value(float v) {
  max_value_ = v;
  set_value(value_);
}

void Slider::set_whole_numbers(bool on) {
  whole_numbers_ = on;
  set_value(value_);
}

// Writes the value directly rather than through apply, so enabling a slider never notifies
// listeners.
void Slider::on_enable() {
  // Loaded values come in unclamped, and the visuals may never have been placed.
  value_ = clamp_value(value_);
  place_visuals();
}

// Press and drag both land here. On a rectangle spanning 100 to 300 pixels, a pointer at x 250
// gives 0.75, or 0.25 for RightToLeft.
void Slider::follow(vec2 pixels) {
  RectTransform* rt = rect_transform();
  if (!rt) return;
  const Rect r = rt->screen_rect();
  const bool vertical = direction == Direction::BottomToTop || direction == Direction::TopToBottom;
  const bool reversed = direction == Direction::RightToLeft || direction == Direction::TopToBottom;
  float t = vertical ? inverse_lerp(r.min.y, r.max.y, pixels.y)
                     : inverse_lerp(r.min.x, r.max.x, pixels.x);
  if (reversed) t = 1.0f - t;
  set_normalized_value(t);
}

// Touches only the anchors along the slider's axis. At 0.3 reversed, the fill spans 0.7 to 1 and
// the handle sits at 0.7.
void Slider::place_visuals() {
  const int axis =
      (direction == Direction::BottomToTop || direction == Direction::TopToBottom) ? 1 : 0;
  const bool reversed = direction == Direction::RightToLeft || direction == Direction::TopToBottom;
  const float t = normalized_value();
  if (RectTransform* fill = fill_rect.get()) {
    fill->anchor_min[axis] = reversed ? 1.0f - t : 0.0f;
    fill->anchor_max[axis] = reversed ? 1.0f : t;
  }
  if (RectTransform* handle = handle_rect.get())
    handle->anchor_min[axis] = handle->anchor_max[axis] = reversed ? 1.0f - t : t;
}

}  // namespace eng
