// The shop scene as a player meets it: what a fresh store shows, the new skin's reveal after a boss
// win, looking at and wearing skins, the notices of skins still locked, and buying one for gems
// or for a watched video.
#include <gtest/gtest.h>

#include "engine/anim/animator.h"
#include "engine/anim/clip_player.h"
#include "engine/mesh/material.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "game/meta/PersSkinScript.h"
#include "game/race/Prefs.h"
#include "tests/game/shop/shop_fixture.h"

namespace {

using shop_test::kShopOrder;
using shop_test::keys::GetAppliedSkin;
using ShopScene = shop_test::ShopWorld;

// Each test writes the stored values it needs, opens the real shop scene, taps through it by
// object path, and then compares three things: what is stored, what the skin manager holds and
// what is visible. Stored values come before OpenShop because the scene reads them as it starts.
// Tapping a card only selects and previews its skin; wearing takes the select button, a purchase
// or a watched video.
eng::Color Tint(ShopScene& t, const std::string& skin) {
  eng::Object* back = t.Part(skin, "Back");
  return back && back->get<eng::Graphic>() ? back->get<eng::Graphic>()->color : eng::Color::clear();
}

TEST_F(ShopScene, AFreshStoreOwnsOnlyThePurpleSkinWhichIsWornAndInTheMiddle) {
  ShopManager* shop = OpenShop();
  ASSERT_NE(shop, nullptr);
  for (const std::string& skin : kShopOrder) {
    SCOPED_TRACE(skin);
    ShopButtonScript* button = Button(skin);
    ASSERT_NE(button, nullptr);
    const bool purple = skin == "Purple Skin";
    EXPECT_EQ(button->buttonIsLocked, !purple);
    // The carousel switches off cards far from the middle, and a lock on such a card is not
    // visible either. The card's Back tells whether the card itself is shown, so a lock is
    // expected only there.
    EXPECT_EQ(Shown(Part(skin, "Lock")), !purple && Shown(Part(skin, "Back")));
    EXPECT_EQ(Shown(Part(skin, "Applied Icon")), purple);
  }
  EXPECT_EQ(skins->appliedSkinButton.get(), Button("Purple Skin"));
  EXPECT_EQ(GetAppliedSkin(Prefs()), "Purple Skin");
  // The first item centres with the row at +interButtonX.
  EXPECT_FLOAT_EQ(shop->scrollScript->ContentX(), shop->scrollScript->interButtonX);
  EXPECT_TRUE(ActionShown("AppliedLabel"));
  EXPECT_FALSE(ActionShown("SelectButton"));
  // The stored key is "Purple Skin", while skinName is the name shown to the player, here from the
  // English table.
  EXPECT_EQ(skins->skinName, "Purple");
}

TEST_F(ShopScene, ABossSkinStillLockedSaysTheLevelThatOpensItAndCannotBeWorn) {
  OpenShop();
  // Item k opens at level 10 k.
  const struct {
    const char* skin;
    const char* notice;
  } cases[] = {{"Pirate Skin", "Opens at level 10"},
               {"Viking Skin", "Opens at level 30"},
               {"Ninja Skin", "Opens at level 50"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.skin);
    // ClickSkin first brings the card to the middle, since one further along the row may be
    // switched off and could not be tapped.
    ASSERT_TRUE(ClickSkin(c.skin));
    EXPECT_TRUE(ActionShown("UnlockNotice"));
    EXPECT_EQ(Notice(), c.notice);
    EXPECT_FALSE(ActionShown("SelectButton"));
    EXPECT_FALSE(ActionShown("BuyButton"));
    // Previewed all the same: the shop's name and the preview runner's accessories.
    EXPECT_EQ(skins->selectedSkinButton.get(), Button(c.skin));
  }
  EXPECT_EQ(skins->skinName, "Ninja");
  // Three skins were looked at, and none of them reached the store.
  EXPECT_EQ(GetAppliedSkin(Prefs()), "Purple Skin");
  // Looking at a locked skin leaves it locked.
  EXPECT_EQ(Tint(*this, "Pirate Skin"), ShopManager::shopManager->scrollScript->lockedButtonColor);
}

TEST_F(ShopScene, ALockedZombieSkinOpensTomorrowInsteadOfAtALevel) {
  // OpenShop is not used because it runs two frames at once. The first creates the objects and the
  // second starts the buttons, and the item has to be renamed between the two.
  w.load_scene(shop_test::kShopScene);
  Frame();
  // A carousel item of that name, before the buttons start.
  eng::Object* item = eng::find_object_by_path(w, "ShopCanvas/Carousel/Content/Cool Skin", true);
  ASSERT_NE(item, nullptr);
  item->set_name(ShopButtonScript::kUnlockTomorrowSkin);
  Frame();
  ASSERT_TRUE(ClickSkin(ShopButtonScript::kUnlockTomorrowSkin));
  EXPECT_TRUE(ActionShown("UnlockTomorrow"));
  EXPECT_FALSE(ActionShown("UnlockNotice"));
  EXPECT_FALSE(ActionShown("SelectButton"));
}

TEST_F(ShopScene, WearingASkinStoresItAndMovesTheAppliedMarkToIt) {
  // A skin is owned when the value under its own name is 1. It is written before the shop opens,
  // so the button starts unlocked.
  Prefs().set_int("Pirate Skin", 1);
  OpenShop();
  ASSERT_TRUE(ClickSkin("Pirate Skin"));
  EXPECT_TRUE(ActionShown("SelectButton"));
  // The tap changed only the preview; the store follows the select button below.
  EXPECT_EQ(GetAppliedSkin(Prefs()), "Purple Skin") << "looking is not wearing";
  ASSERT_TRUE(Click("ShopCanvas/Actions/SelectButton"));
  EXPECT_EQ(GetAppliedSkin(Prefs()), "Pirate Skin");
  EXPECT_EQ(skins->appliedSkinButton.get(), Button("Pirate Skin"));
  EXPECT_TRUE(Shown(Part("Pirate Skin", "Applied Icon")));
  EXPECT_FALSE(Shown(Part("Purple Skin", "Applied Icon")));
  EXPECT_FALSE(ActionShown("SelectButton"));
  EXPECT_TRUE(ActionShown("AppliedLabel"));
  // The preview runner wears the pirate's hat, and cheers.
  eng::Object* preview = w.find_object("Preview Runner");
  ASSERT_NE(preview, nullptr);
  eng::Object* hat = preview->find_deep("Pirate Hat");
  ASSERT_NE(hat, nullptr);
  EXPECT_TRUE(hat->active_in_hierarchy());
  Frames(10);
  // Both the state and a blend towards it count, so the check does not depend on how long the
  // transition takes.
  EXPECT_TRUE(ShopManager::shopManager->persAnimator->is_in_or_entering("Applied"));
  // The preview's material now is the pirate's coat.
  EXPECT_EQ(eng::materials().get("skins/preview")->get_color("_ColorMain"),
            eng::materials().get("skins/pirate")->get_color("_ColorMain"));
}

TEST_F(ShopScene, WithUnlockSkinsEverySkinCanBeWorn) {
  // One stored switch opens every card without any skin being marked as owned.
  Prefs().set_int(shop_test::keys::UnlockSkins, 1);
  OpenShop();
  for (const std::string& skin : kShopOrder) {
    SCOPED_TRACE(skin);
    ASSERT_TRUE(ClickSkin(skin));
    EXPECT_FALSE(Button(skin)->buttonIsLocked);
    // The purple skin stays the applied one throughout the loop, because taps only select. Its
    // card therefore offers no select button.
    if (skin == "Purple Skin") continue;  // worn already
    EXPECT_TRUE(ActionShown("SelectButton"));
  }
  // The loop ends on the last card, so this one press wears the hero skin and none of those looked
  // at before it.
  ASSERT_TRUE(Click("ShopCanvas/Actions/SelectButton"));
  EXPECT_EQ(GetAppliedSkin(Prefs()), "Hero Skin");
}

TEST_F(ShopScene, AfterABossWinTheRevealPlaysOnTheNewSkinAndInputWaitsFiveSeconds) {
  Prefs().set_int("Pirate Skin", 1);
  shop_test::keys::SetAppliedSkin(Prefs(), "Pirate Skin");
  // This asks for the reveal. The shop clears it on opening, so a second visit would not play it
  // again.
  shop_test::keys::SetNewSkin(Prefs(), 1);
  ShopManager* shop = OpenShop();
  ASSERT_NE(shop, nullptr);
  EXPECT_EQ(shop_test::keys::GetNewSkin(Prefs()), 0) << "the reveal is shown once";
  EXPECT_TRUE(shop->newSkinAnimation->is_playing());
  EXPECT_EQ(eng::active_event_system(w), nullptr) << "no input while it plays";
  EXPECT_EQ(skins->selectedSkinButton.get(), Button("Pirate Skin"));
  // Item k is centred at -(k - 1) times the spacing between items, which is 0 for item 1.
  EXPECT_FLOAT_EQ(shop->scrollScript->ContentX(), 0.0f) << "the pirate, item 1, in the middle";
  std::string why;
  // The engine's click is called directly because the fixture's Click would count the refusal as a
  // failure of the test.
  EXPECT_FALSE(eng::ui_click(w, "ShopCanvas/TopBar/BackButton", &why));
  // Five seconds at 60 frames each, and two frames over so the check does not sit on the very
  // edge.
  Frames(5 * 60 + 2);
  EXPECT_NE(eng::active_event_system(w), nullptr);
  EXPECT_TRUE(Click("ShopCanvas/TopBar/BackButton"));
}

TEST_F(ShopScene, AStoredNameNoButtonHasLeavesTheCarouselUnstartedAndThePreviewInTheLastSkin) {
  // No card carries this name, so no button can claim to be the applied one.
  shop_test::keys::SetAppliedSkin(Prefs(), "Ghost Skin");
  ShopManager* shop = OpenShop();
  ASSERT_NE(shop, nullptr);
  // The list is filled when the carousel starts, so an empty one shows that the start never came.
  EXPECT_TRUE(shop->scrollScript->buttonsGO.empty());
  EXPECT_EQ(skins->appliedSkinButton.get(), nullptr);
  // The last skin of the list is the starting one.
  EXPECT_EQ(skins->skinName, "Purple");
}

TEST_F(ShopScene, BuyingTakesThePriceStoresTheSkinAndWearsIt) {
  // Pulses are sent only with vibration switched on, and the count at the end relies on them.
  Prefs().set_int(shop_test::keys::Vibro, 1);
  shop_test::keys::SetGemsCount(Prefs(), 299);
  OpenShop();
  ASSERT_TRUE(ClickSkin("Cool Skin"));
  EXPECT_TRUE(ActionShown("BuyButton"));
  EXPECT_TRUE(Shown(Part("Cool Skin", "Price")));
  eng::Button* buy = Action("BuyButton")->get<eng::Button>();
  ASSERT_NE(buy, nullptr);
  // The price is 300, so 299 tests the edge: the button is visible but cannot be pressed.
  EXPECT_FALSE(buy->interactable()) << "300 gems, one short";
  // A buy that reaches the shop anyway changes nothing.
  ShopManager::shopManager->BuySkin();
  Frame();
  EXPECT_EQ(shop_test::keys::GetGemsCount(Prefs()), 299);
  EXPECT_EQ(shop_test::keys::GetSkinUnlocked(Prefs(), "Cool Skin"), 0);
  EXPECT_TRUE(Button("Cool Skin")->buttonIsLocked);
  // A refused purchase gives no pulse, so the single one counted below belongs to the real
  // purchase.
  EXPECT_EQ(HeavyPulses(), 0);

  shop_test::keys::SetGemsCount(Prefs(), 1000);
  // The gems were changed behind the shop's back. Tapping the card again makes it compare the
  // price with the new count and free the button.
  ASSERT_TRUE(ClickSkin("Cool Skin"));
  EXPECT_TRUE(buy->interactable());
  ASSERT_TRUE(Click("ShopCanvas/Actions/BuyButton"));
  // 1000 - 300 = 700: the price is taken once, and the refused attempt cost nothing.
  EXPECT_EQ(shop_test::keys::GetGemsCount(Prefs()), 700);
  EXPECT_EQ(shop_test::keys::GetSkinUnlocked(Prefs(), "Cool Skin"), 1);
  // Buying also wears the skin, with no press of the select button.
  EXPECT_EQ(GetAppliedSkin(Prefs()), "Cool Skin");
  EXPECT_FALSE(Button("Cool Skin")->buttonIsLocked);
  EXPECT_FALSE(Shown(Part("Cool Skin", "Lock")));
  EXPECT_FALSE(Shown(Part("Cool Skin", "Price")));
  EXPECT_EQ(HeavyPulses(), 1) << "the purchase pulse";
  EXPECT_EQ(ShopManager::shopManager->gemCountText->text, "700");
}

TEST_F(ShopScene, ShortOfGemsAWatchedVideoGivesTheSkinOnceAVisit) {
  shop_test::keys::SetGemsCount(Prefs(), 10);
  // Set before the shop opens, so a video is on offer by the time the card is tapped.
  ads.set_rewarded_available(true);
  OpenShop();
  ASSERT_TRUE(ClickSkin("Chef Skin"));
  ASSERT_TRUE(ActionShown("VideoButton"));
  // The answer is queued before the press, ready for when the video is asked for; true stands for
  // a video that earned its reward.
  ads.queue_scripted_answer(true);
  ASSERT_TRUE(Click("ShopCanvas/Actions/VideoButton"));
  Frames(2);
  EXPECT_EQ(shop_test::keys::GetSkinUnlocked(Prefs(), "Chef Skin"), 1);
  EXPECT_EQ(GetAppliedSkin(Prefs()), "Chef Skin");
  EXPECT_EQ(shop_test::keys::GetGemsCount(Prefs()), 10) << "no gems for a watched video";
  // Gems are still short and the test has not withdrawn the videos, so what hides the button is
  // the one already used on this visit.
  ASSERT_TRUE(ClickSkin("Hero Skin"));
  EXPECT_FALSE(ActionShown("VideoButton")) << "one video a visit";
}

TEST_F(ShopScene, TheBackButtonClosesTheCloudsAndLoadsTheGameScene) {
  OpenShop();
  // -1 is no scene's build index, so it stands for nothing loaded yet.
  int loaded = -1;
  w.hooks().scene_loaded.push_back([&loaded](int index) { loaded = index; });
  ASSERT_TRUE(Click("ShopCanvas/TopBar/BackButton"));
  EXPECT_EQ(shop_test::keys::GetShowClouds(Prefs()), 1);
  EXPECT_TRUE(ShopManager::shopManager->cloudsAnimations->is_playing("CloudClose"));
  // Click has already run one frame, so this makes 59, just short of the 60 in a second. The four
  // below bring it to 63, past the moment of loading.
  Frames(58);
  EXPECT_EQ(loaded, -1) << "the clouds take a second";
  Frames(4);
  EXPECT_EQ(loaded, ShopManager::kGameScene);
}

}  // namespace
