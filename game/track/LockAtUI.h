// Keeps a world-space label (a runner's name) turned towards the camera. Turns after the frame's
// updates so it faces where the camera has just moved to.
#pragma once

#include "engine/core/component.h"
#include "engine/data/fields.h"

class LockAtUI : public eng::Component {
  ENG_COMPONENT(LockAtUI)
 public:
  // The main camera's object when left empty.
  eng::Ref<eng::Object> cameraTr;

  void fields(eng::FieldVisitor& v) override { v.field("cameraTr", cameraTr); }

 protected:
  void on_start() override;
  void on_late_step() override;
};
