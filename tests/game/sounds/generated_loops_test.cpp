// Every generated obstacle template names a loop sound the sound generator writes, so each kind is
// heard in a race rather than silently missing. Both generators run into a folder of this test's
// own.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/data/templates.h"
#include "engine/data/type_registry.h"
#include "engine/mesh/material.h"
#include "engine/mesh/mesh_file.h"
#include "engine/platform/audio_files.h"
#include "engine/platform/backends/headless/headless_audio.h"
#include "engine/platform/services.h"
#include "game/obstacles/ObstacleScript.h"
#include "game/race/GameSetup.h"
#include "game/settings/GameSounds.h"

namespace {

namespace fs = std::filesystem;

const std::string kSourceContent = std::string(HOLDRUN_SOURCE_DIR) + "/content";

// The command goes through the shell, which is why callers put quotes around every path. Normal
// output is dropped, error output still shows, and only exit status 0 counts as success.
bool RunTool(const std::string& cmd) { return std::system((cmd + " > /dev/null").c_str()) == 0; }

TEST(GeneratedLoops, EveryObstacleKindLoopsItsOwnGeneratedSound) {
  // The process id keeps test runs at the same time out of each other's folder, and whatever an
  // earlier run left under the same name is cleared first.
  const fs::path root =
      fs::temp_directory_path() / ("holdrun_sound_loops_" + std::to_string(getpid()));
  fs::remove_all(root);
  const fs::path generated = root / "generated";
  ASSERT_TRUE(RunTool(std::string("\"") + OBSTACLE_GEN + "\" \"" + kSourceContent + "\" \"" +
                      generated.string() + "\""));
  ASSERT_TRUE(
      RunTool(std::string("\"") + SOUND_GEN + "\" \"" + (generated / "sounds").string() + "\""));

  // Declared before the scope that points to it, so it is destroyed after it.
  eng::HeadlessAudio audio;
  eng::ServicesScope scope{eng::Services{nullptr, nullptr, nullptr, &audio}};
  std::vector<std::string> errors;
  EXPECT_GT(eng::load_sound_directory(audio, (generated / "sounds").string(), &errors), 0);
  EXPECT_TRUE(errors.empty());

  // Meshes are looked up from this test's folder and materials from the source content. Both roots
  // are shared by the whole process, so they are emptied again at the end.
  eng::meshes().set_content_root(root.string());
  eng::materials().set_content_root(kSourceContent);
  eng::World world;
  eng::TypeRegistry types;
  RegisterGameTypes(types);
  eng::TemplateLibrary library(world, types, generated.string());
  // Four kinds at four speeds make 16 templates. The speed changes the template's name but not its
  // sound: obstacles/saw and obstacles/saw_fast both name saw_loop.
  for (const std::string kind : {"saw", "low_blade", "pendulum", "press"})
    for (const char* speed : {"", "_slow", "_quick", "_fast"}) {
      const std::string name = "obstacles/" + kind + speed;
      SCOPED_TRACE(name);
      eng::Object* tpl = library.get(name);
      ASSERT_NE(tpl, nullptr);
      const std::vector<ObstacleScript*> scripts = tpl->get_all_in_children<ObstacleScript>(true);
      ASSERT_EQ(scripts.size(), 1u);
      EXPECT_EQ(scripts[0]->loopSound, kind + "_loop");
      EXPECT_TRUE(audio.find_sound(scripts[0]->loopSound));
    }
  // The library gathers its errors as it loads, so they are reported once all templates have been
  // asked for, each as its own failure.
  for (const eng::DataError& e : library.errors()) ADD_FAILURE() << to_string(e);
  eng::meshes().set_content_root("");
  eng::materials().set_content_root("");
  fs::remove_all(root);
}

}  // namespace
