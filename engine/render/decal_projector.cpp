// Decal projector fields.
#include "engine/render/decal_projector.h"

#include "engine/data/fields.h"

namespace eng {

// Hands the decal's settings to a visitor, each under the name of its own member.
void DecalProjector::fields(FieldVisitor& v) {
  v.field("texture", texture);
  v.field("color", color);
  v.field("size", size);
  v.field("fade", fade);
  v.field("uv_rect", uv_rect);
}

}  // namespace eng
