// Row placement for HorizontalLayoutGroup.
#include "engine/ui/layout_group.h"

#include <utility>
#include <vector>

#include "engine/core/object.h"
#include "engine/data/fields.h"
#include "engine/ui/rect_transform.h"

namespace eng {

// Lays out a group's active children in one row, in two passes: the first collects sizes, the
// second rewrites anchors, size and position. Nothing is kept between runs, and a second run over
// unchanged children gives the same result.
void RectPadding::fields(FieldVisitor& v) {
  v.field("left", left);
  v.field("right", right);
  v.field("top", top);
  v.field("bottom", bottom);
}

void HorizontalLayoutGroup::fields(FieldVisitor& v) {
  v.field("padding", padding);
  v.field("spacing", spacing);
  v.field("child_alignment", child_alignment);
}

void HorizontalLayoutGroup::apply() {
  RectTransform* group = object()->get<RectTransform>();
  if (!group) return;
  std::vector<std::pair<RectTransform*, vec2>> items;
  for (Object* child : object()->children()) {
    if (!child->active_self()) continue;
    if (auto* rt = child->get<RectTransform>()) items.push_back({rt, rt->size()});
  }
  if (items.empty()) return;

  // The empty check above keeps size() - 1 from wrapping around.
  float row = spacing * static_cast<float>(items.size() - 1);
  for (const auto& item : items) row += item.second.x;

  const Rect box = group->local_rect();
  const vec2 corner{box.min.x, box.max.y};  // upper left: every child's anchor
  const vec2 align = alignment_fraction(child_alignment);
  // Negative when the row is too wide. With width 400, no padding, two children of 100 and spacing
  // 20, 180 is free, so align.x 0.5 starts the row 90 in.
  const float free_width = box.width() - padding.left - padding.right - row;
  const float inner_height = box.height() - padding.top - padding.bottom;
  float x = box.min.x + padding.left + free_width * align.x;
  for (const auto& [rt, size] : items) {
    const float top = box.max.y - padding.top - (inner_height - size.y) * (1.0f - align.y);
    const vec2 pivot_at{x + size.x * rt->pivot.x, top - size.y * (1.0f - rt->pivot.y)};
    rt->anchor_min = rt->anchor_max = vec2(0.0f, 1.0f);
    // With both anchors on one point their span is zero, so size_delta is the whole size.
    rt->size_delta = size;
    rt->anchored_position = pivot_at - corner;
    x += size.x + spacing;
  }
}

}  // namespace eng
