// The opponents-loading screen: a screen that may precede a race, on which the
// runners step one by one onto their places before the race itself loads. No
// scene of the game shows it yet; a scene that does gives it the places and
// the times, and it hands over to the race controller's LoadTrueGame.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/data/fields.h"

class EnemyLoadScreen : public eng::Component {
  ENG_COMPONENT(EnemyLoadScreen)
 public:
  // Seconds from the screen's start at which runner slot i takes its place.
  std::vector<float> persesTimes;
  // Where slot i stands (position and rotation).
  std::vector<eng::Ref<eng::Object>> placesForPerses;
  // The runner slots; empty means the roster's slots in their order.
  std::vector<eng::Ref<eng::Object>> persSlots;
  // Seconds until the race loads.
  float waitTime = 3.0f;
  float timer = 0.0f;

  void fields(eng::FieldVisitor& v) override {
    v.field("persesTimes", persesTimes);
    v.field("placesForPerses", placesForPerses);
    v.field("persSlots", persSlots);
    v.field("waitTime", waitTime);
  }

 protected:
  void on_update() override;

 private:
  eng::Object* Slot(size_t i) const;

  std::vector<bool> placed_;
  bool loading_ = false;
};
