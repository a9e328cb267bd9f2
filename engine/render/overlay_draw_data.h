// What an overlay drawn over the whole frame hands the renderer: indexed triangles in the pixels
// of the screen it laid out on (origin at the top left, y down), each with a texture coordinate
// and a colour, drawn in command order, each command clipped to its rectangle. The developer
// panel (engine/devui) fills one per frame; the renderer draws it last, over the UI (renderer.h),
// scaled to the target when the target is another size (a screenshot of a phone's layout).
//
// Textures are pictures the overlay owns (its font atlas): a command names one by id, and the
// renderer uploads a picture again only when its revision changes.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/math/math.h"

namespace eng {

struct OverlayVertex {
  vec2 position{0.0f};  // screen pixels from the top left
  vec2 uv{0.0f};
  uint32_t color = 0xffffffffu;  // RGBA8, red in the lowest byte
};

struct OverlayCommand {
  // The clip rectangle in screen pixels from the top left: x0, y0, x1, y1.
  vec4 clip{0.0f};
  uint64_t texture = 0;  // an OverlayImage id; 0 draws untextured (white)
  uint32_t first_index = 0;
  uint32_t index_count = 0;
};

struct OverlayImage {
  uint64_t id = 0;
  int width = 0;
  int height = 0;
  // Bumped whenever the pixels change.
  uint64_t revision = 0;
  // width * height RGBA bytes, top row first.
  std::shared_ptr<const std::vector<uint8_t>> rgba;
};

struct OverlayDrawData {
  // The screen the overlay laid out on, in pixels.
  vec2 display_size{0.0f};
  std::vector<OverlayVertex> vertices;
  // Into vertices, three per triangle.
  std::vector<uint32_t> indices;
  std::vector<OverlayCommand> commands;
  std::vector<OverlayImage> images;

  bool empty() const { return commands.empty(); }
  void clear() {
    vertices.clear();
    indices.clear();
    commands.clear();
  }
};

}  // namespace eng
