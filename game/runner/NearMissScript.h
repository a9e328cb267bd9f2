// The box in front of a leaning runner. When it slips into a blade's
// "Near Miss Trigger" volume, the runner gets its near-miss boost. The runner
// sizes and places the box every frame from its lean.
#pragma once

#include "engine/core/component.h"
#include "engine/data/fields.h"

class PersScript;

class NearMissScript : public eng::Component {
  ENG_COMPONENT(NearMissScript)
 public:
  eng::Ref<PersScript> persScript;
  void SwitchOn();
  void SwitchOff();
  void fields(eng::FieldVisitor& v) override { v.field("persScript", persScript); }

 protected:
  void on_trigger_enter(eng::Collider* other) override;
};
