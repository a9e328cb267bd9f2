// The game's own scenes in one world, run in-process from the start-up scene
// into the race as a player gets there: a store in memory, recording ads and
// haptics, a clock that moves with the frames, and a phone-sized screen.
// Tests prepare the store after the start-up defaults, then drive the race
// controller through the UI, the pointer and its own operations.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/clock.h"
#include "engine/core/world.h"
#include "engine/platform/backends/headless/headless_ads.h"
#include "engine/platform/backends/headless/headless_haptics.h"
#include "engine/platform/services.h"
#include "engine/ui/event_system.h"
#include "game/race/GameManager.h"
#include "game/race/GameSetup.h"
#include "game/race/Prefs.h"
#include "game/race/StoredKeys.h"
#include "game/runner/PersScript.h"
#include "tests/game/game_world.h"

namespace race_test {

namespace keys = StoredKeys;

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kGameScene = 1;
constexpr float kScreenW = 1080.0f;
constexpr float kScreenH = 2340.0f;

struct RaceScene : game_test::ContentWorld {
  eng::HeadlessHaptics haptics;
  eng::ServicesScope hapticsScope{eng::Services{nullptr, &haptics, nullptr, nullptr}};

  void SetUp() override {
    ContentWorld::SetUp();
    w.input().set_screen_size(static_cast<int>(kScreenW), static_cast<int>(kScreenH));
  }

  void Seconds(double s) { Frames(static_cast<int>(s * 60.0 + 0.5)); }

  // Frames until a game scene with a controller other than `previous` has run its set-up.
  GameManager* UntilRace(const GameManager* previous = nullptr) {
    // By id: the next scene's controller may well be allocated where the last one was.
    const uint64_t previousId = previous ? previous->object()->id() : 0;
    for (int i = 0; i < 600; ++i) {
      Frame();
      GameManager* gm = GameManager::gameManager.get();
      if (w.active_scene() == kGameScene && gm && gm->object()->id() != previousId && gm->started())
        return gm;
    }
    return nullptr;
  }

  // From the start-up scene into the first race; `prepare` runs once the
  // start-up defaults are written, before the game scene sets up.
  GameManager* Boot(const std::function<void()>& prepare = {}) {
    w.boot(0);
    if (prepare) prepare();
    return UntilRace();
  }

  // The levels as the developer menu's level step leaves them.
  void Levels(int level, int cycledLevel, int trueSaved, int cycledSaved) {
    store->set_int(keys::Level, level);
    store->set_int(keys::CycledLevel, cycledLevel);
    store->set_int(keys::TrueSavedLevel, trueSaved);
    store->set_int(keys::CycledSavedLevel, cycledSaved);
  }

  // Frames until the controller has run `done` or `limit` seconds passed.
  bool Until(const std::function<bool()>& done, double limit = 10.0) {
    for (int i = 0; i < static_cast<int>(limit * 60.0) && !done(); ++i) Frame();
    return done();
  }

  // The pointer at a share of the screen (origin bottom left).
  void Press(float x, float y) { w.input().queue_pointer_down({x * kScreenW, y * kScreenH}); }
  void PressAt(eng::vec2 pixels) { w.input().queue_pointer_down(pixels); }
  void Release() { w.input().queue_pointer_up(); }

  bool Click(const std::string& path) {
    std::string why;
    const bool ok = eng::ui_click(w, path, &why);
    EXPECT_TRUE(ok) << why;
    return ok;
  }
  bool Shown(const std::string& path) {
    eng::Object* o = eng::find_object_by_path(w, path, true);
    return o && o->active_in_hierarchy();
  }

  int Haptics(const std::string& kind) const {
    int n = 0;
    for (const auto& c : haptics.calls()) n += c.kind == kind ? 1 : 0;
    return n;
  }
  int GameFinished(bool completed) const {
    int n = 0;
    for (const auto& c : ads.calls())
      if (c.call == "game_finished" && std::get<bool>(c.fields.at(0).value) == completed) ++n;
    return n;
  }

  static PersScript* Player() { return PersScript::playerPersScript.get(); }
  // The first bot in slot order.
  static PersScript* Bot(GameManager* gm) {
    for (const eng::Ref<PersScript>& p : gm->persScripts)
      if (p && !p->isPlayer) return p.get();
    return nullptr;
  }
};

}  // namespace race_test
