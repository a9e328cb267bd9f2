// Material slots of a renderer: shared materials from the library and per-renderer copies.
#include "engine/mesh/mesh_renderer.h"

#include "engine/data/fields.h"

namespace eng {

void MeshRenderer::resolve() {
  if (!shared_materials.empty() || material_names.empty()) return;
  shared_materials.reserve(material_names.size());
  for (const std::string& n : material_names) shared_materials.push_back(materials().get(n));
}

size_t MeshRenderer::material_count() {
  resolve();
  return shared_materials.size();
}

Material* MeshRenderer::shared_material(size_t slot) {
  resolve();
  return slot < shared_materials.size() ? shared_materials[slot].get() : nullptr;
}

Material* MeshRenderer::material(size_t slot) {
  resolve();
  if (slot >= shared_materials.size() || !shared_materials[slot]) return nullptr;
  if (instances_.size() <= slot) instances_.resize(slot + 1);
  if (instances_[slot] && instances_[slot] == shared_materials[slot]) return instances_[slot].get();
  instances_[slot] = shared_materials[slot]->clone(shared_materials[slot]->name + " (Instance)");
  shared_materials[slot] = instances_[slot];
  return instances_[slot].get();
}

void MeshRenderer::set_shared_material(size_t slot, std::shared_ptr<Material> m) {
  resolve();
  if (shared_materials.size() <= slot) shared_materials.resize(slot + 1);
  shared_materials[slot] = std::move(m);
}

void MeshRenderer::fields(FieldVisitor& v) {
  v.field("material_names", material_names);
  v.field("cast_shadows", cast_shadows);
  v.field("receive_shadows", receive_shadows);
}

}  // namespace eng
