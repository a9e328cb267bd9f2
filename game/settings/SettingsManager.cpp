/*
 * Runs a list of tuning controls over integers in the store. on_create treats each child row with
 * more than one child as a setting whose object name is its key, and fills and binds the slider or
 * toggle found inside it. Changes are stored as they happen, so restarting or starting play needs
 * no separate save. on_update scrolls the list by dragging, except while a slider is being moved,
 * and sliderParent is the state that tells the two apart.
 */
#include "game/settings/SettingsManager.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "engine/core/world.h"
#include "engine/ui/rect_transform.h"
#include "game/race/Prefs.h"
#include "game/race/SceneObjects.h"
#include "game/race/StoredKeys.h"

namespace keys = StoredKeys;

namespace {

constexpr int kGameScene = 1;
constexpr int kMinJoyScore = 1;
constexpr int kMaxJoyScore = 25;

// Returns null when the row, the named child or its text component is missing.
eng::Text* ChildText(eng::Object* row, const char* name) {
  eng::Object* child = row ? row->find_child(name) : nullptr;
  return child ? child->get<eng::Text>() : nullptr;
}

void Bind(eng::Button* button, std::function<void()> action) {
  if (button) button->on_click().add_listener(std::move(action));
}

}  // namespace

void SettingsManager::fields(eng::FieldVisitor& v) {
  v.field("sliderParent", sliderParent);
  v.field("toggleParent", toggleParent);
  v.field("cycledLevelText", cycledLevelText);
  v.field("maxLevel", maxLevel);
  v.field("userLevelText", userLevelText);
  v.field("joyScoreText", joyScoreText);
  v.field("scrollSensitivity", scrollSensitivity);
  v.field("addCycledLevelButton", addCycledLevelButton);
  v.field("subtractCycledLevelButton", subtractCycledLevelButton);
  v.field("addUserLevelButton", addUserLevelButton);
  v.field("subtractUserLevelButton", subtractUserLevelButton);
  v.field("addJoyScoreButton", addJoyScoreButton);
  v.field("subtractJoyScoreButton", subtractJoyScoreButton);
  v.field("defaultSettingButton", defaultSettingButton);
  v.field("restartButton", restartButton);
  v.field("playButton", playButton);
}

// Touches only the store: the counters and sliders on screen keep their old values until on_create
// runs again.
void SettingsManager::DefaultSetting() { keys::WriteFirstLaunchDefaults(Prefs()); }

// Half the value either way, with integer division: 7 gives 4 to 10. The range follows the stored
// value each time the list is built, so a slider at 10 runs from 5 to 15, and once left at 15 it
// runs from 8 to 22 after a reload.
void SettingsManager::DefaultRange(int v, int& min, int& max) {
  min = v - v / 2;
  max = v + v / 2;
}

void SettingsManager::on_create() {
  eng::Store& store = Prefs();
  if (auto* rect = object()->get<eng::RectTransform>())
    rect->anchored_position.y = static_cast<float>(keys::GetScreenY(store));
  cycledLevel = keys::GetCycledLevel(store);
  userLevel = keys::GetLevel(store, 0);
  joyScore = keys::GetJoyScore(store);
  ShowCounters();

  for (size_t i = 0; i < object()->child_count(); ++i) {
    eng::Object* row = object()->child(i);
    // Children with one child or none are not settings and stay unbound.
    if (!row || row->child_count() <= 1) continue;
    SetText(ChildText(row, "Name"), row->name());
    // A key that was never stored reads as 0, which also leaves a toggle off.
    const int value = store.get_int(row->name(), 0);
    if (auto* slider = row->get_in_children<eng::Slider>(true)) {
      SetText(ChildText(row, "Value"), std::to_string(value));
      int min = 0, max = 0;
      // A ValuesSetter on the row fixes the limits; without one they are derived from the current
      // value.
      if (const auto* range = row->get<ValuesSetter>()) {
        min = range->minValue;
        max = range->maxValue;
      } else {
        DefaultRange(value, min, max);
      }
      // The range goes in before the listener, so setting it writes nothing back.
      slider->set_whole_numbers(true);
      slider->set_min_value(static_cast<float>(min));
      slider->set_max_value(static_cast<float>(max));
      slider->set_value_without_notify(static_cast<float>(value));
      // SetSliderParent stores under the name of the slider's direct parent, so the slider must
      // sit directly under the row whose value was read above.
      slider->on_value_changed().add_listener([this, slider](float) { SetSliderParent(slider); });
    }
    // Not an alternative to the slider: a row holding both would have them share one key. Only a
    // stored 1 shows as on.
    if (auto* toggle = row->get_in_children<eng::Toggle>(true)) {
      toggle->set_is_on_without_notify(value == 1);
      toggle->on_value_changed().add_listener([this, toggle](bool) { SetToggleParent(toggle); });
    }
  }

  Bind(addCycledLevelButton.get(), [this] { AddCycledLevel(); });
  Bind(subtractCycledLevelButton.get(), [this] { SubtractCycledLevel(); });
  Bind(addUserLevelButton.get(), [this] { AddUserLevel(); });
  Bind(subtractUserLevelButton.get(), [this] { SubtractUserLevel(); });
  Bind(addJoyScoreButton.get(), [this] { AddJoyScore(); });
  Bind(subtractJoyScoreButton.get(), [this] { SubtractJoyScore(); });
  Bind(defaultSettingButton.get(), [this] { SetDefaultSetting(); });
  Bind(restartButton.get(), [this] { Restart(); });
  Bind(playButton.get(), [this] { Play(); });
}

void SettingsManager::on_update() {
  const eng::Input& input = world().input();
  // Restarts the drag from the press point; otherwise the list would jump by the distance from
  // where the last drag ended.
  if (input.pointer_pressed()) previousMouseY = input.pointer_position().y;
  if (input.pointer_held() && !sliderParent) {
    const float y = input.pointer_position().y;
    if (auto* rect = object()->get<eng::RectTransform>()) {
      // With a sensitivity of 0.5, a pointer move from 100 to 130 shifts the list by 15.
      rect->anchored_position.y += (y - previousMouseY) * scrollSensitivity;
      // The store takes a whole number while the rectangle keeps its fraction, so slow drags still
      // add up. on_create restores the rounded position after a reload.
      keys::SetScreenY(Prefs(), static_cast<int>(std::lround(rect->anchored_position.y)));
    }
    previousMouseY = y;
  }
  // Ends the slider's hold on the pointer, so the next drag can scroll again.
  if (input.pointer_released()) sliderParent = nullptr;
}

// Draws from the members, not the store, so callers update those first.
void SettingsManager::ShowCounters() {
  SetText(cycledLevelText.get(), std::to_string(cycledLevel));
  SetText(userLevelText.get(), std::to_string(userLevel));
  SetText(joyScoreText.get(), std::to_string(joyScore));
}

void SettingsManager::SetSliderParent(eng::Slider* slider) {
  eng::Object* row = slider ? slider->object()->parent() : nullptr;
  if (!row) return;
  // Blocks scrolling in on_update until the pointer is released.
  sliderParent = row;
  const int value = static_cast<int>(slider->value());
  Prefs().set_int(row->name(), value);
  SetText(ChildText(row, "Value"), std::to_string(value));
}

void SettingsManager::SetToggleParent(eng::Toggle* toggle) {
  eng::Object* row = toggle ? toggle->object()->parent() : nullptr;
  if (!row) return;
  toggleParent = row;
  Prefs().set_int(row->name(), toggle->is_on() ? 1 : 0);
}

void SettingsManager::AddUserLevel() {
  // Starts from the stored level, which other code may have changed, and leaves the cycled level
  // alone.
  userLevel = keys::GetLevel(Prefs(), 0) + 1;
  keys::SetLevel(Prefs(), userLevel);
  ShowCounters();
}

void SettingsManager::SubtractUserLevel() {
  // Stops at 0, the same value a missing level reads as.
  userLevel = std::max(0, keys::GetLevel(Prefs(), 0) - 1);
  keys::SetLevel(Prefs(), userLevel);
  ShowCounters();
}

void SettingsManager::AddCycledLevel() {
  // Wraps within 1 to maxLevel: with maxLevel 30, 30 goes to 1. The user level is then overwritten
  // with the result, so a user level of 47 is lost when the cycled level moves to 5.
  cycledLevel = cycledLevel >= maxLevel ? 1 : cycledLevel + 1;
  keys::SetCycledLevel(Prefs(), cycledLevel);
  userLevel = cycledLevel;
  keys::SetLevel(Prefs(), userLevel);
  ShowCounters();
}

void SettingsManager::SubtractCycledLevel() {
  // The same wrap backwards: with maxLevel 30, 1 goes to 30.
  cycledLevel = cycledLevel <= 1 ? maxLevel : cycledLevel - 1;
  keys::SetCycledLevel(Prefs(), cycledLevel);
  userLevel = cycledLevel;
  keys::SetLevel(Prefs(), userLevel);
  ShowCounters();
}

void SettingsManager::AddJoyScore() {
  // Holds at the limit instead of wrapping: 25 stays 25, and in SubtractJoyScore 1 stays 1.
  joyScore = std::min(kMaxJoyScore, joyScore + 1);
  keys::SetJoyScore(Prefs(), joyScore);
  ShowCounters();
}

void SettingsManager::SubtractJoyScore() {
  joyScore = std::max(kMinJoyScore, joyScore - 1);
  keys::SetJoyScore(Prefs(), joyScore);
  ShowCounters();
}

void SettingsManager::SetDefaultSetting() {
  // Counts presses down and acts on the one that reaches zero: from 3, two presses do nothing
  // visible and the third resets. The reload then rebuilds the list from the defaults just
  // written.
  if (--defaultCounter > 0) return;
  DefaultSetting();
  world().reload_scene();
}

void SettingsManager::Restart() { world().reload_scene(); }

void SettingsManager::Play() { world().load_scene(kGameScene); }
