#include "game/race/UIManager.h"

#include "engine/core/world.h"

void UIManager::on_create() {
  if (Instance && Instance.get() != this) {
    // The duplicate goes at once: disabled now (no routines run on it) and
    // removed at the end of the frame.
    set_enabled(false);
    world().destroy(object());
    return;
  }
  Instance = this;
}
