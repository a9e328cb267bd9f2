// Material slots of a renderer (shared materials from the library and per-renderer copies), and
// the mesh filter's mesh by name.
#include "engine/mesh/mesh_renderer.h"

#include "engine/data/fields.h"

namespace eng {

// A mesh already set wins over the name. When the name fails, mesh stays null and the next call
// asks the library again.
bool MeshFilter::resolve_mesh() {
  if (!mesh && !mesh_name.empty()) mesh = meshes().get(mesh_name);
  return mesh != nullptr;
}

void MeshFilter::fields(FieldVisitor& v) { v.field("mesh_name", mesh_name); }

void MeshFilter::preload() {
  if (!mesh && !mesh_name.empty()) meshes().get(mesh_name);
}

void Renderer::preload() {
  if (!shared_materials.empty()) return;
  for (const std::string& n : material_names) materials().get(n);
}

// Runs once in effect: after the slots are filled, later edits to material_names change nothing.
// Unknown names still push a null, so slot i keeps matching material_names[i].
void Renderer::resolve_materials() {
  if (!shared_materials.empty() || material_names.empty()) return;
  shared_materials.reserve(material_names.size());
  for (const std::string& n : material_names) shared_materials.push_back(materials().get(n));
}

size_t Renderer::material_count() {
  resolve_materials();
  return shared_materials.size();
}

Material* Renderer::shared_material(size_t slot) {
  resolve_materials();
  return slot < shared_materials.size() ? shared_materials[slot].get() : nullptr;
}

Material* Renderer::material(size_t slot) {
  resolve_materials();
  if (slot >= shared_materials.size() || !shared_materials[slot]) return nullptr;
  if (instances_.size() <= slot) instances_.resize(slot + 1);
  if (instances_[slot] && instances_[slot] == shared_materials[slot]) return instances_[slot].get();
  instances_[slot] = shared_materials[slot]->clone(shared_materials[slot]->name + " (Instance)");
  // The copy also becomes the slot's shared material, so shared_material() returns it from now on
  // and the comparison above recognises it next time.
  shared_materials[slot] = instances_[slot];
  return instances_[slot].get();
}

void Renderer::set_shared_material(size_t slot, std::shared_ptr<Material> m) {
  // The names must load first: resolving is skipped once the list is non-empty, so the other named
  // slots would stay null.
  resolve_materials();
  // New slots in between are null: setting slot 3 of a one-slot renderer leaves slots 1 and 2
  // empty.
  if (shared_materials.size() <= slot) shared_materials.resize(slot + 1);
  shared_materials[slot] = std::move(m);
}

void Renderer::fields(FieldVisitor& v) {
  v.field("material_names", material_names);
  v.field("cast_shadows", cast_shadows);
  v.field("receive_shadows", receive_shadows);
}

}  // namespace eng
