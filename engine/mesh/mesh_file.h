// Mesh files and the library that loads them by name. Content generators (tools/generators) write
// meshes with write_mesh_file; MeshFilter and SkinnedMeshRenderer name them in templates
// ("runner/body") and resolve the name through meshes() at creation. A mesh is loaded once and
// shared by everything that names it: copy it (std::make_shared<Mesh>(*m)) before changing it.
//
// The format is little-endian binary, version 1:
//
//   "HRMS"                      4 bytes, the magic
//   u32 version                 1
//   u32 vertex count            V
//   u32 streams                 bit 0 normals, 1 tangents, 2 uv, 3 uv2, 4 colours, 5 bone weights
//   u32 sub-mesh count          S
//   u32 sub-mesh material count M (entries of Mesh::submesh_materials)
//   u32 bind pose count         B
//   f32 x 6                     bounds centre, bounds extents
//   f32 x 3V                    positions, then each stream present, in bit order:
//                               normals 3V, tangents 4V, uv 2V, uv2 2V, colours 4V (r, g, b, a),
//                               bone weights V x (u16 index x 4, f32 weight x 4)
//   S x (u32 n, u32 x n)        each sub-mesh's triangle indices
//   i32 x M                     sub-mesh material slots
//   f32 x 16B                   bind poses, column by column
//
// Reading checks everything it can see: the magic, the version, that the file holds exactly what
// its counts promise, finite bounds and positions, triangle indices below V and in whole
// triangles, bone indices below B, finite non-negative weights. A file that fails any of it gives
// no mesh.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/data/data_error.h"
#include "engine/mesh/mesh.h"

namespace eng {

inline constexpr uint32_t mesh_file_version = 1;

// The file's bytes for a mesh (its name is not stored: a mesh file is named by its path).
std::vector<uint8_t> encode_mesh(const Mesh& mesh);
// Fills `out` (its name untouched) from a file's bytes; false with the reason in `error` (and
// `out` cleared) when the bytes are not a valid mesh file of a version this build reads.
bool decode_mesh(const uint8_t* data, size_t size, Mesh& out, std::string& error);
// Writes the file, making its directory when missing. The bytes go to a temporary file that is
// then renamed, so a reader never sees half a mesh. False with a message naming the path.
bool write_mesh_file(const Mesh& mesh, const std::string& path, std::string* error = nullptr);
// Reads one file; false with a message naming the path.
bool read_mesh_file(const std::string& path, Mesh& out, std::string& error);

// Meshes by name from content_root/generated/meshes/<name>.mesh, each loaded once on first use
// and named by the name asked for. A missing or bad file gives no mesh: get returns null and the
// problem, naming the file, is logged as an error and listed in errors(), once. Used from the main
// thread only.
class MeshLibrary {
 public:
  MeshLibrary() = default;
  explicit MeshLibrary(std::string content_root) : root_(std::move(content_root)) {}

  // Forgets every loaded mesh and error: names load again from the new root.
  void set_content_root(std::string content_root);
  const std::string& content_root() const { return root_; }

  // The mesh, or null when there is no such file or it is not a valid mesh file.
  std::shared_ptr<Mesh> get(std::string_view name);
  // Makes a mesh known under its name without a file (tests, meshes built in code); it replaces
  // any loaded one of that name.
  void add(std::shared_ptr<Mesh> mesh);
  bool contains(std::string_view name) { return get(name) != nullptr; }
  std::string path_of(std::string_view name) const;

  const std::vector<DataError>& errors() const { return errors_; }
  void clear();

 private:
  std::string root_;
  // A null entry remembers a name that failed, so it is reported once.
  std::map<std::string, std::shared_ptr<Mesh>, std::less<>> loaded_;
  std::vector<DataError> errors_;
};

// The process-wide library that filters and skinned renderers resolve their mesh names through.
// Its content root starts empty (paths relative to the working directory) until the app or a test
// sets it.
MeshLibrary& meshes();

}  // namespace eng
