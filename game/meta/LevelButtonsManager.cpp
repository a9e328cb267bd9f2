/*
 * Clones the strip's items from the first one at creation, then moves the strip each frame
 * according to the pointer. held_ marks a drag that began inside the strip's view, and scrolling
 * marks the glide after a flick; a new press anywhere ends the glide. Every move goes through
 * SetContentX, which keeps the strip within its limits.
 */
#include "game/meta/LevelButtonsManager.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/data/instantiate.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/race/Prefs.h"
#include "game/race/StoredKeys.h"

namespace {

void SetItemNumber(eng::Object* item, int k) {
  if (eng::Object* n = item->find_child("Number"))
    if (eng::Text* text = n->get<eng::Text>()) text->set_text(std::to_string(k));
}

}  // namespace

float LevelButtonsManager::ContentX() const {
  const eng::RectTransform* content = levelContentRect.get();
  return content ? content->anchored_position.x : 0.0f;
}

void LevelButtonsManager::SetContentX(float x) {
  if (eng::RectTransform* content = levelContentRect.get())
    content->anchored_position.x = std::clamp(x, kLeftClamp, kRightClamp);
}

void LevelButtonsManager::on_create() {
  levelIndex = StoredKeys::GetLevel(Prefs());
  eng::Object* first = firstLevelRect ? firstLevelRect->object() : nullptr;
  if (!first || levelCount < 2) return;
  // Entry 0 stays empty so that an item's index is its level number.
  levelButtonsGO = {eng::Ref<eng::Object>(), eng::Ref<eng::Object>(first)};
  const std::string base = first->name();
  eng::vec2 at = firstLevelRect->anchored_position;
  for (int k = 2; k <= levelCount; ++k) {
    at.x += interLevelButtonX;
    eng::Object* item = eng::instantiate(first, first->parent());
    if (eng::RectTransform* rt = item->get<eng::RectTransform>()) rt->anchored_position = at;
    // "Level_1" becomes "Level_2" and so on; a name without "_1" just gets the number added.
    const size_t cut = base.rfind("_1");
    item->set_name((cut != std::string::npos ? base.substr(0, cut) : base) + "_" +
                   std::to_string(k));
    SetItemNumber(item, k);
    if (k > levelIndex)
      if (eng::Object* picture = item->find_child("Main Image"))
        if (eng::Image* image = picture->get<eng::Image>()) image->color = disabledButtonColor;
    levelButtonsGO.emplace_back(item);
  }
}

void LevelButtonsManager::on_update() {
  const eng::Input& input = world().input();
  eng::RectTransform* content = levelContentRect.get();
  if (!content || interLevelButtonX <= 0.0f) return;
  if (input.pointer_pressed()) {
    const eng::RectTransform* view = content->parent_rect();
    held_ = eng::rect_contains_screen_point(view, input.press_position());
    lastPointerX_ = input.pointer_position().x;
    lastDelta_ = 0.0f;
    scrolling = false;
  }
  if (held_ && input.pointer_held()) {
    // The strip follows the finger.
    const float scale = content->parent_screen_mapping().scale.x;
    const float dx = input.pointer_position().x - lastPointerX_;
    lastPointerX_ = input.pointer_position().x;
    // Screen pixels become canvas units: 30 pixels at a scale of 1.5 move the strip 20 units.
    lastDelta_ = scale != 0.0f ? dx / scale : 0.0f;
    SetContentX(ContentX() + lastDelta_);
    return;
  }
  if (held_) {
    // Released: a slow release rests on the nearest item at once, a flick glides on to the next
    // item in its direction.
    held_ = false;
    // The position counted in items, zero or negative: -500 at a spacing of 340 is about -1.47. A
    // slow release then rests at -340, a flick to the left goes to -680 and one to the right to
    // -340.
    const float a = ContentX() / interLevelButtonX;
    if (std::fabs(lastDelta_) < minSpeed) {
      SetContentX(interLevelButtonX * std::nearbyint(a));
      return;
    }
    thisSpeed = lastDelta_;
    targetContentX = interLevelButtonX * (thisSpeed > 0.0f ? std::ceil(a) : std::floor(a));
    // The strip itself stops at the limits, so a target beyond them would never be reached and the
    // glide would not end.
    targetContentX = std::clamp(targetContentX, kLeftClamp, kRightClamp);
    scrolling = true;
  }
  if (!scrolling) return;
  const float step = decelerationRate * world().time().delta_time();
  // The glide never gets slower than minSpeed in its own direction, so it cannot stall short of
  // the target.
  const float floor = minSpeed * (thisSpeed > 0.0f ? 1.0f : -1.0f);
  thisSpeed =
      thisSpeed > 0.0f ? std::max(thisSpeed - step, floor) : std::min(thisSpeed + step, floor);
  const float x = ContentX() + thisSpeed;
  const bool past = thisSpeed > 0.0f ? x >= targetContentX : x <= targetContentX;
  SetContentX(past ? targetContentX : x);
  if (past) scrolling = false;
}
