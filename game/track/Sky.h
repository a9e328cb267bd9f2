// The sky dome follows an object (the camera, or the runner the camera watches) so the horizon
// never comes closer. Placed after the frame's updates, once the followed object has moved.
#pragma once

#include "engine/core/component.h"
#include "engine/data/fields.h"

class Sky : public eng::Component {
  ENG_COMPONENT(Sky)
 public:
  eng::Ref<eng::Object> cucumber;

  void fields(eng::FieldVisitor& v) override { v.field("cucumber", cucumber); }

 protected:
  void on_late_step() override;
};
