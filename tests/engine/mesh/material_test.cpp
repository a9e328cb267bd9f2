// Materials, the material library's files and errors, renderer slots with shared materials and
// per-renderer instances, and the camera data.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/core/world.h"
#include "engine/data/type_registry.h"
#include "engine/mesh/mesh_renderer.h"
#include "engine/mesh/register.h"
#include "engine/render/camera.h"
#include "engine/render/register.h"

namespace eng::test {
namespace {

namespace fs = std::filesystem;

// Follows materials from a plain object, through JSON files loaded by name, to renderer slots,
// then checks type registration and camera selection. The file-based tests go through the
// process-wide library, which the MaterialFiles fixture points at a fresh directory before each
// test and resets afterwards. A test has to write its files before the first request for a name,
// because the library remembers both loaded materials and failures. Renderers that name the same
// material share one object until material() puts a private copy in the slot.
TEST(Material, PropertiesByNameWithDefaults) {
  Material m("track", "track");
  EXPECT_EQ(m.get_color("_ColorMain"), Color::white());
  EXPECT_EQ(m.get_float("_Transparency"), 0.0f);
  EXPECT_EQ(m.get_vector("_PlaneNormal"), vec4(0.0f));
  EXPECT_EQ(m.get_texture("_Texture"), "");
  // Runs after the getters above, so a getter that stored its default under the missing name would
  // fail here.
  EXPECT_FALSE(m.has_color("_ColorMain") || m.has_float("_Transparency") ||
               m.has_vector("_PlaneNormal") || m.has_texture("_Texture"));

  m.set_color("_ColorMain", Color(0.2f, 0.4f, 0.6f));
  m.set_float("_Transparency", 0.5f);
  m.set_vector("_PlaneNormal", {0, 1, 0, 0});
  m.set_texture("_Texture", "floor");
  // Setting a name again replaces the earlier value.
  m.set_color("_ColorMain", Color::red());
  EXPECT_EQ(m.get_color("_ColorMain"), Color::red());
  EXPECT_TRUE(m.has_color("_ColorMain"));
  EXPECT_FALSE(m.has_float("_ColorMain")) << "each kind has its own names";
  EXPECT_EQ(m.get_float("_Transparency"), 0.5f);
  EXPECT_EQ(m.get_vector("_PlaneNormal"), vec4(0, 1, 0, 0));
  EXPECT_EQ(m.get_texture("_Texture"), "floor");

  const std::shared_ptr<Material> c = m.clone("track copy");
  EXPECT_EQ(c->name, "track copy");
  EXPECT_EQ(c->shader, "track");
  EXPECT_EQ(c->get_color("_ColorMain"), Color::red());
  c->set_float("_Transparency", 1.0f);
  EXPECT_EQ(m.get_float("_Transparency"), 0.5f) << "a clone is independent";

  Material other("other");
  // Takes over the shader and the values but keeps the name, whereas clone takes a new name as its
  // argument.
  other.copy_properties_from(*c);
  EXPECT_EQ(other.name, "other");
  EXPECT_EQ(other.shader, "track");
  EXPECT_EQ(other.get_float("_Transparency"), 1.0f);
}

// A content root of its own with materials/ files, installed as the process-wide library's root.
class MaterialFiles : public ::testing::Test {
 protected:
  // Directory for one test, named from the process id and the test name so that test processes
  // running side by side do not delete each other's files.
  fs::path root;
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    root = fs::temp_directory_path() /
           ("holdrun_mesh_" + std::to_string(getpid()) + "_" + info->name());
    // Clears anything left by an earlier run that had the same process id.
    fs::remove_all(root);
    fs::create_directories(root / "materials");
    // Two tests load a material called track and one counts errors exactly, so they rely on a
    // change of root dropping what an earlier test loaded.
    materials().set_content_root(root.string());
  }
  void TearDown() override {
    // The library lets go of the directory before it is deleted.
    materials().set_content_root("");
    fs::remove_all(root);
  }
  // Writes into the materials directory that SetUp made and returns the full path, which the error
  // test compares with the file named in each error.
  std::string write(const std::string& name, const std::string& text) {
    const fs::path p = root / "materials" / (name + ".json");
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // library reads it.
    std::ofstream(p) << text;
    return p.string();
  }
};

TEST_F(MaterialFiles, LoadsOnceOnFirstUse) {
  // The text contains a // line, so the loader has to accept comments in its JSON.
  write("track", R"({
    // the track surface
    "shader": "track",
    "colors": {"_ColorMain": {"r": 1, "g": 0.5, "b": 0.25}, "_SpecColor": {"r": 0, "g": 0, "b": 0, "a": 0.5}},
    "floats": {"_Transparency": 0.4},
    "vectors": {"_LightPosVector": {"x": 0, "y": 10, "z": 0, "w": 1}},
    "textures": {"_Texture": "floor"}
  })");
  std::shared_ptr<Material> m = materials().get("track");
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->name, "track");
  EXPECT_EQ(m->shader, "track");
  // The file gives no alpha for this colour, and a missing alpha reads as 1.
  EXPECT_EQ(m->get_color("_ColorMain"), Color(1, 0.5f, 0.25f, 1));
  EXPECT_EQ(m->get_color("_SpecColor").a, 0.5f);
  EXPECT_EQ(m->get_float("_Transparency"), 0.4f);
  EXPECT_EQ(m->get_vector("_LightPosVector"), vec4(0, 10, 0, 1));
  EXPECT_EQ(m->get_texture("_Texture"), "floor");
  // With the file gone, a second read would fail, so the next get can only succeed from memory.
  fs::remove(root / "materials" / "track.json");
  EXPECT_EQ(materials().get("track"), m) << "the same shared material, not read again";
  EXPECT_TRUE(materials().errors().empty());
}

TEST_F(MaterialFiles, ErrorsNameTheFileAndTheKey) {
  // One file with two separate faults, a string where a number belongs and an unknown key. Both
  // must be reported, so loading cannot stop at the first.
  const std::string bad =
      write("bad", R"({"shader": "track", "floats": {"_Transparency": "half"}, "colour": {}})");
  const std::string broken = write("broken", R"({"shader": )");
  EXPECT_EQ(materials().get("bad"), nullptr);
  EXPECT_EQ(materials().get("broken"), nullptr);
  EXPECT_EQ(materials().get("missing"), nullptr);
  // A repeated request for a failed name returns null again without adding to the list.
  EXPECT_EQ(materials().get("bad"), nullptr);
  const std::vector<DataError>& e = materials().errors();
  // Two from bad, one from broken and one from missing. The indexes below follow the order of the
  // requests.
  ASSERT_EQ(e.size(), 4u) << "each failure is listed once";
  EXPECT_EQ(e[0].file, bad);
  EXPECT_EQ(e[0].json_path, "/floats/_Transparency");
  EXPECT_NE(e[0].message.find("number"), std::string::npos) << e[0].message;
  EXPECT_EQ(e[1].json_path, "/colour");
  EXPECT_NE(e[1].message.find("colour"), std::string::npos) << e[1].message;
  EXPECT_EQ(e[2].file, broken);
  // A missing file is reported under the path where it was expected.
  EXPECT_EQ(e[3].file, materials().path_of("missing"));
  EXPECT_NE(e[3].message.find("missing"), std::string::npos) << e[3].message;
}

TEST_F(MaterialFiles, RenderersShareMaterialsAndInstancesAreTheirOwn) {
  write("track", R"({"shader": "track", "colors": {"_ColorMain": {"r": 1, "g": 1, "b": 1}}})");
  write("side", R"({"shader": "track"})");
  World w;
  auto* a = w.create_object("A")->add<MeshRenderer>();
  auto* b = w.create_object("B")->add<MeshRenderer>();
  // Names resolve when the renderer is created, so set them on the way in: the second renderer
  // resolves on first use instead.
  a->material_names = {"track", "side", "nothing"};
  b->material_names = {"track"};
  // The unknown name still takes a slot, so slot numbers keep matching positions in
  // material_names.
  EXPECT_EQ(a->material_count(), 3u);
  EXPECT_EQ(a->shared_material(2), nullptr) << "an unknown name leaves its slot empty";
  EXPECT_EQ(a->material(2), nullptr);
  // An index past the last slot gives null, the same answer as an empty slot.
  EXPECT_EQ(a->material(7), nullptr);

  Material* shared = a->shared_material(0);
  ASSERT_NE(shared, nullptr);
  // Compares pointers: both renderers must hold the one object, not equal copies.
  EXPECT_EQ(b->shared_material(0), shared);
  shared->set_color("_ColorMain", Color::red());
  EXPECT_EQ(b->shared_material(0)->get_color("_ColorMain"), Color::red())
      << "shared edits reach every renderer";

  Material* inst = a->material(0);
  ASSERT_NE(inst, nullptr);
  EXPECT_EQ(inst->name, "track (Instance)");
  EXPECT_EQ(a->material(0), inst) << "made once per renderer and slot";
  EXPECT_EQ(a->shared_material(0), inst) << "the slot now draws with the instance";
  // Red, not the white in the file, shows that the instance copies the shared material as it
  // stands at the time of the call.
  EXPECT_EQ(inst->get_color("_ColorMain"), Color::red());
  inst->set_color("_ColorMain", Color::blue());
  EXPECT_EQ(shared->get_color("_ColorMain"), Color::red())
      << "instance edits stay on this renderer";
  EXPECT_EQ(b->shared_material(0)->get_color("_ColorMain"), Color::red());
  // Set after the copy was made, so the instance still reads the default of 0.
  shared->set_float("_Transparency", 0.3f);
  EXPECT_EQ(inst->get_float("_Transparency"), 0.0f)
      << "nor do later shared edits reach the instance";
  EXPECT_EQ(a->material(1)->name, "side (Instance)");

  // A new shared material for the slot: the next material() call copies that one.
  b->set_shared_material(0, inst->clone("custom"));
  EXPECT_EQ(b->shared_material(0)->name, "custom");
  // The suffix is added to the current shared material's name, so custom replaces the earlier
  // track (Instance) entirely.
  EXPECT_EQ(b->material(0)->name, "custom (Instance)");
  a->set_shared_material(0, materials().get("track"));
  EXPECT_EQ(a->material(0)->name, "track (Instance)");
  EXPECT_NE(a->material(0), inst);
  // This renderer had one slot; assigning slot 3 grows the list to four, and a null material still
  // counts as a slot.
  b->set_shared_material(3, nullptr);
  EXPECT_EQ(b->material_count(), 4u);
}

TEST(MeshTypes, RegisteredTypesHaveSoundFieldLists) {
  TypeRegistry types;
  register_mesh_types(types);
  // Both calls fill the same registry, and the names are looked up after both have run.
  register_render_types(types);
  for (const char* name : {"MeshFilter", "MeshRenderer", "Camera"})
    EXPECT_TRUE(types.contains(name)) << name;
  // Each problem becomes a failure of its own, so one run lists them all.
  for (const DataError& e : find_component_type_errors(types)) ADD_FAILURE() << to_string(e);
}

TEST(Camera, DefaultsAndTheMainCameraLookup) {
  World w;
  Camera defaults;
  EXPECT_EQ(defaults.field_of_view, 60.0f);
  EXPECT_EQ(defaults.near_clip, 0.3f);
  EXPECT_EQ(defaults.far_clip, 1000.0f);
  EXPECT_EQ(defaults.viewport, vec4(0, 0, 1, 1));
  // Layers 0 and 31 are the lowest and highest bits of a 32-bit mask.
  EXPECT_TRUE(defaults.draws_layer(0) && defaults.draws_layer(31));
  // Clears bit 12 alone; its neighbour 13 must still be drawn.
  defaults.culling_mask = ~(1 << 12);
  EXPECT_FALSE(defaults.draws_layer(12));
  EXPECT_TRUE(defaults.draws_layer(13));

  // The Camera above was built on its own and belongs to no object, so the world has none to find
  // yet.
  EXPECT_EQ(main_camera(w), nullptr);
  auto* ui = w.create_object("UI Camera")->add<Camera>();
  EXPECT_EQ(main_camera(w), ui) << "without a tagged camera, the first active one";
  Object* tagged_off = w.create_object("Old Main");
  tagged_off->set_tag("MainCamera");
  // Here the component is switched off, while the next object is itself inactive. Either state
  // rules a camera out, tag or no tag.
  tagged_off->add<Camera>()->set_enabled(false);
  Object* hidden = w.create_object("Hidden Main");
  hidden->set_tag("MainCamera");
  hidden->add<Camera>();
  hidden->set_active(false);
  EXPECT_EQ(main_camera(w), ui);
  Object* main = w.create_object("Main Camera");
  main->set_tag("MainCamera");
  auto* cam = main->add<Camera>();
  // The tagged camera wins although the untagged one was created first.
  EXPECT_EQ(main_camera(w), cam);
  // Takes out the last two usable cameras by the two different routes, component and object,
  // leaving none to return.
  ui->set_enabled(false);
  main->set_active(false);
  EXPECT_EQ(main_camera(w), nullptr);
}

}  // namespace
}  // namespace eng::test
