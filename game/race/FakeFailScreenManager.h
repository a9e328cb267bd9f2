// A test aid: F freezes the game (time scale and physics step 0) and plays a
// prepared fail screen by enabling its animator.
#pragma once

#include "engine/core/component.h"
#include "engine/data/fields.h"

class FakeFailScreenManager : public eng::Component {
  ENG_COMPONENT(FakeFailScreenManager)
 public:
  eng::Ref<eng::Component> animator;

  void fields(eng::FieldVisitor& v) override { v.field("animator", animator); }

 protected:
  void on_update() override;
};
