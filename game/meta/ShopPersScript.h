// The shop's preview runner: it shows itself off ("BestRun") from the start, leaning as far as
// bendRatio says, and its materials cut nothing (their cut plane is put out of the way).
#pragma once

#include "engine/core/component.h"
#include "engine/data/fields.h"

namespace eng {
class Animator;
}  // namespace eng

class ShopPersScript : public eng::Component {
  ENG_COMPONENT(ShopPersScript)
 public:
  eng::Ref<eng::Animator> animator;
  // Written into the animator's "BendRatio" every frame.
  float bendRatio = 0.0f;

  // Every material of the runner's renderers clips nothing.
  void ResetMaterialMasks();

  void fields(eng::FieldVisitor& v) override;

 protected:
  void on_start() override;
  void on_update() override;
};
