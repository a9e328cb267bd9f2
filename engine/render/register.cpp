// The render room's entries in the type registry.
#include "engine/render/register.h"

#include "engine/data/type_registry.h"
#include "engine/render/camera.h"
#include "engine/render/decal_projector.h"
#include "engine/render/light.h"
#include "engine/render/line_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/sprite_renderer.h"

namespace eng {

// Adds the render components to the given type registry, one add call per component type. A new
// component type for this list needs its own line here as well as its include.
void register_render_types(TypeRegistry& types) {
  types.add<Camera>();
  types.add<Light>();
  types.add<RenderSettings>();
  types.add<LineRenderer>();
  types.add<ParticleSystem>();
  types.add<SpriteRenderer>();
  types.add<DecalProjector>();
}

}  // namespace eng
