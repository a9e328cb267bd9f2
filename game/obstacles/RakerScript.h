// A rake driven by its obstacle's clip events. The drag of caught runners
// arrives with the rake obstacle; for now StartWorking and EndWorking only
// track whether the rake is working.
#pragma once

#include "engine/core/component.h"
#include "engine/data/fields.h"

class RakerScript : public eng::Component {
  ENG_COMPONENT(RakerScript)
 public:
  bool isWorking = false;
  void StartWorking() { isWorking = true; }
  void EndWorking() { isWorking = false; }
  void fields(eng::FieldVisitor& v) override { v.field("isWorking", isWorking); }
};
