// Swings a blade into place once: after _delay seconds it turns from its
// starting angles by _rotation (Euler degrees) over _duration seconds and
// holds there.
#pragma once

#include "engine/core/component.h"
#include "engine/data/fields.h"
#include "engine/math/math.h"

class BladeController : public eng::Component {
  ENG_COMPONENT(BladeController)
 public:
  float _delay = 1.0f;
  eng::vec3 _rotation{0.0f};
  float _duration = 1.0f;
  float _time = 0.0f;
  eng::vec3 _initRot{0.0f};
  bool _isStarted = false;

  void fields(eng::FieldVisitor& v) override {
    v.field("_delay", _delay);
    v.field("_rotation", _rotation);
    v.field("_duration", _duration);
  }

 protected:
  void on_start() override;
  void on_update() override;

 private:
  eng::Routine StartAfterDelay();
};
