// The animation room's entry in the type registry.
#include "engine/anim/register.h"

#include "engine/anim/animator.h"
#include "engine/anim/clip_player.h"
#include "engine/anim/ik.h"
#include "engine/data/type_registry.h"

namespace eng {

void register_anim_types(TypeRegistry& types) {
  types.add<Animator>();
  types.add<ClipPlayer>();
  types.add<HandIK>();
}

}  // namespace eng
