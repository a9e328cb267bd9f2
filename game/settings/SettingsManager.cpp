#include "game/settings/SettingsManager.h"

#include "game/race/Prefs.h"
#include "game/race/StoredKeys.h"

void SettingsManager::DefaultSetting() { StoredKeys::WriteFirstLaunchDefaults(Prefs()); }
