// The real game booted to a running race, for the benchmarks that measure race frames: an
// in-memory store, recording ads, a manual clock, the shipped content, the start-up scene, the
// game scene at a chosen level with its track built, the bots on forced profiles and every runner
// started, the player holding.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/clock.h"
#include "engine/core/world.h"
#include "engine/platform/backends/headless/headless_ads.h"
#include "engine/platform/services.h"
#include "engine/store/store.h"
#include "game/difficulty/GameStatsManager.h"
#include "game/race/GameManager.h"
#include "game/race/GameSetup.h"
#include "game/race/Prefs.h"
#include "game/runner/PersScript.h"
#include "game/track/TrackParentScript.h"

namespace bench {

inline constexpr float kFrame = 1.0f / 60.0f;

struct BenchRace {
  std::unique_ptr<eng::Store> store = eng::Store::open_in_memory();
  eng::HeadlessAds ads;
  eng::ServicesScope scope{eng::Services{&ads, nullptr, nullptr, nullptr}};
  eng::ManualClock clock;
  eng::World w;
  GameContent content{w};
  std::vector<PersScript*> runners;

  // False when the content does not load or the race does not come up. `warm` frames run after
  // the start, so measured frames are mid-race frames.
  bool start(int level, const std::string& bots, int warm) {
    if (!reach_game_scene(level, bots)) return false;
    for (int i = 0; i < 120; ++i) {
      frame();
      if (auto* t = TrackParentScript::trackParentScript.get(); t && t->trackIsReady) break;
    }
    GameManager* race = GameManager::gameManager.get();
    if (!race) return false;
    if (GameStatsManager* stats = GameStatsManager::Instance.get())
      stats->ChooseBotsDifficulty(race->playersParentScript.get());
    race->gameStarted = true;
    for (PersScript* p : w.find_objects_of_type<PersScript>()) {
      p->StartGame(true, race->finishDistance);
      if (p->isPlayer) p->TouchDown();
      runners.push_back(p);
    }
    for (int i = 0; i < warm; ++i) frame();
    return !runners.empty();
  }
  // Runs the loading scene until the game scene is built, and no further: the next frame is the
  // game scene's first. `last_loading_frame_us`, when given, gets the time of the frame that built
  // it (the loading screen's last).
  bool reach_game_scene(int level, const std::string& bots,
                        double* last_loading_frame_us = nullptr) {
    SetPrefs(store.get());
    eng::set_clock(&clock);
    std::vector<std::string> errors;
    if (!content.Load(DefaultContentDir(), &errors)) return false;
    SetForcedBotProfiles(bots);
    w.boot(0);
    // As the command line's --level does: after the first launch's defaults, before the game scene.
    SetLevelCounters(level);
    for (int i = 0; i < 600 && w.active_scene() != 1; ++i) {
      const auto t0 = std::chrono::steady_clock::now();
      frame();
      if (last_loading_frame_us)
        *last_loading_frame_us =
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0)
                .count();
    }
    return w.active_scene() == 1;
  }
  void frame() {
    w.frame(kFrame);
    clock.advance(kFrame);
  }
  ~BenchRace() {
    eng::set_clock(nullptr);
    SetPrefs(nullptr);
  }
};

}  // namespace bench
