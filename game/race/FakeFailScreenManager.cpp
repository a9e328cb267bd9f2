/*
 * F stops time and enables the animator; nothing here undoes either when the key is released.
 */
#include "game/race/FakeFailScreenManager.h"

#include "engine/core/world.h"

void FakeFailScreenManager::on_update() {
  if (!world().input().key_down(eng::Key::F)) return;
  world().time().set_time_scale(0.0f);
  world().time().set_fixed_delta_time(0.0f);
  if (eng::Component* a = animator.get()) a->set_enabled(true);
}
