// The components that put a mesh on an object: MeshFilter holds the mesh, MeshRenderer the
// materials it is drawn with, one per sub-mesh slot. Renderer is the material-slot part that
// MeshRenderer and SkinnedMeshRenderer (skinned_mesh_renderer.h) share, so game code that recolours
// "every renderer" of a runner reaches both kinds. Drawing comes with the renderer room; until
// then these are the data game code reads and writes (materials by slot, enabled, shadow casting).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/mesh/material.h"
#include "engine/mesh/mesh.h"
#include "engine/mesh/mesh_file.h"

namespace eng {

class MeshFilter : public Component {
  ENG_COMPONENT(MeshFilter)
 public:
  // A mesh file by name (MeshLibrary, mesh_file.h): "runner/shoe_L". Authored; resolved at
  // creation when `mesh` is still empty, so templates can name the meshes generators wrote.
  std::string mesh_name;
  // Not an authored field: generators (the spline mesh) fill it at run time, so copies of an
  // object start without a mesh and make their own (or take mesh_name's again).
  std::shared_ptr<Mesh> mesh;

  // Loads mesh_name through meshes() when `mesh` is empty; true when a mesh is set afterwards.
  // Creation calls it; call it yourself to read the mesh of an object that was never active.
  bool resolve_mesh();

  void fields(FieldVisitor& v) override;
  // Loads mesh_name into the library, leaving `mesh` as it is.
  void preload() override;

 protected:
  void on_create() override { resolve_mesh(); }
};

// Material slots. Slot i is first the shared material named material_names[i] (resolved through
// materials() at creation, or on first use, when shared_materials is still empty). material(i)
// swaps the slot's material for a copy of it named "<name> (Instance)" that only this renderer
// uses; later calls return that same copy until the slot is given another material. Edits through
// shared_material(i) reach every renderer drawing that material.
class Renderer : public Component {
 public:
  // Lets Ref<Renderer> fields name either kind of renderer in data.
  static const char* static_type_name() { return "Renderer"; }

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
  // Loads the named materials into the library, leaving the slots as they are.
  void preload() override;

 protected:
  void on_create() override { resolve_materials(); }
  void resolve_materials();

 private:
  // The copies material() made, by slot; a slot whose shared_materials entry is no longer its copy
  // gets a new one on the next call.
  std::vector<std::shared_ptr<Material>> instances_;
};

class MeshRenderer : public Renderer {
  ENG_COMPONENT(MeshRenderer)
};

}  // namespace eng
