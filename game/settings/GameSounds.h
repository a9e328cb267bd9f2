// The game's sounds by name, all behind the stored Sound setting: the player's footsteps (called
// from the runner's footstep events), the cut sounds the cutting code plays, the gem pick-up, and
// the distance fall-off the obstacles use for their loops.
#pragma once

#include <string>
#include <vector>

#include "engine/platform/audio.h"

namespace eng {
class TemplateLibrary;
}

namespace GameSounds {

// Every sound the game's own code plays by name; obstacles name their loops in their templates.
const std::vector<std::string>& CodeSoundNames();
// The loop sounds named by the templates `templates` has loaded so far, sorted, each once.
std::vector<std::string> TemplateSoundNames(eng::TemplateLibrary& templates);
// content_dir/generated/sounds/<name>.wav: where the sound generator writes each sound.
std::string SoundFile(const std::string& contentDir, const std::string& name);

// Loads every sound of content_dir/generated/sounds into audio under its name and logs, as an
// error naming the file, every problem: a sound file that does not decode, and a sound the game
// plays (its code's and, given `templates`, their loops) that has no file. Returns the problems
// as logged.
std::vector<std::string> LoadSounds(eng::Audio& audio, const std::string& contentDir,
                                    eng::TemplateLibrary* templates);

// The Sound setting is on (1). Read at every play, so switching it takes effect at once for new
// sounds; voices already playing carry on.
bool SoundOn();

// Plays the named sound when Sound is on; a zero voice otherwise or when the sound is missing.
eng::VoiceId Play(const std::string& name, float volume = 1.0f, bool loop = false);

// footstep_1, footstep_2, footstep_3 in turn: a rotating index rather than a random pick, so a
// recorded race plays the same steps every time.
void PlayFootstepSound();
// Back to footstep_1; for a fresh race or a test.
void ResetFootstepSounds();

void PlayHitSound();
void PlaySliceSound();
void PlaySquashSound();
void PlayGemSound();

// Full within kLoopFullDistance of the player's runner, silent past kLoopSilentDistance, falling
// linearly between.
inline constexpr float kLoopFullDistance = 4.0f;
inline constexpr float kLoopSilentDistance = 25.0f;
float LoopVolume(float distance);

}  // namespace GameSounds
