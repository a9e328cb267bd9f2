// The level menu's part of the test cohorts: only players of the level-selection cohort see the
// strip of levels; for every other cohort the strip is hidden at start and the cross-promotion
// frame moves up into its place.
#pragma once

#include "engine/core/component.h"
#include "engine/data/fields.h"
#include "engine/ui/rect_transform.h"

class LastABTestManager : public eng::Component {
  ENG_COMPONENT(LastABTestManager)
 public:
  eng::Ref<eng::Object> levelSelection;
  eng::Ref<eng::RectTransform> crossPromoRectTr;

  // Where the cross-promotion frame goes when the strip is hidden.
  static constexpr eng::vec2 kCrossPromoWithoutStrip{12.0f, -343.0f};

  void fields(eng::FieldVisitor& v) override {
    v.field("levelSelection", levelSelection);
    v.field("crossPromoRectTr", crossPromoRectTr);
  }

 protected:
  void on_start() override;
};
