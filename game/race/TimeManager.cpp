#include "game/race/TimeManager.h"

#include "engine/core/world.h"
#include "game/race/Prefs.h"
#include "game/race/StoredKeys.h"

void TimeManager::on_create() { instance = this; }

void TimeManager::on_start() {
  // Read with no default: a store without the first-launch defaults gives
  // time scale 0, as the game always has.
  normalTimeScale = static_cast<float>(Prefs().get_int(StoredKeys::TimeScale)) / 100.0f;
  SetTimeScale(normalTimeScale);
  timer = 100.0f;
}

void TimeManager::on_update() {
  if (time > timer) {
    SetTimeScale(eng::lerp(lowestTimeScale, normalTimeScale, eng::clamp01(timer / time)));
    timer += world().time().unscaled_delta_time();
  }
}

void TimeManager::SetTimeScale(float newTimeScale) {
  world().time().set_time_scale(newTimeScale);
  world().time().set_fixed_delta_time(fixedDeltaTime * newTimeScale);
}

eng::Routine TimeManager::ShowSplash() {
  if (eng::Object* splash = splashScreen.get()) {
    // Off and on again, so its animation starts over.
    splash->set_active(false);
    splash->set_active(true);
  }
  onSplash = true;
  co_await eng::wait_seconds(3.0);
  onSplash = false;
}
