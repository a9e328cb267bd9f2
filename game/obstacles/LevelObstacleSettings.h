// One per level: from which share of the level (runner distance over finish
// distance) jump-gameplay bots start counting failed jumps.
#pragma once

#include "engine/core/component.h"
#include "engine/data/fields.h"

class LevelObstacleSettings : public eng::Component {
  ENG_COMPONENT(LevelObstacleSettings)
 public:
  float DistanceToCheckFail = 0.8f;
  void fields(eng::FieldVisitor& v) override {
    v.field("DistanceToCheckFail", DistanceToCheckFail);
  }
};
