// The developer menu's level settings: the user level one up or down, and three types the
// developer picks for tests of content (infantry, archers, the visual environment), each stored
// as it changes; reloading starts the scene again with them. No other part of the game reads the
// three types.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/data/fields.h"
#include "game/devtools/DevMenuControls.h"

class DevMenuGameSettings : public eng::Component {
  ENG_COMPONENT(DevMenuGameSettings)
 public:
  // The sliders' ranges.
  int maxInfantryType = 5;
  int maxArcherType = 5;
  int maxVisualType = 2;

  int level = 1;
  SliderElement InfantryTypeSlider;
  SliderElement ArcherTypeSlider;
  SliderElement VisualTypeSlider;

  // Reads the level and the three types from the store.
  void Read();
  void LevelUp();
  void LevelDown();
  void SetInfantryType(int value);
  void SetArcherType(int value);
  void SetVisualType(int value);
  void Reload();

  // "LEVEL 3", "INFANTRY TYPE: 2", "ARCHER TYPE: 0", "VISUAL TYPE: 1".
  std::string LevelText() const;
  std::string InfantryTypeText() const;
  std::string ArcherTypeText() const;
  std::string VisualTypeText() const;

  void fields(eng::FieldVisitor& v) override {
    v.field("maxInfantryType", maxInfantryType);
    v.field("maxArcherType", maxArcherType);
    v.field("maxVisualType", maxVisualType);
  }

 protected:
  void on_start() override { Read(); }
};
