// Copies of object trees: spawning a template into the scene, cloning a runner, building the
// instances a data file asks for. The copy is deep (objects, components, every field the
// components list in fields()); references that point into the copied subtree are remapped to the
// copy, references elsewhere are kept. Fields a component does not list are run-time bookkeeping
// and keep the values a fresh component starts with.
#pragma once

#include "engine/core/object.h"

namespace eng {

// The copy's root is named source name + "(Clone)" (its children keep their names) and keeps the
// source's active flag. Without a parent it becomes a scene root at the source's world pose; under
// a parent it takes the source's local pose relative to that parent (and the parent's residence:
// a copy under an asset stays an asset). An active copy in the scene runs its creation and enable
// hooks before this returns; start comes later, before its first update. Copying a scene object
// works the same way. Returns null for a null source.
Object* instantiate(Object* source, Object* parent = nullptr);
// The same, with the copy's root at a world position and rotation.
Object* instantiate(Object* source, const vec3& position, const quat& rotation,
                    Object* parent = nullptr);

// A copy that stays outside the scene, so the caller can change it before any of its hooks run:
// named like the source (no suffix), with the source's local pose, under `parent` (which must be an
// asset) or as the root of a new asset tree. World::place_in_scene, or set_parent under a scene
// object, brings it in.
Object* instantiate_asset(Object* source, Object* parent = nullptr);

// Loads what copies of this tree read when they enter a scene (Component::preload of every
// component in it, inactive objects' too), so that spawning one later reads no file.
void preload(Object* root);

// Copies the listed fields of one component into another of the same type, references unchanged.
// Returns false (copying nothing) when the types differ.
bool copy_fields(Component& from, Component& to);

}  // namespace eng
