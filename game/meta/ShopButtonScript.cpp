/*
 * Runs one skin's button in the shop: the parent object is the item, its name is the skin's key,
 * and its children are the parts shown or tinted. At start the button reads ownership from the
 * store and, if its skin is the applied one, selects it, saves it and places the carousel.
 * Selecting only previews a skin and moves the highlight; SaveSkinName makes it the worn one.
 * SkinManager holds the selected and the applied button, through which each button resets the look
 * of the one before it.
 */
#include "game/meta/ShopButtonScript.h"

#include "engine/anim/clip_player.h"
#include "engine/core/object.h"
#include "engine/core/trace.h"
#include "engine/mesh/material.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"
#include "game/meta/PersSkinScript.h"
#include "game/meta/ScrollScript.h"
#include "game/meta/ShopManager.h"
#include "game/meta/SkinManager.h"
#include "game/race/Prefs.h"
#include "game/race/StoredKeys.h"

namespace keys = StoredKeys;

namespace {

// These must match the names of the item's children; a part that is not found is skipped.
constexpr const char* kBack = "Back";
constexpr const char* kLock = "Lock";
constexpr const char* kAppliedIcon = "Applied Icon";
constexpr const char* kIcon = "Icon";
constexpr const char* kPrice = "Price";

void SetShown(eng::Object* o, bool shown) {
  if (o) o->set_active(shown);
}

}  // namespace

const std::string& ShopButtonScript::SkinKey() const {
  const eng::Object* item = object()->parent();
  return item ? item->name() : object()->name();
}

int ShopButtonScript::SiblingPosition() const {
  const eng::Object* item = object()->parent();
  return item ? item->sibling_index() : 0;
}

const SkinPreset* ShopButtonScript::Preset() const {
  const SkinManager* skins = SkinManager::skinManager.get();
  if (!skins) return nullptr;
  // Only an exact name match counts, so an unknown key gives null rather than another skin's
  // preset.
  for (const eng::Ref<SkinPreset>& ref : skins->skinsPresets)
    if (const SkinPreset* preset = ref.get(); preset && preset->presetName == SkinKey())
      return preset;
  return nullptr;
}

bool ShopButtonScript::ForSale() const {
  const SkinPreset* preset = Preset();
  // A locked skin with price 0 is not for sale, so its price stays hidden while its lock shows.
  return buttonIsLocked && preset && preset->price > 0;
}

eng::Object* ShopButtonScript::Part(const char* name) const {
  eng::Object* item = object()->parent();
  return item ? item->find_child(name) : nullptr;
}

void ShopButtonScript::Tint(const eng::Color& color) {
  if (eng::Object* back = Part(kBack))
    if (eng::Graphic* g = back->get<eng::Graphic>()) g->color = color;
}

void ShopButtonScript::ShowApplied(bool shown) {
  eng::Object* icon = Part(kAppliedIcon);
  if (!icon) return;
  icon->set_active(shown);
  if (icon->child_count() > 0) icon->child(0)->set_active(shown);
}

void ShopButtonScript::RestoreTint() {
  const ScrollScript* scroll = scrollScript.get();
  if (!scroll) return;
  const SkinManager* skins = SkinManager::skinManager.get();
  // Applied is tested before locked, so the worn skin keeps its own colour when another button is
  // selected.
  if (skins && skins->appliedSkinButton.get() == this)
    Tint(scroll->appliedButtonColor);
  else if (buttonIsLocked)
    Tint(scroll->lockedButtonColor);
  else
    Tint(scroll->unselectedButtonColor);
}

void ShopButtonScript::ShowSkinLook() {
  const SkinPreset* preset = Preset();
  eng::Object* icon = Part(kIcon);
  if (preset && icon)
    if (eng::Graphic* g = icon->get<eng::Graphic>()) {
      // The figure in the colour of the skin's body.
      const std::string& base = preset->material;
      const std::shared_ptr<eng::Material> m = base.empty() ? nullptr : eng::materials().get(base);
      if (m)
        g->color =
            m->has_color("_ColorMain") ? m->get_color("_ColorMain") : m->get_color("_MidColor");
    }
  eng::Object* price = Part(kPrice);
  // Hiding the price does not stop the amount below from being filled in.
  SetShown(price, ForSale());
  eng::Object* amount = price ? price->find_child("Amount") : nullptr;
  if (eng::Text* text = amount ? amount->get<eng::Text>() : nullptr; text && preset)
    text->set_text(std::to_string(preset->price));
}

void ShopButtonScript::on_start() {
  eng::Object* item = object()->parent();
  if (item) object()->set_name(item->name());
  if (!thisButton) thisButton = object()->get<eng::Button>();
  if (eng::Button* button = thisButton.get()) {
    button->on_click().add_listener([this] { SelectThisSkin(); });
    // The press only starts a possible drag; selection waits for the click, which the carousel can
    // still cancel.
    button->on_down().add_listener([this] {
      if (ScrollScript* scroll = scrollScript.get()) {
        scroll->ScrollingStarted();
        scroll->SetShopButton(this);
      }
    });
  }

  const eng::Store& store = Prefs();
  const std::string& key = SkinKey();
  buttonIsLocked = !SkinManager::SkinIsOwned(store, key);
  SetShown(Part(kLock), buttonIsLocked);
  ShowApplied(false);
  if (const ScrollScript* scroll = scrollScript.get())
    Tint(buttonIsLocked ? scroll->lockedButtonColor : scroll->unselectedButtonColor);
  ShowSkinLook();

  // Selection comes first because it paints the highlight, which SaveSkinName then replaces with
  // the applied colour. ForceStart comes last, since it places the row from focusButtonIndex.
  if (key == keys::GetAppliedSkin(store)) {
    SelectThisSkin();
    SaveSkinName();
    if (ScrollScript* scroll = scrollScript.get()) {
      scroll->focusButtonIndex = SiblingPosition() - 1;
      scroll->ForceStart();
    }
  }
}

void ShopButtonScript::SelectThisSkin() {
  SkinManager* skins = SkinManager::skinManager.get();
  ShopManager* shop = ShopManager::shopManager.get();
  if (skins) {
    ShopButtonScript* previous = skins->selectedSkinButton.get();
    // Clicking the selected button again must not reset its own tint.
    if (previous && previous != this) previous->RestoreTint();
  }
  if (shop) shop->ShowOffer(*this);
  if (const ScrollScript* scroll = scrollScript.get()) Tint(scroll->highlightedButtonColor);
  // Without a skin manager the offer and the highlight still change, but no selection is recorded
  // and the preview stays as it was.
  if (!skins) return;
  skins->selectedSkinButton = this;

  // The preview wears it, whether it can be worn yet or not.
  skins->SetPlayerSkin(SkinKey());
  if (shop) {
    if (eng::Text* name = shop->skinNameText.get()) name->set_text(skins->skinName);
    if (eng::ClipPlayer* pop = shop->skinNameAnimation.get()) pop->play();
    if (PersSkinScript* preview = shop->persSkinScript.get()) {
      // The previous skin's accessories are hidden first, because switching on hides only those of
      // the base look.
      preview->SwitchAccessoriesPresetOff();
      preview->SwitchAccessoriesPresetOn(SkinKey());
    }
  }
  eng::trace("shop", {{"action", "select"}, {"skin", SkinKey()}, {"locked", buttonIsLocked}});
}

void ShopButtonScript::SaveSkinName() {
  keys::SetAppliedSkin(Prefs(), SkinKey());
  SkinManager* skins = SkinManager::skinManager.get();
  if (skins) {
    ShopButtonScript* previous = skins->appliedSkinButton.get();
    if (previous && previous != this) {
      // RestoreTint would not do here: the manager still names the previous button as applied at
      // this point, so it would be given the applied colour again.
      if (const ScrollScript* scroll = previous->scrollScript.get())
        previous->Tint(previous->buttonIsLocked ? scroll->lockedButtonColor
                                                : scroll->unselectedButtonColor);
      previous->ShowApplied(false);
    }
    skins->appliedSkinButton = this;
  }
  if (ShopManager* shop = ShopManager::shopManager.get()) {
    SetShown(shop->selectButton.get(), false);
    // Looked at, it now reads as the one worn.
    if (skins && skins->selectedSkinButton.get() == this) shop->ShowOffer(*this);
  }
  ShowApplied(true);
  if (ScrollScript* scroll = scrollScript.get()) {
    Tint(scroll->appliedButtonColor);
    // The first item, at sibling position 0, gets focus -1. For position 4 the focus is 3 and, at
    // a spacing of 370, the saved place is -1110. The row itself is not moved here.
    scroll->focusButtonIndex = SiblingPosition() - 1;
    scroll->savedContentX = -scroll->interButtonX * static_cast<float>(scroll->focusButtonIndex);
  }
}

// Changes only this button's state and icons: the store is not written and the back keeps its
// present tint, so recording ownership is left to the caller.
void ShopButtonScript::Unlock() {
  buttonIsLocked = false;
  SetShown(Part(kLock), false);
  SetShown(Part(kPrice), false);
}

// The lock state is left out because on_start works it out from the store.
void ShopButtonScript::fields(eng::FieldVisitor& v) {
  v.field("thisButton", thisButton);
  v.field("scrollScript", scrollScript);
}
