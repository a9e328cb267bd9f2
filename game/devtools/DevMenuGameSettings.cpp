// The developer menu's level settings (see DevMenuGameSettings.h).
#include "game/devtools/DevMenuGameSettings.h"

#include <algorithm>
#include <cmath>

#include "engine/core/world.h"
#include "game/race/Prefs.h"
#include "game/race/StoredKeys.h"

namespace keys = StoredKeys;

namespace {

// Keeps the level and three slider picks in step with the preference store. Reading at start
// builds the sliders from the configured maxima; each setter then clamps through its slider and
// stores the rounded result at once. The label texts are built from the same members, so they show
// the clamped picks.
int Whole(const SliderElement& s) { return static_cast<int>(std::lround(s.value)); }

}  // namespace

void DevMenuGameSettings::Read() {
  const eng::Store& s = Prefs();
  level = keys::GetLevel(s);
  // Ranges come before values, because a default slider spans 0 to 1 and would clamp a stored 4 to
  // 1.
  InfantryTypeSlider = {0.0f, static_cast<float>(maxInfantryType), 0.0f};
  ArcherTypeSlider = {0.0f, static_cast<float>(maxArcherType), 0.0f};
  VisualTypeSlider = {0.0f, static_cast<float>(maxVisualType), 0.0f};
  InfantryTypeSlider.Set(static_cast<float>(keys::GetInfantryType(s)));
  ArcherTypeSlider.Set(static_cast<float>(keys::GetArcherType(s)));
  VisualTypeSlider.Set(static_cast<float>(keys::GetEnvironmentInt(s)));
}

void DevMenuGameSettings::LevelUp() {
  // At the cap of 1,000,000 the level stays put but is still written.
  level = level < 1'000'000 ? level + 1 : level;
  keys::SetLevel(Prefs(), level);
}

void DevMenuGameSettings::LevelDown() {
  // Level 1 is the floor, so stepping down from 1 stores 1 again.
  level = std::max(1, level - 1);
  keys::SetLevel(Prefs(), level);
}

void DevMenuGameSettings::SetInfantryType(int value) {
  InfantryTypeSlider.Set(static_cast<float>(value));
  // Stores what the slider kept, not the argument: 7 with a maximum of 5 stores 5.
  keys::SetInfantryType(Prefs(), Whole(InfantryTypeSlider));
}

void DevMenuGameSettings::SetArcherType(int value) {
  ArcherTypeSlider.Set(static_cast<float>(value));
  keys::SetArcherType(Prefs(), Whole(ArcherTypeSlider));
}

void DevMenuGameSettings::SetVisualType(int value) {
  VisualTypeSlider.Set(static_cast<float>(value));
  keys::SetEnvironmentInt(Prefs(), Whole(VisualTypeSlider));
}

void DevMenuGameSettings::Reload() { world().reload_scene(); }

std::string DevMenuGameSettings::LevelText() const {
  return DevText("Dev.SettingsLevel", std::to_string(level));
}
std::string DevMenuGameSettings::InfantryTypeText() const {
  return DevText("Dev.InfantryType", std::to_string(Whole(InfantryTypeSlider)));
}
std::string DevMenuGameSettings::ArcherTypeText() const {
  return DevText("Dev.ArcherType", std::to_string(Whole(ArcherTypeSlider)));
}
std::string DevMenuGameSettings::VisualTypeText() const {
  return DevText("Dev.VisualType", std::to_string(Whole(VisualTypeSlider)));
}
