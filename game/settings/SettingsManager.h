// Holds the first-launch defaults (and, later, the developer tuning list).
// The loading scene runs DefaultSetting once per install.
#pragma once

#include "engine/core/component.h"

class SettingsManager : public eng::Component {
  ENG_COMPONENT(SettingsManager)
 public:
  // Writes the first-launch defaults, in their fixed order.
  void DefaultSetting();
};
