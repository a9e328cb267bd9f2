// A coloured rectangle, optionally textured with a sprite named in content. A plain one may have
// rounded corners (a radius of half its shorter side makes a pill, or a circle when square) and an
// outline drawn inside its edge, both in canvas units; the renderer draws them with smooth edges
// at any size.
#pragma once

#include <string>

#include "engine/ui/graphic.h"

namespace eng {

class Image : public Graphic {
  ENG_COMPONENT(Image)
 public:
  // The sprite's name in content; empty draws a plain rectangle of the colour.
  std::string sprite;
  // Rounding of the corners; clamped to half the shorter side. Not for sprites.
  float corner_radius = 0.0f;
  // A band this wide along the inside of the edge, in outline_color; the fill shows within it.
  // A transparent fill with an outline draws a ring. Not for sprites.
  float outline_width = 0.0f;
  Color outline_color = Color::black();

  void fields(FieldVisitor& v) override;
};

}  // namespace eng
