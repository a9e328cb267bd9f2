// The base of every overlay screen of the game scene. Enabling and disabling
// run as routines on the registry object (UIManager), so a screen can switch
// itself off without cutting its own routine short; controls are bound again
// every time a screen is enabled, and binding is idempotent.
#pragma once

#include <functional>
#include <string>

#include "engine/core/component.h"
#include "engine/data/fields.h"

namespace eng {
class Button;
class TapArea;
}  // namespace eng

class UIScreenBase : public eng::Component {
 public:
  static constexpr const char* cUILogFormat = "[UI Screen]: {0}";

  bool InitOnStart = false;
  eng::RoutineHandle _screenCoroutine;

  bool IsScreenEnabled() const { return _isScreenEnabled; }
  void EnableScreen();
  void DisableScreen();

  // Binds the control's click to `action`, replacing whatever was bound.
  void SetClickAction(eng::Button* button, std::function<void()> action);
  void SetClickAction(eng::TapArea* trigger, std::function<void()> action);

  virtual eng::Routine OnInitializeScreen();
  virtual eng::Routine OnEnableScreen();
  virtual eng::Routine OnDisableScreen();
  // Stores the screen in the registry's static field for its kind.
  virtual void OnInitializeInUIManager() = 0;

  void fields(eng::FieldVisitor& v) override { v.field("InitOnStart", InitOnStart); }

 protected:
  void on_create() override;
  void on_start() override;
  void Log(const std::string& what) const;

  bool _isScreenEnabled = false;

 private:
  eng::Routine EnableRoutine();
  eng::Routine DisableRoutine();
  eng::Component* RoutineHost();
};
