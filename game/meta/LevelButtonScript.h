// One item of the level menu's strip: which level it stands for (its true index, the number the
// player counts) and which track and picture that level has (its cycled index). Its button, the
// child the menu named "Button Level <n>", reports the press to the menu (the item under the
// finger) and the click, which plays the level if the press was not a drag along the strip.
#pragma once

#include "engine/core/component.h"
#include "engine/data/fields.h"
#include "engine/ui/button.h"

class MainMenuManager;

class LevelButtonScript : public eng::Component {
  ENG_COMPONENT(LevelButtonScript)
 public:
  eng::Ref<MainMenuManager> mainMenuManager;
  int trueLevelIndex = 1;
  int cycledLevelIndex = 1;
  // The item's button (found under the item when first asked for).
  eng::Ref<eng::Button> thisButton;

  // The item's button; binds its press and click to the menu the first time.
  eng::Button* Button();
  // The button's click.
  void LoadLevel();
  // A play-for-a-video button on the item.
  void LoadLevelForAd();

  void fields(eng::FieldVisitor& v) override {
    v.field("MainMenuManager", mainMenuManager);
    v.field("trueLevelIndex", trueLevelIndex);
    v.field("cycledLevelIndex", cycledLevelIndex);
  }

 protected:
  void on_start() override { Button(); }

 private:
  bool bound_ = false;
};
