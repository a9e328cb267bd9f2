// Track files: any bytes, loaded as tracks/fuzz_input.json of a content folder whose pieces,
// templates and meshes are the shipped ones. Loading never crashes, and a file it refuses lists at
// least one problem.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/core/world.h"
#include "engine/data/templates.h"
#include "fuzz/fuzz_content.h"
#include "game/track/TrackFile.h"

namespace {

fuzz::GameContent* game = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  game = new fuzz::GameContent({"tracks"});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  game->content.write("tracks/fuzz_input.json", data, size);
  eng::World world;
  eng::TemplateLibrary library(world, game->types, game->content.root());
  const std::shared_ptr<TrackFiles> tracks = InstallTrackLoader(library);
  eng::Object* root = library.get("tracks/fuzz_input");
  if (!root && library.errors().empty()) std::abort();
  return 0;
}
