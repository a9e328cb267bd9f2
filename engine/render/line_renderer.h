// A polyline drawn as a camera-facing ribbon: the guide line ahead of the runner, the path lines
// along the track. Points are in world space unless use_world_space is false (then in the object's
// space). The colour runs along the line from 0 at the first point to 1 at the last.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/math/gradient.h"
#include "engine/math/math.h"

namespace eng {

class LineRenderer : public Component {
  ENG_COMPONENT(LineRenderer)
 public:
  std::vector<vec3> positions;
  float start_width = 0.1f;
  float end_width = 0.1f;
  Gradient color_gradient;
  bool use_world_space = true;

  void set_positions(std::vector<vec3> p) { positions = std::move(p); }
  size_t position_count() const { return positions.size(); }
  // Width at t in 0..1 along the line.
  float width_at(float t) const { return lerp(start_width, end_width, t); }
  // The positions in world space.
  std::vector<vec3> world_positions() const;

  void fields(FieldVisitor& v) override;
};

}  // namespace eng
