/*
 * Looks up a camera at start if none is assigned; without one the label keeps its rotation.
 */
#include "game/track/LockAtUI.h"

#include "engine/core/object.h"
#include "engine/render/camera.h"

void LockAtUI::on_start() {
  if (!cameraTr)
    if (eng::Camera* camera = eng::main_camera(world())) cameraTr = camera->object();
}

void LockAtUI::on_late_step() {
  if (eng::Object* camera = cameraTr) object()->look_at(camera->position());
}
