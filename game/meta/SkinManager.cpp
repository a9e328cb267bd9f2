/*
 * Finds skins by key name and puts them on runners, in a race through the roster and elsewhere on
 * a single named material. SetPlayerSkin chooses between the two: with a roster in force
 * DressPlayerSlot dresses the player's slot, otherwise LoadPersSkin writes into playerRefMaterial.
 * One manager survives scene loads and is reached through the static skinManager, so the roster,
 * animator and buttons it refers to change with the scenes. Which skin is worn is read from the
 * store, and written there by way of the selected shop button.
 */
#include "game/meta/SkinManager.h"

#include <memory>

#include "engine/anim/animator.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/trace.h"
#include "engine/core/world.h"
#include "engine/mesh/material.h"
#include "engine/platform/localization.h"
#include "engine/platform/services.h"
#include "game/meta/PersSkinScript.h"
#include "game/meta/ShopButtonScript.h"
#include "game/race/PlayersParentScript.h"
#include "game/race/Prefs.h"
#include "game/race/StoredKeys.h"

namespace keys = StoredKeys;

namespace {

// The body shaders keep what lies on the side the cut plane's normal points to: a plane far
// below every runner, facing up, clips nothing.
const eng::vec4 kPlaneNormal{0.0f, 1.0f, 0.0f, 0.0f};
const eng::vec4 kPlanePosition{0.0f, -1000.0f, 0.0f, 0.0f};

// The player has two indices: 1 in the lists kept by slot, such as materials, colours and names,
// and 0 in persSkinScripts, which follows roster order. RosterIndexOfSlot converts between them.
constexpr int kPlayerSlot = 1;
constexpr int kPlayerRosterIndex = 0;

// Slot order (0 left, 1 player, 2 right) against roster order (0 player, 1 left, 2 right).
int RosterIndexOfSlot(int slot) { return slot == 1 ? 0 : slot == 0 ? 1 : slot; }

// Grows the list when needed, filling the gap with default values: index 1 in an empty list makes
// two entries, the first one blank. The value must not be an element of the same list, because
// growing may move it.
template <class T>
void SetAt(std::vector<T>& list, size_t index, const T& value) {
  if (list.size() <= index) list.resize(index + 1);
  list[index] = value;
}

// Names the skin's file in messages, or its key name when the preset did not come from a file.
std::string Where(const SkinPreset& preset) {
  return preset.sourceFile.empty() ? "skin '" + preset.presetName + "'" : preset.sourceFile;
}

}  // namespace

// These names are also the keys a skin file may use, since SkinFiles reads the preset through
// them. sourceFile is left out because the loader sets it.
void SkinPreset::fields(eng::FieldVisitor& v) {
  v.field("presetName", presetName);
  v.field("skinName", skinName);
  v.field("runnerName", runnerName);
  v.field("material", material);
  v.field("skin", skin);
  v.field("cuttedMaterial", cuttedMaterial);
  v.field("mainColor", mainColor);
  v.field("maskColor", maskColor);
  v.field("trailColor", trailColor);
  v.field("splashColor", splashColor);
  v.field("footprintsColor", footprintsColor);
  v.field("price", price);
  v.field("bodyMesh", bodyMesh);
}

// The order decides: the purple skin is owned even in an empty store, and the sphered one is not,
// even when the flag that unlocks all skins is set. Other skins need that flag or their own.
bool SkinManager::SkinIsOwned(const eng::Store& store, std::string_view presetName) {
  if (presetName == keys::PurpleSkin) return true;
  if (presetName == keys::SpheredSkin) return false;
  return keys::GetSkinUnlocked(store, presetName) == 1 || keys::GetUnlockSkins(store) == 1;
}

// Returning before keep_across_loads matters: the copy must neither replace the static reference
// nor outlive its scene.
void SkinManager::on_create() {
  // A later load of the scene brings a copy; the manager already in force stays, and the copy goes.
  if (SkinManager* survivor = skinManager.get(); survivor && survivor != this) {
    world().destroy(this);
    return;
  }
  skinManager = this;
  world().keep_across_loads(object());
}

// Falls back to the last usable preset with a warning, so a stale stored name still dresses the
// runner: asked for "X" among A, B and C, it gives C. Null comes back only if the list has no
// usable entry. Of two presets with the same name the first wins.
const SkinPreset* SkinManager::FindPreset(const std::string& persSkinName) const {
  const SkinPreset* last = nullptr;
  std::string known;
  for (const eng::Ref<SkinPreset>& ref : skinsPresets) {
    const SkinPreset* preset = ref.get();
    if (!preset) continue;
    if (preset->presetName == persSkinName) return preset;
    last = preset;
    known += (known.empty() ? "'" : ", '") + preset->presetName + "'";
  }
  if (!last) {
    eng::log_error("skins: no skin named '" + persSkinName + "' can be worn: the skin list of '" +
                   object()->name() + "' is empty");
    return nullptr;
  }
  eng::log_warning("skins: no skin named '" + persSkinName + "' (the skins are " + known +
                   "); wearing the last one, '" + last->presetName + "'");
  return last;
}

// Writes the skin into the given material in place, so everything that draws that material changes
// with it. Also sets skinName and has the preview animator, if set, play "Waving".
const SkinPreset* SkinManager::LoadPersSkin(const std::string& persSkinName,
                                            eng::Material& refMaterial) {
  const SkinPreset* preset = FindPreset(persSkinName);
  if (!preset) return nullptr;
  skinName = eng::services().localization->get(preset->skinName);
  const std::string& base = preset->material.empty() ? defaultWhiteMaterial : preset->material;
  if (std::shared_ptr<eng::Material> source = eng::materials().get(base))
    refMaterial.copy_properties_from(*source);
  else
    eng::log_error(Where(*preset) + ": the skin's material '" + base +
                   "' cannot be loaded; the runner keeps its own");
  // The texture and cut plane go on after the copy, which could otherwise overwrite them. They are
  // set even when the base material could not be loaded.
  refMaterial.set_texture("_Texture", preset->skin);
  refMaterial.set_vector("_PlaneNormal", kPlaneNormal);
  refMaterial.set_vector("_PlanePosition", kPlanePosition);
  if (eng::Animator* animator = persAnimator.get()) animator->play("Waving");
  return preset;
}

// playerIndex is a slot, not a roster index. The colours go to the roster in force; without one,
// as for a preview, nothing is written.
void SkinManager::SetNewColors(int playerIndex, const SkinPreset& preset) {
  PlayersParentScript* roster = playersParentScript.get();
  if (!roster || playerIndex < 0) return;
  const size_t i = static_cast<size_t>(playerIndex);
  SetAt(roster->cuttedMaterials, i, preset.cuttedMaterial);
  SetAt(roster->mainColors, i, preset.mainColor);
  SetAt(roster->maskColors, i, preset.maskColor);
  SetAt(roster->trailColors, i, preset.trailColor);
  SetAt(roster->splashColors, i, preset.splashColor);
  SetAt(roster->footprintsColors, i, preset.footprintsColor);
}

const SkinPreset* SkinManager::LoadPersSkin(const std::string& persSkinName,
                                            PlayersParentScript& roster, int playerIndex) {
  // Set first because SetNewColors below writes to this reference, not to the parameter.
  playersParentScript = &roster;
  const size_t i = static_cast<size_t>(playerIndex);
  // The index is tested for a negative value before the converted one is used, so slot -1 ends in
  // the error below.
  const std::shared_ptr<eng::Material> ref = playerIndex >= 0 && i < roster.refMaterials.size()
                                                 ? eng::materials().get(roster.refMaterials[i])
                                                 : nullptr;
  if (!ref) {
    eng::log_error("skins: roster slot " + std::to_string(playerIndex) +
                   " has no reference material to put '" + persSkinName + "' on");
    return nullptr;
  }
  // The skin goes onto a copy that becomes the slot's reference material: the shared one is a
  // colour other runners draw, in this race and later ones, and stays as it is.
  std::shared_ptr<eng::Material> worn =
      ref->clone(roster.refMaterials[i] + " (slot " + std::to_string(playerIndex) + " skin)");
  const SkinPreset* preset = LoadPersSkin(persSkinName, *worn);
  if (!preset) return nullptr;
  // The roster holds materials by name, so the copy must be registered for its new name to be
  // found. This waits until a preset is found; on failure the slot keeps its material.
  eng::materials().add(worn);
  roster.refMaterials[i] = worn->name;
  SetNewColors(playerIndex, *preset);
  return preset;
}

// Dresses one slot fully: material, colours, accessories and name. The cast below is safe for any
// slot that gets there, since LoadPersSkin returns null for one outside refMaterials.
const SkinPreset* SkinManager::DressRosterSlot(PlayersParentScript& roster, int slot,
                                               const std::string& persSkinName) {
  const SkinPreset* preset = LoadPersSkin(persSkinName, roster, slot);
  if (!preset) return nullptr;
  // The roster gives the slot its reference material, now in the skin's colours.
  SetAt(roster.mainMaterials, static_cast<size_t>(slot),
        roster.refMaterials[static_cast<size_t>(slot)]);
  WearOnSlot(roster, slot, *preset);
  return preset;
}

// Takes a slot and looks the runner up in roster order: slot 0, the left one, is entry 1 of
// persSkinScripts. A missing skin script costs the accessories, while the name and trace still
// follow.
void SkinManager::WearOnSlot(PlayersParentScript& roster, int slot, const SkinPreset& preset) {
  const size_t rosterIndex = static_cast<size_t>(RosterIndexOfSlot(slot));
  eng::Object* holder = rosterIndex < roster.persSkinScripts.size()
                            ? roster.persSkinScripts[rosterIndex].get()
                            : nullptr;
  if (PersSkinScript* dresser = holder ? holder->get<PersSkinScript>() : nullptr)
    dresser->SwitchAccessoriesPresetOn(preset.presetName);
  else
    eng::log_warning("skins: roster slot " + std::to_string(slot) + " has no skin script; '" +
                     preset.presetName + "' is worn without accessories");

  // A bot in a boss's skin goes by the boss's name; the player keeps its own.
  if (slot != kPlayerSlot && !preset.runnerName.empty())
    SetAt(roster.slotNames, static_cast<size_t>(slot),
          eng::services().localization->get(preset.runnerName));
  eng::trace("skin", {{"runner", static_cast<int>(rosterIndex)}, {"skin", preset.presetName}});
}

// Removes every entry with this material, not just the first, along with its partner: taking red
// from {red, blue, red} leaves {blue} and the cut material paired with it.
void SkinManager::TakeColourFromPool(PlayersParentScript& roster, const std::string& material) {
  std::vector<std::string>& mains = roster.mainMaterialsContainer;
  std::vector<std::string>& cuts = roster.cuttedMaterialsContainer;
  for (size_t i = 0; i < mains.size();) {
    // The index moves on only past an entry that stays; after an erase the next entry has slid
    // into the same place.
    if (mains[i] != material) {
      ++i;
      continue;
    }
    mains.erase(mains.begin() + static_cast<std::ptrdiff_t>(i));
    // The pools are paired by index.
    if (i < cuts.size()) cuts.erase(cuts.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

// Without a roster the skin goes straight onto the registered material, with no copy made, so
// renderers already drawing it show the change. In the shop that is the previewMaterial passed in
// by ShopManager.
const SkinPreset* SkinManager::SetPlayerSkin(const std::string& persSkinName) {
  if (PlayersParentScript* roster = playersParentScript.get())
    return DressPlayerSlot(*roster, persSkinName);
  const std::shared_ptr<eng::Material> target =
      playerRefMaterial.empty() ? nullptr : eng::materials().get(playerRefMaterial);
  if (!target) {
    eng::log_warning("skins: '" + persSkinName +
                     "' has nothing to go on: no roster is set and no player material is named");
    return nullptr;
  }
  const SkinPreset* preset = LoadPersSkin(persSkinName, *target);
  if (preset) SetNewColors(kPlayerSlot, *preset);
  return preset;
}

// Expects the roster to be the one in playersParentScript, as SetPlayerSkin passes it, because the
// branch without a texture calls SetNewColors without setting that reference.
const SkinPreset* SkinManager::DressPlayerSlot(PlayersParentScript& roster,
                                               const std::string& persSkinName) {
  const SkinPreset* preset = FindPreset(persSkinName);
  if (!preset) return nullptr;
  const std::string& base = preset->material.empty() ? defaultWhiteMaterial : preset->material;
  // The preset's own name is passed on rather than the requested one, so an unknown name is warned
  // about once and not again by the second lookup.
  if (!preset->skin.empty()) {
    // A skin with a texture of its own is painted onto a copy of the slot's material; its own
    // colour leaves the bots' pool, so that no bot runs in it too.
    preset = DressRosterSlot(roster, kPlayerSlot, preset->presetName);
    // The colour is taken only after the slot was dressed; if that failed, the bots' pool stays
    // whole and null is returned.
    if (preset) TakeColourFromPool(roster, base);
  } else if (!eng::materials().get(base)) {
    eng::log_error(Where(*preset) + ": the skin's material '" + base +
                   "' cannot be loaded; the player keeps its own look");
    return nullptr;
  } else {
    // Without a texture the skin is its material as it is: the slot draws it as it draws its own
    // colour without a skin, and the bots' draw steers clear of it the same way.
    skinName = eng::services().localization->get(preset->skinName);
    // The slot names the shared material itself, and nothing is written into it, so no copy is
    // needed here.
    SetAt(roster.mainMaterials, static_cast<size_t>(kPlayerSlot), base);
    SetNewColors(kPlayerSlot, *preset);
    WearOnSlot(roster, kPlayerSlot, *preset);
  }
  return preset;
}

// Puts on the skin stored as worn; the shop calls it on opening to dress its preview.
const SkinPreset* SkinManager::ForceStart() { return SetPlayerSkin(keys::GetAppliedSkin(Prefs())); }

// Changes accessories alone, leaving materials and colours as they are. It goes by the stored
// skin, so a skin that is merely previewed has no effect here.
void SkinManager::SetPlayerAccessories() {
  PlayersParentScript* roster = playersParentScript.get();
  if (!roster) return;
  eng::Object* holder = roster->persSkinScripts.size() > kPlayerRosterIndex
                            ? roster->persSkinScripts[kPlayerRosterIndex].get()
                            : nullptr;
  if (PersSkinScript* dresser = holder ? holder->get<PersSkinScript>() : nullptr)
    dresser->SwitchAccessoriesPresetOn(keys::GetAppliedSkin(Prefs()));
}

// Does not look at the lock; ShopManager::SaveSkin does that before calling. The trigger fires
// even with no button selected, but then nothing is stored.
void SkinManager::SaveSkin() {
  if (eng::Animator* animator = persAnimator.get()) animator->set_trigger("Applied");
  if (ShopButtonScript* button = selectedSkinButton.get()) button->SaveSkinName();
}

// The animator and the two buttons are not listed: the shop sets or clears them while running, and
// they belong to its scene.
void SkinManager::fields(eng::FieldVisitor& v) {
  v.field("defaultWhiteMaterial", defaultWhiteMaterial);
  v.field("skinsPresets", skinsPresets);
  v.field("playersParentScript", playersParentScript);
  v.field("playerRefMaterial", playerRefMaterial);
}
