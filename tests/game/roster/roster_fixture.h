// The game's own roster template in a world of its own: the tests spawn it, change what a case
// needs (names, slots, placement, materials) and call ForceStart as the race controller would.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/clock.h"
#include "engine/core/random.h"
#include "engine/core/world.h"
#include "engine/data/instantiate.h"
#include "engine/store/store.h"
#include "game/race/GameSetup.h"
#include "game/race/PlayersParentScript.h"
#include "game/race/Prefs.h"
#include "game/runner/PersScript.h"
#include "tests/game/game_world.h"

namespace roster_test {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kLeft = 0;
constexpr int kMiddle = 1;
constexpr int kRight = 2;

struct RosterFixture : game_test::ContentWorld {
  // A fresh copy of the content's roster, not set up yet.
  PlayersParentScript* Spawn() {
    eng::Object* tpl = content->templates().get("race/roster");
    EXPECT_NE(tpl, nullptr);
    if (!tpl) return nullptr;
    eng::Object* copy = eng::instantiate(tpl);
    return copy->get<PlayersParentScript>();
  }
  // Spawned and set up with the shared generator seeded first.
  PlayersParentScript* Started(uint32_t seed = 1) {
    PlayersParentScript* r = Spawn();
    if (!r) return nullptr;
    eng::shared_random().seed(seed);
    r->ForceStart();
    return r;
  }

  static eng::Object* Slot(PlayersParentScript* r, int k) {
    return r->object()->child(static_cast<size_t>(k));
  }
  static PersScript* RunnerIn(eng::Object* slot) {
    return slot ? slot->get_in_children<PersScript>(true) : nullptr;
  }
  static PersScript* RunnerAt(PlayersParentScript* r, int k) { return RunnerIn(Slot(r, k)); }
};

}  // namespace roster_test
