// The bot driver: a bot presses and releases (TouchDown / TouchUp) from the
// obstacle ahead, its loop time and its difficulty profile. Called every frame
// from the per-frame work for runners with PlayAsBot; until the driver lands a
// bot stands still unless something else presses it.
#include "game/runner/PersScript.h"

void PersScript::ProcessBotLogic() {}

void PersScript::ProcessBotJumpLogic() {}
