// The filled part of the race's progress bar. The images of the UI model have
// no fill amount of their own, so this stretches the fill image's rectangle
// from the bar's left edge to the fraction it is given. The roster sets it
// from the player's progress; the race controller empties it at set-up.
#pragma once

#include "engine/core/component.h"

class ProgressBarFill : public eng::Component {
  ENG_COMPONENT(ProgressBarFill)
 public:
  // 0 empty .. 1 full.
  float fillAmount = 0.0f;

  // Clamps to 0..1 and moves the right edge of this object's rectangle there.
  void SetFillAmount(float amount);

  void fields(eng::FieldVisitor& v) override;

 protected:
  void on_create() override { SetFillAmount(fillAmount); }
};
