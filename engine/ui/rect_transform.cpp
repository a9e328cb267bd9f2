// Anchor layout, measured on demand through the parent chain. Every query
// folds the chain from the canvas down; UI trees are shallow, and a cache
// would have to notice every anchor, size, scale, parent and screen change.
#include "engine/ui/rect_transform.h"

#include <vector>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/data/fields.h"
#include "engine/ui/canvas.h"

namespace eng {

Rect RectMapping::apply(const Rect& r) const {
  const vec2 a = apply(r.min);
  const vec2 b = apply(r.max);
  return {glm::min(a, b), glm::max(a, b)};
}

vec2 RectMapping::unapply(vec2 screen) const {
  const vec2 d = screen - offset;
  return {scale.x != 0.0f ? d.x / scale.x : 0.0f, scale.y != 0.0f ? d.y / scale.y : 0.0f};
}

void RectTransform::fields(FieldVisitor& v) {
  v.field("anchor_min", anchor_min);
  v.field("anchor_max", anchor_max);
  v.field("pivot", pivot);
  v.field("anchored_position", anchored_position);
  v.field("size_delta", size_delta);
}

void RectTransform::set_offset_min(vec2 v) {
  const vec2 shift = v - offset_min();
  size_delta -= shift;
  anchored_position += shift * (vec2(1.0f) - pivot);
}

void RectTransform::set_offset_max(vec2 v) {
  const vec2 shift = v - offset_max();
  size_delta += shift;
  anchored_position += shift * pivot;
}

void RectTransform::set_size(vec2 size) {
  if (object() && object()->get<Canvas>()) return;  // a canvas is as big as the screen
  size_delta += size - this->size();
}

RectTransform* RectTransform::parent_rect() const {
  if (!object() || object()->get<Canvas>()) return nullptr;
  for (Object* p = object()->parent(); p; p = p->parent()) {
    if (auto* rt = p->get<RectTransform>()) return rt;
    if (p->get<Canvas>()) return nullptr;
  }
  return nullptr;
}

Canvas* RectTransform::canvas() const {
  for (Object* o = object(); o; o = o->parent())
    if (auto* c = o->get<Canvas>()) return c;
  return nullptr;
}

RectTransform::Placement RectTransform::placement() const {
  // This rectangle and its ancestors' rectangles, up to the first canvas.
  std::vector<const RectTransform*> chain;
  chain.reserve(8);
  const Canvas* root_canvas = nullptr;
  bool top_is_canvas = false;
  for (const Object* o = object(); o; o = o->parent()) {
    const auto* rt = o->get<RectTransform>();
    if (rt) chain.push_back(rt);
    if (const auto* c = o->get<Canvas>()) {
      root_canvas = c;
      top_is_canvas = rt != nullptr;
      break;
    }
  }

  Placement p;
  size_t i = chain.size();
  if (root_canvas) {
    p.local = p.in_parent = root_canvas->local_rect();
    p.to_screen = root_canvas->screen_mapping();
    if (top_is_canvas) --i;  // the canvas's own rectangle is the screen, whatever its fields say
  } else {
    // Outside any canvas the screen itself is the parent, in pixels from its lower-left corner.
    const Input& in = object()->world().input();
    p.local = p.in_parent = {vec2(0.0f), vec2(static_cast<float>(in.screen_width()),
                                              static_cast<float>(in.screen_height()))};
    p.to_screen = {};
  }

  while (i-- > 0) {
    const RectTransform* rt = chain[i];
    const Rect parent = p.local;
    const vec2 a_min = parent.min + rt->anchor_min * parent.size();
    const vec2 a_max = parent.min + rt->anchor_max * parent.size();
    const vec2 size = (a_max - a_min) + rt->size_delta;
    const vec2 pivot_pos = a_min + (a_max - a_min) * rt->pivot + rt->anchored_position;
    p.in_parent = {pivot_pos - size * rt->pivot, pivot_pos + size * (vec2(1.0f) - rt->pivot)};
    p.local = {-size * rt->pivot, size * (vec2(1.0f) - rt->pivot)};
    const vec3& s = rt->object()->local_scale();
    p.to_screen = {p.to_screen.apply(pivot_pos), p.to_screen.scale * vec2(s.x, s.y)};
  }
  return p;
}

RectMapping RectTransform::parent_screen_mapping() const {
  if (RectTransform* parent = parent_rect()) return parent->screen_mapping();
  if (Canvas* c = canvas(); c && c->object() != object()) return c->screen_mapping();
  return {};
}

Rect RectTransform::screen_rect() const {
  const Placement p = placement();
  return p.to_screen.apply(p.local);
}

vec3 RectTransform::world_position() const {
  const vec2 pivot_on_screen = screen_mapping().offset;
  Canvas* c = canvas();
  if (!c) return vec3(pivot_on_screen, 0.0f);
  const vec2 in_canvas = c->screen_mapping().unapply(pivot_on_screen);
  return c->object()->transform_point(vec3(in_canvas, 0.0f));
}

}  // namespace eng
