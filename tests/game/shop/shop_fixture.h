// The real shop scene (content/scenes/shop.json, build index 2) in a world of its own, reached as
// the game reaches it: the test cohort and the skin manager come from earlier scenes and survive
// the load. The skin manager holds the game scene's skin list (kGameSkins; a test checks that the
// game scene lists the same). The tables of content/loc are loaded, ads and haptics are recorded.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/platform/backends/headless/headless_haptics.h"
#include "engine/platform/localization.h"
#include "engine/platform/services.h"
#include "engine/ui/event_system.h"
#include "engine/ui/text.h"
#include "game/difficulty/ABTests.h"
#include "game/meta/ScrollScript.h"
#include "game/meta/ShopButtonScript.h"
#include "game/meta/ShopManager.h"
#include "game/meta/SkinManager.h"
#include "game/race/StoredKeys.h"
#include "tests/game/game_world.h"

namespace shop_test {

namespace keys = StoredKeys;

// The skin templates in the order of the game scene's skin manager.
inline const std::vector<std::string> kGameSkins = {"skins/pirate", "skins/cowboy", "skins/viking",
                                                    "skins/king",   "skins/ninja",  "skins/cool",
                                                    "skins/chef",   "skins/hero",   "skins/purple"};
// The carousel's items, left to right.
inline const std::vector<std::string> kShopOrder = {"Purple Skin", "Pirate Skin", "Cowboy Skin",
                                                    "Viking Skin", "King Skin",   "Ninja Skin",
                                                    "Cool Skin",   "Chef Skin",   "Hero Skin"};
inline constexpr int kShopScene = 2;

struct ShopWorld : game_test::ContentWorld {
  eng::HeadlessHaptics haptics;
  eng::Localization loc;
  eng::ServicesScope shopScope{eng::Services{&ads, &haptics, &loc, nullptr}};
  SkinManager* skins = nullptr;

  void SetUp() override {
    ContentWorld::SetUp();
    std::string error;
    ASSERT_TRUE(loc.load_directory(DefaultContentDir() + "/loc", &error)) << error;
    loc.set_language(eng::Language::English);
    // What the start-up and game scenes leave running.
    eng::Object* cohort = w.create_object("ABTests");
    cohort->add<ABTests>();
    w.keep_across_loads(cohort);
    eng::Object* holder = w.create_object("SkinManager");
    skins = holder->add<SkinManager>();
    skins->defaultWhiteMaterial = "runner_skin";
    skins->playerRefMaterial = "skins/preview";
    for (const std::string& name : kGameSkins) {
      eng::Object* root = content->templates().get(name);
      ASSERT_NE(root, nullptr) << name;
      skins->skinsPresets.emplace_back(root->get<SkinPreset>());
    }
  }

  // Loads the shop and runs its first frames (creation, then every start).
  ShopManager* OpenShop() {
    w.load_scene(kShopScene);
    Frames(2);
    return ShopManager::shopManager.get();
  }

  ShopButtonScript* Button(const std::string& skin) {
    eng::Object* item = eng::find_object_by_path(w, "ShopCanvas/Carousel/Content/" + skin, true);
    return item ? item->get_in_children<ShopButtonScript>(true) : nullptr;
  }
  eng::Object* Part(const std::string& skin, const std::string& part) {
    return eng::find_object_by_path(w, "ShopCanvas/Carousel/Content/" + skin + "/" + part, true);
  }
  eng::Object* Action(const std::string& name) {
    return eng::find_object_by_path(w, "ShopCanvas/Actions/" + name, true);
  }
  bool Shown(eng::Object* o) const { return o && o->active_in_hierarchy(); }
  bool ActionShown(const std::string& name) { return Shown(Action(name)); }
  std::string Notice() {
    eng::Object* text = Action("UnlockNotice/Text");
    return text && text->get<eng::Text>() ? text->get<eng::Text>()->text : "";
  }
  // A scripted click, as a player's tap on the control at that path.
  bool Click(const std::string& path) {
    std::string why;
    const bool ok = eng::ui_click(w, path, &why);
    EXPECT_TRUE(ok) << why;
    Frame();
    return ok;
  }
  // The row where a finished scroll leaves it with the skin's item in the middle.
  void ScrollTo(const std::string& skin) {
    ShopButtonScript* button = Button(skin);
    ShopManager* shop = ShopManager::shopManager.get();
    ASSERT_TRUE(button && shop);
    ScrollScript* scroll = shop->scrollScript.get();
    scroll->SetContentX(-scroll->interButtonX * static_cast<float>(button->SiblingPosition() - 1));
    Frame();
  }
  // Scrolls to the skin and taps it.
  bool ClickSkin(const std::string& skin) {
    ScrollTo(skin);
    return Click("ShopCanvas/Carousel/Content/" + skin + "/" + skin);
  }
  int HeavyPulses() const {
    int n = 0;
    for (const auto& c : haptics.calls()) n += c.kind == "heavy" ? 1 : 0;
    return n;
  }
};

}  // namespace shop_test
