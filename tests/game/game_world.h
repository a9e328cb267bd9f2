// A world that runs the real game headless in-process: a fresh store in
// memory, recording ads, a manual clock, and frames of 1/60 s that also let
// the services deliver their answers.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "engine/core/clock.h"
#include "engine/core/world.h"
#include "engine/platform/backends/headless/headless_ads.h"
#include "engine/platform/services.h"
#include "engine/store/store.h"
#include "game/race/Prefs.h"

namespace game_test {

inline constexpr float kFrame = 1.0f / 60.0f;

struct GameWorld : ::testing::Test {
  std::unique_ptr<eng::Store> store = eng::Store::open_in_memory();
  eng::HeadlessAds ads;
  eng::ServicesScope scope{eng::Services{&ads, nullptr, nullptr, nullptr}};
  eng::ManualClock clock;
  eng::World w;

  void SetUp() override {
    SetPrefs(store.get());
    eng::set_clock(&clock);
  }
  void TearDown() override {
    eng::set_clock(nullptr);
    SetPrefs(nullptr);
  }
  void Frame() {
    w.frame(kFrame);
    clock.advance(kFrame);
    ads.update(kFrame);
  }
};

}  // namespace game_test
