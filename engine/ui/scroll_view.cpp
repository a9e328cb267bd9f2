// Dragging and clamping of a scroll view's content.
#include "engine/ui/scroll_view.h"

#include "engine/data/fields.h"
#include "engine/ui/rect_transform.h"

namespace eng {

void ScrollView::fields(FieldVisitor& v) {
  v.field("content", content);
  v.field("viewport", viewport);
  v.field("horizontal", horizontal);
  v.field("vertical", vertical);
}

RectTransform* ScrollView::view_rect() const {
  if (RectTransform* v = viewport.get()) return v;
  return rect_transform();
}

void ScrollView::scroll_by_pixels(vec2 delta) {
  RectTransform* c = content.get();
  RectTransform* v = view_rect();
  if (!c || !v) return;
  if (!horizontal) delta.x = 0.0f;
  if (!vertical) delta.y = 0.0f;

  // Clamped in screen space, where content and viewport can be compared
  // whatever rectangles lie between them.
  const Rect view = v->screen_rect();
  const Rect now = c->screen_rect();
  for (int a = 0; a < 2; ++a) {
    if ((a == 0 && !horizontal) || (a == 1 && !vertical)) continue;
    float lo = now.min[a] + delta[a];
    float hi = now.max[a] + delta[a];
    // Content smaller than the view counts as view-sized around its pivot,
    // so a short list stays where its pivot puts it (a top pivot: at the top).
    const float gap = (view.max[a] - view.min[a]) - (hi - lo);
    if (gap > 0.0f) {
      lo -= gap * c->pivot[a];
      hi += gap * (1.0f - c->pivot[a]);
    }
    if (lo > view.min[a])
      delta[a] -= lo - view.min[a];
    else if (hi < view.max[a])
      delta[a] += view.max[a] - hi;
  }

  const RectMapping to_screen = c->parent_screen_mapping();
  const vec2 moved{to_screen.scale.x != 0.0f ? delta.x / to_screen.scale.x : 0.0f,
                   to_screen.scale.y != 0.0f ? delta.y / to_screen.scale.y : 0.0f};
  c->anchored_position += moved;
}

void ScrollView::handle_begin_drag(const PointerEvent& e) {
  if (RectTransform* c = content.get()) drag_start_content_ = c->anchored_position;
  // From the press point, so the content stays under the finger even though
  // the drag only began after the threshold.
  drag_start_pointer_ = e.press_position;
}

void ScrollView::handle_drag(const PointerEvent& e) {
  RectTransform* c = content.get();
  if (!c) return;
  c->anchored_position = drag_start_content_;
  scroll_by_pixels(e.position - drag_start_pointer_);
}

}  // namespace eng
