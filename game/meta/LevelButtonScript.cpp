#include "game/meta/LevelButtonScript.h"

#include "engine/core/object.h"
#include "game/meta/MainMenuManager.h"

eng::Button* LevelButtonScript::Button() {
  if (!thisButton) {
    const std::vector<eng::Button*> buttons = object()->get_all_in_children<eng::Button>(true);
    if (!buttons.empty()) thisButton = buttons.front();
  }
  eng::Button* button = thisButton.get();
  if (button && !bound_) {
    bound_ = true;
    // The press marks this item as the one under the finger; the click plays it only if it
    // still is (a drag along the strip forgets it).
    button->on_down().add_listener([this] {
      if (MainMenuManager* menu = mainMenuManager.get()) menu->SetLevelButton(this);
    });
    button->on_click().add_listener([this] { LoadLevel(); });
  }
  return button;
}

void LevelButtonScript::LoadLevel() {
  if (MainMenuManager* menu = mainMenuManager.get())
    menu->LoadLevel(trueLevelIndex, cycledLevelIndex, this);
}

void LevelButtonScript::LoadLevelForAd() {
  if (MainMenuManager* menu = mainMenuManager.get())
    menu->LoadLevelForAd(trueLevelIndex, cycledLevelIndex, this);
}
