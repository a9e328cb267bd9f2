// The spline room's entry in the type registry.
#include "engine/spline/register.h"

#include "engine/data/type_registry.h"
#include "engine/spline/spline.h"
#include "engine/spline/spline_follower.h"
#include "engine/spline/spline_mesh.h"
#include "engine/spline/spline_node.h"
#include "engine/spline/spline_positioner.h"
#include "engine/spline/spline_projector.h"

namespace eng {

// Adds the spline types to the registry the caller passes in, one call per type with no state kept
// here, so a new spline type needs its own line to be registered.
void register_spline_types(TypeRegistry& types) {
  types.add<SplineNode>();
  types.add<Spline>();
  types.add<SplineFollower>();
  types.add<SplinePositioner>();
  types.add<SplineProjector>();
  types.add<SplineMesh>();
}

}  // namespace eng
