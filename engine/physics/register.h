// Makes the physics component types known to data files by name. The app, the level checker and
// tests call it next to the other rooms' register functions.
#pragma once

namespace eng {

class TypeRegistry;

void register_physics_types(TypeRegistry& types);

}  // namespace eng
