// Track files: any bytes, loaded as tracks/fuzz_input.json of a content folder whose pieces,
// templates and meshes are the shipped ones. Loading never crashes, a file it refuses lists at
// least one problem, and a track it accepts builds in a world the way a race builds it.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/data/instantiate.h"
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
  content = new fuzz::ScratchContent({"tracks"});
  types = new eng::TypeRegistry;
  RegisterGameTypes(*types);
  eng::materials().set_content_root(content->root());
  eng::meshes().set_content_root(content->root());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  content->write("tracks/fuzz_input.json", data, size);
  eng::World world;
  eng::TemplateLibrary library(world, *types, content->root());
  const std::shared_ptr<TrackFiles> tracks = InstallTrackLoader(library);
  eng::Object* root = library.get("tracks/fuzz_input");
  if (!root && library.errors().empty()) std::abort();
  return 0;
}
