// What the race controller's files (GameManager*.cpp) share: clips played
// when their player exists and the steps along the cycle of tracks and levels.
#pragma once

#include "engine/anim/clip_player.h"
#include "engine/platform/services.h"
#include "game/race/Prefs.h"
#include "game/race/StoredKeys.h"

namespace GameManagerParts {

inline void Play(eng::ClipPlayer* player, const char* clip) {
  if (player) player->play(clip);
}

// One step down the cycle: 1 wraps to the last track.
inline int StepBack(int value, int wrapTo) { return value < 2 ? wrapTo : value - 1; }
inline int StepOn(int value, int last) { return value >= last ? 1 : value + 1; }

}  // namespace GameManagerParts
