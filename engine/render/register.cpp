// The render room's entry in the type registry.
#include "engine/render/register.h"

#include "engine/data/type_registry.h"
#include "engine/render/camera.h"

namespace eng {

void register_render_types(TypeRegistry& types) { types.add<Camera>(); }

}  // namespace eng
