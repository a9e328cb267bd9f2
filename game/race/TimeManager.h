// Applies the stored time scale at start and eases the time scale back up
// after a slow motion (set `timer` to 0 to start an ease over `time` real
// seconds). Also shows the splash object for 3 seconds on request.
#pragma once

#include "engine/core/component.h"
#include "engine/data/fields.h"

class TimeManager : public eng::Component {
  ENG_COMPONENT(TimeManager)
 public:
  static inline eng::Ref<TimeManager> instance;

  float normalTimeScale = 1.0f;
  // Physics step at time scale 1.
  float fixedDeltaTime = 0.02f;
  float lowestTimeScale = 0.1f;
  float defaultLowTimeScale = 0.1f;
  // Length of the ease-up in real seconds.
  float time = 1.0f;
  float timer = 100.0f;
  eng::Curve cuttedTimeScale;
  eng::Ref<eng::Object> splashScreen;
  bool onSplash = false;

  void SetTimeScale(float newTimeScale);
  eng::Routine ShowSplash();

  void fields(eng::FieldVisitor& v) override {
    v.field("fixedDeltaTime", fixedDeltaTime);
    v.field("lowestTimeScale", lowestTimeScale);
    v.field("defaultLowTimeScale", defaultLowTimeScale);
    v.field("time", time);
    v.field("cuttedTimeScale", cuttedTimeScale);
    v.field("splashScreen", splashScreen);
  }

 protected:
  void on_create() override;
  void on_start() override;
  void on_update() override;
};
