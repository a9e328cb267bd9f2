/*
 * Checks each frame until the player is more than 18 units along, then swaps the start colliders
 * once.
 */
#include "game/race/StartSaverScript.h"

#include "game/runner/PersScript.h"

void StartSaverScript::on_update() {
  if (done) return;
  PersScript* player = PersScript::playerPersScript.get();
  if (!player || player->overallDistance <= 18.0f) return;
  // The new collider goes on before the start plane goes off, so the swap never leaves both
  // disabled.
  if (eng::Component* c = collider.get()) c->set_enabled(true);
  if (eng::Component* c = startPlaneMeshCollider.get()) c->set_enabled(false);
  done = true;
}
