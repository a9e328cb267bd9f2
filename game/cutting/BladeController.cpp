/*
 * Waits out a delay in a routine, which then lets the per-frame update turn the object by a
 * growing share of a fixed rotation.
 */
#include "game/cutting/BladeController.h"

#include "engine/core/object.h"
#include "engine/core/world.h"

void BladeController::on_start() {
  _initRot = object()->local_euler_angles();
  start_routine(StartAfterDelay());
}

eng::Routine BladeController::StartAfterDelay() {
  co_await eng::wait_seconds(_delay);
  _isStarted = true;
}

void BladeController::on_update() {
  if (!_isStarted) return;
  if (_time >= _duration) {
    object()->set_local_euler_angles(_initRot + _rotation);
    return;
  }
  _time += world().time().delta_time();
  // The last step can overshoot: 1.02 seconds into a 1-second turn gives 1.02, which is held at 1
  // below.
  const float t = _duration > 0.0f ? _time / _duration : 1.0f;
  object()->set_local_euler_angles(_initRot + _rotation * (t < 1.0f ? t : 1.0f));
}
