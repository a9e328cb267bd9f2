// A control point of a Spline: the node object's world position is the point the curve passes
// through. Track files and scenes author these under a segment's "NodesParent"; the spline reads
// them only when it is rebuilt.
#pragma once

#include "engine/core/component.h"
#include "engine/math/math.h"

namespace eng {

class SplineNode : public Component {
  ENG_COMPONENT(SplineNode)
 public:
  // Hermite tangents in the node's local space (so turning the node turns them): in_tangent is the
  // curve's derivative arriving at the node, out_tangent the derivative leaving it, both pointing
  // the way the curve runs, per whole segment (a tangent about as long as its segment gives a round
  // bend). Zero means automatic: the smooth direction from the neighbours, or the other tangent's
  // direction when only that one is authored, scaled to the segment.
  vec3 in_tangent{0.0f};
  vec3 out_tangent{0.0f};
  // Roll about the curve's forward, degrees, blended linearly to the next node's. Positive rolls
  // the same way as a positive Euler z rotation: the up vector leans to the left.
  float up_twist = 0.0f;

  void fields(FieldVisitor& v) override;
};

}  // namespace eng
