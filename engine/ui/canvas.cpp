// Canvas scaling. Called by RectTransform whenever a rectangle under a canvas
// is measured.
#include "engine/ui/canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/data/fields.h"

namespace eng {

void Canvas::fields(FieldVisitor& v) {
  v.field("reference_resolution", reference_resolution);
  v.field("match_width_or_height", match_width_or_height);
  v.field("scale_with_screen", scale_with_screen);
  v.field("sort_order", sort_order);
  v.field("render_mode", render_mode);
  v.field("under_cameras", under_cameras);
  v.field("under_camera_depth", under_camera_depth);
  v.field("scale_mode", scale_mode);
}

float Canvas::scale_factor_for(vec2 screen, vec2 reference, float match) {
  // Written as a negated test so that a NaN size, for which each comparison is false, also ends at
  // 1.
  if (!(screen.x > 0.0f && screen.y > 0.0f && reference.x > 0.0f && reference.y > 0.0f))
    return 1.0f;
  // Blending the logarithms keeps the blend symmetric: a screen twice as wide
  // and half as high scales by exactly 1 at match 0.5.
  const float log_w = std::log2(screen.x / reference.x);
  const float log_h = std::log2(screen.y / reference.y);
  // Match 0 follows the width and 1 the height. A screen twice the reference width at the same
  // height has logarithms 1 and 0, so match 0.5 gives 2^0.5, about 1.41.
  return std::exp2(lerp(log_w, log_h, match));
}

// Turning the screen does not change the result: 1920x1080 and 1080x1920 against 1280x720 both
// give 1080 / 720 = 1.5.
float Canvas::shorter_side_scale_for(vec2 screen, vec2 reference) {
  const float s = std::min(screen.x, screen.y), r = std::min(reference.x, reference.y);
  return s > 0.0f && r > 0.0f ? s / r : 1.0f;
}

vec2 Canvas::screen_size() const {
  const Input& in = object()->world().input();
  return vec2(static_cast<float>(in.screen_width()), static_cast<float>(in.screen_height()));
}

float Canvas::scale_factor() const {
  if (!scale_with_screen || world_space()) return 1.0f;
  if (scale_mode == CanvasScaleMode::ShorterSide)
    return shorter_side_scale_for(screen_size(), reference_resolution);
  return scale_factor_for(screen_size(), reference_resolution, match_width_or_height);
}

Rect Canvas::local_rect() const {
  if (world_space()) {
    const RectTransform* rt = object()->get<RectTransform>();
    if (!rt) return {};
    // The pivot is the origin: a size of 200x100 with pivot (0.5, 0) runs from (-100, 0) to (100,
    // 100).
    return {-rt->size_delta * rt->pivot, rt->size_delta * (vec2(1.0f) - rt->pivot)};
  }
  // Centred on the origin, in canvas units: 1920x1080 at scale 1.5 gives half (640, 360). A screen
  // without size has scale 1, so this never divides by zero.
  const vec2 half = screen_size() / scale_factor() * 0.5f;
  return {-half, half};
}

RectMapping Canvas::screen_mapping() const {
  if (world_space()) return {};
  // Undoes the division in local_rect(): the corner (640, 360) times 1.5 plus the screen's centre
  // (960, 540) lands on (1920, 1080).
  return {screen_size() * 0.5f, vec2(scale_factor())};
}

}  // namespace eng
