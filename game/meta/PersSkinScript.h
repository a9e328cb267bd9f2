// Switches the accessories a runner wears for its skin. The first record is the base look (worn
// with no skin's accessories); a skin's record is made the first time the skin is worn, from the
// accessories its template holds (SkinPreset): a copy of each is hung on the runner's accessory
// place of the same name ("Head_Accessory" and so on) and follows that bone from then on, or, for
// an accessory skinned to the body (a cape), is bound to the runner's own bones.
//
// A record may also swap the body mesh: on a race runner its body renderer and the uncut mesh the
// cuts start from, on a preview figure (menuPersSMR) the figure's body, which goes back to
// defaultMesh for a record without one. The same script dresses the shop's preview runner, which
// has no runner component: its places are looked for under the script's own object.
#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/data/fields.h"

namespace eng {
class Renderer;
class SkinnedMeshRenderer;
}  // namespace eng

class PersScript;
class SkinPreset;

struct AccessoriesPresets {
  // The skin's key name.
  std::string presetName;
  // The worn objects, hidden while another record is worn.
  std::vector<eng::Ref<eng::Object>> accessories;
  // A body mesh by name that the record wears instead of the runner's own; empty keeps it.
  std::string bodyMesh;

  void fields(eng::FieldVisitor& v) {
    v.field("presetName", presetName);
    v.field("accessories", accessories);
    v.field("bodyMesh", bodyMesh);
  }
};

class PersSkinScript : public eng::Component {
  ENG_COMPONENT(PersSkinScript)
 public:
  // The runner dressed; its object is where the accessory places are looked for. Absent on a
  // preview figure.
  eng::Ref<PersScript> persScript;
  // The record worn last; -1 before any.
  int previousAccessoriesIndex = -1;
  std::vector<AccessoriesPresets> accessoriesPresets;
  // Accessory slots drawn with the material named refMaterial get materialToChange instead
  // (accessories that wear the body's own colour); both are material names, and nothing is
  // replaced while either is empty.
  std::string refMaterial;
  std::string materialToChange;
  // A preview figure's body, and the mesh it wears for a record without a body mesh.
  eng::Ref<eng::SkinnedMeshRenderer> menuPersSMR;
  std::string defaultMesh;
  // Every renderer of the accessories worn so far.
  std::vector<eng::Ref<eng::Renderer>> accessoriesMRs;

  // Hides the base look's accessories and shows the skin's (made on first use from the skin
  // manager's skin of that name, which falls back to its last skin). Without a skin manager an
  // unknown name wears the last record.
  void SwitchAccessoriesPresetOn(const std::string& persSkinName);
  // The same, after naming the body-coloured material to swap in the accessories:
  // newMaterialToChange replaces newRefMaterial there, drawn without an outline.
  void SwitchAccessoriesPresetOn(const std::string& persSkinName,
                                 const std::string& newMaterialToChange,
                                 const std::string& newRefMaterial);
  // Hides the accessories of the record worn last.
  void SwitchAccessoriesPresetOff();
  void SwitchShadowsOff();
  void SwitchShadowsOn();

  void fields(eng::FieldVisitor& v) override;

 private:
  int FindRecord(const std::string& presetName) const;
  // A record with copies of the skin's accessories on this runner, hidden; -1 when the skin has
  // accessories for places this runner lacks (each is reported) and none could be hung.
  int AddRecord(const SkinPreset& preset);
  void Show(size_t index, bool shown);
  void WearBodyMesh(const AccessoriesPresets& record);
  void ReplaceBodyColouredMaterials(eng::Object& accessory);
  eng::Object* Body();
};
