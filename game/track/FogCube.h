// A stack of fog layers under the level: at start the layer object moves to this component's
// position and count copies of it are stacked below, step apart, as children of this object.
#pragma once

#include "engine/core/component.h"
#include "engine/data/fields.h"

class FogCube : public eng::Component {
  ENG_COMPONENT(FogCube)
 public:
  eng::Ref<eng::Object> fog;
  float step = 0.5f;
  int count = 50;
  // Height of the last layer made, relative to this object; starts from its authored value.
  float posY = 0.0f;

  void fields(eng::FieldVisitor& v) override;

 protected:
  void on_start() override;
};
