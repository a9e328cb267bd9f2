#include "game/race/Prefs.h"

namespace {
eng::Store* g_prefs = nullptr;
}

eng::Store& Prefs() {
  // Tests and tools that never opened a store still get a working one.
  if (!g_prefs) {
    static std::unique_ptr<eng::Store> fallback = eng::Store::open_in_memory();
    g_prefs = fallback.get();
  }
  return *g_prefs;
}

void SetPrefs(eng::Store* store) { g_prefs = store; }
