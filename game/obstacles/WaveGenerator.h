// Staggers the phases of a row of obstacles: each child's zone (or obstacle)
// gets its index times animationOffset, plus a common random start, and the
// row's obstacles are started once all offsets are in place.
#pragma once

#include "engine/core/component.h"
#include "engine/data/fields.h"

class WaveGenerator : public eng::Component {
  ENG_COMPONENT(WaveGenerator)
 public:
  float startOffset = 0.0f;
  float animationOffset = 0.0f;
  bool complexAnimationOffset = false;
  float additionalOffset = 0.0f;
  int additionalOffsetCount = 1;
  void fields(eng::FieldVisitor& v) override {
    v.field("animationOffset", animationOffset);
    v.field("complexAnimationOffset", complexAnimationOffset);
    v.field("additionalOffset", additionalOffset);
    v.field("additionalOffsetCount", additionalOffsetCount);
  }

 protected:
  void on_create() override;
};
