// The mesh room's entry in the type registry.
#include "engine/mesh/register.h"

#include "engine/data/type_registry.h"
#include "engine/mesh/mesh_renderer.h"
#include "engine/mesh/skinned_mesh_renderer.h"

namespace eng {

void register_mesh_types(TypeRegistry& types) {
  types.add<MeshFilter>();
  types.add<MeshRenderer>();
  types.add<SkinnedMeshRenderer>();
}

}  // namespace eng
