#include "game/race/InitialSceneScript.h"

#include "game/race/StoredKeys.h"
#include "game/race/Prefs.h"

namespace {
constexpr int kGameScene = 1;
}

void InitialSceneScript::on_create() {
  StoredKeys::RunStartupMigrations(Prefs(), [this] {
    if (SettingsManager* s = settingsManager.get())
      s->DefaultSetting();
    else
      StoredKeys::WriteFirstLaunchDefaults(Prefs());
  });
}

void InitialSceneScript::on_start() { loadingOperation = world().load_scene_async(kGameScene, false); }

void InitialSceneScript::on_update() {
  // The bar shows the time before this frame's addition, so the loading
  // screen lasts at least the whole duration plus one frame.
  const float t = loadingTimer;
  loadingTimer += world().time().delta_time();
  if (eng::Slider* bar = loadBar.get()) bar->set_value(eng::clamp01(t / loadingDuration));
  if (t / loadingDuration >= 1.0f && loadingOperation) loadingOperation->set_allow_activation(true);
}
