// Makes the mesh room's component types known to data files by name. The app, the level checker
// and tests call it next to the other rooms' register functions.
#pragma once

namespace eng {

class TypeRegistry;

void register_mesh_types(TypeRegistry& types);

}  // namespace eng
