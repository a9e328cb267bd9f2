// Alternative revive-time economies, for trying out other balances. Whoever
// picks the economy calls SetGameEconomyVariants before the upgrade manager
// builds its tables; called later it changes nothing that is shown.
#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/data/fields.h"

struct ReviveTimeVariant {
  std::string variantName;
  int reviveUpgradesCount = 10;
  float minReviveTimeValue = 2.0f;  // seconds
  float maxReviveTimeValue = 4.0f;  // seconds
  int minReviveTimePrice = 0;       // gems
  int maxReviveTimePrice = 1800;    // gems

  void fields(eng::FieldVisitor& v) {
    v.field("variantName", variantName);
    v.field("reviveUpgradesCount", reviveUpgradesCount);
    v.field("minReviveTimeValue", minReviveTimeValue);
    v.field("maxReviveTimeValue", maxReviveTimeValue);
    v.field("minReviveTimePrice", minReviveTimePrice);
    v.field("maxReviveTimePrice", maxReviveTimePrice);
  }
};

class UpgradesVariansManager : public eng::Component {
  ENG_COMPONENT(UpgradesVariansManager)
 public:
  std::vector<ReviveTimeVariant> reviveTimeVariants;

  // Copies the first variant's numbers into the upgrade manager of the scene.
  void SetGameEconomyVariants();

  void fields(eng::FieldVisitor& v) override { v.field("reviveTimeVariants", reviveTimeVariants); }
};
