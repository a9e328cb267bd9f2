// Headless frames: a fixed virtual screen, a fixed frame time and a clock that follows the frames.
#include "engine/platform/backends/headless/headless_backend.h"

#include "engine/core/world.h"
#include "engine/platform/services.h"

namespace eng {

std::uint32_t HeadlessBackend::start_tick_ms(std::uint32_t seed) {
  // One splitmix64 step: every bit of the seed moves about half the bits of the result.
  std::uint64_t z = static_cast<std::uint64_t>(seed) + 0x9e3779b97f4a7c15ull;
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
  return static_cast<std::uint32_t>(z ^ (z >> 31));
}

HeadlessBackend::HeadlessBackend(std::uint32_t seed)
    : clock_(ManualClock::kDefaultStart, start_tick_ms(seed)) {}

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
