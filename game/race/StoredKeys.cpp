// The game's stored keys: readers with their defaults, writers, and the start-up migrations.
#include "game/race/StoredKeys.h"

namespace StoredKeys {

namespace {

// Reads a whole number and scales it down. The cast comes before the division so that the fraction
// survives: 205 with scale 100 gives 2.05, where integer division would give 2. The scale must not
// be zero; the callers below pass 10 or 100, and it has to match the factor noted beside the key.
float Scaled(const eng::Store& store, std::string_view key, float scale) {
  return static_cast<float>(store.get_int(key)) / scale;
}

}  // namespace

// The prefix is copied into a string first because a string_view cannot be joined with +. The
// number is not padded, so level 7 gives "Stars7" and not "Stars07".
std::string StarsKey(int level) { return std::string(StarsPrefix) + std::to_string(level); }

// The default is only used while the key is absent. WriteFirstLaunchDefaults stores 1, so after
// that a caller passing 0 also reads 1.
int GetLevel(const eng::Store& store, int def) { return store.get_int(Level, def); }
void SetLevel(eng::Store& store, int value) { store.set_int(Level, value); }
// WriteFirstLaunchDefaults does not write this key or the two saved-level keys, so on a new store
// their starting value of 1 comes from the defaults passed here.
int GetCycledLevel(const eng::Store& store) { return store.get_int(CycledLevel, 1); }
void SetCycledLevel(eng::Store& store, int value) { store.set_int(CycledLevel, value); }
int GetTrueSavedLevel(const eng::Store& store) { return store.get_int(TrueSavedLevel, 1); }
void SetTrueSavedLevel(eng::Store& store, int value) { store.set_int(TrueSavedLevel, value); }
int GetCycledSavedLevel(const eng::Store& store) { return store.get_int(CycledSavedLevel, 1); }
void SetCycledSavedLevel(eng::Store& store, int value) { store.set_int(CycledSavedLevel, value); }
// A level with no entry and a level stored with zero stars both read 0, so the result cannot tell
// them apart.
int GetStars(const eng::Store& store, int level) { return store.get_int(StarsKey(level), 0); }
void SetStars(eng::Store& store, int level, int stars) { store.set_int(StarsKey(level), stars); }
int GetQuickStart(const eng::Store& store) { return store.get_int(QuickStart, 0); }
void SetQuickStart(eng::Store& store, int value) { store.set_int(QuickStart, value); }
// Absent means 1 here but 0 for QuickStart and NewSkin, so each flag's default has to be checked
// before a key is removed or renamed.
int GetShowClouds(const eng::Store& store) { return store.get_int(ShowClouds, 1); }
void SetShowClouds(eng::Store& store, int value) { store.set_int(ShowClouds, value); }
int GetNewSkin(const eng::Store& store) { return store.get_int(NewSkin, 0); }
void SetNewSkin(eng::Store& store, int value) { store.set_int(NewSkin, value); }
int GetAfterSkinLevel(const eng::Store& store) { return store.get_int(AfterSkinLevel, 2); }
void SetAfterSkinLevel(eng::Store& store, int value) { store.set_int(AfterSkinLevel, value); }
void SetLevelForAds(eng::Store& store, int value) { store.set_int(LevelForAds, value); }
void SetQuickRegeneration(eng::Store& store, int value) { store.set_int(QuickRegeneration, value); }

// The writer stores a total, not a difference: to add 5 gems to 20, the caller reads 20 and writes
// 25. Nothing is clamped, so a negative total would be stored as given.
int GetGemsCount(const eng::Store& store) { return store.get_int(GemsCount, 0); }
void SetGemsCount(eng::Store& store, int value) { store.set_int(GemsCount, value); }

float GetBotDifficulty(const eng::Store& store) { return store.get_float(BotDifficulty); }
void SetBotDifficulty(eng::Store& store, float value) { store.set_float(BotDifficulty, value); }
int GetSequenialDifficultyIndex(const eng::Store& store) {
  return store.get_int(SequenialDifficultyIndex);
}
void SetSequenialDifficultyIndex(eng::Store& store, int value) {
  store.set_int(SequenialDifficultyIndex, value);
}
// The counters in this group are plain values too; the caller does the counting and writes the
// result back.
int GetWinCount(const eng::Store& store) { return store.get_int(WinCount, 0); }
void SetWinCount(eng::Store& store, int value) { store.set_int(WinCount, value); }
int GetLossCount(const eng::Store& store) { return store.get_int(LossCount, 0); }
void SetLossCount(eng::Store& store, int value) { store.set_int(LossCount, value); }
int GetGemCalculationAllowed(const eng::Store& store) {
  return store.get_int(GemCalculationAllowed, 0);
}
void SetGemCalculationAllowed(eng::Store& store, int value) {
  store.set_int(GemCalculationAllowed, value);
}
int GetGemGamesOffset(const eng::Store& store) { return store.get_int(GemGamesOffset, 0); }
void SetGemGamesOffset(eng::Store& store, int value) { store.set_int(GemGamesOffset, value); }
int GetTotalGamesWithGems(const eng::Store& store) { return store.get_int(TotalGamesWithGems, 0); }
void SetTotalGamesWithGems(eng::Store& store, int value) {
  store.set_int(TotalGamesWithGems, value);
}
int GetTotalGemsEarned(const eng::Store& store) { return store.get_int(TotalGemsEarned, 0); }
void SetTotalGemsEarned(eng::Store& store, int value) { store.set_int(TotalGemsEarned, value); }

int GetOnBetaAB(const eng::Store& store) { return store.get_int(OnBetaAB, 0); }
void SetOnBetaAB(eng::Store& store, int value) { store.set_int(OnBetaAB, value); }
int GetIdCahort(const eng::Store& store) { return store.get_int(IdCahortTest, 0); }
void SetIdCahort(eng::Store& store, int value) { store.set_int(IdCahortTest, value); }

int GetSpeeedUpgradeLevel(const eng::Store& store) { return store.get_int(SpeeedUpgradeLevel, 0); }
void SetSpeeedUpgradeLevel(eng::Store& store, int value) {
  store.set_int(SpeeedUpgradeLevel, value);
}
int GetReviveTimeLevel(const eng::Store& store) { return store.get_int(ReviveTimeLevel, 0); }
void SetReviveTimeLevel(eng::Store& store, int value) { store.set_int(ReviveTimeLevel, value); }
int GetLastSlowLevel(const eng::Store& store) { return store.get_int(LastSlowLevel, 0); }
void SetLastSlowLevel(eng::Store& store, int value) { store.set_int(LastSlowLevel, value); }
// An absent key reads 1, yet WriteFirstLaunchDefaults stores 0. A new install therefore reads 0
// once the defaults are written, while a store that lacks the key reads 1.
int GetButtonTutorialShown(const eng::Store& store) {
  return store.get_int(ButtonTutorialShown, 1);
}
void SetButtonTutorialShown(eng::Store& store, int value) {
  store.set_int(ButtonTutorialShown, value);
}
// The fallback is the same skin that RunStartupMigrations puts in place of "Sphered Skin", so an
// absent key and a repaired one give the same result.
std::string GetAppliedSkin(const eng::Store& store) {
  return store.get_text(AppliedSkin, PurpleSkin);
}
void SetAppliedSkin(eng::Store& store, std::string_view skin) { store.set_text(AppliedSkin, skin); }
// The skin name is used directly as a key and shares one key space with everything else in the
// store. A skin must therefore not be named like another key: the name "Level" would read the
// player's level.
int GetSkinUnlocked(const eng::Store& store, std::string_view skin) {
  return store.get_int(skin, 0);
}
void SetSkinUnlocked(eng::Store& store, std::string_view skin, int value) {
  store.set_int(skin, value);
}
int GetUnlockSkins(const eng::Store& store) { return store.get_int(UnlockSkins, 0); }
int GetDailyBonusReceived(const eng::Store& store) { return store.get_int(DailyBonusReceived, 0); }
// The default is returned but not saved, since the store is const here. Until
// SetAppLaunchDateParam is called, each read gives back whatever time the caller passed in.
std::string GetAppLaunchDateParam(const eng::Store& store, std::string_view nowTicks) {
  return store.get_text(AppLaunchDateParam, nowTicks);
}
void SetAppLaunchDateParam(eng::Store& store, std::string_view ticks) {
  store.set_text(AppLaunchDateParam, ticks);
}

// Sound and Vibro are not among the first-launch writes, so these defaults of 1 decide how a new
// store starts. SVibro starts at 0.
int GetSound(const eng::Store& store) { return store.get_int(Sound, 1); }
void SetSound(eng::Store& store, int value) { store.set_int(Sound, value); }
int GetVibro(const eng::Store& store) { return store.get_int(Vibro, 1); }
void SetVibro(eng::Store& store, int value) { store.set_int(Vibro, value); }
int GetSVibro(const eng::Store& store) { return store.get_int(SVibro, 0); }
int GetScreenY(const eng::Store& store) { return store.get_int(ScreenY, 0); }
void SetScreenY(eng::Store& store, int value) { store.set_int(ScreenY, value); }
int GetJoyScore(const eng::Store& store) { return store.get_int(JoyScore, 1); }
void SetJoyScore(eng::Store& store, int value) { store.set_int(JoyScore, value); }
int GetScreenShots(const eng::Store& store) { return store.get_int(ScreenShots); }

// The first-launch value 100 reads as 1.0.
float GetTimeScale(const eng::Store& store) { return Scaled(store, TimeScale, 100.0f); }
// The first-launch value 50 reads as 5.0. This key and the next two are divided by 10, while
// TimeScale and CrowlSpeed are divided by 100.
float GetAcceleration(const eng::Store& store) { return Scaled(store, Acceleration, 10.0f); }
float GetDeceleration(const eng::Store& store) { return Scaled(store, Deceleration, 10.0f); }
float GetMaxSpeed(const eng::Store& store) { return Scaled(store, MaxSpeed, 10.0f); }
float GetCrowlSpeed(const eng::Store& store) { return Scaled(store, CrowlSpeed, 100.0f); }

int GetHapticByStep(const eng::Store& store) { return store.get_int(HapticByStep); }
// The first-launch value 10 reads as 0.1.
float GetHapticLineDistance(const eng::Store& store) {
  return Scaled(store, HapticLineDistance, 100.0f);
}
// The haptic intensities are returned as stored, without scaling: the first-launch value 30 stays
// 30.
int GetHapticLineIntensity(const eng::Store& store) { return store.get_int(HapticLineIntensity); }
float GetHapticLineSharpness(const eng::Store& store) {
  return Scaled(store, HapticLineSharpness, 100.0f);
}
int GetHitHapticIntensity(const eng::Store& store) { return store.get_int(HitHapticIntensity); }
float GetHitHapticSharpness(const eng::Store& store) {
  return Scaled(store, HitHapticSharpness, 100.0f);
}
int GetSliceHapticIntensity(const eng::Store& store) { return store.get_int(SliceHapticIntensity); }
float GetSliceHapticSharpness(const eng::Store& store) {
  return Scaled(store, SliceHapticSharpness, 100.0f);
}
int GetSawHapticIntensity(const eng::Store& store) { return store.get_int(SawHapticIntensity); }
// Returned as the stored integer, unlike the other three sharpness readers: a stored 10 stays 10
// here, while GetHitHapticSharpness turns 10 into 0.1.
int GetSawHapticSharpness(const eng::Store& store) { return store.get_int(SawHapticSharpness); }
float GetSawHapticDuration(const eng::Store& store) {
  return Scaled(store, SawHapticDuration, 100.0f);
}

std::string GetDevMenuSettingsPref(const eng::Store& store) {
  return store.get_text(DevMenuSettingsPref);
}
// The developer menu's texts are stored as given; nothing here parses or checks them, so the
// caller must pass what it expects to read back.
void SetDevMenuSettingsPref(eng::Store& store, std::string_view json) {
  store.set_text(DevMenuSettingsPref, json);
}
std::string GetDevMenuPresetPref(const eng::Store& store) {
  return store.get_text(DevMenuPresetPref);
}
void SetDevMenuPresetPref(eng::Store& store, std::string_view json) {
  store.set_text(DevMenuPresetPref, json);
}
std::string GetDevMenuLastPresetPref(const eng::Store& store) {
  return store.get_text(DevMenuLastPresetPref);
}
void SetDevMenuLastPresetPref(eng::Store& store, std::string_view json) {
  store.set_text(DevMenuLastPresetPref, json);
}
int GetEnvironmentInt(const eng::Store& store) { return store.get_int(EnvironmentInt, 0); }
void SetEnvironmentInt(eng::Store& store, int value) { store.set_int(EnvironmentInt, value); }
int GetInfantryType(const eng::Store& store) { return store.get_int(InfantryType, 0); }
void SetInfantryType(eng::Store& store, int value) { store.set_int(InfantryType, value); }
int GetArcherType(const eng::Store& store) { return store.get_int(ArcherType, 0); }
void SetArcherType(eng::Store& store, int value) { store.set_int(ArcherType, value); }

// Overwrites without looking at what is stored. Running it on a store in use would put the level
// back to 1 and reset the tuning, which is why RunStartupMigrations guards it with a flag.
void WriteFirstLaunchDefaults(eng::Store& store) {
  // The runner's tuning keys are read without a default: these writes are what give a fresh
  // install its speeds. "Unlock Skins" is deliberately left alone.
  store.set_int(ScreenShots, 0);
  // Must be written explicitly, because the reader takes an absent key as 1.
  store.set_int(ButtonTutorialShown, 0);
  store.set_int(StartOnTimer, 0);
  store.set_int(StartTimer, 100);
  store.set_int(PersInUse, 0);
  store.set_int(Level, 1);
  // The tuning values are written already multiplied: these five read back as 1.0, 5.0, 10.0, 12.0
  // and 2.05. A changed scale in a reader needs a matching change here.
  store.set_int(TimeScale, 100);
  store.set_int(Acceleration, 50);
  store.set_int(Deceleration, 100);
  store.set_int(MaxSpeed, 120);
  store.set_int(CrowlSpeed, 205);
  store.set_int(StartSetting, 0);
  store.set_int(HapticByStep, 1);
  store.set_int(HapticLineDistance, 10);
  store.set_int(HapticLineIntensity, 30);
  store.set_int(HapticLineSharpness, 20);
  store.set_int(HitHapticIntensity, 70);
  store.set_int(HitHapticSharpness, 10);
  store.set_int(SliceHapticIntensity, 60);
  store.set_int(SliceHapticSharpness, 0);
  store.set_int(SawHapticIntensity, 10);
  store.set_int(SawHapticSharpness, 10);
  store.set_int(SawHapticDuration, 10);
}

// Each step leaves the store in a state where running the whole function again changes nothing
// more, so it can be called on every start.
void RunStartupMigrations(eng::Store& store, const std::function<void()>& firstLaunchDefaults) {
  // An absent flag reads 1 and means the defaults are still due; 0 means done. FirstLaunchOf13
  // works the other way round: absent reads 0, and 1 means done.
  if (store.get_int(SetDefaultSettings, 1) == 1) {
    // The callback replaces WriteFirstLaunchDefaults and does not add to it. It is given no store,
    // so it must already hold the one to write to. Calling an empty std::function would throw,
    // hence the test.
    if (firstLaunchDefaults) {
      firstLaunchDefaults();
    } else {
      WriteFirstLaunchDefaults(store);
    }
    // Cleared only after the defaults are written. If the callback throws or the program stops
    // before this point, the next start writes them again.
    store.set_int(SetDefaultSettings, 0);
  }
  // One-time carry-over for stores made before version 1.3; a level of 0 or 1 is not copied.
  if (store.get_int(FirstLaunchOf13, 0) == 0) {
    // A revive level of 3 makes the speed level 3, replacing whatever was there, and the revive
    // level itself stays. A revive level of 1 leaves the speed level alone.
    int reviveTimeLevel = store.get_int(ReviveTimeLevel, 0);
    if (reviveTimeLevel > 1) store.set_int(SpeeedUpgradeLevel, reviveTimeLevel);
    // Set even when nothing was copied. A new install reads 0 above and skips the copy, and this
    // flag keeps revive upgrades bought later from overwriting the speed level on a following
    // start.
    store.set_int(FirstLaunchOf13, 1);
  }
  // Not guarded by a flag: a store that names "Sphered Skin" is repaired on every start.
  if (store.get_text(AppliedSkin, PurpleSkin) == SpheredSkin)
    store.set_text(AppliedSkin, PurpleSkin);
}

}  // namespace StoredKeys
