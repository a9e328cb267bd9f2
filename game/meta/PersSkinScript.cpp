/*
 * Dresses a runner in a skin by showing one record of accessories and hiding the one worn before.
 * A record is built the first time its skin is asked for: the skin's accessories are cloned onto
 * the body's places of the same name, hidden, and kept, so wearing that skin again only toggles
 * them. Switching hides the old look, finds or builds the record, changes the body mesh, swaps
 * body-coloured materials and then shows the accessories. The index of the worn record and the two
 * material names persist between calls, and the renderers gathered on the way are what the shadow
 * switches act on.
 */
#include "game/meta/PersSkinScript.h"

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/data/instantiate.h"
#include "engine/mesh/material.h"
#include "engine/mesh/mesh_file.h"
#include "engine/mesh/mesh_renderer.h"
#include "engine/mesh/skinned_mesh_renderer.h"
#include "game/meta/RunnerAppearance.h"
#include "game/meta/SkinManager.h"
#include "game/runner/PersScript.h"

namespace {

// A renderer's own copy of a material is named after it with this added.
std::string WithoutInstanceSuffix(std::string name) {
  // Both spellings are cut until none is left, since a copy of a copy carries the mark twice: "Red
  // (Instance) (Instance)" becomes "Red (Instance)" in the first pass and "Red" in the second.
  for (const std::string cut : {"(Instance) ", " (Instance)"})
    for (size_t at = name.find(cut); at != std::string::npos; at = name.find(cut))
      name.erase(at, cut.size());
  return name;
}

std::string Where(const SkinPreset& preset) {
  return preset.sourceFile.empty() ? "skin '" + preset.presetName + "'" : preset.sourceFile;
}

}  // namespace

// Without a runner script the component's own object serves as the body.
eng::Object* PersSkinScript::Body() {
  PersScript* runner = persScript.get();
  return runner ? runner->object() : object();
}

int PersSkinScript::FindRecord(const std::string& presetName) const {
  for (size_t i = 0; i < accessoriesPresets.size(); ++i)
    if (accessoriesPresets[i].presetName == presetName) return static_cast<int>(i);
  return -1;
}

// Returns the new record's index, or -1 when a place was missing and nothing could be hung. A skin
// with no places at all still gets a record, so one that only changes the body mesh works.
int PersSkinScript::AddRecord(const SkinPreset& preset) {
  AccessoriesPresets record;
  record.presetName = preset.presetName;
  record.bodyMesh = preset.bodyMesh;
  eng::Object* body = Body();
  bool missingPlace = false;
  // The skin's root holds one object per accessory place, named like the place.
  for (eng::Object* place : preset.object()->children()) {
    eng::Object* bone = body->find_deep(place->name());
    if (!bone) {
      eng::log_error(Where(preset) + ": the runner '" + body->name() +
                     "' has no accessory place '" + place->name() +
                     "'; what the skin wears there is left off");
      missingPlace = true;
      continue;
    }
    for (eng::Object* accessory : place->children()) {
      eng::Object* worn = eng::instantiate(accessory, bone);
      worn->set_name(accessory->name());
      // Clones start hidden because building a record must not change the look; the switch shows
      // them once their materials are settled.
      worn->set_active(false);
      // An accessory that bends with the body takes the runner's bones.
      for (AccessorySMRAssigner* assigner : worn->get_all_in_children<AccessorySMRAssigner>(true))
        if (!assigner->BindTo(*body))
          eng::log_error(Where(preset) + ": '" + accessory->name() +
                         "' is skinned to bones the runner '" + body->name() + "' lacks (" +
                         assigner->MissingBones(*body) + "); it stays in its rest pose");
      record.accessories.emplace_back(worn);
    }
  }
  // One missing place out of three still leaves a usable record with the accessories of the other
  // two.
  if (missingPlace && record.accessories.empty()) return -1;
  accessoriesPresets.push_back(std::move(record));
  return static_cast<int>(accessoriesPresets.size()) - 1;
}

// An index out of range is ignored, which also covers a -1 cast to size_t, and accessories that no
// longer exist are skipped.
void PersSkinScript::Show(size_t index, bool shown) {
  if (index >= accessoriesPresets.size()) return;
  for (const eng::Ref<eng::Object>& ref : accessoriesPresets[index].accessories)
    if (eng::Object* accessory = ref.get()) accessory->set_active(shown);
}

void PersSkinScript::WearBodyMesh(const AccessoriesPresets& record) {
  PersScript* runner = persScript.get();
  if (!record.bodyMesh.empty() && runner) {
    if (std::shared_ptr<eng::Mesh> mesh = eng::meshes().get(record.bodyMesh)) {
      if (auto* fill = dynamic_cast<eng::SkinnedMeshRenderer*>(runner->fill_SMR.get()))
        fill->shared_mesh = mesh;
      runner->completeMesh = mesh;
    } else {
      eng::log_error("skins: '" + record.presetName + "' wears the body mesh '" + record.bodyMesh +
                     "', which cannot be loaded");
    }
  }
  // The menu figure falls back to defaultMesh when the record names no body mesh.
  if (eng::SkinnedMeshRenderer* figure = menuPersSMR.get()) {
    const std::string& name = record.bodyMesh.empty() ? defaultMesh : record.bodyMesh;
    if (!name.empty())
      if (std::shared_ptr<eng::Mesh> mesh = eng::meshes().get(name)) figure->shared_mesh = mesh;
  }
}

// Materials are matched by name with the instance marks removed, because a renderer's own copy is
// a different object from the material it came from. Both names must be set, otherwise nothing is
// replaced.
void PersSkinScript::ReplaceBodyColouredMaterials(eng::Object& accessory) {
  if (materialToChange.empty() || refMaterial.empty()) return;
  const std::shared_ptr<eng::Material> replacement = eng::materials().get(materialToChange);
  if (!replacement) return;
  for (eng::Renderer* r : accessory.get_all_in_children<eng::Renderer>(true))
    for (size_t slot = 0; slot < r->material_count(); ++slot)
      if (const eng::Material* m = r->shared_material(slot);
          m && WithoutInstanceSuffix(m->name) == refMaterial)
        r->set_shared_material(slot, replacement);
}

void PersSkinScript::SwitchAccessoriesPresetOn(const std::string& persSkinName) {
  // The base record: the look worn with no skin's accessories.
  if (accessoriesPresets.empty()) accessoriesPresets.emplace_back();
  // Record 0 is hidden on every switch, so the next line deals only with indices above 0: with
  // record 2 worn, both 0 and 2 go dark before the new one shows.
  Show(0, false);
  if (previousAccessoriesIndex > 0) Show(static_cast<size_t>(previousAccessoriesIndex), false);

  int index = FindRecord(persSkinName);
  if (index < 0) {
    if (SkinManager* skins = SkinManager::skinManager.get()) {
      if (const SkinPreset* preset = skins->FindPreset(persSkinName)) {
        // The preset found may bear another name than the one asked for, so its own name is looked
        // up before a second set of clones is made.
        index = FindRecord(preset->presetName);
        if (index < 0) index = AddRecord(*preset);
      }
    } else {
      // No skin list to make a record from: the last record is worn.
      Show(accessoriesPresets.size() - 1, true);
      return;
    }
  }
  if (index < 0) return;
  previousAccessoriesIndex = index;
  // The reference is taken only after AddRecord, whose push_back can move the records in memory.
  const AccessoriesPresets& record = accessoriesPresets[static_cast<size_t>(index)];
  WearBodyMesh(record);
  for (const eng::Ref<eng::Object>& ref : record.accessories) {
    eng::Object* accessory = ref.get();
    if (!accessory) continue;
    for (eng::Renderer* r : accessory->get_all_in_children<eng::Renderer>(true))
      accessoriesMRs.emplace_back(r);
    ReplaceBodyColouredMaterials(*accessory);
    accessory->set_active(true);
  }
}

void PersSkinScript::SwitchAccessoriesPresetOn(const std::string& persSkinName,
                                               const std::string& newMaterialToChange,
                                               const std::string& newRefMaterial) {
  // The names are stored before the call below because the material replacement reads them from
  // the members; they also stay in force for later calls that pass only a skin name.
  materialToChange = newMaterialToChange;
  refMaterial = newRefMaterial;
  if (std::shared_ptr<eng::Material> m = eng::materials().get(materialToChange))
    m->set_float("_OutlineWidth", 0.0f);
  SwitchAccessoriesPresetOn(persSkinName);
}

// The record and its index are kept, so the same skin can be shown again without cloning.
void PersSkinScript::SwitchAccessoriesPresetOff() {
  if (previousAccessoriesIndex >= 0) Show(static_cast<size_t>(previousAccessoriesIndex), false);
}

// Reaches only renderers gathered by wearing skins so far; a skin first worn afterwards comes with
// its own shadow setting.
void PersSkinScript::SwitchShadowsOff() {
  for (const eng::Ref<eng::Renderer>& ref : accessoriesMRs)
    if (eng::Renderer* r = ref.get()) r->cast_shadows = false;
}

void PersSkinScript::SwitchShadowsOn() {
  for (const eng::Ref<eng::Renderer>& ref : accessoriesMRs)
    if (eng::Renderer* r = ref.get()) r->cast_shadows = true;
}

void PersSkinScript::fields(eng::FieldVisitor& v) {
  v.field("persScript", persScript);
  v.field("previousAccessoriesIndex", previousAccessoriesIndex);
  v.field("accessoriesPresets", accessoriesPresets);
  v.field("refMaterial", refMaterial);
  v.field("materialToChange", materialToChange);
  v.field("menuPersSMR", menuPersSMR);
  v.field("defaultMesh", defaultMesh);
}
