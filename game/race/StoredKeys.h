// Every key the game keeps in the preference store, with the readers and writers the game's
// classes call and the default each reader passes. The odd spellings ("SpeeedUpgradeLevel",
// "Crowl Speed", "idCahort_test", "sequenialDifficultyIndex") are the stored names: players'
// stores hold them, so they must never be corrected. Also the start-up migrations that the
// loading scene runs and the first-launch defaults that the settings component writes.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "engine/store/store.h"

namespace StoredKeys {

// Level progress.
inline constexpr std::string_view Level = "Level";
inline constexpr std::string_view CycledLevel = "Cycled Level";
inline constexpr std::string_view TrueSavedLevel = "True Saved Level";
inline constexpr std::string_view CycledSavedLevel = "Cycled Saved Level";
inline constexpr std::string_view StarsPrefix = "Stars";
inline constexpr std::string_view QuickStart = "QuickStart";
inline constexpr std::string_view ShowClouds = "ShowClouds";
inline constexpr std::string_view NewSkin = "New Skin";
inline constexpr std::string_view AfterSkinLevel = "AfterSkinLevel";
inline constexpr std::string_view LevelForAds = "LevelForAds";
inline constexpr std::string_view QuickRegeneration = "QuickRegeneration";

// Gems.
inline constexpr std::string_view GemsCount = "GemsCount";

// Difficulty and statistics.
inline constexpr std::string_view BotDifficulty = "botDifficulty";
inline constexpr std::string_view SequenialDifficultyIndex = "sequenialDifficultyIndex";
inline constexpr std::string_view WinCount = "WinCount";
inline constexpr std::string_view LossCount = "LossCount";
inline constexpr std::string_view GemCalculationAllowed = "GemCalculationAllowed";
inline constexpr std::string_view GemGamesOffset = "GemGamesOffset";
inline constexpr std::string_view TotalGamesWithGems = "TotalGamesWithGems";
inline constexpr std::string_view TotalGemsEarned = "TotalGemsEarned";

// Test cohorts.
inline constexpr std::string_view OnBetaAB = "OnBetaAB";
inline constexpr std::string_view IdCahortTest = "idCahort_test";

// Upgrades, skins and the daily bonus.
inline constexpr std::string_view SpeeedUpgradeLevel = "SpeeedUpgradeLevel";
inline constexpr std::string_view ReviveTimeLevel = "ReviveTimeLevel";
inline constexpr std::string_view LastSlowLevel = "LastSlowLevel";
inline constexpr std::string_view ButtonTutorialShown = "Button Tutorial Shown";
inline constexpr std::string_view AppliedSkin = "Applied Skin";
inline constexpr std::string_view UnlockSkins = "Unlock Skins";
inline constexpr std::string_view DailyBonusReceived = "DailyBonusReceived";
inline constexpr std::string_view AppLaunchDateParam = "AppLaunchDateParam";
inline constexpr std::string_view PurpleSkin = "Purple Skin";
inline constexpr std::string_view SpheredSkin = "Sphered Skin";

// Settings.
inline constexpr std::string_view Sound = "Sound";
inline constexpr std::string_view Vibro = "Vibro";
inline constexpr std::string_view SVibro = "s_vibro";
inline constexpr std::string_view ScreenY = "ScreenY";
inline constexpr std::string_view JoyScore = "Joy Score";
inline constexpr std::string_view ScreenShots = "ScreenShots";
inline constexpr std::string_view StartOnTimer = "Start On Timer";
inline constexpr std::string_view StartTimer = "Start Timer";
inline constexpr std::string_view PersInUse = "Pers In Use";
inline constexpr std::string_view StartSetting = "Start Setting";

// Runner tuning, stored as scaled integers (the reader divides).
inline constexpr std::string_view TimeScale = "Time Scale";       // x100
inline constexpr std::string_view Acceleration = "Acceleration";  // x10
inline constexpr std::string_view Deceleration = "Deceleration";  // x10
inline constexpr std::string_view MaxSpeed = "Max Speed";         // x10
inline constexpr std::string_view CrowlSpeed = "Crowl Speed";     // x100

// Haptic tuning; the ones marked x100 are read divided by 100.
inline constexpr std::string_view HapticByStep = "Haptic By Step";
inline constexpr std::string_view HapticLineDistance = "Haptic Line Distance";  // x100
inline constexpr std::string_view HapticLineIntensity = "Haptic Line Intensity";
inline constexpr std::string_view HapticLineSharpness = "Haptic Line Sharpness";  // x100
inline constexpr std::string_view HitHapticIntensity = "Hit Haptic Intensity";
inline constexpr std::string_view HitHapticSharpness = "Hit Haptic Sharpness";  // x100
inline constexpr std::string_view SliceHapticIntensity = "Slice Haptic Intensity";
inline constexpr std::string_view SliceHapticSharpness = "Slice Haptic Sharpness";  // x100
inline constexpr std::string_view SawHapticIntensity = "Saw Haptic Intensity";
inline constexpr std::string_view SawHapticSharpness = "Saw Haptic Sharpness";
inline constexpr std::string_view SawHapticDuration = "Saw Haptic Duration";  // x100

// Developer menu.
inline constexpr std::string_view DevMenuSettingsPref = "DevMenuSettingsPref";
inline constexpr std::string_view DevMenuPresetPref = "DevMenuPresetPref";
inline constexpr std::string_view DevMenuLastPresetPref = "DevMenuLastPresetPref";
inline constexpr std::string_view EnvironmentInt = "EnvironmentInt";
inline constexpr std::string_view InfantryType = "InfantryType";
inline constexpr std::string_view ArcherType = "ArcherType";

// One-time start-up flags.
inline constexpr std::string_view SetDefaultSettings = "SetDefaultSettings";
inline constexpr std::string_view FirstLaunchOf13 = "FirstLaunchOf1.3";

// "Stars" + the level in decimal: "Stars1", "Stars12".
std::string StarsKey(int level);

// Readers pass the default their callers pass; a few callers pass another (the settings screen
// and the gem-statistics check read "Level" with 0), hence the parameter where that happens.
// Flags are returned as stored: most callers test for == 1, so any other value means false.
int GetLevel(const eng::Store& store, int def = 1);
void SetLevel(eng::Store& store, int value);
int GetCycledLevel(const eng::Store& store);
void SetCycledLevel(eng::Store& store, int value);
int GetTrueSavedLevel(const eng::Store& store);
void SetTrueSavedLevel(eng::Store& store, int value);
int GetCycledSavedLevel(const eng::Store& store);
void SetCycledSavedLevel(eng::Store& store, int value);
// Unclamped: the level menu clamps to 0..3 itself.
int GetStars(const eng::Store& store, int level);
void SetStars(eng::Store& store, int level, int stars);
int GetQuickStart(const eng::Store& store);
void SetQuickStart(eng::Store& store, int value);
int GetShowClouds(const eng::Store& store);
void SetShowClouds(eng::Store& store, int value);
int GetNewSkin(const eng::Store& store);
void SetNewSkin(eng::Store& store, int value);
int GetAfterSkinLevel(const eng::Store& store);
void SetAfterSkinLevel(eng::Store& store, int value);
void SetLevelForAds(eng::Store& store, int value);
void SetQuickRegeneration(eng::Store& store, int value);

int GetGemsCount(const eng::Store& store);
void SetGemsCount(eng::Store& store, int value);

// Absent reads 0.0; the difficulty code checks has_key first and initialises it.
float GetBotDifficulty(const eng::Store& store);
void SetBotDifficulty(eng::Store& store, float value);
int GetSequenialDifficultyIndex(const eng::Store& store);
void SetSequenialDifficultyIndex(eng::Store& store, int value);
int GetWinCount(const eng::Store& store);
void SetWinCount(eng::Store& store, int value);
int GetLossCount(const eng::Store& store);
void SetLossCount(eng::Store& store, int value);
int GetGemCalculationAllowed(const eng::Store& store);
void SetGemCalculationAllowed(eng::Store& store, int value);
int GetGemGamesOffset(const eng::Store& store);
void SetGemGamesOffset(eng::Store& store, int value);
int GetTotalGamesWithGems(const eng::Store& store);
void SetTotalGamesWithGems(eng::Store& store, int value);
int GetTotalGemsEarned(const eng::Store& store);
void SetTotalGemsEarned(eng::Store& store, int value);

int GetOnBetaAB(const eng::Store& store);
void SetOnBetaAB(eng::Store& store, int value);
int GetIdCahort(const eng::Store& store);
void SetIdCahort(eng::Store& store, int value);

int GetSpeeedUpgradeLevel(const eng::Store& store);
void SetSpeeedUpgradeLevel(eng::Store& store, int value);
int GetReviveTimeLevel(const eng::Store& store);
void SetReviveTimeLevel(eng::Store& store, int value);
int GetLastSlowLevel(const eng::Store& store);
void SetLastSlowLevel(eng::Store& store, int value);
int GetButtonTutorialShown(const eng::Store& store);
void SetButtonTutorialShown(eng::Store& store, int value);
std::string GetAppliedSkin(const eng::Store& store);
void SetAppliedSkin(eng::Store& store, std::string_view skin);
// A skin's own name is its unlock key.
int GetSkinUnlocked(const eng::Store& store, std::string_view skin);
void SetSkinUnlocked(eng::Store& store, std::string_view skin, int value);
int GetUnlockSkins(const eng::Store& store);
int GetDailyBonusReceived(const eng::Store& store);
// The default is the current time's tick count as text, which only the caller's clock knows.
std::string GetAppLaunchDateParam(const eng::Store& store, std::string_view nowTicks);
void SetAppLaunchDateParam(eng::Store& store, std::string_view ticks);

int GetSound(const eng::Store& store);
void SetSound(eng::Store& store, int value);
int GetVibro(const eng::Store& store);
void SetVibro(eng::Store& store, int value);
int GetSVibro(const eng::Store& store);
int GetScreenY(const eng::Store& store);
void SetScreenY(eng::Store& store, int value);
int GetJoyScore(const eng::Store& store);
void SetJoyScore(eng::Store& store, int value);
int GetScreenShots(const eng::Store& store);

// Scaled tuning readers; all pass no default, so a store without the first-launch defaults gives 0.
float GetTimeScale(const eng::Store& store);
float GetAcceleration(const eng::Store& store);
float GetDeceleration(const eng::Store& store);
float GetMaxSpeed(const eng::Store& store);
float GetCrowlSpeed(const eng::Store& store);

int GetHapticByStep(const eng::Store& store);
float GetHapticLineDistance(const eng::Store& store);
int GetHapticLineIntensity(const eng::Store& store);
float GetHapticLineSharpness(const eng::Store& store);
int GetHitHapticIntensity(const eng::Store& store);
float GetHitHapticSharpness(const eng::Store& store);
int GetSliceHapticIntensity(const eng::Store& store);
float GetSliceHapticSharpness(const eng::Store& store);
int GetSawHapticIntensity(const eng::Store& store);
int GetSawHapticSharpness(const eng::Store& store);
float GetSawHapticDuration(const eng::Store& store);

std::string GetDevMenuSettingsPref(const eng::Store& store);
void SetDevMenuSettingsPref(eng::Store& store, std::string_view json);
std::string GetDevMenuPresetPref(const eng::Store& store);
void SetDevMenuPresetPref(eng::Store& store, std::string_view json);
std::string GetDevMenuLastPresetPref(const eng::Store& store);
void SetDevMenuLastPresetPref(eng::Store& store, std::string_view json);
int GetEnvironmentInt(const eng::Store& store);
void SetEnvironmentInt(eng::Store& store, int value);
// Written by the developer menu's level settings; nothing else reads them.
int GetInfantryType(const eng::Store& store);
void SetInfantryType(eng::Store& store, int value);
int GetArcherType(const eng::Store& store);
void SetArcherType(eng::Store& store, int value);

// The settings routine's first-launch values, written in their fixed order.
void WriteFirstLaunchDefaults(eng::Store& store);

// The loading scene's three migrations, in order: the first-launch defaults (once per install),
// the one-time copy of the revive upgrade into the speed upgrade, and the repair of the retired
// "Sphered Skin" (every start). An empty callback writes WriteFirstLaunchDefaults.
void RunStartupMigrations(eng::Store& store, const std::function<void()>& firstLaunchDefaults);

}  // namespace StoredKeys
