// Fields of the drawable elements.
#include "engine/ui/graphic.h"

#include "engine/core/object.h"
#include "engine/data/fields.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace eng {

// Hands the fields of images and texts to a visitor by name, the shared graphic ones first, and
// looks up a graphic's rectangle on its own object.
RectTransform* Graphic::rect_transform() const {
  return object() ? object()->get<RectTransform>() : nullptr;
}

// Not virtual: each derived fields() has to call this, or color and raycast_target never reach the
// visitor.
void Graphic::graphic_fields(FieldVisitor& v) {
  v.field("color", color);
  v.field("raycast_target", raycast_target);
}

void Image::fields(FieldVisitor& v) {
  graphic_fields(v);
  v.field("sprite", sprite);
  // Passed as stored; the limit of half the shorter side is not applied here.
  v.field("corner_radius", corner_radius);
  v.field("outline_width", outline_width);
  v.field("outline_color", outline_color);
}

void Text::fields(FieldVisitor& v) {
  graphic_fields(v);
  v.field("text", text);
  v.field("font", font);
  v.field("font_size", font_size);
  v.field("alignment", alignment);
  v.field("outline_width", outline_width);
  v.field("outline_color", outline_color);
}

}  // namespace eng
