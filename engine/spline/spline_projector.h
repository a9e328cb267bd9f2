// Tells where its object is along a spline: the percent of the closest point of the spline to
// the object's position, updated every late step while enabled (the rake reads it).
#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/spline/spline.h"

namespace eng {

class SplineProjector : public Component {
  ENG_COMPONENT(SplineProjector)
 public:
  Ref<Spline> spline;

  // Projects the object's current position now; a spline that was never built is built first.
  void rebuild();
  double percent() const { return result_.percent; }
  float distance() const { return spline ? spline->distance_at_percent(result_.percent) : 0.0f; }
  // The spline sample at the projected point.
  const SplineSample& result() const { return result_; }

  void fields(FieldVisitor& v) override;

 protected:
  void on_late_step() override;

 private:
  void project();

  SplineSample result_;
};

}  // namespace eng
