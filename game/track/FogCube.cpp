/*
 * Lowers posY by step before placing each copy, so with the defaults the copies lie at -0.5, -1.0
 * and on down to -25.
 */
#include "game/track/FogCube.h"

#include "engine/core/object.h"
#include "engine/data/instantiate.h"

void FogCube::on_start() {
  eng::Object* layer = fog;
  if (!layer) return;
  const eng::vec3 origin = object()->position();
  layer->set_position(origin);
  for (int i = 0; i < count; ++i) {
    posY -= step;
    eng::instantiate(layer, origin + eng::vec3(0.0f, posY, 0.0f), layer->rotation(), object());
  }
}

void FogCube::fields(eng::FieldVisitor& v) {
  v.field("fog", fog);
  v.field("step", step);
  v.field("count", count);
  v.field("posY", posY);
}
