// File output shared by the content generators: whole files written through a
// temporary and renamed into place, so a build that stops half-way never
// leaves a cut-off file for the game to read.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/mesh/mesh.h"
#include "engine/mesh/mesh_file.h"

namespace gen_io {

inline bool write_text(const std::filesystem::path& path, const std::string& text) {
  std::error_code ec;
  std::filesystem::create_directories(path.parent_path(), ec);
  const std::filesystem::path temp =
      path.string() + ".tmp" + std::to_string(static_cast<long>(::getpid()));
  {
    std::ofstream f(temp, std::ios::binary | std::ios::trunc);
    f << text;
    if (!f) return false;
  }
  std::filesystem::rename(temp, path, ec);
  return !ec;
}

// Writes each mesh to <out_dir>/meshes/<its name>.mesh, in order. At the first that cannot be
// written it prints why on stderr after the generator's name `program` and returns false.
inline bool write_meshes(const char* program, const std::filesystem::path& out_dir,
                         const std::vector<eng::Mesh>& meshes) {
  for (const eng::Mesh& m : meshes) {
    std::string error;
    if (!eng::write_mesh_file(m, (out_dir / "meshes" / (m.name + ".mesh")).string(), &error)) {
      std::fprintf(stderr, "%s: %s\n", program, error.c_str());
      return false;
    }
  }
  return true;
}

}  // namespace gen_io
