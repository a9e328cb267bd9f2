// Draws an OverlayDrawData (overlay_draw_data.h) on OpenGL ES 3.0: one program, one vertex and
// one index buffer refilled each frame, a texture per overlay picture, alpha blending and the
// scissor for each command's clip. The FrameRenderer owns one and draws with it last.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "engine/render/draw_list.h"
#include "engine/render/overlay_draw_data.h"

namespace eng {

struct OverlayDrawStats {
  int draw_calls = 0;
  int triangles = 0;
};

class OverlayRenderer {
 public:
  OverlayRenderer();
  ~OverlayRenderer();
  OverlayRenderer(const OverlayRenderer&) = delete;
  OverlayRenderer& operator=(const OverlayRenderer&) = delete;

  // Compiles the program and makes the buffers; needs a current GLES 3.0 context.
  bool init(std::string* error);
  // Draws into the framebuffer bound now (t.width x t.height pixels), scaling the overlay's
  // screen to the target. Leaves blending, the scissor test and the program changed.
  OverlayDrawStats draw(const OverlayDrawData& data, FrameTarget t);

 private:
  struct Gl;
  std::unique_ptr<Gl> gl_;
};

}  // namespace eng
