// The screens registry: one static reference per screen kind, written by each
// screen at its creation. A second registry in a scene removes itself.
#pragma once

#include "engine/core/component.h"

class GameScreen;
class LevelPassedScreen;
class LevelLostScreen;
class StartMenuScreen;
class MainSceneScreen;
class UIScreenBase;

class UIManager : public eng::Component {
  ENG_COMPONENT(UIManager)
 public:
  static inline eng::Ref<UIManager> Instance;
  static inline eng::Ref<::GameScreen> GameScreen;
  static inline eng::Ref<LevelPassedScreen> LevelPassed;
  static inline eng::Ref<LevelLostScreen> LevelLost;
  static inline eng::Ref<StartMenuScreen> StartMenu;
  static inline eng::Ref<MainSceneScreen> MainScene;
  // The settings screen arrives with the settings panels.
  static inline eng::Ref<UIScreenBase> Settings;

 protected:
  void on_create() override;
};
