/*
 * Looks up the listed boss levels by track index and applies an entry to the race, the saved skins
 * or the level menu. The first helper created registers itself and survives scene loads. Race
 * set-up and the menu take the first matching entry through BossLevelAt, while UnlockSkin goes
 * through all matches.
 */
#include "game/race/BossLevelsHelper.h"

#include "engine/core/world.h"
#include "game/meta/MainMenuManager.h"
#include "game/race/GameManager.h"
#include "game/race/Prefs.h"
#include "game/race/StoredKeys.h"

namespace keys = StoredKeys;

void BossLevelsHelper::on_create() {
  // Every load of the game scene brings a copy; the one already in force
  // stays, so there is never more than one helper.
  if (BossLevelsHelper* survivor = bossLevelsHelper.get(); survivor && survivor != this) {
    // Returns before registering, so the copy never replaces the reference that others use.
    world().destroy(object());
    return;
  }
  bossLevelsHelper = this;
  world().keep_across_loads(object());
}

// The pointer leads into levelsToChange, so it holds only while that list is unchanged.
const LevelsToChange* BossLevelsHelper::BossLevelAt(int levelIndex) const {
  for (const LevelsToChange& entry : levelsToChange)
    if (entry.levelIndex == levelIndex) return &entry;
  return nullptr;
}

void BossLevelsHelper::SetBossLevel(GameManager* gameManager, int localCycledLevel, int trueLevel) {
  const LevelsToChange* entry = BossLevelAt(localCycledLevel);
  if (!entry || !gameManager) return;
  // Track 7 at user level 7 is a boss level; track 7 drawn for user level 27 still loses a bot and
  // gets the skin, but leaves the flag alone.
  if (localCycledLevel == trueLevel) gameManager->bossLevel = true;
  gameManager->DeleteOneBot();
  // The controller instantiates its track only after this, so swapping the
  // template is enough.
  if (entry->trackPrefab_Duel && localCycledLevel >= 0 &&
      localCycledLevel < static_cast<int>(gameManager->trackParents.size()))
    gameManager->trackParents[static_cast<size_t>(localCycledLevel)] = entry->trackPrefab_Duel;
  gameManager->SetLeftBotSkin(entry->skinNameToUnlock);
}

void BossLevelsHelper::UnlockSkin(int levelInt) const {
  eng::Store& s = Prefs();
  for (const LevelsToChange& entry : levelsToChange) {
    // No early exit: with two entries for a level both skins are unlocked, and the later one
    // overwrites the applied skin.
    if (entry.levelIndex != levelInt) continue;
    keys::SetSkinUnlocked(s, entry.skinNameToUnlock, 1);
    keys::SetAppliedSkin(s, entry.skinNameToUnlock);
  }
}

bool BossLevelsHelper::ChangePolaroids(MainMenuManager* mainMenuManager, int levelIndex) const {
  const LevelsToChange* entry = BossLevelAt(levelIndex);
  if (!entry || !mainMenuManager) return false;
  mainMenuManager->levelSprite = entry->sprite;
  mainMenuManager->levelImagePos = entry->spritePos;
  mainMenuManager->levelImageScaleVector = entry->spriteScale;
  return true;
}
