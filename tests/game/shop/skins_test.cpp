// Skins outside the shop: which ones the player owns, what an unknown name wears, the skin manager
// staying in force across scene loads, the player wearing the stored skin in a race, and the skin
// content itself (every shipped skin loads, is named in every language and has its place in the
// shop; a bad skin file is refused with its file and place named).
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/data/data_error.h"
#include "engine/data/json_fields.h"
#include "engine/mesh/material.h"
#include "engine/mesh/skinned_mesh_renderer.h"
#include "engine/platform/localization.h"
#include "game/meta/SkinFiles.h"
#include "game/race/BossLevelsHelper.h"
#include "game/race/GameManager.h"
#include "game/race/PlayersParentScript.h"
#include "game/race/Prefs.h"
#include "game/runner/PersScript.h"
#include "game/track/TrackParentScript.h"
#include "tests/game/shop/shop_fixture.h"

namespace {

namespace keys = StoredKeys;
using shop_test::kGameSkins;
using shop_test::kShopOrder;

// ---- Owning ------------------------------------------------------------------------------

TEST(SkinOwnership, TheStartingSkinIsAlwaysOwnedTheRetiredOneNeverAndOthersByTheirKey) {
  struct Case {
    const char* skin;
    int key;          // the skin's own key
    int unlockSkins;  // "Unlock Skins"
    bool owned;
  };
  // Each row sets the skin's own key and the unlock-all key and gives the answer expected. Pirate
  // Skin is owned with either one at 1, and Hero Skin with its key at 2 is not owned, so a key
  // counts only at exactly 1, not at any non-zero value.
  const Case cases[] = {
      {"Purple Skin", 0, 0, true},
      {"Pirate Skin", 0, 0, false},
      {"Pirate Skin", 1, 0, true},
      {"Pirate Skin", 0, 1, true},
      {"Hero Skin", 2, 0, false},
      // Stores that still name it are repaired at start-up; it is never shown as owned.
      {"Sphered Skin", 1, 0, false},
      {"Sphered Skin", 1, 1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.skin) + " key " + std::to_string(c.key) + " unlock " +
                 std::to_string(c.unlockSkins));
    // A fresh store for each row keeps the keys of earlier rows from deciding a later one: Pirate
    // Skin appears three times with different answers.
    auto store = eng::Store::open_in_memory();
    store->set_int(c.skin, c.key);
    store->set_int(keys::UnlockSkins, c.unlockSkins);
    EXPECT_EQ(SkinManager::SkinIsOwned(*store, c.skin), c.owned);
  }
}

// ---- The skin manager ----------------------------------------------------------------------

struct SkinList : game_test::ContentWorld {
  // Fills the preset list in the order of the names given. The order matters to callers, because
  // the last entry is what an unknown name falls back to. The entries are the preset components on
  // the loaded templates themselves, not on copies.
  SkinManager* MakeManager(eng::World& world, const std::vector<std::string>& skins) {
    auto* m = world.create_object("Skins")->add<SkinManager>();
    m->defaultWhiteMaterial = "runner_skin";
    for (const std::string& s : skins)
      m->skinsPresets.emplace_back(content->templates().get(s)->get<SkinPreset>());
    return m;
  }
};

TEST_F(SkinList, AnUnknownNameWearsTheLastSkinOfTheListWhichInTheGameIsTheStartingOne) {
  SkinManager* m = MakeManager(w, kGameSkins);
  // The capture has to exist before the lookup, or the message about the unknown name would be
  // missed.
  eng::LogCapture log;
  const SkinPreset* worn = m->FindPreset("Golden Skin");
  ASSERT_NE(worn, nullptr);
  EXPECT_EQ(worn->presetName, "Purple Skin");
  // This has to stop the test, since back() on an empty list is undefined.
  ASSERT_FALSE(log.lines().empty());
  EXPECT_NE(log.lines().back().text.find("'Golden Skin'"), std::string::npos);
  // And onto a material: the last skin's, with its cut plane out of the way.
  eng::Material target("target", "runner");
  EXPECT_EQ(m->LoadPersSkin("", target)->presetName, "Purple Skin");
  // The target began as a plain material of its own, so a colour equal to the purple material's
  // shows that the skin's look was written into it.
  EXPECT_EQ(target.get_color("_MidColor"),
            eng::materials().get("runner/purple")->get_color("_MidColor"));
  EXPECT_TRUE(target.has_vector("_PlanePosition"));
}

// The other tests build their manager from kGameSkins, so they speak for the game only while that
// list matches the scene file. The whole lists are compared, so a skin added, dropped, repeated or
// moved in the scene fails here.
TEST_F(SkinList, TheGameSceneListsTheSkinsInTheOrderTheseTestsUse) {
  eng::Json scene;
  std::vector<eng::DataError> errors;
  ASSERT_TRUE(eng::read_json_file(DefaultContentDir() + "/scenes/game.json", scene, errors));
  std::vector<std::string> listed;
  // Objects nest to any depth, so the walk calls itself for the children. It is a std::function
  // because a plain lambda cannot name itself. Objects without components or children read as
  // empty arrays and are passed over.
  std::function<void(const eng::Json&)> walk = [&](const eng::Json& o) {
    for (const eng::Json& c : o.value("components", eng::Json::array()))
      if (c.value("type", "") == "SkinManager")
        for (const eng::Json& ref : c["skinsPresets"]) {
          std::string s = ref.get<std::string>();
          // Cuts the template name out of the reference. In the example the first 4 characters are
          // the prefix and the last colon is at index 11, so 11 - 4 = 7 characters remain:
          // "skins/x". Searching from the end passes over the colon of the prefix.
          s = s.substr(4, s.rfind(':') - 4);  // "tpl:skins/x:SkinPreset"
          listed.push_back(s);
        }
    for (const eng::Json& child : o.value("children", eng::Json::array())) walk(child);
  };
  for (const eng::Json& o : scene["objects"]) walk(o);
  EXPECT_EQ(listed, kGameSkins);
}

TEST_F(SkinList, TheManagerOnceCreatedLivesAcrossSceneLoadsAndALaterCopyGivesWay) {
  SkinManager* first = nullptr;
  // The builder runs at each load of scene 1, so the second load really does make another manager
  // to compete with the first.
  w.register_scene(1, "with skins",
                   [&](eng::World& world) { MakeManager(world, {"skins/purple"}); });
  w.register_scene(2, "without", [](eng::World& world) { world.create_object("Empty"); });
  w.load_scene(1);
  Frame();
  first = SkinManager::skinManager.get();
  ASSERT_NE(first, nullptr);
  w.load_scene(2);
  Frame();
  ASSERT_EQ(SkinManager::skinManager.get(), first) << "the shop's scene still finds it";
  w.load_scene(1);
  Frames(2);
  EXPECT_EQ(SkinManager::skinManager.get(), first);
  // The static reference alone would look right even if the copy were still in the world, so the
  // managers are counted too.
  EXPECT_EQ(w.find_objects_of_type<SkinManager>().size(), 1u) << "the copy went";
}

// ---- The skin files --------------------------------------------------------------------------

TEST_F(SkinList, EveryShippedSkinLoadsIsNamedInEveryLanguageAndHasItsPlaceInTheShop) {
  eng::Localization loc;
  std::string error;
  ASSERT_TRUE(loc.load_directory(DefaultContentDir() + "/loc", &error)) << error;
  std::set<std::string> inShop(kShopOrder.begin(), kShopOrder.end());
  // Keeps the loop below from passing on a list that has shrunk to little or nothing.
  EXPECT_GE(kGameSkins.size(), 6u);
  for (const std::string& name : kGameSkins) {
    SCOPED_TRACE(name);
    eng::Object* root = content->templates().get(name);
    ASSERT_NE(root, nullptr);
    const SkinPreset* preset = root->get<SkinPreset>();
    ASSERT_NE(preset, nullptr);
    EXPECT_TRUE(inShop.count(preset->presetName)) << "no carousel item";
    for (eng::Language language :
         {eng::Language::English, eng::Language::Japanese, eng::Language::ChineseSimplified,
          eng::Language::ChineseTraditional}) {
      // Lookups answer for the language now set, so it is switched before each pair of checks.
      loc.set_language(language);
      EXPECT_TRUE(loc.has(preset->skinName)) << eng::language_name(language);
      if (!preset->runnerName.empty()) {
        EXPECT_TRUE(loc.has(preset->runnerName));
      }
    }
    // Item k of the carousel opens at level 10 k: the starting skin and the bosses' skins are
    // never sold, the skins after them are.
    const auto at = std::find(kShopOrder.begin(), kShopOrder.end(), preset->presetName);
    // A name that is not in the shop order gives the length of the list here; the inShop check
    // above has by then reported it.
    const long position = at - kShopOrder.begin();
    if (position <= 5)
      EXPECT_EQ(preset->price, 0);
    else
      EXPECT_GT(preset->price, 0);
    // Compares two conditions, so it holds both ways: positions 1 to 5 must have a runner name,
    // and position 0 and those from 6 on must have none. Position 3, for example, is free and
    // named; position 7 has a price and no runner name.
    EXPECT_EQ(preset->runnerName.empty(), position == 0 || position > 5) << "a boss's name";
    for (eng::Object* place : root->children())
      EXPECT_GT(place->child_count(), 0u) << place->name();
  }
}

TEST_F(SkinList, ABadSkinFileIsRefusedWithItsFileAndPlace) {
  struct Case {
    const char* text;
    const char* at;
    const char* says;
  };
  // Each text has the same three fields in good order and one fault of its own, so the first error
  // reported must be about that fault.
  const Case cases[] = {
      {R"({"presetName": "X", "skinName": "Skin.X", "cuttedMaterial": "runner/purple_cut",
           "price": -5})",
       "/price", "number of gems"},
      {R"({"presetName": "X", "skinName": "Skin.X", "cuttedMaterial": "runner/purple_cut",
           "bodyMesh": "skins/no_such_body"})",
       "/bodyMesh", "no usable mesh 'skins/no_such_body'"},
      {R"({"presetName": "X", "skinName": "Skin.X", "cuttedMaterial": "runner/purple_cut",
           "accessories": [{"place": "Tail_Accessory", "object": {"name": "Tail"}}]})",
       "/accessories/0/place", "no accessory place"},
  };
  SkinFiles files(DefaultContentDir());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.at);
    std::vector<eng::DataError> errors;
    // The text comes from memory, yet the name passed in is what the error must turn into a file
    // name: "skins/bad" is reported as skins/bad.json.
    eng::Object* root = files.LoadSkinText(content->templates(), "skins/bad", c.text, errors);
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors.front().file.find("skins/bad.json"), std::string::npos);
    EXPECT_EQ(errors.front().json_path, c.at);
    EXPECT_NE(errors.front().message.find(c.says), std::string::npos) << errors.front().message;
    // An object may come back even though errors were reported; it is removed so that it does not
    // stay in the world for the next case.
    if (root) w.destroy(root);
  }
}

// ---- Worn in a race --------------------------------------------------------------------------

// The game scene's race with stand-in tracks and the game's skin list, as a boss-free level.
struct RaceInSkin : SkinList {
  GameManager* Race(int level) {
    // All four level keys get the same number, so the race is on that level whichever of them is
    // read.
    for (std::string_view key :
         {keys::Level, keys::CycledLevel, keys::TrueSavedLevel, keys::CycledSavedLevel})
      Prefs().set_int(key, level);
    w.register_scene(1, "race", [this](eng::World& world) {
      world.create_object("ABTests")->add<ABTests>();
      eng::Object* holder = world.create_object("BossLevelsHelper");
      holder->add<BossLevelsHelper>();
      MakeManager(world, kGameSkins);
      eng::Object* gmObject = world.create_object("GameManager");
      // Switched off while it is put together, so that the manager starts only when its roster and
      // tracks are in place; switching it on below sets it going.
      gmObject->set_active(false);
      auto* gm = gmObject->add<GameManager>();
      gm->playersParentTemplate = content->templates().get("race/roster");
      for (int i = 0; i < 4; ++i) {
        eng::Object* t = world.create_asset("Track" + std::to_string(i));
        t->add<TrackParentScript>();
        gm->trackParents.emplace_back(i == 0 ? nullptr : t);
      }
      gmObject->set_active(true);
    });
    w.load_scene(1);
    Frames(2);
    return GameManager::gameManager.get();
  }
  static PersScript* Player(GameManager* gm) {
    // The player's runner is at index 1 of the roster. A missing manager or a shorter roster gives
    // null, which the tests check before going on.
    return gm && gm->persScripts.size() > 1 ? gm->persScripts[1].get() : nullptr;
  }
};

TEST_F(RaceInSkin, ThePlayerRunsInTheStoredSkinWithItsAccessories) {
  // Stored before the race is built, because the runner is dressed while the race starts.
  keys::SetAppliedSkin(Prefs(), "Cool Skin");
  GameManager* gm = Race(2);
  PersScript* player = Player(gm);
  ASSERT_TRUE(player && player->isPlayer && player->mainMaterial);
  EXPECT_EQ(player->mainMaterial->get_color("_ColorMain"),
            eng::materials().get("skins/cool")->get_color("_ColorMain"));
  EXPECT_EQ(player->cuttedMaterial->name, "skins/cool_cut");
  for (const char* worn : {"Cap", "Sunglasses"}) {
    eng::Object* accessory = player->object()->find_deep(worn);
    ASSERT_NE(accessory, nullptr) << worn;
    EXPECT_TRUE(accessory->active_in_hierarchy()) << worn;
    EXPECT_EQ(accessory->parent()->name(), "Head_Accessory");
  }
  for (const eng::Ref<PersScript>& bot : gm->persScripts) {
    // Empty places in the roster are skipped, and so is the player, whose look is the one compared
    // against.
    if (!bot || bot->isPlayer) continue;
    EXPECT_EQ(bot->object()->find_deep("Cap"), nullptr) << "the bots keep their own look";
    EXPECT_NE(bot->mainMaterial->get_color("_ColorMain"),
              player->mainMaterial->get_color("_ColorMain"));
  }
}

TEST_F(RaceInSkin, InABossSkinThePlayerKeepsItsOwnNameAndItsCapeBendsWithItsBack) {
  Prefs().set_int("King Skin", 1);
  keys::SetAppliedSkin(Prefs(), "King Skin");
  GameManager* gm = Race(3);
  PersScript* player = Player(gm);
  ASSERT_NE(player, nullptr);
  EXPECT_EQ(player->persName, "You") << "not the king's name";
  eng::Object* cape = player->object()->find_deep("Royal Cape");
  ASSERT_NE(cape, nullptr);
  auto* smr = cape->get<eng::SkinnedMeshRenderer>();
  ASSERT_NE(smr, nullptr);
  ASSERT_EQ(smr->bones.size(), 4u);
  EXPECT_EQ(smr->bones[3]->name(), "spine.004");
  // Compares the objects, not just the names: a cape bound to a skeleton of its own would have a
  // bone of the same name but would not follow the runner.
  EXPECT_TRUE(player->object()->find_deep("spine.004") == smr->bones[3].get())
      << "the player's own bones";
  // Bending the chest forward swings the cape's top with it.
  eng::Mesh rest, bent;
  smr->bake_mesh(rest);
  smr->bones[3]->rotate(eng::vec3(1, 0, 0), 40.0f, eng::Space::Self);
  smr->bake_mesh(bent);
  ASSERT_EQ(rest.vertices.size(), bent.vertices.size());
  // The largest shift is taken because vertices that hang on the other bones may hardly move.
  float moved = 0.0f;
  for (size_t i = 0; i < rest.vertices.size(); ++i)
    moved = std::max(moved, glm::length(bent.vertices[i] - rest.vertices[i]));
  EXPECT_GT(moved, 0.05f);
}

TEST_F(RaceInSkin, AnUnknownStoredSkinDressesThePlayerInTheLastOfTheList) {
  keys::SetAppliedSkin(Prefs(), "Golden Skin");
  GameManager* gm = Race(2);
  PersScript* player = Player(gm);
  ASSERT_TRUE(player && player->mainMaterial);
  EXPECT_EQ(player->mainMaterial->get_color("_MidColor"),
            eng::materials().get("runner/purple")->get_color("_MidColor"));
}

}  // namespace
