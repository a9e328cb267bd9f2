// Swaps the colliders of the start area once the player has left it: the
// start plane holds the runners while they wait, the other collider takes
// over after 18 units.
#pragma once

#include "engine/core/component.h"
#include "engine/data/fields.h"

class StartSaverScript : public eng::Component {
  ENG_COMPONENT(StartSaverScript)
 public:
  eng::Ref<eng::Component> collider;
  eng::Ref<eng::Component> startPlaneMeshCollider;
  bool done = false;

  void fields(eng::FieldVisitor& v) override {
    v.field("collider", collider);
    v.field("startPlaneMeshCollider", startPlaneMeshCollider);
  }

 protected:
  void on_update() override;
};
