// The game's preference store. The app opens it before the first scene and
// every component reads and writes through it, so a write is on disk the
// moment it is made.
#pragma once

#include "engine/store/store.h"

eng::Store& Prefs();
void SetPrefs(eng::Store* store);
