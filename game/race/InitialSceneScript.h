// The loading scene: runs the store's start-up migrations, loads the game
// scene in the background and lets it appear after the loading bar has
// shown for at least `loadingDuration` seconds. While the bar fills it also
// readies what the game scene's first frame would otherwise load there (the
// heap a cut needs, the physics world, the materials, and the meshes and clips
// of every template), a little each frame and all of it before the game scene
// may appear.
#pragma once

#include <memory>
#include <vector>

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
  // Where the platform has been loading before this scene could run (in the browser: the page's
  // download and start-up, under its own loading screen), the seconds since the launch began. The
  // first loading scene counts them towards loadingDuration, so the player waits the longer of
  // the two, not their sum. Null on desktop and headless.
  static inline double (*secondsSinceLaunch)() = nullptr;

  void fields(eng::FieldVisitor& v) override {
    v.field("settingsManager", settingsManager);
    v.field("loadBar", loadBar);
    v.field("loadingDuration", loadingDuration);
  }

  // Readies the next few things for the game scene; true once everything is.
  bool PrepareSome();
  // Readies whatever is left.
  void PrepareAll();
  // Loads every material file of the content into the material library.
  static void PreloadMaterials();

 protected:
  void on_create() override;
  void on_start() override;
  void on_update() override;

 private:
  // The heap, the physics world and the materials first, then the templates, a share of them per
  // frame.
  int preparedSteps_ = 0;
  std::vector<eng::Ref<eng::Object>> templatesToPrepare_;
  size_t templatesPrepared_ = 0;
  size_t templatesPerFrame_ = 1;
};
