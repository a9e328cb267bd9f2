// The boss levels: the track indices whose race is a duel against a bot in a
// special skin, and the skin a win there unlocks. The race controller asks
// SetBossLevel at every race set-up and UnlockSkin when the user's newest
// level is won; the level menu looks up a boss level's picture here.
//
// The helper comes with the game scene and, once created, stays for the whole
// process: the copy that arrives with a later load of the scene removes itself
// and leaves the first one in force.
#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/data/fields.h"
#include "engine/math/math.h"

class GameManager;
class MainMenuManager;

// One boss level, as the scene lists it.
struct LevelsToChange {
  // A label for the authors; nothing reads it.
  std::string levelName;
  // The track index of the boss level, which is also its level number.
  int levelIndex = 0;
  // The level menu's picture for this level, its place and its scale on the button.
  std::string sprite;
  eng::vec2 spritePos{0.0f};
  eng::vec2 spriteScale{1.0f};
  // Kept for a jump variant of the level; the race never uses it.
  eng::Ref<eng::Object> trackPrefab_Jumps;
  // The duel's own track; none keeps the level's normal track.
  eng::Ref<eng::Object> trackPrefab_Duel;
  // The skin's key name: worn by the duel's bot, unlocked and worn by the player on a boss win.
  std::string skinNameToUnlock;

  void fields(eng::FieldVisitor& v) {
    v.field("levelName", levelName);
    v.field("levelIndex", levelIndex);
    v.field("sprite", sprite);
    v.field("spritePos", spritePos);
    v.field("spriteScale", spriteScale);
    v.field("trackPrefab_Jumps", trackPrefab_Jumps);
    v.field("trackPrefab_Duel", trackPrefab_Duel);
    v.field("skinNameToUnlock", skinNameToUnlock);
  }
};

class BossLevelsHelper : public eng::Component {
  ENG_COMPONENT(BossLevelsHelper)
 public:
  // The helper in force: the first one created in this process.
  static inline eng::Ref<BossLevelsHelper> bossLevelsHelper;

  std::vector<LevelsToChange> levelsToChange;
  // Held for the jump tutorial, which does its own work.
  eng::Ref<eng::Object> jumpTutorialHelper;

  // Called by the race set-up with the chosen track index and the user level,
  // before the roster and the track are set up. On a listed track index the
  // race becomes a duel against the left bot in the entry's skin, on the
  // entry's duel track if it has one; it is a boss level (gameManager's
  // bossLevel) only when the track index is the user level itself, so a
  // replay from the level menu or a random draw past the track list is a
  // plain duel. Only the first entry for the index applies.
  void SetBossLevel(GameManager* gameManager, int localCycledLevel, int trueLevel);
  // Called when the user's newest level is won: every entry for that level
  // unlocks its skin and puts it on the player (the last such entry is worn).
  void UnlockSkin(int levelInt) const;
  // The first entry for a track index, or null on a normal level.
  const LevelsToChange* BossLevelAt(int levelIndex) const;
  // The level menu's picture of a boss level: gives the menu the first entry's picture, its place
  // and its two-axis scale and answers true; false (the menu untouched) on a normal level.
  bool ChangePolaroids(MainMenuManager* mainMenuManager, int levelIndex) const;

  void fields(eng::FieldVisitor& v) override {
    v.field("levelsToChange", levelsToChange);
    v.field("jumpTutorialHelper", jumpTutorialHelper);
  }

 protected:
  void on_create() override;
};
