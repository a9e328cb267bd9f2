// The developer menu's hidden area (see DevMenuTimerButton.h).
#include "game/devtools/DevMenuTimerButton.h"

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/ui/tap_area.h"
#include "game/devtools/DebugDevMenu.h"

// Times a press on the tap area and reveals the developer menu once per hold, with the press and
// release handlers setting the state that each update checks.
void DevMenuTimerButton::on_create() {
  if (eng::TapArea* area = object()->get<eng::TapArea>()) {
    area->add_entry(eng::TapEvent::PointerDown, [this] { PointerDown(); });
    area->add_entry(eng::TapEvent::PointerUp, [this] { PointerUp(); });
  }
}

void DevMenuTimerButton::PointerDown() {
  held_ = true;
  revealed_ = false;
  pressedAt_ = world().time().unscaled_time();
}

void DevMenuTimerButton::PointerUp() {
  held_ = false;
  revealed_ = false;
}

void DevMenuTimerButton::on_update() {
  // The revealed flag stops later frames of the same hold from opening the menu again.
  if (!held_ || revealed_) return;
  if (world().time().unscaled_time() - pressedAt_ <= static_cast<double>(holdSeconds)) return;
  revealed_ = true;
  DebugDevMenu* menu = devMenu.get();
  // Without an assigned menu, the shared instance is used.
  if (!menu) menu = DebugDevMenu::Instance.get();
  if (menu) menu->RevealMenu();
}
