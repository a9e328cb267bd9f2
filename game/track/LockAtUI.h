// Keeps a world-space label (a runner's name) turned towards the camera, and keeps every such
// label readable on the screen: where two would overlap there, the higher one is lifted above the
// lower, and a label that would leave the camera's picture is moved back inside it. The labels
// move along the camera's right and up from where their runners carry them, after the frame's
// updates, so they follow where the camera has just moved to.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/data/fields.h"
#include "engine/math/math.h"
#include "engine/ui/rect_transform.h"

class LockAtUI : public eng::Component {
  ENG_COMPONENT(LockAtUI)
 public:
  // The main camera's object when left empty.
  eng::Ref<eng::Object> cameraTr;

  void fields(eng::FieldVisitor& v) override { v.field("cameraTr", cameraTr); }

  // Screen space, y up: the gap left between two labels one above the other, and between a
  // label and the edge of the picture, as shares of the label's height.
  static constexpr float kGap = 0.15f;
  static constexpr float kEdgeMargin = 0.25f;
  // Moves each rectangle (target pixels, y up) so that no two overlap and all lie inside
  // `bounds`, as far as the bounds hold them: horizontally into the bounds, then, from the lowest
  // up, above any lower one it would overlap, then down from the top edge. Returns each one's
  // move. Labels that do not overlap stay where they are.
  static std::vector<eng::vec2> Spread(const std::vector<eng::Rect>& rects,
                                       const eng::Rect& bounds);

 protected:
  void on_start() override;
  void on_late_step() override;

 private:
  // Lays out every live label of the frame; run by the first of them.
  static void LayOut(eng::World& world, const std::vector<LockAtUI*>& labels);

  // The label's place under its runner as authored, which the layout moves it away from.
  eng::vec3 home_{0.0f};
  bool started_ = false;
};
