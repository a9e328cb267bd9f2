// The loading scene: runs the store's start-up migrations, loads the game
// scene in the background and lets it appear after the loading bar has
// shown for at least `loadingDuration` seconds.
#pragma once

#include <memory>

#include "engine/core/component.h"
#include "engine/core/world.h"
#include "engine/data/fields.h"
#include "engine/ui/slider.h"
#include "game/settings/SettingsManager.h"

class InitialSceneScript : public eng::Component {
  ENG_COMPONENT(InitialSceneScript)
 public:
  eng::Ref<SettingsManager> settingsManager;
  eng::Ref<eng::Slider> loadBar;
  std::shared_ptr<eng::SceneLoad> loadingOperation;
  float loadingDuration = 2.0f;
  float loadingTimer = 0.0f;

  void fields(eng::FieldVisitor& v) override {
    v.field("settingsManager", settingsManager);
    v.field("loadBar", loadBar);
    v.field("loadingDuration", loadingDuration);
  }

 protected:
  void on_create() override;
  void on_start() override;
  void on_update() override;
};
