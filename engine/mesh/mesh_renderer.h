// The components that put a mesh on an object: MeshFilter holds the mesh, MeshRenderer the
// materials it is drawn with, one per sub-mesh slot. Drawing comes with the renderer; until then
// these are the data game code reads and writes (materials by slot, enabled, shadow casting).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/mesh/material.h"
#include "engine/mesh/mesh.h"

namespace eng {

class MeshFilter : public Component {
  ENG_COMPONENT(MeshFilter)
 public:
  // Not an authored field: generators (the spline mesh) fill it at run time, so copies of an
  // object start without a mesh and make their own.
  std::shared_ptr<Mesh> mesh;
};

// Material slots. Slot i is first the shared material named material_names[i] (resolved through
// materials() at creation, or on first use, when shared_materials is still empty). material(i)
// swaps the slot's material for a copy of it named "<name> (Instance)" that only this renderer
// uses; later calls return that same copy until the slot is given another material. Edits through
// shared_material(i) reach every renderer drawing that material.
class MeshRenderer : public Component {
  ENG_COMPONENT(MeshRenderer)
 public:
  std::vector<std::string> material_names;
  bool cast_shadows = true;
  bool receive_shadows = true;

  // What each slot draws with; a name the library does not know leaves its slot null.
  std::vector<std::shared_ptr<Material>> shared_materials;

  // This renderer's own copy of the slot's material (made on the first call); null for a slot
  // without a material.
  Material* material(size_t slot = 0);
  // The slot's material as it is, never copied; null for a slot without one.
  Material* shared_material(size_t slot = 0);
  // Grows the slot list when needed; the slot's next material() call copies the new material.
  void set_shared_material(size_t slot, std::shared_ptr<Material> m);
  size_t material_count();

  void fields(FieldVisitor& v) override;

 protected:
  void on_create() override { resolve(); }

 private:
  void resolve();
  // The copies material() made, by slot; a slot whose shared_materials entry is no longer its copy
  // gets a new one on the next call.
  std::vector<std::shared_ptr<Material>> instances_;
};

}  // namespace eng
