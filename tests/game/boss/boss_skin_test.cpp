// The boss skin on the duel's bot, with stand-in tracks: the look the left bot is set up in (and
// that the colours other runners draw stay as they are), what an unknown skin name or a missing
// skin list gives, and the skin files: what the shipped ones hold, and the errors of bad ones.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/data/data_error.h"
#include "engine/mesh/material.h"
#include "engine/mesh/mesh_file.h"
#include "engine/mesh/mesh_renderer.h"
#include "engine/platform/localization.h"
#include "game/meta/PersSkinScript.h"
#include "game/meta/SkinFiles.h"
#include "game/meta/SkinManager.h"
#include "tests/game/boss/boss_fixture.h"

namespace {

using boss_test::BossFixture;
using BossSkin = BossFixture;

// The runner in the roster's left slot.
PersScript* LeftBot(GameManager* gm) {
  // A race that did not load and an empty runner list both give null, so a caller asserts on this
  // one result before it reads gm. The list is in slot order, which puts the left slot first.
  return gm && !gm->persScripts.empty() ? gm->persScripts.front().get() : nullptr;
}

// A name the library does not find gives the clear colour instead of a null dereference.
eng::Color MaterialColor(const std::string& material, const char* property) {
  const std::shared_ptr<eng::Material> m = eng::materials().get(material);
  return m ? m->get_color(property) : eng::Color::clear();
}

// True when one single warning holds all the parts; parts spread over two warnings do not count.
// Lines of other levels are passed over, whatever their text.
bool Warned(const eng::LogCapture& log, const std::vector<std::string>& parts) {
  for (const eng::LogLine& line : log.lines()) {
    if (line.level != eng::LogLevel::Warning) continue;
    bool all = true;
    for (const std::string& p : parts) all = all && line.text.find(p) != std::string::npos;
    if (all) return true;
  }
  return false;
}

TEST_F(BossSkin, TheDuelsBotWearsTheBossLookAndThePoolsColoursStayAsTheyAre) {
  // The false leaves the level on its ordinary track, and the entry's default skin is the pirate.
  // The skin therefore has to come from the boss set-up and not from a duel track.
  entries = {{10, false}};
  GameManager* gm = Race(10, 10);
  PersScript* bot = LeftBot(gm);
  ASSERT_NE(bot, nullptr);
  ASSERT_FALSE(bot->isPlayer);
  ASSERT_NE(bot->mainMaterial, nullptr);
  // The expected colours are looked up by material name rather than written as numbers, so a
  // retuned material file does not break the test.
  EXPECT_EQ(bot->mainMaterial->get_color("_ColorMain"),
            MaterialColor("skins/pirate", "_ColorMain"));
  // The bot's main colour is the middle colour of the cut material, not a colour of the body
  // material checked above. The trail then takes the same colour.
  EXPECT_EQ(bot->mainColor, MaterialColor("skins/pirate_cut", "_MidColor"));
  EXPECT_EQ(bot->trailColor, bot->mainColor);
  ASSERT_NE(bot->cuttedMaterial, nullptr);
  EXPECT_EQ(bot->cuttedMaterial->name, "skins/pirate_cut");
  // The slot drew nothing from the pool, and the pool's blue is still blue for later races.
  EXPECT_FALSE(gm->playersParentScript->changeMainMaterials);
  // A second library over the same content directory supplies the value to compare with. Comparing
  // the shared material with itself would pass even after the set-up had painted over it.
  eng::MaterialLibrary files(DefaultContentDir());
  EXPECT_EQ(MaterialColor("runner/blue", "_MidColor"),
            files.get("runner/blue")->get_color("_MidColor"));
  // The player keeps its own look.
  PersScript* player = gm->persScripts[1].get();
  // Index 1 is the right slot, where the player stands in a duel.
  ASSERT_TRUE(player && player->isPlayer && player->mainMaterial);
  EXPECT_EQ(player->mainMaterial->get_color("_MidColor"),
            MaterialColor("runner/purple", "_MidColor"));
  EXPECT_EQ(player->object()->find_deep("Pirate Hat"), nullptr);
}

// The set-up still dresses the bot when the name matches nothing: it warns, then falls back to the
// last entry of the skin list.
TEST_F(BossSkin, AnUnknownSkinNameIsReportedAndTheLastSkinOfTheListIsWorn) {
  entries = {{10, false, "Ghost Skin"}};
  // The capture has to exist before Race, because the warning is written while the scene is being
  // set up.
  eng::LogCapture log;
  GameManager* gm = Race(10, 10);
  PersScript* bot = LeftBot(gm);
  ASSERT_NE(bot, nullptr);
  // The second part also fixes the order in which the known skins are named, which shows that the
  // pirate is the last one and so the fallback.
  EXPECT_TRUE(Warned(log, {"'Ghost Skin'", "'Purple Skin', 'Pirate Skin'", "wearing the last one"}))
      << "no warning naming the unknown skin and the skins there are";
  // The list is purple, then pirate: the bot is the pirate.
  ASSERT_NE(bot->mainMaterial, nullptr);
  EXPECT_EQ(bot->mainMaterial->get_color("_ColorMain"),
            MaterialColor("skins/pirate", "_ColorMain"));
  // The search goes deep because the hat hangs below one of the runner's accessory places. Being
  // found is not enough: an inactive parent would hide it, hence the check on the whole hierarchy.
  eng::Object* hat = bot->object()->find_deep("Pirate Hat");
  ASSERT_NE(hat, nullptr);
  EXPECT_TRUE(hat->active_in_hierarchy());
}

TEST_F(BossSkin, WithoutASkinListTheBotIsReportedAndKeepsItsReferenceLook) {
  // Set before Race, which builds the scene from the fixture's fields.
  withSkinManager = false;
  entries = {{10, false}};
  eng::LogCapture log;
  GameManager* gm = Race(10, 10);
  PersScript* bot = LeftBot(gm);
  ASSERT_NE(bot, nullptr);
  // The warning names the wanted skin and the slot; slot 0 is the left one.
  EXPECT_TRUE(Warned(log, {"no skin manager", "'Pirate Skin'", "slot 0"}));
  ASSERT_NE(bot->mainMaterial, nullptr);
  EXPECT_EQ(bot->mainMaterial->name, "runner/blue") << "the slot's reference material";
  EXPECT_EQ(bot->object()->find_deep("Pirate Hat"), nullptr);
}

// The shipped skin files, through the game's own template library.
struct SkinContent : game_test::ContentWorld {};

// Builds both skins through the template library and follows their references: accessory to mesh,
// mesh to materials, and text keys to the four languages. A broken link shows up here by name.
TEST_F(SkinContent, TheShippedSkinsLoadWithTheirAccessoriesAndTextsInEveryLanguage) {
  struct Expect {
    const char* templateName;
    const char* presetName;
    std::vector<std::string> worn;  // "place/object"
  };
  // The purple skin wears nothing, so its root must have no children. The pirate has two
  // accessories in two different places, so two children.
  const Expect skins[] = {
      {"skins/purple", "Purple Skin", {}},
      {"skins/pirate", "Pirate Skin", {"Head_Accessory/Pirate Hat", "Waist_Accessory/Pirate Sash"}},
  };
  eng::Localization loc;
  std::string error;
  ASSERT_TRUE(loc.load_directory(DefaultContentDir() + "/loc", &error)) << error;
  for (const Expect& e : skins) {
    SCOPED_TRACE(e.templateName);
    eng::Object* root = content->templates().get(e.templateName);
    ASSERT_NE(root, nullptr);
    const SkinPreset* preset = root->get<SkinPreset>();
    ASSERT_NE(preset, nullptr);
    EXPECT_EQ(preset->presetName, e.presetName);
    EXPECT_EQ(root->child_count(), e.worn.size());
    for (const std::string& path : e.worn) {
      eng::Object* worn = root->find_child(path);
      ASSERT_NE(worn, nullptr) << path;
      // The mesh the generator made, one material per sub-mesh.
      auto* filter = worn->get<eng::MeshFilter>();
      auto* renderer = worn->get<eng::MeshRenderer>();
      ASSERT_TRUE(filter && renderer) << path;
      // The mesh is read only after it has been resolved from its name; the assertion stops the
      // test before the next line would use a missing one.
      ASSERT_TRUE(filter->resolve_mesh()) << filter->mesh_name;
      EXPECT_EQ(filter->mesh->submeshes.size(), renderer->material_names.size()) << path;
      for (const std::string& m : renderer->material_names)
        EXPECT_TRUE(eng::materials().get(m)) << m;
    }
    // Both fields hold text keys, not texts. An empty key means there is no text to look up, so it
    // is skipped.
    for (const std::string& key : {preset->skinName, preset->runnerName}) {
      if (key.empty()) continue;
      for (eng::Language l :
           {eng::Language::English, eng::Language::Japanese, eng::Language::ChineseSimplified,
            eng::Language::ChineseTraditional}) {
        // The lookup answers for the language set last, so the switch has to come before has().
        loc.set_language(l);
        EXPECT_TRUE(loc.has(key)) << key << " in " << eng::language_name(l);
      }
    }
  }
}

// The cases each break one thing in an otherwise valid skin, so the first error can be pinned to a
// file, a JSON path and a piece of its message. An empty path stands for the document as a whole,
// as with a missing top-level key.
TEST_F(SkinContent, ABadSkinFileIsRefusedNamingTheFileThePlaceAndWhatIsWrong) {
  struct Case {
    const char* what;
    std::string text;
    std::string path;     // the JSON path of the first error
    std::string message;  // a part of its message
  };
  // The fields come without their braces so that a case can append to them: "{" + good + a further
  // field + "}". The last case leaves out the closing brace to get text that is not JSON.
  const std::string good =
      R"("presetName": "Test Skin", "skinName": "Skin.Test", "cuttedMaterial": "skins/pirate_cut")";
  // A complete object, ready to follow an "object" key.
  const std::string hat =
      R"({"name": "Hat", "components": [{"type": "MeshFilter", "mesh_name": "skins/pirate_hat"}]})";
  const Case cases[] = {
      {"not an object", "[1, 2]", "", "expected a skin"},
      {"no key name", R"({"skinName": "Skin.Test", "cuttedMaterial": "skins/pirate_cut"})", "",
       "missing 'presetName'"},
      {"an empty key name",
       R"({"presetName": "", "skinName": "Skin.Test", "cuttedMaterial": "skins/pirate_cut"})",
       "/presetName", "must not be empty"},
      {"a misspelt field", "{" + good + R"(, "mainColour": {"r": 1, "g": 0, "b": 0}})",
       "/mainColour", "mainColour"},
      {"a colour of the wrong kind", "{" + good + R"(, "trailColor": "red"})", "/trailColor",
       "expected"},
      {"a material that does not exist", "{" + good + R"(, "material": "skins/no_such"})",
       "/material", "no usable material 'skins/no_such'"},
      {"no cut material", R"({"presetName": "Test Skin", "skinName": "Skin.Test"})", "",
       "missing 'cuttedMaterial'"},
      {"accessories not a list", "{" + good + R"(, "accessories": {}})", "/accessories",
       "expected a list"},
      {"a place the runner lacks",
       "{" + good + R"(, "accessories": [{"place": "Hed_Accessory", "object": )" + hat + "}]}",
       "/accessories/0/place", "'Hed_Accessory' is no accessory place"},
      {"an accessory without its object",
       "{" + good + R"(, "accessories": [{"place": "Head_Accessory"}]})", "/accessories/0",
       "missing 'object'"},
      {"an unknown key on an accessory",
       "{" + good + R"(, "accessories": [{"place": "Head_Accessory", "bone": 1, "object": )" + hat +
           "}]}",
       "/accessories/0/bone", "unknown key 'bone'"},
      {"a bad component field inside the accessory",
       "{" + good +
           R"(, "accessories": [{"place": "Head_Accessory", "object": {"name": "Hat", "components": [{"type": "MeshFilter", "mesh": 3}]}}]})",
       "/accessories/0/object/components/0/mesh", "mesh"},
      {"not JSON", "{" + good, "", "line"},
  };
  SkinFiles files(DefaultContentDir());
  // The text is handed over directly; the name serves to work out the path that the errors must
  // carry.
  const std::string file = files.SkinPath("skins/test");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<eng::DataError> errors;
    eng::Object* root = files.LoadSkinText(content->templates(), "skins/test", c.text, errors);
    // Should a root come back in spite of the errors, it is removed at once and does not stay in
    // the world for the next case.
    if (root) w.destroy_now(root);
    ASSERT_FALSE(errors.empty());
    // The first error alone is compared, so further errors that follow from it do not matter.
    EXPECT_EQ(errors.front().file, file);
    EXPECT_EQ(errors.front().json_path, c.path) << eng::to_string(errors.front());
    EXPECT_NE(errors.front().message.find(c.message), std::string::npos)
        << eng::to_string(errors.front());
  }

  // And a good one builds, with its accessory under its place.
  std::vector<eng::DataError> errors;
  eng::Object* root = files.LoadSkinText(
      content->templates(), "skins/test",
      "{" + good + R"(, "accessories": [{"place": "Head_Accessory", "object": )" + hat + "}]}",
      errors);
  ASSERT_NE(root, nullptr);
  // The streamed message is evaluated only when the check fails, so front() is not called on an
  // empty list.
  EXPECT_TRUE(errors.empty()) << eng::to_string(errors.front());
  // The object is named after presetName, not after the template name it was loaded under.
  EXPECT_EQ(root->name(), "Test Skin");
  EXPECT_NE(root->find_child("Head_Accessory/Hat"), nullptr);
  w.destroy_now(root);
}

}  // namespace
