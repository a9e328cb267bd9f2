// A flat textured quad in the scene: labels' backgrounds, light points, world-space icons. The quad
// is size wide and high, centred on the object and facing along its -Z (towards a camera that
// looks along +Z at it), unless billboard, when it faces the camera.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/math/math.h"

namespace eng {

class SpriteRenderer : public Component {
  ENG_COMPONENT(SpriteRenderer)
 public:
  // A texture name the renderer resolves; empty draws the plain colour.
  std::string texture;
  Color color = Color::white();
  vec2 size{1.0f, 1.0f};
  bool billboard = false;
  // Larger orders draw later (over smaller ones at the same depth).
  int sorting_order = 0;

  void fields(FieldVisitor& v) override;
};

}  // namespace eng
