// Switches the accessories a runner wears for its skin. The first record is the base look (worn
// with no skin's accessories); a skin's record is made the first time the skin is worn, from the
// accessories its template holds (SkinPreset): a copy of each is hung on the runner's accessory
// place of the same name ("Head_Accessory" and so on) and follows that bone from then on.
#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/data/fields.h"

namespace eng {
class Renderer;
}  // namespace eng

class PersScript;
class SkinPreset;

struct AccessoriesPresets {
  // The skin's key name.
  std::string presetName;
  // The worn objects, hidden while another record is worn.
  std::vector<eng::Ref<eng::Object>> accessories;

  void fields(eng::FieldVisitor& v) {
    v.field("presetName", presetName);
    v.field("accessories", accessories);
  }
};

class PersSkinScript : public eng::Component {
  ENG_COMPONENT(PersSkinScript)
 public:
  // The runner dressed; its object is where the accessory places are looked for.
  eng::Ref<PersScript> persScript;
  // The record worn last; -1 before any.
  int previousAccessoriesIndex = -1;
  std::vector<AccessoriesPresets> accessoriesPresets;
  // Every renderer of the accessories worn so far.
  std::vector<eng::Ref<eng::Renderer>> accessoriesMRs;

  // Hides the base look's accessories and shows the skin's (made on first use from the skin
  // manager's skin of that name, which falls back to its last skin). Without a skin manager an
  // unknown name wears the last record.
  void SwitchAccessoriesPresetOn(const std::string& persSkinName);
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
  eng::Object* Body();
};
