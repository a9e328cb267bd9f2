// One runner, the player's or a bot's. This is the start of its data model:
// the set-up, movement and the rest arrive with the runner itself; the
// start-area switch already needs the player's track distance.
#pragma once

#include "engine/core/component.h"
#include "engine/data/fields.h"

class PersScript : public eng::Component {
  ENG_COMPONENT(PersScript)
 public:
  // The player's runner, set when it is created.
  static inline eng::Ref<PersScript> playerPersScript;

  bool isPlayer = false;
  // Distance along the level's whole chain of segments, in world units.
  float overallDistance = 0.0f;

  void fields(eng::FieldVisitor& v) override { v.field("isPlayer", isPlayer); }

 protected:
  void on_create() override {
    if (isPlayer) playerPersScript = this;
  }
};
