// The bot driver: a bot presses and releases (TouchDown / TouchUp) from the
// obstacle ahead, its loop time and its difficulty profile. Called every frame
// from the per-frame work for runners with PlayAsBot, which runs from the
// start of the race until the bot's finish.
//
// Until the driver with its profiles lands, every bot plays the simplest
// policy there is: once the race controller has started the race it holds,
// and it never lets go; its finish stops it. A runner outside a running race
// controller (a runner on its own, in a test) is left alone. The driver
// replaces the two bodies below.
#include "game/runner/PersScript.h"

#include "game/race/GameManager.h"

namespace {

bool RaceRunning() {
  const GameManager* race = GameManager::gameManager.get();
  return race && race->gameStarted && race->is_active_and_enabled();
}

}  // namespace

void PersScript::ProcessBotLogic() {
  if (!mouseHolded && RaceRunning()) TouchDown();
}

void PersScript::ProcessBotJumpLogic() {
  // In jump gameplay a second press while held is a jump: press only once.
  if (!mouseHolded && RaceRunning()) TouchDown();
}
