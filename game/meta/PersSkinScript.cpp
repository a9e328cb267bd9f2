#include "game/meta/PersSkinScript.h"

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/data/instantiate.h"
#include "engine/mesh/mesh_renderer.h"
#include "game/meta/SkinManager.h"
#include "game/runner/PersScript.h"

eng::Object* PersSkinScript::Body() {
  PersScript* runner = persScript.get();
  return runner ? runner->object() : object();
}

int PersSkinScript::FindRecord(const std::string& presetName) const {
  for (size_t i = 0; i < accessoriesPresets.size(); ++i)
    if (accessoriesPresets[i].presetName == presetName) return static_cast<int>(i);
  return -1;
}

int PersSkinScript::AddRecord(const SkinPreset& preset) {
  AccessoriesPresets record;
  record.presetName = preset.presetName;
  eng::Object* body = Body();
  bool missingPlace = false;
  // The skin's root holds one object per accessory place, named like the place.
  for (eng::Object* place : preset.object()->children()) {
    eng::Object* bone = body->find_deep(place->name());
    if (!bone) {
      eng::log_error(
          (preset.sourceFile.empty() ? "skin '" + preset.presetName + "'" : preset.sourceFile) +
          ": the runner '" + body->name() + "' has no accessory place '" + place->name() +
          "'; what the skin wears there is left off");
      missingPlace = true;
      continue;
    }
    for (eng::Object* accessory : place->children()) {
      eng::Object* worn = eng::instantiate(accessory, bone);
      worn->set_name(accessory->name());
      worn->set_active(false);
      record.accessories.emplace_back(worn);
    }
  }
  if (missingPlace && record.accessories.empty()) return -1;
  accessoriesPresets.push_back(std::move(record));
  return static_cast<int>(accessoriesPresets.size()) - 1;
}

void PersSkinScript::Show(size_t index, bool shown) {
  if (index >= accessoriesPresets.size()) return;
  for (const eng::Ref<eng::Object>& ref : accessoriesPresets[index].accessories)
    if (eng::Object* accessory = ref.get()) accessory->set_active(shown);
}

void PersSkinScript::SwitchAccessoriesPresetOn(const std::string& persSkinName) {
  // The base record: the look worn with no skin's accessories.
  if (accessoriesPresets.empty()) accessoriesPresets.emplace_back();
  Show(0, false);
  if (previousAccessoriesIndex > 0) Show(static_cast<size_t>(previousAccessoriesIndex), false);

  int index = FindRecord(persSkinName);
  if (index < 0) {
    if (SkinManager* skins = SkinManager::skinManager.get()) {
      if (const SkinPreset* preset = skins->FindPreset(persSkinName)) {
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
  for (const eng::Ref<eng::Object>& ref :
       accessoriesPresets[static_cast<size_t>(index)].accessories) {
    eng::Object* accessory = ref.get();
    if (!accessory) continue;
    for (eng::Renderer* r : accessory->get_all_in_children<eng::Renderer>(true))
      accessoriesMRs.emplace_back(r);
    accessory->set_active(true);
  }
}

void PersSkinScript::SwitchAccessoriesPresetOff() {
  if (previousAccessoriesIndex >= 0) Show(static_cast<size_t>(previousAccessoriesIndex), false);
}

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
}
