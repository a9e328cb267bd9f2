// One skin button of the shop's carousel. Its item (the button's parent) is named after the skin
// and holds "Back" (the card, tinted by the button's state), "Lock" (shown while the skin is not
// owned), "Applied Icon" (a badge with its mark, shown on the skin worn), "Icon" (the runner's
// figure in the skin's colour) and "Price" (the gems a sold skin costs, while it is locked).
//
// A click previews the skin on the shop's runner (SelectThisSkin): an owned skin offers the select
// button, a sold one the buy button, a boss's skin says at which level it opens. Saving a button
// (SaveSkinName) makes its skin the one worn.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/data/fields.h"
#include "engine/math/math.h"

namespace eng {
class Button;
class Graphic;
}  // namespace eng

class ScrollScript;
class SkinPreset;

class ShopButtonScript : public eng::Component {
  ENG_COMPONENT(ShopButtonScript)
 public:
  static constexpr const char* kUnlockTomorrowSkin = "Zombie Skin";

  eng::Ref<eng::Button> thisButton;
  bool buttonIsLocked = false;
  eng::Ref<ScrollScript> scrollScript;

  // The skin's key name: the item's (and, once started, the button's) object name.
  const std::string& SkinKey() const;
  // The item's place among its siblings; item k opens at level 10 k.
  int SiblingPosition() const;
  // The skin of this button in the skin manager's list, or null.
  const SkinPreset* Preset() const;
  // Sold in the shop: a locked skin with a price.
  bool ForSale() const;

  // Previews the skin and shows what can be done with it.
  void SelectThisSkin();
  // Makes this skin the worn one (stored) and the button the applied one.
  void SaveSkinName();
  // The skin became the player's (bought, or watched for): no lock, no price.
  void Unlock();

  void fields(eng::FieldVisitor& v) override;

 protected:
  void on_start() override;

 private:
  eng::Object* Part(const char* name) const;
  void Tint(const eng::Color& color);
  void ShowApplied(bool shown);
  void RestoreTint();
  void ShowSkinLook();
};
