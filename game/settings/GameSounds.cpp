#include "game/settings/GameSounds.h"

#include <algorithm>

#include "game/race/StoredKeys.h"
#include "game/race/Prefs.h"

namespace GameSounds {

namespace {
int g_next_footstep = 0;
constexpr const char* kFootsteps[] = {"footstep_1", "footstep_2", "footstep_3"};
}  // namespace

bool SoundOn() { return StoredKeys::GetSound(Prefs()) == 1; }

eng::VoiceId Play(const std::string& name, float volume, bool loop) {
  if (!SoundOn()) return eng::VoiceId{};
  return eng::play_sound(name, volume, loop);
}

void PlayFootstepSound() {
  // The turn moves on even with Sound off, so switching it on mid-race keeps the same sequence.
  const char* name = kFootsteps[g_next_footstep];
  g_next_footstep = (g_next_footstep + 1) % 3;
  Play(name);
}

void ResetFootstepSounds() { g_next_footstep = 0; }

void PlayHitSound() { Play("hit"); }
void PlaySliceSound() { Play("slice"); }
void PlaySquashSound() { Play("squash"); }
void PlayGemSound() { Play("gem"); }

float LoopVolume(float distance) {
  const float t = (distance - kLoopFullDistance) / (kLoopSilentDistance - kLoopFullDistance);
  return 1.0f - std::clamp(t, 0.0f, 1.0f);
}

}  // namespace GameSounds
