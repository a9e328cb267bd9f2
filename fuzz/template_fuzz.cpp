// Template files: any bytes, loaded as one template file of a content folder whose other files are
// the shipped ones, so instances of and references to shipped templates resolve. Loading never
// crashes; a file it refuses lists at least one problem naming it.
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
  game = new fuzz::GameContent({"templates"});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = game->content.write("templates/fuzz_input.json", data, size);
  eng::World world;
  eng::TemplateLibrary library(world, game->types, game->content.root());
  const std::shared_ptr<TrackFiles> tracks = InstallTrackLoader(library);
  eng::Object* root = library.get("fuzz_input");
  bool named = false;
  for (const eng::DataError& e : library.errors()) named = named || e.file == path;
  if (!root && !named) std::abort();
  return 0;
}
