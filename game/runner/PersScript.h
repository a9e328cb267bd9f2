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

  // Holding modes.
  // Dragged back by a rake; the camera presets wait meanwhile.
  bool rakedB = false;

  // Camera.
  // Copied from the camera preset the runner is in: its rotation is locked
  // and it does not turn the camera rig.
  bool lockPersRotation = false;

  // Upgrades.
  // Handed over by UpgradeManager. The player's come from the bought speed and
  // revive-time levels; a bot's multiplier is the level's world speed, a
  // little lower on a slowed level.
  float targetSpeedMultiplier = 1.0f;
  // Seconds from a cut to the start of regeneration.
  float reviveTime = 4.0f;

  void fields(eng::FieldVisitor& v) override { v.field("isPlayer", isPlayer); }

 protected:
  void on_create() override {
    if (isPlayer) playerPersScript = this;
  }
};
