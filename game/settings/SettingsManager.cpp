/*
 * Hands the stored preferences to the routine that writes their defaults.
 */
#include "game/settings/SettingsManager.h"

#include "game/race/PlayerPrefsKeys.h"
#include "game/race/Prefs.h"

void SettingsManager::DefaultSetting() { PlayerPrefsKeys::WriteFirstLaunchDefaults(Prefs()); }
