#include "game/settings/SettingsManager.h"

#include "game/race/StoredKeys.h"
#include "game/race/Prefs.h"

void SettingsManager::DefaultSetting() { StoredKeys::WriteFirstLaunchDefaults(Prefs()); }
