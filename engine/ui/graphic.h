// Drawable UI elements. The model only holds what the renderer will draw and
// whether the element catches the pointer; images and texts derive from here.
#pragma once

#include "engine/core/component.h"
#include "engine/math/math.h"

namespace eng {

class RectTransform;

class Graphic : public Component {
 public:
  // For component references that accept any graphic.
  static const char* static_type_name() { return "Graphic"; }

  Color color;
  // Whether the pointer stops here (and goes to the nearest control above).
  bool raycast_target = true;

  RectTransform* rect_transform() const;

 protected:
  void graphic_fields(FieldVisitor& v);
};

}  // namespace eng
