// Holds its object at a fixed distance along a spline: zone markers, the finish line, checkpoints,
// platforms, cut triggers. It re-places the object every late step while enabled (so a rebuilt or
// moved spline carries its markers along) and at once on rebuild().
#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/spline/spline.h"

namespace eng {

class SplinePositioner : public Component {
  ENG_COMPONENT(SplinePositioner)
 public:
  Ref<Spline> spline;
  // Distance along the spline.
  float position = 0.0f;
  // Only x is used: an offset along the sample's right.
  vec2 motion_offset{0.0f};
  // Euler degrees applied after the sample's rotation (in the sample's frame).
  vec3 rotation_offset{0.0f};

  // Places the object now; a spline that was never built is built first.
  void rebuild();
  const SplineSample& result() const { return result_; }

  void fields(FieldVisitor& v) override;

 protected:
  void on_late_step() override;

 private:
  void place();

  SplineSample result_;
};

}  // namespace eng
