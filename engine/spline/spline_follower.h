// Places its object on a spline at a distance the owner gives it: the runner root, hand targets,
// labels, path lines. It never moves by itself; whoever owns the distance calls set_distance (or
// set_percent) and the object is placed within that call.
#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/spline/spline.h"

namespace eng {

class SplineFollower : public Component {
  ENG_COMPONENT(SplineFollower)
 public:
  Ref<Spline> spline;
  // x along the sample's right, y along its up.
  vec2 motion_offset{0.0f};
  // Take the sample's rotation; otherwise the object's rotation is left alone.
  bool apply_rotation = true;
  // Take the sample's height; otherwise the object's world y is kept.
  bool apply_position_y = true;

  // Places the object at once at the distance (clamped to the spline's length). A spline that was
  // never built is built first; without a spline nothing moves.
  void set_distance(float d);
  void set_percent(double p);
  float distance() const { return distance_; }
  double percent() const { return result_.percent; }
  // The spline sample at the current distance (without the offsets).
  const SplineSample& result() const { return result_; }
  // Places the object again at the current distance (after the spline or the offsets changed).
  void rebuild();

  void fields(FieldVisitor& v) override;

 private:
  void place();

  float distance_ = 0.0f;
  SplineSample result_;
};

}  // namespace eng
