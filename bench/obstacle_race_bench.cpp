// Cost of one race frame on the shipped track with the most obstacles: three
// runners (the player holding, two bots timing the obstacles), every
// obstacle's loop, its handler and its blades' trigger volumes, and the
// physics step that finds the contacts.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/core/clock.h"
#include "engine/core/world.h"
#include "engine/platform/headless_ads.h"
#include "engine/platform/services.h"
#include "engine/physics/collider.h"
#include "engine/store/store.h"
#include "game/difficulty/GameStatsManager.h"
#include "game/obstacles/ObstacleStateHandler.h"
#include "game/race/GameManager.h"
#include "game/race/GameSetup.h"
#include "game/race/PlayerPrefsKeys.h"
#include "game/race/Prefs.h"
#include "game/runner/PersScript.h"
#include "game/track/TrackParentScript.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;
// Track 9 carries nine obstacles, the most of the shipped tracks.
constexpr int kLevel = 9;

struct Race {
  std::unique_ptr<eng::Store> store = eng::Store::open_in_memory();
  eng::HeadlessAds ads;
  eng::ServicesScope scope{eng::Services{&ads, nullptr, nullptr, nullptr}};
  eng::ManualClock clock;
  eng::World w;
  GameContent content{w};
  std::vector<PersScript*> runners;

  bool start() {
    SetPrefs(store.get());
    eng::set_clock(&clock);
    std::vector<std::string> errors;
    if (!content.Load(DefaultContentDir(), &errors)) return false;
    SetForcedBotProfiles("Perfect,Perfect");
    w.boot(0);
    // As the command line's --level does: after the first launch's defaults, before the game scene.
    SetLevelCounters(kLevel);
    for (int i = 0; i < 600 && w.active_scene() != 1; ++i) frame();
    for (int i = 0; i < 120; ++i) {
      frame();
      if (auto* t = TrackParentScript::trackParentScript.get(); t && t->trackIsReady) break;
    }
    GameManager* race = GameManager::gameManager.get();
    if (!race) return false;
    // The race as it runs once the start gate opened: bots on the forced profiles, all started.
    if (GameStatsManager* stats = GameStatsManager::Instance.get())
      stats->ChooseBotsDifficulty(race->playersParentScript.get());
    race->gameStarted = true;
    for (PersScript* p : w.find_objects_of_type<PersScript>()) {
      p->StartGame(true, race->finishDistance);
      if (p->isPlayer) p->TouchDown();
      runners.push_back(p);
    }
    for (int i = 0; i < 10; ++i) frame();
    return !runners.empty();
  }
  void frame() {
    w.frame(kFrame);
    clock.advance(kFrame);
  }
  ~Race() {
    eng::set_clock(nullptr);
    SetPrefs(nullptr);
  }
};

void BM_RaceFrameWithObstacles(benchmark::State& state) {
  Race race;
  if (!race.start()) {
    state.SkipWithError("the race did not start");
    return;
  }
  int frames = 0;
  float travelled = 0.0f;
  for (auto _ : state) {
    race.frame();
    // Long runs would reach the finish; start the runners again near the start.
    if (++frames % 900 == 0) {
      state.PauseTiming();
      for (PersScript* p : race.runners) travelled += p->overallDistance;
      for (PersScript* p : race.runners) {
        p->SetNewOverallDistanceImmediately(0.0f);
        p->RecalculateNextObstacle();
        if (p->PlayAsBot) p->RecalculateBotPosition();
      }
      state.ResumeTiming();
    }
  }
  state.counters["runners"] = static_cast<double>(race.runners.size());
  // Shows that the runners really race (units per runner per frame).
  state.counters["distance_per_frame"] =
      frames >= 900 ? travelled / static_cast<float>(race.runners.size()) / static_cast<float>(frames / 900 * 900) : 0.0f;
  int handlers = 0;
  for (ObstacleStateHandler* h : race.w.find_objects_of_type<ObstacleStateHandler>())
    if (!h->NotConfigured) ++handlers;
  state.counters["obstacles"] = handlers;
  state.counters["colliders"] = static_cast<double>(race.w.find_objects_of_type<eng::Collider>().size());
}
BENCHMARK(BM_RaceFrameWithObstacles)->Unit(benchmark::kMicrosecond);

}  // namespace
