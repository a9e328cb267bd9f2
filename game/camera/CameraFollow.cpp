/*
 * Each late step copies the followed object's x and z, or does nothing without one.
 */
#include "game/camera/CameraFollow.h"

#include "engine/core/object.h"

void CameraFollow::on_late_step() {
  const eng::Object* followed = objectToFollow;
  if (!followed) return;
  const eng::vec3 target = followed->position();
  eng::Object* self = object();
  self->set_position({target.x, self->position().y, target.z});
}
