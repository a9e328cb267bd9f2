// The winner's hands on the trophy at the top of the finish stairs. The runner's trophy
// animation calls PickUpTrophy (the hands close on it) and StartElevator (the podium rises, the
// gem rain starts, the trophy's 50 gems are paid and the race is won). Disabled until then.
#pragma once

#include "engine/core/component.h"
#include "engine/core/named_event.h"
#include "engine/data/fields.h"
#include "engine/math/math.h"

class PersScript;

class TrophyHolder : public eng::Component {
  ENG_COMPONENT(TrophyHolder)
 public:
  eng::Ref<eng::Object> trophyTr;
  eng::Ref<eng::Object> leftArmTr;
  eng::Ref<eng::Object> rightArmTr;
  eng::vec3 armTargetScale{1.0f};
  eng::Ref<eng::Object> leftHandTr;
  eng::Ref<eng::Object> rightHandTr;
  float trophySnapTime = 0.4f;
  float trophySnapTimer = 0.0f;
  float snapRatio = 0.0f;
  // The runner this holder belongs to (found on the object or its parents when empty).
  eng::Ref<PersScript> persScript;

  // Animation events of the runner's trophy animation.
  void PickUpTrophy();
  void StartElevator();

  void fields(eng::FieldVisitor& v) override;
  bool on_named_event(const eng::NamedEvent& e) override;

 protected:
  void on_update() override;
  // The trophy follows the hands after the animation has posed them.
  void on_late_step() override;
};
