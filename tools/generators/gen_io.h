// File output shared by the content generators: whole files written through a
// temporary and renamed into place, so a build that stops half-way never
// leaves a cut-off file for the game to read.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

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

}  // namespace gen_io
