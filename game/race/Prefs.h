// The game's preference store. The app opens it before the first scene and
// every component reads and writes through it. A write is on disk the moment
// it is made, or, while another program holds the file's lock, as soon as it
// lets go; no write ever waits for it.
#pragma once

#include "engine/store/store.h"

eng::Store& Prefs();
void SetPrefs(eng::Store* store);
