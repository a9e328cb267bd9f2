// Line renderer fields and world-space positions.
#include "engine/render/line_renderer.h"

#include "engine/core/object.h"
#include "engine/data/fields.h"

namespace eng {

// Gives the line's points in world space, either copied as they are or each transformed by the
// object, and hands the line's fields to a visitor. The stored positions stay unchanged.
std::vector<vec3> LineRenderer::world_positions() const {
  if (use_world_space) return positions;
  std::vector<vec3> out;
  out.reserve(positions.size());
  for (const vec3& p : positions) out.push_back(object()->transform_point(p));
  return out;
}

void LineRenderer::fields(FieldVisitor& v) {
  v.field("positions", positions);
  v.field("start_width", start_width);
  v.field("end_width", end_width);
  v.field("color_gradient", color_gradient);
  v.field("use_world_space", use_world_space);
}

}  // namespace eng
