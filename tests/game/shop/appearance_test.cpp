// A runner's look beyond the material: the accessories a skin hangs on the bones (and on a preview
// figure without a runner), a cape skinned to the runner's own bones and clipped by its wound
// mask, body-coloured accessories, a skin's body mesh, a fixed colour set and the shoes.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/data/instantiate.h"
#include "engine/mesh/material.h"
#include "engine/mesh/mesh_file.h"
#include "engine/mesh/mesh_renderer.h"
#include "engine/mesh/skinned_mesh_renderer.h"
#include "game/cutting/MaskCutterController.h"
#include "game/meta/PersSkinScript.h"
#include "game/meta/RunnerAppearance.h"
#include "game/meta/SkinFiles.h"
#include "game/runner/PersScript.h"
#include "tests/game/shop/shop_fixture.h"

namespace {

// The tests dress either a bare body with a skin script added by hand or the whole runner
// template, then look accessories up by object name and read their renderers, materials and
// meshes. Every look is put on through SwitchAccessoriesPresetOn, which picks a preset by its
// presetName. AddSkin turns JSON text into such a preset and appends it to the skin manager's
// list, so it has to run before the switch that asks for it.
struct Appearance : shop_test::ShopWorld {
  // A bare runner body (as the shop's preview is) with its own skin script.
  PersSkinScript* Figure() {
    eng::Object* body = eng::instantiate(content->templates().get("runner/runner_body"));
    return body->add<PersSkinScript>();
  }
  // A skin of the test's own, added to the skin manager's list.
  const SkinPreset* AddSkin(const std::string& name, const std::string& text) {
    // The text is handed over directly, but the name still counts: messages about the skin give it
    // as a file, so "skins/tail" is reported as "skins/tail.json".
    SkinFiles files(DefaultContentDir());
    std::vector<eng::DataError> errors;
    eng::Object* root = files.LoadSkinText(content->templates(), name, text, errors);
    EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : eng::to_string(errors.front()));
    // Null tells the caller that nothing was added. The tests wrap the call in ASSERT_TRUE, so
    // they stop here instead of dressing a figure in a skin that is not listed.
    if (!root) return nullptr;
    skins->skinsPresets.emplace_back(root->get<SkinPreset>());
    return root->get<SkinPreset>();
  }
  static bool Worn(eng::Object* body, const char* name) {
    // False means either that no such object was ever hung or that it, or a parent of it, is
    // switched off. A check that something is not worn cannot tell the two apart.
    eng::Object* o = body->find_deep(name);
    return o && o->active_in_hierarchy();
  }
};

TEST_F(Appearance, AFigureWithoutARunnerWearsOneSkinsAccessoriesAtATime) {
  PersSkinScript* figure = Figure();
  eng::Object* body = figure->object();
  figure->SwitchAccessoriesPresetOn("Hero Skin");
  EXPECT_TRUE(Worn(body, "Mask"));
  EXPECT_TRUE(Worn(body, "Hero Cape"));
  EXPECT_EQ(body->find_deep("Mask")->parent()->name(), "Head_Accessory");
  figure->SwitchAccessoriesPresetOn("Cool Skin");
  EXPECT_FALSE(Worn(body, "Mask"));
  EXPECT_FALSE(Worn(body, "Hero Cape"));
  EXPECT_TRUE(Worn(body, "Sunglasses"));
  // Back to a skin already made: its copies come back, no second set is hung.
  figure->SwitchAccessoriesPresetOn("Hero Skin");
  // The argument true counts hidden copies as well, so a second hero set would make this 2 even
  // while it was switched off.
  EXPECT_EQ(body->get_all_in_children<AccessorySMRAssigner>(true).size(), 1u);
  figure->SwitchAccessoriesPresetOff();
  EXPECT_FALSE(Worn(body, "Mask"));
  // The starting skin (also what an unknown name wears) hangs nothing.
  figure->SwitchAccessoriesPresetOn("Golden Skin");
  EXPECT_FALSE(Worn(body, "Sunglasses"));
  EXPECT_FALSE(Worn(body, "Mask"));
}

TEST_F(Appearance, ACapeTakesTheRunnersBonesAndItsWoundMaskButNotItsBodyColour) {
  eng::Object* runner = eng::instantiate(content->templates().get("runner/runner"));
  PersScript* pers = runner->get_in_children<PersScript>(true);
  ASSERT_NE(pers, nullptr);
  // Unlike a Figure, the runner template brings its own skin script, on the same object as its
  // PersScript.
  PersSkinScript* dresser = pers->object()->get<PersSkinScript>();
  ASSERT_NE(dresser, nullptr);
  dresser->SwitchAccessoriesPresetOn("King Skin");
  Frame();
  eng::Object* cape = runner->find_deep("Royal Cape");
  ASSERT_NE(cape, nullptr);
  auto* smr = cape->get<eng::SkinnedMeshRenderer>();
  ASSERT_EQ(smr->bones.size(), 4u);
  // Bones are compared as objects, not by name alone: a cape still bound to bones of its own could
  // carry the right names and yet not move with the runner.
  for (const eng::Ref<eng::Object>& bone : smr->bones)
    EXPECT_EQ(runner->find_deep(bone->name()), bone.get()) << bone->name();
  EXPECT_EQ(smr->root_bone->name(), "metarig.067");
  // Two lists share the name accessories_SMRs. The mask cutter's must hold the cape, so that cuts
  // clip it; the runner's own must not, or the cape would take the body's colour.
  MaskCutterController* mask = pers->maskCutter.get();
  ASSERT_NE(mask, nullptr);
  bool masked = false;
  // One match is enough, as the list may hold other renderers beside the cape.
  for (const eng::Ref<eng::Renderer>& r : mask->accessories_SMRs) masked = masked || r.get() == smr;
  EXPECT_TRUE(masked) << "a cut clips the cape with the body";
  for (const eng::Ref<eng::Renderer>& r : pers->accessories_SMRs)
    EXPECT_NE(r.get(), smr) << "the cape keeps its own red";
}

TEST_F(Appearance, ASkinnedAccessoryForBonesTheRunnerLacksIsReportedAndLeftInItsRestPose) {
  ASSERT_TRUE(AddSkin("skins/tail", R"({
    "presetName": "Tail Skin", "skinName": "Skin.Tail Skin", "cuttedMaterial": "runner/purple_cut",
    "accessories": [{"place": "Spine_Accessory", "object": {"name": "Tail", "components": [
      {"type": "SkinnedMeshRenderer", "mesh_name": "skins/cape"},
      {"type": "AccessorySMRAssigner", "boneNames": ["spine", "tail.001"]}]}}]})"));
  PersSkinScript* figure = Figure();
  // The capture has to be open before the switch, because the message is logged during that call.
  eng::LogCapture log;
  figure->SwitchAccessoriesPresetOn("Tail Skin");
  bool reported = false;
  // The file and the missing bone must stand in the same line, so that whoever reads the log knows
  // which skin to mend.
  for (const eng::LogLine& line : log.lines())
    reported = reported || (line.text.find("skins/tail.json") != std::string::npos &&
                            line.text.find("'tail.001'") != std::string::npos);
  EXPECT_TRUE(reported);
  eng::Object* tail = figure->object()->find_deep("Tail");
  ASSERT_NE(tail, nullptr);
  // One unknown name voids the whole list. No partly filled set with only "spine" is kept, since
  // the mesh's weights refer to bones by their place in the list.
  EXPECT_TRUE(tail->get<eng::SkinnedMeshRenderer>()->bones.empty());
}

TEST_F(Appearance, BodyColouredAccessoriesTakeTheNamedMaterialEvenAsARenderersOwnCopy) {
  // Slot 0 holds the body's material and slot 1 a trim of its own, so one renderer shows both what
  // is recoloured and what is left alone.
  ASSERT_TRUE(AddSkin("skins/sleeves", R"({
    "presetName": "Sleeve Skin", "skinName": "Skin.Sleeve Skin", "cuttedMaterial": "runner/purple_cut",
    "accessories": [{"place": "Chest_Accessory", "object": {"name": "Sleeves", "components": [
      {"type": "MeshFilter", "mesh_name": "skins/neckerchief"},
      {"type": "MeshRenderer", "material_names": ["runner_skin", "skins/gold"]}]}}]})"));
  PersSkinScript* figure = Figure();
  figure->SwitchAccessoriesPresetOn("Sleeve Skin");
  auto* sleeves = figure->object()->find_deep("Sleeves")->get<eng::MeshRenderer>();
  ASSERT_NE(sleeves, nullptr);
  // The renderer has made its own copy ("runner_skin (Instance)") by now.
  ASSERT_NE(sleeves->material(0), nullptr);
  // The third argument names the material to replace and the second its replacement. The slot now
  // holds a copy with " (Instance)" after the name, so a plain comparison of names would miss it
  // and leave the sleeves in the old colour.
  figure->SwitchAccessoriesPresetOn("Sleeve Skin", "skins/chef", "runner_skin");
  EXPECT_EQ(sleeves->shared_material(0)->name, "skins/chef");
  EXPECT_EQ(sleeves->shared_material(1)->name, "skins/gold") << "the trim stays gold";
  EXPECT_EQ(eng::materials().get("skins/chef")->get_float("_OutlineWidth"), 0.0f);
}

TEST_F(Appearance, ASkinsBodyMeshGoesOnTheFigureAndTheDefaultComesBackWithout) {
  // The preset has a body mesh and no accessories. The leg mesh serves only because it differs
  // from the default set below.
  ASSERT_TRUE(AddSkin("skins/stout", R"({
    "presetName": "Stout Skin", "skinName": "Skin.Stout Skin", "cuttedMaterial": "runner/purple_cut",
    "bodyMesh": "runner/leg_L"})"));
  PersSkinScript* figure = Figure();
  auto* fill = figure->object()->find_deep("fill")->get<eng::SkinnedMeshRenderer>();
  // The test fills these two fields itself: the renderer that receives a skin's mesh, and the mesh
  // to return to when a skin names none.
  figure->menuPersSMR = fill;
  figure->defaultMesh = "runner/body";
  figure->SwitchAccessoriesPresetOn("Stout Skin");
  EXPECT_EQ(fill->shared_mesh, eng::meshes().get("runner/leg_L"));
  figure->SwitchAccessoriesPresetOn("Cool Skin");
  // The leg must not stay on from the skin before: a preset without a bodyMesh puts the default
  // back.
  EXPECT_EQ(fill->shared_mesh, eng::meshes().get("runner/body"));
}

TEST_F(Appearance, AColourSetGivesTheRunnerItsMaterialsAndTheShoesKnowTheirModel) {
  eng::Object* runner = eng::instantiate(content->templates().get("runner/runner"));
  PersScript* pers = runner->get_in_children<PersScript>(true);
  auto* colours = runner->add<ColorPers>();
  colours->persScript = pers;
  colours->refMaterialsPers = {"runner/green", "runner/red"};
  // The index counts from zero, so 1 picks "runner/red". It is set before the frame below, in
  // which the colours reach the runner.
  colours->idMaterial = 1;
  Frame();
  ASSERT_NE(pers->mainMaterial, nullptr);
  EXPECT_EQ(pers->mainMaterial->name, "runner/red");
  // The cut material follows the main one, so a cut runner keeps its colour.
  EXPECT_EQ(pers->cuttedMaterial->name, "runner/red");
  EXPECT_EQ(colours->midColor, eng::materials().get("runner/red")->get_color("_MidColor"));

  eng::Object* shoe = runner->find_deep("Shoe.L");
  ASSERT_NE(shoe, nullptr);
  auto* shoes = shoe->add<Shoes>();
  // Called directly, so the fields are filled at once without waiting for a frame.
  shoes->ForcedAwake();
  EXPECT_EQ(shoes->childGO.get(), shoe->child(0));
  EXPECT_NE(shoes->meshRenderer.get(), nullptr);
}

}  // namespace
