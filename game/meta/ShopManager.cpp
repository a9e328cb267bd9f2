/*
 * Runs the shop screen: opens it, shows what can be done with the previewed skin, and gives, wears
 * and leaves. on_create hands the preview runner's animator and material to the skin manager,
 * which on_start relies on when ForceStart puts on the stored skin. Buying and watching a video
 * both end in GiveSkin, which unlocks the button and goes on to SaveSkin; that wears whichever
 * button the skin manager holds as selected. Gems, unlocked skins and the worn skin live in the
 * store, while the selected and applied buttons are shared through the skin manager.
 */
#include "game/meta/ShopManager.h"

#include "engine/anim/animator.h"
#include "engine/anim/clip_player.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/trace.h"
#include "engine/core/world.h"
#include "engine/mesh/material.h"
#include "engine/mesh/skinned_mesh_renderer.h"
#include "engine/platform/ads.h"
#include "engine/platform/localization.h"
#include "engine/platform/services.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "game/difficulty/ABTests.h"
#include "game/meta/FaceManager.h"
#include "game/meta/PersSkinScript.h"
#include "game/meta/ScrollScript.h"
#include "game/meta/ShopButtonScript.h"
#include "game/meta/SkinManager.h"
#include "game/race/Prefs.h"
#include "game/race/StoredKeys.h"
#include "game/settings/HapticManager.h"

namespace keys = StoredKeys;

namespace {

// A scene reference may be unset; a null object is passed over here, so callers need no check.
void SetShown(eng::Object* o, bool shown) {
  if (o) o->set_active(shown);
}

// "Opens at level {0}" with the level put in.
std::string OpenAtLevel(int level) {
  std::string text = eng::services().localization->get("Shop.OpenAtLevel");
  const std::string number = std::to_string(level);
  // The search resumes where the number went in, and digits cannot form "{0}", so the loop ends. A
  // text without the mark comes back unchanged.
  for (size_t at = text.find("{0}"); at != std::string::npos; at = text.find("{0}", at))
    text.replace(at, 3, number);
  return text;
}

}  // namespace

void ShopManager::on_create() {
  // The shop needs what the start-up scene makes (the test cohort, and through the game scene the
  // skin list); reached without it, the game starts from the beginning.
  if (!world().find_first<ABTests>() && world().has_scene(kLoadingScene)) {
    // on_start returns at once when this is set, so a shop on its way out binds no buttons and
    // does not use up the new-skin flag.
    leavingForStartUp_ = true;
    world().load_scene(kLoadingScene);
    return;
  }
  shopManager = this;
  if (SkinManager* skins = SkinManager::skinManager.get()) {
    skins->persAnimator = persAnimator;
    // An empty name leaves the manager the material it already has.
    if (!previewMaterial.empty()) skins->playerRefMaterial = previewMaterial;
    // The manager outlives the scene, so buttons from an earlier visit must not count as selected
    // or applied in this one.
    skins->selectedSkinButton = nullptr;
    skins->appliedSkinButton = nullptr;
  } else {
    eng::log_error(
        "shop: there is no skin manager (it comes with the game scene); the shop has no "
        "skins to show");
  }
}

void ShopManager::on_start() {
  if (leavingForStartUp_) return;
  // A race that ended in slow motion leaves its time scale behind.
  world().time().set_time_scale(1.0f);
  BindButton(selectButton.get(), &ShopManager::SaveSkin);
  BindButton(buyButton.get(), &ShopManager::BuySkin);
  BindButton(videoButton.get(), &ShopManager::WatchVideoForSkin);
  if (eng::Button* back = backButton.get())
    back->on_click().add_listener([this] { LoadNextScene(); });

  // Started on every opening, reveal or not. The routine waits before it touches the event system,
  // so the hiding below still comes first.
  start_routine(ReleaseInput());
  SkinManager* skins = SkinManager::skinManager.get();
  if (skins) skins->ForceStart();
  eng::Store& store = Prefs();
  const bool newSkin = keys::GetNewSkin(store) == 1;
  if (newSkin) {
    if (eng::ClipPlayer* reveal = newSkinAnimation.get()) reveal->play();
    SetShown(eventSystem.get(), false);
    // Cleared as soon as it is read, so the reveal plays once; the local copy still serves the
    // trace below.
    keys::SetNewSkin(store, 0);
  }
  const std::string applied = keys::GetAppliedSkin(store);
  // With no roster the skin manager changes the material alone, so the preview's accessories are
  // put on here.
  if (PersSkinScript* preview = persSkinScript.get()) preview->SwitchAccessoriesPresetOn(applied);
  DressFigures();
  ShowGemCount();
  eng::trace("shop", {{"action", "open"}, {"skin", applied}, {"newSkin", newSkin}});
}

// The holder may be a plain object with the button somewhere below it. An unset holder, or one
// without a button, is left unbound.
void ShopManager::BindButton(eng::Object* holder, void (ShopManager::*action)()) {
  eng::Button* button = holder ? holder->get_in_children<eng::Button>(true) : nullptr;
  if (button) button->on_click().add_listener([this, action] { (this->*action)(); });
}

eng::Routine ShopManager::SmileAWhile() {
  FaceManager* face = previewFace.get();
  if (!face) co_return;
  face->SetFace(kHappyFace);
  co_await eng::wait_seconds(kHappySeconds);
  face->SetFace(FaceManager::kNormalFace);
}

eng::Routine ShopManager::ReleaseInput() {
  co_await eng::wait_real_seconds(kInputReleaseSeconds);
  SetShown(eventSystem.get(), true);
}

// Does nothing unless both the figures and the skin manager exist. A figure's object name serves
// as its skin's key name.
void ShopManager::DressFigures() {
  eng::Object* figures = buttonsParent.get();
  SkinManager* skins = SkinManager::skinManager.get();
  if (!figures || !skins) return;
  const std::shared_ptr<eng::Material> base =
      defaultMaterial.empty() ? nullptr : eng::materials().get(defaultMaterial);
  for (eng::Object* figure : figures->children()) {
    // Each figure draws a material of its own, named like the reference, in its skin.
    auto material = std::make_shared<eng::Material>(refMaterial + " (" + figure->name() + ")",
                                                    base ? base->shader : std::string());
    // The skin is written into the material before any renderer gets it. An unknown figure name
    // gets the last skin in the list, as FindPreset falls back to it.
    skins->LoadPersSkin(figure->name(), *material);
    for (eng::SkinnedMeshRenderer* r : figure->get_all_in_children<eng::SkinnedMeshRenderer>(true))
      for (size_t slot = 0; slot < std::max<size_t>(1, r->material_count()); ++slot)
        r->set_shared_material(slot, material);
  }
}

void ShopManager::ShowGemCount() {
  if (eng::Text* text = gemCountText.get())
    text->set_text(std::to_string(keys::GetGemsCount(Prefs())));
}

// Hides every notice and offer first, then shows what fits, so nothing stays up from the button
// looked at before. An unlocked button shows either select or the applied label; a locked one goes
// on to the cases below.
void ShopManager::ShowOffer(const ShopButtonScript& button) {
  SetShown(lockedButton.get(), false);
  if (eng::Text* text = unlockAtLevelText.get()) SetShown(text->object()->parent(), false);
  SetShown(unlockTomorrow.get(), false);
  SetShown(buyButton.get(), false);
  SetShown(videoButton.get(), false);

  const SkinManager* skins = SkinManager::skinManager.get();
  const bool applied = skins && skins->appliedSkinButton.get() == &button;
  SetShown(selectButton.get(), !button.buttonIsLocked && !applied);
  SetShown(appliedLabel.get(), !button.buttonIsLocked && applied);
  if (!button.buttonIsLocked) return;

  // Tested before the price, so this skin shows its own notice even if it has one.
  if (button.SkinKey() == ShopButtonScript::kUnlockTomorrowSkin) {
    SetShown(unlockTomorrow.get(), true);
  } else if (button.ForSale()) {
    // Preset() is used without a null check, counting on ForSale() to be true only for a skin with
    // a preset.
    const int price = button.Preset()->price;
    // Exactly enough is enough: at a price of 300, 300 gems enable the buy button, while 299
    // disable it and may bring up the video offer.
    const bool affordable = keys::GetGemsCount(Prefs()) >= price;
    SetShown(buyButton.get(), true);
    if (eng::Text* text = buyPriceText.get()) text->set_text(std::to_string(price));
    if (eng::Button* buy = buyButton ? buyButton->get_in_children<eng::Button>(true) : nullptr)
      buy->set_interactable(affordable);
    // Short of gems: a video once a visit, when one is ready.
    SetShown(videoButton.get(), !affordable && !videoWatched && !videoCalled &&
                                    eng::services().ads->is_rewarded_available());
  } else if (eng::Text* text = unlockAtLevelText.get()) {
    // The level comes from the item's place in the carousel: position 3 opens at level 30.
    text->set_text(OpenAtLevel(button.SiblingPosition() * 10));
    SetShown(text->object()->parent(), true);
  }
}

// Wears the selected skin. A locked selection ends it before anything is stored or animated; with
// no selection the applied button is saved again and the runner still smiles.
void ShopManager::SaveSkin() {
  SkinManager* skins = SkinManager::skinManager.get();
  if (!skins) return;
  ShopButtonScript* selected = skins->selectedSkinButton.get();
  if (selected && selected->buttonIsLocked) return;
  // The applied button saves first and the selected one after it, so the selected skin is the one
  // left stored.
  if (ShopButtonScript* applied = skins->appliedSkinButton.get()) applied->SaveSkinName();
  skins->SaveSkin();
  // Without this stop, an earlier smile would cut a new one short: put on skins at 0 s and 2 s,
  // and the first routine would reset the face at 2.5 s instead of 4.5 s.
  stop_routine(smile_);
  smile_ = start_routine(SmileAWhile());
  if (selected) {
    ShowOffer(*selected);
    eng::trace("shop", {{"action", "apply"}, {"skin", selected->SkinKey()}});
  }
}

// The button must be the skin manager's selected one, because SaveSkin wears the selection and not
// this argument. Unlock has to come before it, as SaveSkin turns a locked button away.
void ShopManager::GiveSkin(ShopButtonScript& button) {
  keys::SetSkinUnlocked(Prefs(), button.SkinKey(), 1);
  button.Unlock();
  HapticManager::HeavyHapticImpact();
  ShowGemCount();
  // Bought, it is worn at once.
  SaveSkin();
}

void ShopManager::BuySkin() {
  SkinManager* skins = SkinManager::skinManager.get();
  ShopButtonScript* selected = skins ? skins->selectedSkinButton.get() : nullptr;
  if (!selected || !selected->ForSale()) return;
  const int price = selected->Preset()->price;
  eng::Store& store = Prefs();
  const int gems = keys::GetGemsCount(store);
  if (gems < price) return;
  // The gems are taken before GiveSkin, which redraws the counter from the store: 500 gems less a
  // price of 300 shows 200.
  keys::SetGemsCount(store, gems - price);
  eng::trace("shop", {{"action", "buy"}, {"skin", selected->SkinKey()}, {"price", price}});
  GiveSkin(*selected);
}

void ShopManager::WatchVideoForSkin() {
  if (videoCalled || videoWatched) return;
  SkinManager* skins = SkinManager::skinManager.get();
  ShopButtonScript* selected = skins ? skins->selectedSkinButton.get() : nullptr;
  if (!selected || !selected->ForSale()) return;
  // Set before the request, so an answer that comes at once can clear it. If no answer comes it
  // stays set, and this shop asks for no other video.
  videoCalled = true;
  SetShown(videoButton.get(), false);
  // The answer may come after the shop is gone, or never.
  eng::services().ads->show_rewarded([self = eng::Ref<ShopManager>(this),
                                      button = eng::Ref<ShopButtonScript>(selected)](bool watched) {
    ShopManager* shop = self.get();
    if (!shop) return;
    shop->videoCalled = false;
    if (!watched) {
      if (ShopButtonScript* b = button.get()) shop->ShowOffer(*b);
      return;
    }
    // Counts as watched even if the button has gone or was unlocked meanwhile, so the offer is not
    // made again this visit.
    shop->videoWatched = true;
    ShopButtonScript* b = button.get();
    if (!b || !b->buttonIsLocked) return;
    eng::trace("shop", {{"action", "video"}, {"skin", b->SkinKey()}});
    // The player may have looked at another skin while the video ran; selection goes back to the
    // one it was watched for.
    if (SkinManager* s = SkinManager::skinManager.get()) s->selectedSkinButton = b;
    shop->GiveSkin(*b);
  });
}

void ShopManager::LoadNextScene() {
  // A second press during the one-second wait must not start the clip and the scene load again.
  if (leaving_) return;
  leaving_ = true;
  if (eng::ClipPlayer* clouds = cloudsAnimations.get()) clouds->play("CloudClose");
  keys::SetShowClouds(Prefs(), 1);
  eng::trace("shop", {{"action", "leave"}, {"skin", keys::GetAppliedSkin(Prefs())}});
  start_routine(LoadGameSceneDelayed());
}

eng::Routine ShopManager::LoadGameSceneDelayed() {
  // Time for the cloud curtain to close.
  co_await eng::wait_real_seconds(1.0);
  world().load_scene(kGameScene);
}

// The two video flags are state of the running shop and are left out, so they are not read as
// scene data.
void ShopManager::fields(eng::FieldVisitor& v) {
  v.field("scrollScript", scrollScript);
  v.field("persAnimator", persAnimator);
  v.field("persSkinScript", persSkinScript);
  v.field("cloudsAnimations", cloudsAnimations);
  v.field("newSkinAnimation", newSkinAnimation);
  v.field("buttonsParent", buttonsParent);
  v.field("defaultMaterial", defaultMaterial);
  v.field("refMaterial", refMaterial);
  v.field("previewMaterial", previewMaterial);
  v.field("selectButton", selectButton);
  v.field("lockedButton", lockedButton);
  v.field("appliedLabel", appliedLabel);
  v.field("previewFace", previewFace);
  v.field("unlockAtLevelText", unlockAtLevelText);
  v.field("unlockTomorrow", unlockTomorrow);
  v.field("skinNameText", skinNameText);
  v.field("skinNameAnimation", skinNameAnimation);
  v.field("skinIcons", skinIcons);
  v.field("eventSystem", eventSystem);
  v.field("buyButton", buyButton);
  v.field("buyPriceText", buyPriceText);
  v.field("videoButton", videoButton);
  v.field("gemCountText", gemCountText);
  v.field("backButton", backButton);
}
