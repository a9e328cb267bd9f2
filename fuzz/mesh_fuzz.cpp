// Mesh files: any bytes, decoded as a .mesh file. Decoding never crashes and always says why it
// refuses; a mesh it accepts encodes to bytes that decode again to a mesh with the same encoding.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/mesh/mesh_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  eng::Mesh mesh;
  std::string error;
  if (!eng::decode_mesh(data, size, mesh, error)) {
    if (error.empty()) std::abort();
    return 0;
  }
  const std::vector<uint8_t> bytes = eng::encode_mesh(mesh);
  eng::Mesh again;
  if (!eng::decode_mesh(bytes.data(), bytes.size(), again, error)) std::abort();
  if (eng::encode_mesh(again) != bytes) std::abort();
  return 0;
}
