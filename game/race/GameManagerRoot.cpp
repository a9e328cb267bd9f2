/*
 * On creation, asks the world to keep its object across scene loads.
 */
#include "game/race/GameManagerRoot.h"

#include "engine/core/world.h"

void GameManagerRoot::on_create() { world().keep_across_loads(object()); }
