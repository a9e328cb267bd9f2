// The first-launch defaults, and the developer tuning list: a vertical list of rows, each named
// after the stored key it edits. A row with a slider shows and writes that key's integer, one
// with a toggle writes 1 or 0. The list scrolls by dragging anywhere and remembers where it was
// ("ScreenY"); buttons step the user level, the cycled level and the joy score, reset everything
// to the first-launch values (on the third press), reload the scene or start the game scene.
// The loading scene's copy only runs DefaultSetting, once per install.
#pragma once

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/data/fields.h"
#include "engine/ui/button.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"

// The range of a tuning row's slider; without one the range is the stored value +- its half.
class ValuesSetter : public eng::Component {
  ENG_COMPONENT(ValuesSetter)
 public:
  int minValue = 0;
  int maxValue = 100;

  void fields(eng::FieldVisitor& v) override {
    v.field("minValue", minValue);
    v.field("maxValue", maxValue);
  }
};

class SettingsManager : public eng::Component {
  ENG_COMPONENT(SettingsManager)
 public:
  // The row being edited.
  eng::Ref<eng::Object> sliderParent;
  eng::Ref<eng::Object> toggleParent;
  eng::Ref<eng::Text> cycledLevelText;
  int cycledLevel = 1;
  // The number of tracks the cycled level steps through.
  int maxLevel = 10;
  eng::Ref<eng::Text> userLevelText;
  int userLevel = 0;
  eng::Ref<eng::Text> joyScoreText;
  int joyScore = 1;
  int defaultCounter = 3;
  float scrollSensitivity = 2.0f;
  float previousMouseY = 0.0f;

  // The list's buttons, bound at creation.
  eng::Ref<eng::Button> addCycledLevelButton;
  eng::Ref<eng::Button> subtractCycledLevelButton;
  eng::Ref<eng::Button> addUserLevelButton;
  eng::Ref<eng::Button> subtractUserLevelButton;
  eng::Ref<eng::Button> addJoyScoreButton;
  eng::Ref<eng::Button> subtractJoyScoreButton;
  eng::Ref<eng::Button> defaultSettingButton;
  eng::Ref<eng::Button> restartButton;
  eng::Ref<eng::Button> playButton;

  // Writes the first-launch defaults, in their fixed order.
  void DefaultSetting();

  void SetSliderParent(eng::Slider* slider);
  void SetToggleParent(eng::Toggle* toggle);
  void AddUserLevel();
  void SubtractUserLevel();
  void AddCycledLevel();
  void SubtractCycledLevel();
  void AddJoyScore();
  void SubtractJoyScore();
  // Counts down; the press that reaches 0 writes the defaults and reloads the scene.
  void SetDefaultSetting();
  void Restart();
  void Play();

  // A slider row's range for a stored value without a ValuesSetter: v - v/2 .. v + v/2.
  static void DefaultRange(int v, int& min, int& max);

  void fields(eng::FieldVisitor& v) override;

 protected:
  void on_create() override;
  void on_update() override;

 private:
  void ShowCounters();
};
