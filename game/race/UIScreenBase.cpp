/*
 * Runs a screen's enable and disable sequences as routines, each request first stopping the one
 * still held in _screenCoroutine. A screen registers itself at creation; EnableScreen then
 * initializes and enables it, and DisableScreen runs the closing step. Derived screens supply
 * these steps by overriding the virtual routines.
 */
#include "game/race/UIScreenBase.h"

#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/ui/button.h"
#include "engine/ui/tap_area.h"
#include "game/race/UIManager.h"

void UIScreenBase::on_create() { OnInitializeInUIManager(); }

void UIScreenBase::on_start() {
  // This early run is not held in _screenCoroutine, and EnableRoutine initializes again, so
  // OnInitializeScreen must tolerate repeated runs.
  if (InitOnStart) start_routine(OnInitializeScreen());
}

void UIScreenBase::Log(const std::string& what) const {
  eng::log_info(fmt::format(fmt::runtime(cUILogFormat), what + type_name()));
}

eng::Component* UIScreenBase::RoutineHost() {
  // Without a registry (a bare test scene) the screen runs its own routines.
  if (UIManager* m = UIManager::Instance.get(); m && m->object()->active_in_hierarchy()) return m;
  return this;
}

void UIScreenBase::EnableScreen() {
  // Set before the routine starts, so IsScreenEnabled tells the last request, not whether the
  // transition has finished.
  _isScreenEnabled = true;
  eng::Component* host = RoutineHost();
  if (_screenCoroutine) host->stop_routine(_screenCoroutine);
  Log("Enable ");
  _screenCoroutine = host->start_routine(EnableRoutine());
}

void UIScreenBase::DisableScreen() {
  _isScreenEnabled = false;
  eng::Component* host = RoutineHost();
  if (_screenCoroutine) host->stop_routine(_screenCoroutine);
  Log("Disable ");
  _screenCoroutine = host->start_routine(DisableRoutine());
}

eng::Routine UIScreenBase::EnableRoutine() {
  co_await OnInitializeScreen();
  co_await OnEnableScreen();
  Log("Enabled ");
  _screenCoroutine.clear();
}

eng::Routine UIScreenBase::DisableRoutine() {
  co_await OnDisableScreen();
  Log("Disabled ");
  _screenCoroutine.clear();
}

// The defaults finish at once, so a screen overrides just the steps it needs.
eng::Routine UIScreenBase::OnInitializeScreen() { co_return; }
eng::Routine UIScreenBase::OnEnableScreen() { co_return; }
eng::Routine UIScreenBase::OnDisableScreen() { co_return; }

void UIScreenBase::SetClickAction(eng::Button* button, std::function<void()> action) {
  if (!button) {
    eng::log_error(std::string("Button is null on screen: ") + type_name());
    return;
  }
  // Without this, binding again at the next enable would add a second listener and one click would
  // run the action twice.
  button->on_click().remove_all_listeners();
  button->on_click().add_listener(std::move(action));
}

void UIScreenBase::SetClickAction(eng::TapArea* trigger, std::function<void()> action) {
  if (!trigger) {
    eng::log_error(std::string("Trigger is null on screen: ") + type_name());
    return;
  }
  trigger->clear_entries();
  trigger->add_entry(eng::TapEvent::PointerClick, std::move(action));
}
