// Shared by the fuzz targets whose loaders read files from a content folder: a scratch content
// folder that is the shipped one (every entry a link to content/) except for the file each input is
// written to, so what the input names (other templates, pieces, materials, meshes) resolves as in
// the game.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/log.h"
#include "engine/data/type_registry.h"
#include "engine/mesh/material.h"
#include "engine/mesh/mesh_file.h"
#include "game/race/GameSetup.h"

namespace fuzz {

class ScratchContent {
 public:
  // `own_dirs` are made as real folders (their shipped entries linked one by one) so an input file
  // can be written inside them.
  explicit ScratchContent(std::initializer_list<const char*> own_dirs) {
    namespace fs = std::filesystem;
    const fs::path shipped = fs::path(HOLDRUN_SOURCE_DIR) / "content";
    root_ = fs::temp_directory_path() / ("holdrun_fuzz_" + std::to_string(getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_);
    for (const fs::directory_entry& e : fs::directory_iterator(shipped)) {
      const std::string name = e.path().filename().string();
      bool own = false;
      for (const char* d : own_dirs) own = own || name == d;
      if (!own) {
        fs::create_directory_symlink(e.path(), root_ / name);
        continue;
      }
      fs::create_directories(root_ / name);
      for (const fs::directory_entry& inner : fs::directory_iterator(e.path()))
        fs::create_symlink(inner.path(), root_ / name / inner.path().filename());
    }
    // A scratch folder left behind by a crash is removed by the next run with the same pid, and
    // this one at exit.
    static std::string cleanup;
    cleanup = root_.string();
    std::atexit([] { std::filesystem::remove_all(cleanup); });
  }

  std::string root() const { return root_.string(); }

  // Writes the input to `relative` (under the content folder), replacing what was there.
  std::string write(const std::string& relative, const uint8_t* data, size_t size) const {
    const std::string path = (root_ / relative).string();
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    if (size && std::fwrite(data, 1, size, f) != size) std::abort();
    std::fclose(f);
    return path;
  }

 private:
  std::filesystem::path root_;
};

// A scratch content folder, the game's component types and the material and mesh libraries
// pointed at that folder: what a target that loads game files sets up once.
struct GameContent {
  explicit GameContent(std::initializer_list<const char*> own_dirs) : content(own_dirs) {
    eng::set_log_to_stderr(false);
    RegisterGameTypes(types);
    eng::materials().set_content_root(content.root());
    eng::meshes().set_content_root(content.root());
  }
  ScratchContent content;
  eng::TypeRegistry types;
};

}  // namespace fuzz
