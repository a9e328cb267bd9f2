// A coloured rectangle, optionally textured with a sprite named in content.
#pragma once

#include <string>

#include "engine/ui/graphic.h"

namespace eng {

class Image : public Graphic {
  ENG_COMPONENT(Image)
 public:
  // The sprite's name in content; empty draws a plain rectangle of the colour.
  std::string sprite;

  void fields(FieldVisitor& v) override;
};

}  // namespace eng
