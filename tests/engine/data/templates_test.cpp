/*
 * Checks how templates and scenes are loaded from JSON files into a World. Each fixture test
 * writes its files into a temporary content folder, asks the TemplateLibrary or the scene
 * functions for them, and compares the objects, the references, the recorded hook calls and the
 * exact errors. Loading a scene pulls in the templates it names, so errors from both can end up in
 * one list. The later tests replace the file reader for a name prefix with a loader of their own
 * and check the field lists of the component types themselves.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/core/log.h"
#include "engine/data/instantiate.h"
#include "engine/data/templates.h"
#include "test_types.h"

namespace eng::test {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// A content folder of its own per test, filled from the JSON written inline in the test.
struct Content : ::testing::Test {
  // The process id and the test name go into this path, so tests that run at the same time do not
  // share files.
  fs::path root;
  // Members are destroyed in reverse order: the library goes first, before the world and the types
  // it was built with, and the journal goes before the world.
  World world;
  TypeRegistry types;
  Journal journal;
  std::unique_ptr<TemplateLibrary> library;

  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    root = fs::temp_directory_path() /
           ("holdrun_data_" + std::to_string(getpid()) + "_" + info->name());
    // Clears what an interrupted run may have left under the same name, since a stray template
    // would show up in load_all.
    fs::remove_all(root);
    fs::create_directories(root / "templates");
    register_test_types(types);
    library = std::make_unique<TemplateLibrary>(world, types, root.string());
    // The pointer is static and so shared by the Hooked components; it must lead to the journal of
    // the test that is running.
    Hooked::journal = &journal;
  }
  void TearDown() override {
    // The journal is destroyed before the world, so without this the static pointer would dangle
    // while Hooked components may still be alive in the world.
    Hooked::journal = nullptr;
    fs::remove_all(root);
  }
  // Takes a path relative to the content folder and returns the full one, in the form in which
  // errors name the file. An existing file is overwritten. The stream closes at the end of its
  // statement, so the text can be read at once.
  std::string write(const std::string& rel, const std::string& text) {
    const fs::path p = root / rel;
    fs::create_directories(p.parent_path());
    std::ofstream(p) << text;
    return p.string();
  }
  // Returns the path as the library itself builds it, so that it can be compared with the file in
  // an error. The name may hold folders, as in "obstacles/saw".
  std::string tpl(const std::string& name, const std::string& text) {
    write("templates/" + name + ".json", text);
    return library->path_of(name);
  }
};

// Uses each form of reference inside one file: "#" for the root, "#Blade" for an object below it,
// "#:Mover" for a component on the root and "#Blade/Tooth:Mover" for one further down. The Linker
// comes before the children it names, so references can be resolved only once the whole tree
// exists.
const char* kSaw = R"({
  // Comments are allowed in content files.
  "name": "Saw", "tag": "Obstacle", "layer": 8, "position": {"x": 0, "y": 1, "z": 0},
  "components": [
    {"type": "Hooked", "label": "saw"},
    {"type": "Mover", "maxSpeed": 3},
    {"type": "Linker", "child": "#Blade", "sibling": "#:Mover", "any": "#Blade/Tooth:Mover",
     "objects": ["#", "#Blade/Tooth", null], "movers": ["#Blade/Tooth"]}
  ],
  "children": [
    {"name": "Blade", "active": false, "rotation": {"x": 0, "y": 90, "z": 0}, "scale": {"x": 2, "y": 2, "z": 2},
     "children": [{"name": "Tooth", "components": [{"type": "Mover", "enabled": false}]}]}
  ]
})";

TEST_F(Content, TemplateLoadsOnceAsAnAssetWithItsReferences) {
  tpl("obstacles/saw", kSaw);
  Object* saw = library->get("obstacles/saw");
  ASSERT_NE(saw, nullptr) << (library->errors().empty() ? "" : to_string(library->errors()[0]));
  // The second request must give the same object and not a second build, because references to a
  // template compare by identity.
  EXPECT_EQ(library->get("obstacles/saw"), saw);
  EXPECT_TRUE(library->errors().empty());
  EXPECT_TRUE(saw->is_asset());
  EXPECT_EQ(library->name_of(saw), "obstacles/saw");
  EXPECT_EQ(library->loaded(), Lines{"obstacles/saw"});

  EXPECT_EQ(saw->tag(), "Obstacle");
  EXPECT_EQ(saw->layer(), 8);
  EXPECT_EQ(saw->local_position(), vec3(0, 1, 0));
  // Blade is inactive, and lookup by path still has to find it and what lies below it.
  Object* blade = saw->find_child("Blade");
  Object* tooth = saw->find_child("Blade/Tooth");
  ASSERT_TRUE(blade && tooth);
  EXPECT_FALSE(blade->active_self());
  EXPECT_NEAR(blade->local_euler_angles().y, 90.0f, 1e-3);
  EXPECT_EQ(blade->local_scale(), vec3(2));
  EXPECT_FALSE(tooth->get<Mover>()->enabled());
  EXPECT_EQ(saw->get<Mover>()->maxSpeed, 3.0f);
  Linker* l = saw->get<Linker>();
  EXPECT_EQ(l->child.get(), blade);
  EXPECT_EQ(l->sibling.get(), saw->get<Mover>());
  EXPECT_EQ(l->any.get(), tooth->get<Mover>());
  EXPECT_EQ(l->objects, (std::vector<Ref<Object>>{saw, tooth, nullptr}));
  EXPECT_EQ(l->movers, (std::vector<Ref<Mover>>{tooth->get<Mover>()}))
      << "an object named for a component reference";

  EXPECT_TRUE(journal.lines.empty()) << "templates run no hooks";
  EXPECT_EQ(world.find_first<Mover>(true), nullptr) << "templates are never found";

  // The copy's reference must lead to the copy's own Blade and not to the template's. Hooks run
  // for the first time here, since loading the template ran none.
  Object* copy = instantiate(saw);
  EXPECT_EQ(copy->get<Linker>()->child.get(), copy->find_child("Blade"));
  EXPECT_EQ(journal.lines, (Lines{"saw.create isClone=0 awakeIsDone=0", "saw.enable"}));
}

// Each row holds one mistake and must give exactly one error, with the file, the JSON Pointer to
// the place and the full message.
TEST_F(Content, FileErrorsNameTheFilePathAndExpectation) {
  // The base for the override rows: its root has a Mover and its child Tip has none, so
  // "Tip:Mover" names an existing object without the component.
  tpl("parts/blade",
      R"({"name": "Blade", "components": [{"type": "Mover"}], "children": [{"name": "Tip"}]})");
  const std::string nope = library->path_of("nope");
  // The message is a std::string because some rows build it at run time from the path of a file
  // that does not exist.
  struct Case {
    const char* json;
    const char* path;
    std::string message;
  };
  // The type of the Linker field decides what a reference may be: child wants an object, sibling a
  // Mover or an object that has one, and any takes a component of another type too. Override keys
  // are paths relative to the instance, without "#", and faults inside them are reported below the
  // key. The name "../secrets" is refused for its form, with no mention of a file.
  const Case cases[] = {
      {R"({"name": "A", "components": [{"type": "Mover", "maxSpeeed": 1}]})",
       "/components/0/maxSpeeed", "unknown field 'maxSpeeed' on Mover (did you mean 'maxSpeed'?)"},
      {R"({"name": "A", "components": [{"type": "Mover", "maxSpeed": "x"}]})",
       "/components/0/maxSpeed", "expected a number, got a string"},
      {R"({"name": "A", "components": [{"type": "Moover"}]})", "/components/0/type",
       "unknown component type 'Moover'"},
      {R"({"name": "A", "components": [{"maxSpeed": 1}]})", "/components/0", "missing 'type'"},
      {R"({"name": "A", "components": [{"type": "Mover", "enabled": "yes"}]})",
       "/components/0/enabled", "expected true or false, got a string"},
      {R"({"name": "A", "children": [{"name": "B", "components": [{"type": "Linker", "child": "#B/Nope"}]}]})",
       "/children/0/components/0/child", "'#B/Nope' names no object in this file"},
      {R"({"name": "A", "components": [{"type": "Linker", "sibling": "#:Linker"}]})",
       "/components/0/sibling", "expected a Mover, '#:Linker' is a Linker"},
      {R"({"name": "A", "components": [{"type": "Linker", "sibling": "#"}]})",
       "/components/0/sibling", "expected an object with a Mover, '#' has none"},
      {R"({"name": "A", "components": [{"type": "Linker", "child": "#:Linker"}]})",
       "/components/0/child",
       "expected an object reference, got the component reference '#:Linker'"},
      {R"({"name": "A", "components": [{"type": "Linker", "any": "#:Mover"}]})",
       "/components/0/any", "'#:Mover' names no component: 'A' has no Mover"},
      {R"({"name": "A", "components": [{"type": "Linker", "child": "Blade"}]})",
       "/components/0/child",
       "expected a reference \"#path\", \"#path:Type\" or \"tpl:name\", got 'Blade'"},
      {R"({"name": "A", "components": [{"type": "Linker", "outside": "tpl:nope"}]})",
       "/components/0/outside", "unknown template 'nope' (no file " + nope + ")"},
      {R"({"name": "A", "children": [{"instance": "nope"}]})", "/children/0/instance",
       "unknown template 'nope' (no file " + nope + ")"},
      {R"({"name": "A", "children": [{"instance": "../secrets"}]})", "/children/0/instance",
       "bad template name '../secrets' (expected a name like obstacles/saw)"},
      {R"({"name": "A", "children": [{"instance": "parts/blade", "overrides": {"Nope:Mover": {}}}]})",
       "/children/0/overrides/Nope:Mover", "no object 'Nope' in template 'parts/blade'"},
      {R"({"name": "A", "children": [{"instance": "parts/blade", "overrides": {"Tip:Mover": {}}}]})",
       "/children/0/overrides/Tip:Mover", "no Mover component on 'Tip' in template 'parts/blade'"},
      {R"({"name": "A", "children": [{"instance": "parts/blade", "overrides": {":Mover": {"lanes": 1}}}]})",
       "/children/0/overrides/:Mover/lanes",
       "unknown field 'lanes' on Mover (did you mean 'lane'?)"},
      {R"({"name": "A", "children": [{"instance": "parts/blade", "overrides": {"Tip": {}}}]})",
       "/children/0/overrides/Tip",
       "expected a key \"relative/path:ComponentType\" (\":Type\" for the instance's root)"},
      {R"({"name": "A", "compnents": []})", "/compnents", "unknown key 'compnents' on an object"},
      {R"({"name": "A", "layer": 40})", "/layer", "expected a layer from 0 to 31, got 40"},
      {R"({"components": []})", "", "missing 'name'"},
      {R"({"name": "A", "children": {}})", "/children",
       "expected an array of objects, got an object"},
      {R"({"name": "A", "position": {"x": 1}})", "/position", "missing 'y' in an object {x, y, z}"},
  };
  int n = 0;
  for (const Case& c : cases) {
    // A new name for each row, since the library remembers a template that failed and would not
    // read a second file under that name.
    const std::string name = "bad" + std::to_string(n++);
    const std::string file = tpl(name, c.json);
    // The library keeps adding to one list, so only the errors past this count belong to the
    // current row.
    const size_t before = library->errors().size();
    EXPECT_EQ(library->get(name), nullptr) << c.json;
    std::vector<DataError> found(library->errors().begin() + static_cast<std::ptrdiff_t>(before),
                                 library->errors().end());
    ASSERT_EQ(found.size(), 1u) << c.json << "\n" << (found.empty() ? "" : to_string(found.back()));
    EXPECT_EQ(found[0], (DataError{file, c.path, c.message})) << to_string(found[0]);
  }

  const std::string broken = tpl("broken", R"({"name": })");
  EXPECT_EQ(library->get("broken"), nullptr);
  ASSERT_FALSE(library->errors().empty());
  EXPECT_EQ(library->errors().back().file, broken);
  // rfind with position 0 tests whether the message starts with this text; the parser's own
  // wording after it is left open. The column is that of the closing brace, the tenth character.
  EXPECT_EQ(
      library->errors().back().message.rfind("not valid JSON: parse error at line 1, column 10", 0),
      0u)
      << library->errors().back().message;

  const size_t before = library->errors().size();
  EXPECT_EQ(library->get("bad0"), nullptr);
  EXPECT_EQ(library->errors().size(), before)
      << "a failed template is not tried (or reported) again";
  EXPECT_EQ(library->get("missing/one"), nullptr);
  ASSERT_EQ(library->errors().size(), before + 1);
  EXPECT_EQ(library->errors().back().message,
            "unknown template 'missing/one' (no file " + library->path_of("missing/one") + ")");
}

// An instance copies another template into its own tree, so a cycle of instances could never be
// finished. A "tpl:" reference only points at the other template, so two templates may refer to
// each other.
TEST_F(Content, InstanceCyclesAreErrorsButMutualReferencesAreFine) {
  const std::string a = tpl("a", R"({"name": "A", "children": [{"instance": "b"}]})");
  const std::string b = tpl("b", R"({"name": "B", "children": [{"instance": "a"}]})");
  const std::string self = tpl(
      "self", R"({"name": "S", "children": [{"name": "K", "children": [{"instance": "self"}]}]})");
  EXPECT_EQ(library->get("a"), nullptr);
  EXPECT_EQ(library->get("self"), nullptr);
  // The innermost error comes first. Loading a reaches b, which asks for a while a is still being
  // loaded, so the cycle is reported in b; then a reports that b failed. A template that contains
  // itself gives the cycle error alone.
  EXPECT_EQ(library->errors(),
            (std::vector<DataError>{
                {b, "/children/0/instance", "template cycle: a -> b -> a"},
                {a, "/children/0/instance", "template 'b' has errors (see " + b + ")"},
                {self, "/children/0/children/0/instance", "template cycle: self -> self"},
            }));

  tpl("gun",
      R"({"name": "Gun", "components": [{"type": "Linker", "outside": "tpl:bullet", "any": "tpl:bullet:Mover"}]})");
  tpl("bullet",
      R"({"name": "Bullet", "components": [{"type": "Mover"}, {"type": "Linker", "outside": "tpl:gun"}]})");
  // Loading the gun leads to the bullet, which refers back to the gun before the gun is done; both
  // must still end up pointing at the one object kept for each name.
  Object* gun = library->get("gun");
  Object* bullet = library->get("bullet");
  ASSERT_TRUE(gun && bullet);
  EXPECT_EQ(gun->get<Linker>()->outside.get(), bullet);
  EXPECT_EQ(gun->get<Linker>()->any.get(), bullet->get<Mover>());
  EXPECT_EQ(bullet->get<Linker>()->outside.get(), gun);
}

// Builds a template inside a template inside a scene and follows which value wins. The outer file
// is applied last: Tip's maxSpeed is 2 in parts/blade, untouched in saw and 9 in the scene, while
// its lane of 3 comes from saw.
TEST_F(Content, NestedInstancesWithOverridesBeforeHooks) {
  tpl("parts/blade", R"({"name": "Blade",
    "components": [{"type": "Mover", "maxSpeed": 1, "lane": 1}, {"type": "Hooked", "label": "blade"}],
    "children": [{"name": "Tip", "components": [{"type": "Mover", "maxSpeed": 2}]}]})");
  // References reach into the instances by the names these have in this file. The first is renamed
  // to Left; the second gives no name and keeps Blade, the one its template has.
  tpl("saw", R"({"name": "Saw",
    "components": [{"type": "Linker", "child": "#Left/Tip", "sibling": "#Left:Mover", "objects": ["#Blade"]}],
    "children": [
      {"instance": "parts/blade", "name": "Left", "position": {"x": -1, "y": 0, "z": 0},
       "overrides": {":Mover": {"maxSpeed": 5}, "Tip:Mover": {"lane": 3, "enabled": false}},
       "children": [{"name": "Extra"}]},
      {"instance": "parts/blade"}]})");
  const std::string scene = write("scenes/game.json", R"({"objects": [
    {"instance": "saw", "name": "Saw A", "position": {"x": 0, "y": 0, "z": 10},
     "overrides": {"Left/Tip:Mover": {"maxSpeed": 9}, "Left:Hooked": {"label": "left", "isClone": true}}}]})");
  std::vector<DataError> errors;
  ASSERT_TRUE(load_scene_file(world, *library, scene, &errors)) << to_string(errors.at(0));

  const std::vector<Object*> roots = world.roots();
  ASSERT_EQ(roots.size(), 1u);
  Object* saw = roots[0];
  EXPECT_EQ(saw->name(), "Saw A");
  EXPECT_EQ(saw->position(), vec3(0, 0, 10));
  Object* left = saw->find_child("Left");
  Object* tip = saw->find_child("Left/Tip");
  Object* right = saw->find_child("Blade");
  ASSERT_TRUE(left && tip && right);
  EXPECT_TRUE(saw->find_child("Left/Extra")) << "an instance can get children of its own";
  EXPECT_EQ(left->local_position(), vec3(-1, 0, 0));
  EXPECT_EQ(left->get<Mover>()->maxSpeed, 5.0f);
  EXPECT_EQ(left->get<Mover>()->lane, 1) << "fields the override leaves out keep the template's";
  EXPECT_EQ(tip->get<Mover>()->maxSpeed, 9.0f);
  EXPECT_EQ(tip->get<Mover>()->lane, 3);
  EXPECT_FALSE(tip->get<Mover>()->enabled());
  EXPECT_EQ(right->get<Mover>()->maxSpeed, 1.0f);
  EXPECT_EQ(right->get<Hooked>()->label, "blade");
  Linker* l = saw->get<Linker>();
  EXPECT_EQ(l->child.get(), tip) << "remapped through both copies";
  EXPECT_EQ(l->sibling.get(), left->get<Mover>());
  // The second instance is a separate copy, so the list must hold this Blade and not the template
  // it came from.
  EXPECT_EQ(l->objects, (std::vector<Ref<Object>>{right}));
  EXPECT_EQ(library->get("parts/blade")->get<Mover>()->maxSpeed, 1.0f)
      << "templates are not changed by overrides";
  // The values are 5 and 9 in the scene, yet the templates still hold 1 and 2: overrides are
  // written to the copies.
  EXPECT_EQ(library->get("saw")->find_child("Left/Tip")->get<Mover>()->maxSpeed, 2.0f);
  // The label and isClone were set by the scene's overrides and already show in the create line,
  // so overrides are in place before the first hook. Each Hooked appears once although it was
  // copied twice, because the copies inside templates run no hooks.
  EXPECT_EQ(journal.lines, (Lines{"left.create isClone=1 awakeIsDone=0", "left.enable",
                                  "blade.create isClone=0 awakeIsDone=0", "blade.enable"}));
}

// A scene can have several roots, so its references start with the name of a root, as in
// "#Canvas/GameScreen/Restart"; in a template they start below the single root. The %s is filled
// in by menu().
const char* kMenu = R"({"objects": [
  {"name": "Canvas", "components": [{"type": "Hooked", "label": "canvas"}],
   "children": [{"name": "GameScreen", "children": [{"name": "Restart", "components": [{"type": "Mover"}]}]}]},
  {"name": "Manager", "components": [{"type": "Linker", "child": "#Canvas/GameScreen/Restart",
    "sibling": "#Canvas/GameScreen/Restart:Mover", "outside": "%s", "any": "tpl:saw:Mover"}]}
]})";

// Only the first %s is replaced, and one must be there: without it find returns npos and replace
// throws std::out_of_range.
std::string menu(const std::string& outside) {
  std::string s = kMenu;
  s.replace(s.find("%s"), 2, outside);
  return s;
}

// A scene is loaded whole or not at all. One misspelt reference in the second object must also
// undo the first, and no hook may have run by then.
TEST_F(Content, SceneWithOneBadReferenceLeavesTheWorldUnchanged) {
  tpl("saw", R"({"name": "Saw", "components": [{"type": "Mover"}]})");
  // The template is loaded before the counts are taken, so that loading it for the scene cannot
  // change them.
  ASSERT_NE(library->get("saw"), nullptr);
  const size_t objects = world.object_count();
  const size_t components = world.component_count();
  const std::string bad = write("scenes/bad.json", menu("#Canvas/GameScreen/Restrat"));
  std::vector<DataError> errors;
  EXPECT_FALSE(load_scene_file(world, *library, bad, &errors));
  EXPECT_EQ(
      errors,
      (std::vector<DataError>{{bad, "/objects/1/components/0/outside",
                               "'#Canvas/GameScreen/Restrat' names no object in this file"}}));
  EXPECT_EQ(world.object_count(), objects);
  EXPECT_EQ(world.component_count(), components);
  EXPECT_TRUE(world.roots().empty());
  EXPECT_TRUE(journal.lines.empty());

  const std::string good = write("scenes/good.json", menu("#Canvas"));
  // load_scene_file gets the same list again, so the error of the failed attempt is cleared first.
  errors.clear();
  ASSERT_TRUE(load_scene_file(world, *library, good, &errors));
  const std::vector<Object*> roots = world.roots();
  ASSERT_EQ(roots.size(), 2u);
  EXPECT_EQ(roots[0]->name(), "Canvas");
  EXPECT_EQ(roots[1]->name(), "Manager");
  Linker* l = roots[1]->get<Linker>();
  Object* restart = roots[0]->find_child("GameScreen/Restart");
  EXPECT_EQ(l->child.get(), restart);
  EXPECT_EQ(l->sibling.get(), restart->get<Mover>());
  EXPECT_EQ(l->outside.get(), roots[0]);
  EXPECT_EQ(l->any.get(), library->get("saw")->get<Mover>());
  EXPECT_EQ(journal.lines, (Lines{"canvas.create isClone=0 awakeIsDone=0", "canvas.enable"}));
  // The saw template has a Mover as well, but the search has to return the one in the scene.
  EXPECT_EQ(world.find_first<Mover>(), restart->get<Mover>());
}

// The scene's own errors come first, then those of the templates it caused to load. The failed
// template thus appears twice: at the instance that asked for it and at the fault in its own file.
TEST_F(Content, SceneErrorsIncludeTheTemplatesItLoaded) {
  const std::string t =
      tpl("spikes", R"({"name": "Spikes", "components": [{"type": "Mover", "maxSpeed": true}]})");
  const std::string scene =
      write("scenes/s.json", R"({"objects": [{"instance": "spikes"}], "extra": 1})");
  std::vector<DataError> errors;
  EXPECT_FALSE(load_scene_file(world, *library, scene, &errors));
  EXPECT_EQ(errors,
            (std::vector<DataError>{
                {scene, "/extra", "unknown key 'extra' in a scene"},
                {scene, "/objects/0/instance", "template 'spikes' has errors (see " + t + ")"},
                {t, "/components/0/maxSpeed", "expected a number, got a boolean"},
            }));

  // The three texts have a wrong type for "objects", no object at the top, and no "objects" key.
  // Each is written over the same file and must give one error.
  for (const char* text : {R"({"objects": 3})", R"([])", R"({})"}) {
    const std::string p = write("scenes/odd.json", text);
    errors = check_scene_file(world, *library, p);
    ASSERT_EQ(errors.size(), 1u) << text;
    EXPECT_EQ(errors[0].file, p);
  }
  // The loop left the errors of its last text in this list; they would spoil the count below.
  errors.clear();
  EXPECT_FALSE(load_scene_file(world, *library, (root / "scenes/none.json").string(), &errors));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].message, "cannot read the file");
}

// Checking builds enough to resolve the references, including the one to the saw template, yet
// leaves no roots and runs no hooks.
TEST_F(Content, CheckingASceneNeverTouchesTheWorld) {
  tpl("saw", R"({"name": "Saw", "components": [{"type": "Mover"}]})");
  const std::string good = write("scenes/good.json", menu("#Canvas"));
  EXPECT_TRUE(check_scene_file(world, *library, good).empty());
  EXPECT_TRUE(world.roots().empty());
  EXPECT_TRUE(journal.lines.empty());
}

TEST_F(Content, SceneBuilderLoadsByBuildIndexAndReportsErrors) {
  tpl("saw", R"({"name": "Saw", "components": [{"type": "Mover"}]})");
  std::vector<DataError> reported;
  // The builder reads the file when the scene is loaded and not here. The callback holds a
  // reference to a local list, so scene 1 must not be loaded after this test has ended.
  world.register_scene(1, "game",
                       scene_builder(*library, write("scenes/game.json", menu("#Canvas")),
                                     [&](const DataError& e) { reported.push_back(e); }));
  const std::string bad = write("scenes/shop.json", menu("#Nowhere"));
  // No callback is given here, so the errors of this scene are expected in the log.
  world.register_scene(2, "shop", scene_builder(*library, bad));
  world.boot(1);
  EXPECT_TRUE(reported.empty());
  ASSERT_EQ(world.roots().size(), 2u);

  world.load_scene(1);
  world.frame(1.0f / 60.0f);
  // The count stays at 2 and does not become 4, so the old roots are gone once the new ones are
  // there.
  EXPECT_EQ(world.roots().size(), 2u) << "a reload builds the scene afresh";
  EXPECT_NE(library->get("saw"), nullptr) << "templates survive scene loads";

  // Has to exist before the scene is loaded in order to catch what is logged.
  LogCapture log;
  world.load_scene(2);
  world.frame(1.0f / 60.0f);
  // The previous scene has been removed and the broken one adds nothing, so the world ends up with
  // no roots at all.
  EXPECT_TRUE(world.roots().empty());
  EXPECT_TRUE(log.contains(
      LogLevel::Error,
      bad + ":/objects/1/components/0/outside: '#Nowhere' names no object in this file"));
}

// One broken file does not stop the others from loading, and one bad component does not hide the
// next: both errors in bad.json are reported. Files that are not .json are passed over.
TEST_F(Content, LoadAllReportsEveryBrokenTemplate) {
  tpl("obstacles/saw", kSaw);
  const std::string bad =
      tpl("obstacles/bad",
          R"({"name": "Bad", "components": [{"type": "Nope"}, {"type": "Mover", "lane": "x"}]})");
  write("templates/readme.txt", "not a template");
  EXPECT_FALSE(library->load_all());
  EXPECT_EQ(library->loaded(), Lines{"obstacles/saw"});
  EXPECT_EQ(library->errors(), (std::vector<DataError>{
                                   {bad, "/components/0/type", "unknown component type 'Nope'"},
                                   {bad, "/components/1/lane", "expected an integer, got a string"},
                               }));

  // A missing folder counts as a failure with an error of its own, not as an empty library.
  TemplateLibrary elsewhere(world, types, (root / "nothing").string());
  EXPECT_FALSE(elsewhere.load_all());
  ASSERT_EQ(elsewhere.errors().size(), 1u);
  EXPECT_EQ(elsewhere.errors()[0].message, "no templates folder");
}

// A loader for names under "kits/": files content/kits/<name>.txt with one line "name maxSpeed
// child-template", built into a tree whose Mover fields and child instance go through EntryBuilder.
TEST_F(Content, LoaderHookBuildsNamesUnderItsPrefix) {
  tpl("parts/blade", R"({"name": "Blade", "components": [{"type": "Mover"}]})");
  tpl("kits/plain", R"({"name": "Plain object file"})");
  int calls = 0;
  // The name already contains "kits/", so kits/fast becomes kits/fast.txt directly under the
  // content folder and not under templates.
  auto kit_path = [this](std::string_view name) {
    return (root / (std::string(name) + ".txt")).string();
  };
  library->set_loader(
      "kits/",
      [&](TemplateLibrary& lib, std::string_view name, std::vector<DataError>& errors) -> Object* {
        ++calls;
        std::ifstream in(kit_path(name));
        // Returning null without adding an error tells the library that there is no such template;
        // it then writes the "unknown template" error itself.
        if (!in) return nullptr;
        std::string label, child;
        // Read as JSON to keep its type: 7 is a number, while "x" stays a string and is refused
        // later by the field reader, with its path.
        Json speed;
        in >> label >> speed >> child;
        EntryBuilder build(lib, kit_path(name), errors);
        Object* kit = lib.world().create_asset(label);
        const Json fields = {{"maxSpeed", speed}, {"note", "the loader's own key"}};
        // "/speed" is put in front of the paths of these fields, which gives "/speed/maxSpeed" in
        // an error. The keys in the last argument belong to the loader and are not reported as
        // unknown fields.
        build.add_fields(*kit->add<Mover>(), fields, "/speed", {"note"});
        const Json entry = {{"instance", child}, {"name", "Part"}};
        build.entry(entry, "/child", kit);
        // The references are set up after the child has been added and the fields are read last,
        // so a field could name any object of the finished tree.
        FileRefs refs({kit}, false, &lib);
        build.read_fields(refs);
        // The tree is returned even when errors were added. The library goes by the errors, so
        // kits/slow still comes out as null.
        return kit;
      },
      kit_path);
  write("kits/fast.txt", "Fast 7 parts/blade");
  write("kits/slow.txt", "Slow \"x\" parts/blade");
  write("kits/odd.txt", "Odd 1 parts/nope");

  Object* fast = library->get("kits/fast");
  ASSERT_NE(fast, nullptr) << (library->errors().empty() ? "" : to_string(library->errors()[0]));
  EXPECT_TRUE(fast->is_asset());
  EXPECT_EQ(fast->name(), "Fast");
  EXPECT_EQ(fast->get<Mover>()->maxSpeed, 7.0f);
  ASSERT_NE(fast->find_child("Part"), nullptr);
  EXPECT_NE(fast->find_child("Part")->get<Mover>(), nullptr);
  EXPECT_EQ(library->get("kits/fast"), fast);
  EXPECT_EQ(library->name_of(fast), "kits/fast");
  // Counts the builds after two requests for the same name; the second was served from the
  // library.
  EXPECT_EQ(calls, 1) << "built once, like any template";

  // Names under the prefix also work in "tpl:" references, for the object and for a component on
  // it.
  const std::string scene = write("scenes/s.json", R"({"objects": [{"name": "A", "components": [
      {"type": "Linker", "outside": "tpl:kits/fast", "sibling": "tpl:kits/fast:Mover"}]}]})");
  EXPECT_TRUE(check_scene_file(world, *library, scene).empty());

  EXPECT_EQ(library->get("kits/slow"), nullptr);
  EXPECT_EQ(library->get("kits/odd"), nullptr);
  EXPECT_EQ(library->get("kits/none"), nullptr);
  // Covers a value of the wrong type, an instance of a template that does not exist, and a kit
  // without a file. The list holds just these three, so nothing before them left an error.
  EXPECT_EQ(library->errors(),
            (std::vector<DataError>{
                {kit_path("kits/slow"), "/speed/maxSpeed", "expected a number, got a string"},
                {kit_path("kits/odd"), "/child/instance",
                 "unknown template 'parts/nope' (no file " + library->path_of("parts/nope") + ")"},
                {kit_path("kits/none"), "",
                 "unknown template 'kits/none' (no file " + kit_path("kits/none") + ")"},
            }));

  // load_all hands the files under the prefix to the loader: templates/kits/plain.json is not a
  // kit.
  TemplateLibrary fresh(world, types, root.string());
  // This loader finds nothing and gives no path function, so the error falls back to the usual
  // path under templates. kits/plain.json would load as an ordinary template, which is why its
  // failure proves that the loader was asked.
  fresh.set_loader("kits/",
                   [](TemplateLibrary&, std::string_view, std::vector<DataError>&) -> Object* {
                     return nullptr;
                   });
  EXPECT_FALSE(fresh.load_all());
  EXPECT_EQ(fresh.loaded(), Lines{"parts/blade"});
  ASSERT_EQ(fresh.errors().size(), 1u);
  EXPECT_EQ(fresh.errors()[0].message,
            "unknown template 'kits/plain' (no file " + fresh.path_of("kits/plain") + ")");
}

// Holds three mistakes in one field list: a name used twice, a name that the component entry needs
// for itself, and a default of 9 that is no value of the enum. The list of waypoints is sound and
// must give no error.
class BadFields : public Component {
  ENG_COMPONENT(BadFields)
 public:
  float speed = 0.0f;
  int type = 0;
  Mode mode = static_cast<Mode>(9);
  std::vector<Waypoint> path;
  void fields(FieldVisitor& v) override {
    v.field("speed", speed);
    v.field("speed", speed);
    v.field("type", type);
    v.field("mode", mode);
    v.field("path", path);
  }
};

// Has no fields; it exists to be registered under a name other than the one it reports.
class Misnamed : public Component {
  ENG_COMPONENT(Misnamed)
};

TEST(ComponentTypes, ChecksCatchFieldListsNoFileCouldUse) {
  TypeRegistry types;
  register_test_types(types);
  // The types used by the other tests must pass, so the errors further down come from the two
  // types added there.
  EXPECT_TRUE(find_component_type_errors(types).empty());
  EXPECT_EQ(types.names(), (Lines{"Hooked", "Kinds", "Linker", "Mover"}));
  EXPECT_TRUE(types.contains("Mover"));
  EXPECT_EQ(types.create("Nope"), nullptr);
  EXPECT_STREQ(types.create("Linker")->type_name(), "Linker");

  types.add<BadFields>();
  // Registering with a name and a factory makes the mismatch possible. A file would say "Renamed"
  // while the component calls itself "Misnamed".
  types.add("Renamed", [] { return std::unique_ptr<Component>(std::make_unique<Misnamed>()); });
  const std::vector<DataError> errors = find_component_type_errors(types);
  // Here the type takes the place of the file name. The default of mode is found by writing it out
  // and reading it back, so a default that no file could hold is caught without any file.
  EXPECT_EQ(
      errors,
      (std::vector<DataError>{
          {"component type BadFields", "/speed", "field 'speed' is listed twice"},
          {"component type BadFields", "/type",
           "field 'type' clashes with the component's own \"type\" key"},
          {"component type BadFields", "/mode",
           "its default value does not read back: unknown enum value 9 (expected one of: Walk, "
           "Run, Fly)"},
          {"component type Renamed", "", "registered as 'Renamed' but reports the type 'Misnamed'"},
      }));
}

}  // namespace
}  // namespace eng::test
