// Template files: any bytes, loaded as one template file of a content folder whose other files are
// the shipped ones, so instances of and references to shipped templates resolve. Loading never
// crashes; a file it refuses lists at least one problem naming it.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/data/templates.h"
#include "engine/data/type_registry.h"
#include "engine/mesh/material.h"
#include "engine/mesh/mesh_file.h"
#include "fuzz/fuzz_content.h"
#include "game/race/GameSetup.h"
#include "game/track/TrackFile.h"

namespace {

fuzz::ScratchContent* content = nullptr;
eng::TypeRegistry* types = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  eng::set_log_to_stderr(false);
  content = new fuzz::ScratchContent({"templates"});
  types = new eng::TypeRegistry;
  RegisterGameTypes(*types);
  eng::materials().set_content_root(content->root());
  eng::meshes().set_content_root(content->root());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = content->write("templates/fuzz_input.json", data, size);
  eng::World world;
  eng::TemplateLibrary library(world, *types, content->root());
  const std::shared_ptr<TrackFiles> tracks = InstallTrackLoader(library);
  eng::Object* root = library.get("fuzz_input");
  bool named = false;
  for (const eng::DataError& e : library.errors()) named = named || e.file == path;
  if (!root && !named) std::abort();
  return 0;
}
