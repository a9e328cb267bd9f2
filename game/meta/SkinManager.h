// Skins: named looks for a runner. A skin is a body material (its properties are copied onto the
// runner's own reference material), the material of its cut faces, five effect colours and the
// accessories it wears on its bones. Skins are content (content/skins/<name>.json, read by
// SkinFiles into the templates "skins/<name>"), and the skin manager holds the list the game
// knows, in order: a name that matches no skin falls back to the last one.
//
// SkinManager is the one place that knows how to put a skin on a runner: its material and the
// roster's colour lists (LoadPersSkin, SetNewColors), and with DressRosterSlot the whole look of a
// roster slot before the race is set up (material, colours, accessories and the skin's name for a
// bot). The accessories themselves are switched by the runner's PersSkinScript.
//
// The player's own look follows the stored "Applied Skin": the race set-up puts it on the player's
// roster slot (ForceStart, then SetPlayerAccessories), and the shop writes it into its preview
// runner's material. Which skins the player owns is decided here too (SkinIsOwned).
//
// The manager rides on an object that survives scene loads; the copy that comes with a later load
// of the scene leaves the first one in force.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/data/fields.h"
#include "engine/math/math.h"

namespace eng {
class Animator;
class Material;
class Store;
}  // namespace eng

class PlayersParentScript;
class ShopButtonScript;

// One skin, on the root of its template. The root's children are named after the runner's
// accessory places ("Head_Accessory", ...) and hold what is worn there.
class SkinPreset : public eng::Component {
  ENG_COMPONENT(SkinPreset)
 public:
  // The key name: what "Applied Skin" stores and the shop's button is named ("Purple Skin").
  std::string presetName;
  // Localization key of the name the shop shows.
  std::string skinName;
  // Localization key of the name a bot wearing this skin goes by; empty keeps the drawn name.
  std::string runnerName;
  // Base material copied onto the runner's material; empty means the manager's default white.
  std::string material;
  // Texture set as the material's "_Texture"; empty for none.
  std::string skin;
  // The material of the runner's cut faces.
  std::string cuttedMaterial;
  eng::Color mainColor = eng::Color::white();
  eng::Color maskColor = eng::Color::white();
  eng::Color trailColor = eng::Color::white();
  eng::Color splashColor = eng::Color::white();
  eng::Color footprintsColor = eng::Color::white();
  // Gems the shop sells the skin for; 0 for a skin that is never sold (the starting skin and the
  // bosses' skins, which a boss win unlocks).
  int price = 0;
  // A body mesh by name worn instead of the runner's own; empty keeps it.
  std::string bodyMesh;

  // Not authored: the file the skin was read from, for messages.
  std::string sourceFile;

  void fields(eng::FieldVisitor& v) override;
};

class SkinManager : public eng::Component {
  ENG_COMPONENT(SkinManager)
 public:
  // The manager in force.
  static inline eng::Ref<SkinManager> skinManager;

  // Material name used for a skin that names no material of its own.
  std::string defaultWhiteMaterial;
  // Every skin the game knows; the last one is worn for a name that matches none.
  std::vector<eng::Ref<SkinPreset>> skinsPresets;
  // The roster SetNewColors writes to; the race set-up hands it over.
  eng::Ref<PlayersParentScript> playersParentScript;
  // Localized display name of the skin loaded last.
  std::string skinName;
  // The material skins are written into when no roster is set (the shop's preview runner).
  std::string playerRefMaterial;
  // The shop's buttons: the one being looked at and the one worn. Only the shop sets them.
  eng::Ref<ShopButtonScript> selectedSkinButton;
  eng::Ref<ShopButtonScript> appliedSkinButton;
  // The shop's preview runner, handed over by the shop: it waves at every skin put on it.
  eng::Ref<eng::Animator> persAnimator;

  // The starting skin is always owned and the retired "Sphered Skin" never (the start-up repairs a
  // store that still wears it); any other skin once its key holds 1, or with "Unlock Skins" = 1.
  static bool SkinIsOwned(const eng::Store& store, std::string_view presetName);

  // The skin of that key name; for an unknown name the last skin, with a warning naming both.
  // Null (and an error) only when the list holds no skin.
  const SkinPreset* FindPreset(const std::string& persSkinName) const;

  // Copies the skin's material onto refMaterial, sets its texture and moves its cut plane out of
  // the way (nothing is clipped). Returns the skin used, or null without one.
  const SkinPreset* LoadPersSkin(const std::string& persSkinName, eng::Material& refMaterial);
  // The skin's cut material and colours into entry playerIndex (a slot) of the roster's lists.
  void SetNewColors(int playerIndex, const SkinPreset& preset);
  // Both on the roster's slot: the skin onto a copy of the slot's reference material, which
  // becomes the slot's reference material (the shared one stays as it is), then its colours.
  const SkinPreset* LoadPersSkin(const std::string& persSkinName, PlayersParentScript& roster,
                                 int playerIndex);

  // The whole look of a roster slot (0 the left bot, 1 the player, 2 the right bot), before the
  // roster sets its runners up: the slot's body material, cut material and colours, the runner's
  // accessories (through its PersSkinScript) and, for a bot in a skin that names one, the runner's
  // name.
  // Returns the skin used; null (the slot keeps its look) when there is none.
  const SkinPreset* DressRosterSlot(PlayersParentScript& roster, int slot,
                                    const std::string& persSkinName);

  // The player's look in `persSkinName`: on the roster's player slot when a roster is set (its
  // body material, cut material, colours and accessories; no bot draws the skin's colour too),
  // else on playerRefMaterial. Returns the skin used.
  const SkinPreset* SetPlayerSkin(const std::string& persSkinName);
  // SetPlayerSkin with the stored "Applied Skin".
  const SkinPreset* ForceStart();
  // The stored skin's accessories on the player's runner (the roster's first skin script).
  void SetPlayerAccessories();
  // The shop's select: the preview runner cheers ("Applied") and the selected button is saved.
  void SaveSkin();

  void fields(eng::FieldVisitor& v) override;

 protected:
  void on_create() override;

 private:
  const SkinPreset* DressPlayerSlot(PlayersParentScript& roster, const std::string& persSkinName);
  // The skin's accessories on the slot's runner, a bot's name, and the trace line.
  void WearOnSlot(PlayersParentScript& roster, int slot, const SkinPreset& preset);
  static void TakeColourFromPool(PlayersParentScript& roster, const std::string& material);
};
