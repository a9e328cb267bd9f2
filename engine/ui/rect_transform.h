// Rectangle layout of UI elements: where an element sits inside its parent's
// rectangle, from anchors, a pivot and sizes, in the usual anchor model.
// Nothing is cached: every query walks the parent chain up to the canvas, so
// there is no layout pass to forget. Hit-testing, layout groups, scroll views
// and the renderer all read rectangles through here.
#pragma once

#include "engine/core/component.h"
#include "engine/math/math.h"

namespace eng {

class Canvas;

// An axis-aligned rectangle; min is the lower-left corner (y grows upwards).
struct Rect {
  vec2 min{0.0f};
  vec2 max{0.0f};

  vec2 size() const { return max - min; }
  float width() const { return max.x - min.x; }
  float height() const { return max.y - min.y; }
  vec2 center() const { return (min + max) * 0.5f; }
  // Edges count as inside, so adjacent rectangles both claim their border.
  bool contains(vec2 p) const {
    return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y;
  }
  friend bool operator==(const Rect&, const Rect&) = default;
};

// p -> offset + p * scale, per axis: how a rectangle's local space maps to
// screen pixels. UI elements scale but never rotate, so this is enough.
struct RectMapping {
  vec2 offset{0.0f};
  vec2 scale{1.0f};

  vec2 apply(vec2 p) const { return offset + p * scale; }
  // Maps both corners; a negative scale (a mirrored element) is put back in order.
  Rect apply(const Rect& r) const;
  // The inverse of apply for points; a zero scale maps everything to 0 on that axis.
  vec2 unapply(vec2 screen) const;
};

class RectTransform : public Component {
  ENG_COMPONENT(RectTransform)
 public:
  // Where this rectangle's lower-left and upper-right corners hang in the
  // parent rectangle, as fractions of it. Equal anchors keep a fixed size;
  // anchors apart stretch with the parent.
  vec2 anchor_min{0.5f};
  vec2 anchor_max{0.5f};
  // The point, as a fraction of this rectangle, that anchored_position
  // places and that local scale scales about.
  vec2 pivot{0.5f};
  // From the anchors' reference point (the anchors interpolated by the
  // pivot) to this rectangle's pivot, in parent units.
  vec2 anchored_position{0.0f};
  // The size minus the span between the anchors, in parent units.
  vec2 size_delta{100.0f, 100.0f};

  void fields(FieldVisitor& v) override;

  // Lower-left corner relative to the lower-left anchor, and upper-right
  // corner relative to the upper-right anchor. Setting one moves that corner
  // alone (size and anchored position change, the other corner stays).
  vec2 offset_min() const { return anchored_position - size_delta * pivot; }
  vec2 offset_max() const { return anchored_position + size_delta * (vec2(1.0f) - pivot); }
  void set_offset_min(vec2 v);
  void set_offset_max(vec2 v);

  // Size in parent units (before this object's scale). set_size keeps the anchors.
  vec2 size() const { return placement().local.size(); }
  void set_size(vec2 size);

  // The rectangle laid out in: the nearest ancestor with a RectTransform, up
  // to and including a canvas. Null for a canvas itself, and for a loose
  // rectangle outside any canvas (which lays out in the screen, in pixels).
  // Objects without a RectTransform in between are passed over, scale and all.
  RectTransform* parent_rect() const;
  // The canvas this rectangle lays out in (its own, for a canvas), or null.
  Canvas* canvas() const;

  // This rectangle in the parent's local space (origin at the parent's
  // pivot), before this object's scale. A canvas answers its local_rect().
  Rect rect() const { return placement().in_parent; }
  // This rectangle in its own local space: origin at the pivot.
  Rect local_rect() const { return placement().local; }
  // Own local space to screen pixels, through every scale up to the canvas.
  RectMapping screen_mapping() const { return placement().to_screen; }
  // The parent's local space to screen pixels (what anchored_position moves in).
  RectMapping parent_screen_mapping() const;
  // On screen, in pixels with the origin at the bottom left; includes the
  // local scale of this object and of every parent.
  Rect screen_rect() const;
  // The pivot in world space. A canvas's world space puts its centre at the
  // canvas object's position with one canvas unit per world unit, through
  // the canvas object's own transform (a camera-facing canvas sets that
  // transform); a loose rectangle answers screen pixels.
  vec3 world_position() const;

 private:
  struct Placement {
    Rect in_parent;
    Rect local;
    RectMapping to_screen;
  };
  Placement placement() const;
};

}  // namespace eng
