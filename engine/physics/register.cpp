// The physics room's entry in the type registry.
#include "engine/physics/register.h"

#include "engine/data/type_registry.h"
#include "engine/physics/collider.h"
#include "engine/physics/joint.h"
#include "engine/physics/ragdoll.h"
#include "engine/physics/rigidbody.h"

namespace eng {

void register_physics_types(TypeRegistry& types) {
  types.add<SphereCollider>();
  types.add<BoxCollider>();
  types.add<CapsuleCollider>();
  types.add<MeshCollider>();
  types.add<Rigidbody>();
  types.add<Joint>();
  types.add<Ragdoll>();
}

}  // namespace eng
