// Headless frames: a fixed virtual screen and a fixed frame time.
#include "engine/platform/backends/headless/headless_backend.h"

#include "engine/core/world.h"
#include "engine/platform/services.h"

namespace eng {

bool HeadlessBackend::open(const BackendConfig& config, std::string* error) {
  if (config.screen_width <= 0 || config.screen_height <= 0) {
    if (error) *error = "the headless screen needs a positive width and height";
    return false;
  }
  width_ = config.screen_width;
  height_ = config.screen_height;
  return true;
}

void HeadlessBackend::pump(World& world) {
  world.input().set_screen_size(width_, height_);
  update_services(kHeadlessFrameTime);
}

}  // namespace eng
