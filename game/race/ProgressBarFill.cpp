#include "game/race/ProgressBarFill.h"

#include "engine/core/object.h"
#include "engine/data/fields.h"
#include "engine/math/math.h"
#include "engine/ui/rect_transform.h"

void ProgressBarFill::SetFillAmount(float amount) {
  fillAmount = eng::clamp01(amount);
  eng::RectTransform* rect = object() ? object()->get<eng::RectTransform>() : nullptr;
  if (!rect) return;
  // The left edge stays at the left anchor, so the image covers exactly the
  // given share of the bar.
  rect->anchor_max.x = eng::lerp(rect->anchor_min.x, 1.0f, fillAmount);
}

void ProgressBarFill::fields(eng::FieldVisitor& v) { v.field("fillAmount", fillAmount); }
