// A fixed strip of level items, the simpler kin of the level menu's endless one: levelCount
// items made at creation from the first, those past the player's level dimmed, and a strip that
// follows the finger and comes to rest on an item.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/data/fields.h"
#include "engine/ui/rect_transform.h"

class LevelButtonsManager : public eng::Component {
  ENG_COMPONENT(LevelButtonsManager)
 public:
  // Level data.
  int levelCount = 1;
  eng::Ref<eng::RectTransform> firstLevelRect;
  float interLevelButtonX = 340.0f;
  eng::Color disabledButtonColor{0.6f, 0.6f, 0.6f, 1.0f};
  eng::Ref<eng::RectTransform> levelContentRect;
  // Release speeds (canvas units a frame) and how fast a glide slows (per second).
  float minSpeed = 8.0f;
  float decelerationRate = 120.0f;

  // The strip's limits.
  static constexpr float kLeftClamp = -4350.0f;
  static constexpr float kRightClamp = 0.0f;

  // Run time.
  int levelIndex = 1;
  std::vector<eng::Ref<eng::Object>> levelButtonsGO;
  bool scrolling = false;
  float thisSpeed = 0.0f;
  float targetContentX = 0.0f;

  void fields(eng::FieldVisitor& v) override {
    v.field("levelCount", levelCount);
    v.field("firstLevelRect", firstLevelRect);
    v.field("interLevelButtonX", interLevelButtonX);
    v.field("disabledButtonColor", disabledButtonColor);
    v.field("levelContentRect", levelContentRect);
    v.field("minSpeed", minSpeed);
    v.field("decelerationRate", decelerationRate);
  }

 protected:
  void on_create() override;
  void on_update() override;

 private:
  float ContentX() const;
  void SetContentX(float x);

  bool held_ = false;
  float lastPointerX_ = 0.0f;
  float lastDelta_ = 0.0f;
};
