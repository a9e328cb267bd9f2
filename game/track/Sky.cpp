/*
 * Copies the position alone, so the dome keeps its own rotation.
 */
#include "game/track/Sky.h"

#include "engine/core/object.h"

void Sky::on_late_step() {
  if (eng::Object* target = cucumber) object()->set_position(target->position());
}
