/*
 * Accumulates scaled frame time, moves each runner slot to its place when its time comes, and
 * requests the race load once waitTime is exceeded.
 */
#include "game/race/EnemyLoadScreen.h"

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "game/race/GameManager.h"
#include "game/race/PlayersParentScript.h"

void EnemyLoadScreen::on_update() {
  timer += world().time().delta_time();
  placed_.resize(persesTimes.size(), false);
  for (size_t i = 0; i < persesTimes.size(); ++i) {
    if (placed_[i] || timer < persesTimes[i]) continue;
    eng::Object* slot = Slot(i);
    eng::Object* place = i < placesForPerses.size() ? placesForPerses[i].get() : nullptr;
    // A missing slot or place stays unmarked, so it is tried again next frame.
    if (!slot || !place) continue;
    slot->set_position_and_rotation(place->position(), place->rotation());
    placed_[i] = true;
  }
  // Once: the load happens at the end of the frame, and this screen goes with the scene.
  if (timer > waitTime && !loading_) {
    loading_ = true;
    if (GameManager* race = GameManager::gameManager.get()) race->LoadTrueGame();
  }
}

eng::Object* EnemyLoadScreen::Slot(size_t i) const {
  // A non-empty persSlots replaces the roster entirely; an index past its end gives null.
  if (!persSlots.empty()) return i < persSlots.size() ? persSlots[i].get() : nullptr;
  const PlayersParentScript* roster = PlayersParentScript::playersParentScript.get();
  return roster ? roster->object()->child(i) : nullptr;
}
