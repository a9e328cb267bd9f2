// Places the active children of its object left to right, every late step
// while it is enabled (and at once when enabled), so that rectangles are in
// place before drawing. Switched off, it leaves the children where they are:
// the shop's carousel relies on that after its first placement.
#pragma once

#include "engine/core/component.h"
#include "engine/ui/alignment.h"

namespace eng {

struct RectPadding {
  float left = 0.0f;
  float right = 0.0f;
  float top = 0.0f;
  float bottom = 0.0f;

  void fields(FieldVisitor& v);
};

class HorizontalLayoutGroup : public Component {
  ENG_COMPONENT(HorizontalLayoutGroup)
 public:
  RectPadding padding;
  // Between neighbours, in the group's units.
  float spacing = 0.0f;
  // Where the row sits in the group's rectangle when it does not fill it,
  // and where each child sits vertically.
  Alignment child_alignment = Alignment::UpperLeft;

  void fields(FieldVisitor& v) override;

  // Places the children now. Each keeps its size (stretch anchors are
  // collapsed to the group's upper-left corner, which all anchors then share).
  void apply();

 protected:
  void on_enable() override { apply(); }
  void on_late_step() override { apply(); }
};

}  // namespace eng
