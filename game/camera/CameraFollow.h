// Keeps an object over another one on the horizontal plane: it takes the
// followed object's x and z after every frame's updates and keeps its own
// height. Scene props that must stay around the camera use it.
#pragma once

#include "engine/core/component.h"
#include "engine/data/fields.h"

class CameraFollow : public eng::Component {
  ENG_COMPONENT(CameraFollow)
 public:
  eng::Ref<eng::Object> objectToFollow;

  void fields(eng::FieldVisitor& v) override { v.field("objectToFollow", objectToFollow); }

 protected:
  void on_late_step() override;
};
