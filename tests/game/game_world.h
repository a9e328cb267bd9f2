// A world that runs the real game headless in-process: a fresh store in
// memory, recording ads, a manual clock, and frames of 1/60 s that also let
// the services deliver their answers. LoadContent brings in the game's types
// and templates as the app loads them; ContentWorld does that at set-up.
//
// A fixture that needs more services (haptics, a loaded localization) adds
// them with a ServicesScope of its own; one that needs its own set-up order
// calls GameWorld::SetUp and LoadContent itself.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/clock.h"
#include "engine/core/world.h"
#include "engine/platform/backends/headless/headless_ads.h"
#include "engine/platform/services.h"
#include "engine/store/store.h"
#include "game/race/GameSetup.h"
#include "game/race/Prefs.h"
#include "game/settings/HapticManager.h"
#include "game/track/TrackParentScript.h"

namespace game_test {

inline constexpr float kFrame = 1.0f / 60.0f;

struct GameWorld : ::testing::Test {
  std::unique_ptr<eng::Store> store = eng::Store::open_in_memory();
  eng::HeadlessAds ads;
  eng::ServicesScope scope{eng::Services{&ads, nullptr, nullptr, nullptr}};
  eng::ManualClock clock;
  eng::World w;
  // The game's content in w, once LoadContent has run.
  std::unique_ptr<GameContent> content;

  void SetUp() override {
    SetPrefs(store.get());
    eng::set_clock(&clock);
    // Each test is a fresh start of the game: vibration and sound are set up again.
    HapticManager::ResetRun();
  }
  void TearDown() override {
    eng::set_clock(nullptr);
    SetPrefs(nullptr);
  }
  virtual void Frame() {
    w.frame(kFrame);
    clock.advance(kFrame);
    ads.update(kFrame);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  // After boot: frames until the game scene is loaded and its track has built itself.
  void FramesUntilTheRaceSceneIsReady() {
    for (int i = 0; i < 600 && w.active_scene() != 1; ++i) Frame();
    ASSERT_EQ(w.active_scene(), 1);
    for (int i = 0; i < 30; ++i) {
      Frame();
      const TrackParentScript* track = TrackParentScript::trackParentScript.get();
      if (track && track->trackIsReady) break;
    }
  }

  // The game's types, templates and scenes from the content directory, into
  // `world`. A load that reports errors fails the test with the first one.
  static void LoadContentInto(eng::World& world, std::unique_ptr<GameContent>& into) {
    into = std::make_unique<GameContent>(world);
    std::vector<std::string> errors;
    ASSERT_TRUE(into->Load(DefaultContentDir(), &errors)) << (errors.empty() ? "" : errors.front());
  }
  void LoadContent() { LoadContentInto(w, content); }
};

// GameWorld with the content loaded at set-up.
struct ContentWorld : GameWorld {
  void SetUp() override {
    GameWorld::SetUp();
    LoadContent();
  }
};

}  // namespace game_test
