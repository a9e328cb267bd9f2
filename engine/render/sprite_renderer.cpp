// Sprite renderer fields.
#include "engine/render/sprite_renderer.h"

#include "engine/data/fields.h"

namespace eng {

// Hands the sprite's settings to a visitor by name, in the same order whatever the visitor does.
void SpriteRenderer::fields(FieldVisitor& v) {
  v.field("texture", texture);
  v.field("color", color);
  v.field("size", size);
  v.field("billboard", billboard);
  v.field("sorting_order", sorting_order);
}

}  // namespace eng
