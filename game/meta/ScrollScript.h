// The shop's carousel: a row of skin items, interButtonX apart, that the finger drags sideways.
// Item k sits at the view's centre when the row is at -interButtonX * (k - 1), so the focus index
// of item k is k - 1 and the first item (the starting skin) centres at +interButtonX. Let go, the
// row snaps to an item: a slow release to the nearest one, a flick glides on, slowing down, and
// stops at the next item in the flick's direction. A press on a skin button that turns into a
// drag (more than 50 units from where it began) does not select that skin.
//
// Distances are canvas units (the pointer is read in them too), speeds units per frame. Items
// far from the centre are switched off while they are out of view.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/data/fields.h"
#include "engine/math/math.h"

namespace eng {
class RectTransform;
}  // namespace eng

class ShopButtonScript;

class ScrollScript : public eng::Component {
  ENG_COMPONENT(ScrollScript)
 public:
  // A drag is going on, or the row is still gliding or snapping.
  bool scrollingStarted = false;
  // The next frame with the finger down is the first of its touch (and, released, the first
  // frame after the touch has not been handled yet when false).
  bool firstTouch = true;

  float savedContentX = 0.0f;
  float thisContentX = 0.0f;
  float previousContentX = 0.0f;
  float targetContentX = 0.0f;
  float snapDirection = 0.0f;
  float lastHapticContentX = 0.0f;
  int focusButtonIndex = 0;
  int centerButton = 0;
  int minButton = 0;
  int maxButton = 0;

  // Level data: the row's left limit (the last item centred), the first item's place and the
  // distance between items, the drag's gain, and the glide's speeds and slowing.
  float scrollRightClamp = -2960.0f;
  float firstButtonX = 0.0f;
  float interButtonX = 370.0f;
  float sensitivity = 1.0f;
  float maxSpeed = 80.0f;
  float minSpeed = 12.0f;
  float decelerationRate = 240.0f;
  // An item is shown while its centre is nearer the view's centre than this.
  float visibleDistance = 1200.0f;

  float previousMouseX = 0.0f;
  float startMouseX = 0.0f;
  float deltaMouseX = 0.0f;
  float lastSpeed = 0.0f;
  float thisSpeed = 0.0f;

  // The row that moves; its children are the items.
  eng::Ref<eng::RectTransform> contentRect;
  std::vector<eng::Ref<eng::Object>> buttonsGO;
  std::vector<eng::Ref<eng::RectTransform>> buttonsRect;
  std::vector<eng::Ref<ShopButtonScript>> shopButtonScripts;

  eng::Color selectedButtonColor = eng::Color::white();
  eng::Color highlightedButtonColor = eng::Color::white();
  eng::Color unselectedButtonColor = eng::Color::white();
  eng::Color appliedButtonColor = eng::Color::white();
  eng::Color lockedButtonColor = eng::Color::white();

  // The skin button under the finger, until the touch turns into a drag or ends.
  eng::Ref<ShopButtonScript> selectedShopButtonScript;

  // Takes the items, moves the row to focusButtonIndex and keeps the items where they are.
  void ForceStart();
  // A touch on the carousel begins.
  void ScrollingStarted();
  // A skin button is pressed: it is the one under the finger from the end of this frame.
  void SetShopButton(ShopButtonScript* button);
  // The target item's place: the nearest one, or the next one in the direction of the last drag.
  void CalculateTargetContentX(bool nearest);

  // The row's position.
  float ContentX() const;
  void SetContentX(float x);

  void fields(eng::FieldVisitor& v) override;

 protected:
  // A press on the carousel's own area (its TapArea, between and round the items) starts a drag.
  void on_start() override;
  void on_update() override;

 private:
  float PointerX() const;
  void Drag(float pointerX);
  void Glide();
  void ShowItemsInView();
  eng::Routine SetShopButtonAtEndOfFrame(eng::Ref<ShopButtonScript> button);
};
