/*
 * Moves a row of shop items with the finger and settles it on an item after the release.
 * ForceStart collects the items and places the row; ScrollingStarted then opens a touch, and
 * on_update runs Drag while the pointer is held and Glide once it is up, until the target is
 * reached. Drag leaves its last speed and direction in shared fields, from which Glide takes its
 * starting speed and its target. Item visibility is refreshed each frame, even when the row is at
 * rest.
 */
#include "game/meta/ScrollScript.h"

#include <cmath>

#include "engine/core/input.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/tap_area.h"
#include "game/meta/ShopButtonScript.h"

namespace {

// The row's right limit: the first item (focus -1) a little short of the centre.
constexpr float kRowRightLimit = 370.0f;
// A focus further than this from the start puts the row back near the first item.
constexpr float kFarFocusX = 4061.0f;
constexpr float kFarFocusStart = 375.0f;
// A press that travels further than this is a drag, not a tap on the skin.
constexpr float kTapSlop = 50.0f;

// Zero counts as positive, so a release with no movement still yields a direction and never a zero
// speed factor.
float Sign(float v) { return v >= 0.0f ? 1.0f : -1.0f; }

// Lands exactly on the goal instead of passing it: from 80 towards 12 by 4 gives 76, and from 14
// gives 12. Glide relies on this to end its slowing phase.
float MoveTowards(float from, float to, float step) {
  if (std::abs(to - from) <= step) return to;
  return from + Sign(to - from) * step;
}

}  // namespace

float ScrollScript::ContentX() const {
  const eng::RectTransform* row = contentRect.get();
  return row ? row->anchored_position.x : 0.0f;
}

void ScrollScript::SetContentX(float x) {
  if (eng::RectTransform* row = contentRect.get()) row->anchored_position.x = x;
}

float ScrollScript::PointerX() const {
  const float px = world().input().pointer_position().x;
  const eng::RectTransform* row = contentRect.get();
  const eng::Canvas* canvas = row ? row->canvas() : nullptr;
  const float scale = canvas ? canvas->scale_factor() : 1.0f;
  // Pixels become canvas units: at scale 2, pixel 600 reads as 300. A scale of zero leaves the
  // pixel value as it is.
  return scale > 0.0f ? px / scale : px;
}

void ScrollScript::ForceStart() {
  eng::RectTransform* row = contentRect.get();
  if (!row) return;
  // Cleared first so that a repeated call does not list items twice. The three lists share one
  // index per item, and an item without the component gets an empty entry, which keeps them
  // aligned.
  buttonsGO.clear();
  buttonsRect.clear();
  shopButtonScripts.clear();
  for (eng::Object* item : row->object()->children()) {
    buttonsGO.emplace_back(item);
    buttonsRect.emplace_back(item->get<eng::RectTransform>());
    shopButtonScripts.emplace_back(item->get_in_children<ShopButtonScript>(true));
  }
  // With items 370 apart, focus 2 puts the row at -740 and focus -1 at +370. Focus 11 gives 4070,
  // past the far limit, so the row starts at 375 instead.
  const float x = interButtonX * static_cast<float>(focusButtonIndex);
  const float start = x > kFarFocusX ? kFarFocusStart : -x;
  savedContentX = thisContentX = start;
  SetContentX(start);
  // The row has been laid out once; from here on the items keep their places.
  if (eng::HorizontalLayoutGroup* layout = row->object()->get<eng::HorizontalLayoutGroup>()) {
    layout->apply();
    layout->set_enabled(false);
  }
}

void ScrollScript::ScrollingStarted() {
  scrollingStarted = true;
  firstTouch = true;
  startMouseX = previousMouseX = PointerX();
  lastHapticContentX = 10000.0f;
}

void ScrollScript::SetShopButton(ShopButtonScript* button) {
  start_routine(SetShopButtonAtEndOfFrame(button));
}

eng::Routine ScrollScript::SetShopButtonAtEndOfFrame(eng::Ref<ShopButtonScript> button) {
  co_await eng::end_of_frame();
  selectedShopButtonScript = button;
}

void ScrollScript::CalculateTargetContentX(bool nearest) {
  // Without a spacing there is no item grid to snap to, and the division below would fail.
  if (interButtonX == 0.0f) return;
  // Row at -500 with spacing 370 gives about -1.35: the nearest target is -370, with snapDirection
  // +130, while a drag to the left takes the floor, -2, so the target is -740 and snapDirection
  // -240.
  const float a = thisContentX / interButtonX;
  float b;
  if (nearest)
    b = std::nearbyint(a);  // ties to even under the default rounding mode
  else
    b = Sign(deltaMouseX) > 0.0f ? std::ceil(a) : std::floor(a);
  targetContentX = interButtonX * b;
  snapDirection = targetContentX - thisContentX;
}

void ScrollScript::on_start() {
  if (eng::TapArea* area = object()->get<eng::TapArea>())
    area->add_entry(eng::TapEvent::PointerDown, [this] { ScrollingStarted(); });
}

void ScrollScript::on_update() {
  if (scrollingStarted) {
    if (world().input().pointer_held())
      Drag(PointerX());
    else
      Glide();
  }
  ShowItemsInView();
}

void ScrollScript::Drag(float pointerX) {
  // The first frame of a touch only records the pointer, so its delta is zero and the row does not
  // jump.
  if (firstTouch) {
    firstTouch = false;
    previousMouseX = pointerX;
  }
  deltaMouseX = pointerX - previousMouseX;
  previousMouseX = pointerX;
  const float x =
      eng::clamp(ContentX() + deltaMouseX * sensitivity, scrollRightClamp, kRowRightLimit);
  SetContentX(x);
  // Taken from the finger's movement, not the clamped row, so pushing against a limit still leaves
  // a speed for Glide.
  lastSpeed = deltaMouseX * sensitivity;
  thisContentX = previousContentX = x;
  CalculateTargetContentX(true);
  ShopButtonScript* pressed = selectedShopButtonScript.get();
  if (pressed && std::abs(pointerX - startMouseX) > kTapSlop) {
    // Switching the button off and on drops its press, so letting go does not click it.
    if (!pressed->buttonIsLocked)
      if (eng::Component* button = pressed->thisButton.get()) {
        button->set_enabled(false);
        button->set_enabled(true);
      }
    selectedShopButtonScript = nullptr;
  }
}

void ScrollScript::Glide() {
  thisContentX = ContentX();
  if (!firstTouch) {
    // The first frame after the release: the glide's speed from the last drag.
    thisSpeed = eng::clamp(std::abs(lastSpeed), std::abs(minSpeed), maxSpeed) * Sign(lastSpeed);
    // minSpeed takes the sign of the glide so that the slowing below heads for the right value;
    // comparisons use its magnitude. A last drag of -200 with limits 12 and 80 starts at -80 and
    // slows towards -12.
    minSpeed = std::abs(minSpeed) * Sign(thisSpeed);
    if (std::abs(thisSpeed) <= std::abs(minSpeed)) {
      CalculateTargetContentX(true);
      thisSpeed = std::abs(minSpeed) * Sign(snapDirection);
    }
    selectedShopButtonScript = nullptr;
    firstTouch = true;
  }
  // While fast, the target is chosen again each frame as the next item ahead. Once the speed has
  // come down to minSpeed the target stays fixed and the row runs on to it.
  if (std::abs(thisSpeed) > std::abs(minSpeed)) {
    thisSpeed = MoveTowards(thisSpeed, minSpeed, decelerationRate * world().time().delta_time());
    CalculateTargetContentX(false);
  }
  SetContentX(eng::clamp(ContentX() + thisSpeed, scrollRightClamp, kRowRightLimit));
  if (std::abs(thisSpeed) <= std::abs(minSpeed)) {
    // thisContentX was read before this frame's move, so an overshoot is noticed one frame later
    // and then corrected by setting the row exactly on the target.
    const bool reached = Sign(snapDirection) > 0.0f ? thisContentX >= targetContentX
                                                    : thisContentX <= targetContentX;
    if (reached) {
      SetContentX(targetContentX);
      thisContentX = targetContentX;
      scrollingStarted = false;
    }
  }
}

void ScrollScript::ShowItemsInView() {
  const eng::RectTransform* row = contentRect.get();
  if (!row) return;
  const float centre = row->canvas() ? row->canvas()->object()->position().x : 0.0f;
  for (size_t i = 0; i < buttonsRect.size(); ++i) {
    const eng::RectTransform* rect = buttonsRect[i].get();
    eng::Object* item = i < buttonsGO.size() ? buttonsGO[i].get() : nullptr;
    if (!rect || !item) continue;
    const bool inView = std::abs(rect->world_position().x - centre) < visibleDistance;
    // Only a change of state is passed on, as this runs for each item in each frame.
    if (item->active_self() != inView) item->set_active(inView);
  }
}

void ScrollScript::fields(eng::FieldVisitor& v) {
  v.field("scrollRightClamp", scrollRightClamp);
  v.field("firstButtonX", firstButtonX);
  v.field("interButtonX", interButtonX);
  v.field("sensitivity", sensitivity);
  v.field("maxSpeed", maxSpeed);
  v.field("minSpeed", minSpeed);
  v.field("decelerationRate", decelerationRate);
  v.field("visibleDistance", visibleDistance);
  v.field("contentRect", contentRect);
  v.field("selectedButtonColor", selectedButtonColor);
  v.field("highlightedButtonColor", highlightedButtonColor);
  v.field("unselectedButtonColor", unselectedButtonColor);
  v.field("appliedButtonColor", appliedButtonColor);
  v.field("lockedButtonColor", lockedButtonColor);
}
