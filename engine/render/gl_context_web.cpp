// The browser draws into the canvas's WebGL2 context, which the page owns: there is no offscreen
// context to render a screenshot into.
#include "engine/render/gl_context.h"

namespace eng {

std::unique_ptr<GlContext> create_offscreen_context(int, int, std::string* error) {
  if (error) *error = "no offscreen rendering in the browser";
  return nullptr;
}

}  // namespace eng
