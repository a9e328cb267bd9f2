// A scratch content folder per test with the few templates a track file needs (a profile, two
// camera presets, a finish object, an obstacle), the game's types, and a template library with the
// track loader installed.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/core/world.h"
#include "engine/data/templates.h"
#include "engine/data/type_registry.h"
#include "game/race/GameSetup.h"
#include "game/track/TrackFile.h"

namespace trackfile_test {

namespace fs = std::filesystem;

// The cross-section is flat at y 0 and 7 units wide, x from -3.5 to 3.5.
inline const char* kRoad = R"({"name": "road", "components": [
  {"type": "SplineMesh", "channels": [{"profile": [{"x": -3.5, "y": 0}, {"x": 3.5, "y": 0}], "uv_scale": 0.1}]},
  {"type": "MeshRenderer", "material_names": ["track"]}]})";
inline const char* kRace = R"({"name": "TargetCameraTr", "position": {"x": 0, "y": 6, "z": -9},
  "rotation": {"x": 20, "y": 0, "z": 0}, "components": [{"type": "Camera", "enabled": false, "field_of_view": 45}]})";
// Height, distance and field of view (50 against 45) differ from kRace, so a test can tell by
// value which preset was applied.
inline const char* kLow = R"({"name": "TargetCameraTr", "position": {"x": 0, "y": 3, "z": -7},
  "components": [{"type": "Camera", "enabled": false, "field_of_view": 50}]})";
inline const char* kFinish = R"({"name": "Finish", "components": [{"type": "SplinePositioner"}],
  "children": [{"name": "Finish Plate", "children": [{"name": "Normal"}, {"name": "Boss", "active": false}]},
               {"name": "Stairs", "active": false}]})";
inline const char* kPost = R"({"name": "Post", "components": [{"type": "ObstacleScript"}]})";

// Members are destroyed in reverse order, so files and library go before the types and world that
// the library was built with.
struct Content : ::testing::Test {
  fs::path root;
  eng::World world;
  eng::TypeRegistry types;
  std::unique_ptr<eng::TemplateLibrary> library;
  std::shared_ptr<TrackFiles> files;

  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The process id keeps test processes running at the same time apart: process 4711 running a
    // test Foo uses holdrun_trackfile_4711_Foo.
    root = fs::temp_directory_path() /
           ("holdrun_trackfile_" + std::to_string(getpid()) + "_" + info->name());
    // Clears what a killed run with the same id and test name may have left; a folder that does
    // not exist is no error.
    fs::remove_all(root);
    world.make_current();
    RegisterGameTypes(types);
    write("templates/track/profiles/road.json", kRoad);
    write("templates/track/cameras/race.json", kRace);
    write("templates/track/cameras/low.json", kLow);
    write("templates/track/finish.json", kFinish);
    write("templates/obstacles/post.json", kPost);
    library = std::make_unique<eng::TemplateLibrary>(world, types, root.string());
    files = InstallTrackLoader(*library);
  }
  // Runs even after a fatal assertion in the test body, and while library and world still exist.
  void TearDown() override { fs::remove_all(root); }

  // Creates missing parent folders and replaces a file already there. The temporary stream closes
  // at the end of its statement, so the text is written out before the full path is returned. rel
  // must be relative: joining an absolute path would drop root.
  std::string write(const std::string& rel, const std::string& text) {
    const fs::path p = root / rel;
    fs::create_directories(p.parent_path());
    std::ofstream(p) << text;
    return p.string();
  }
  std::string track(const std::string& name, const std::string& text) {
    return write("tracks/" + name + ".json", text);
  }
  std::string piece(const std::string& name, const std::string& text) {
    return write("templates/track/segments/" + name + ".json", text);
  }
  // One line per error in the library's order, each ending in a newline; an empty string means no
  // errors.
  std::string errors() const {
    std::string out;
    for (const eng::DataError& e : library->errors()) out += eng::to_string(e) + "\n";
    return out;
  }
};

}  // namespace trackfile_test
