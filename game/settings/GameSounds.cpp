/*
 * Plays the game's sounds by name and checks, when they are loaded, that the ones the game asks
 * for exist. The named helpers go through Play, which asks HapticManager whether sound is on. The
 * loader gathers names from the code and from the obstacle templates and returns the problems it
 * also logs. The one piece of state kept between calls is the footstep turn.
 */
#include "game/settings/GameSounds.h"

#include <algorithm>
#include <filesystem>
#include <set>

#include "engine/core/log.h"
#include "engine/data/templates.h"
#include "engine/platform/audio_files.h"
#include "game/obstacles/ObstacleScript.h"
#include "game/settings/HapticManager.h"

namespace GameSounds {

namespace {
int g_next_footstep = 0;
constexpr const char* kFootsteps[] = {"footstep_1", "footstep_2", "footstep_3"};
}  // namespace

bool SoundOn() { return HapticManager::SoundEnabled(); }

eng::VoiceId Play(const std::string& name, float volume, bool loop) {
  // With sound off the caller gets a default voice id, and a loop refused here is not started
  // later by this code.
  if (!SoundOn()) return eng::VoiceId{};
  return eng::play_sound(name, volume, loop);
}

void PlayFootstepSound() {
  // The turn moves on even with Sound off, so switching it on mid-race keeps the same sequence.
  const char* name = kFootsteps[g_next_footstep];
  // Runs 0, 1, 2, 0; the 3 has to match the number of entries in kFootsteps.
  g_next_footstep = (g_next_footstep + 1) % 3;
  Play(name);
}

void ResetFootstepSounds() { g_next_footstep = 0; }

void PlayHitSound() { Play("hit"); }
void PlaySliceSound() { Play("slice"); }
void PlaySquashSound() { Play("squash"); }
void PlayGemSound() { Play("gem"); }

// A new name passed to Play must be added here too, or LoadSounds will not report its missing
// file.
const std::vector<std::string>& CodeSoundNames() {
  // The cutting code's grinder plays the saw's loop.
  static const std::vector<std::string> names = {
      kFootsteps[0], kFootsteps[1], kFootsteps[2], "hit", "slice", "squash", "gem", "saw_loop"};
  return names;
}

std::vector<std::string> TemplateSoundNames(eng::TemplateLibrary& templates) {
  // The set drops repeats, so a loop shared by many obstacles is listed once.
  std::set<std::string> names;
  for (const std::string& name : templates.loaded())
    if (eng::Object* root = templates.get(name))
      for (const ObstacleScript* o : root->get_all_in_children<ObstacleScript>(true))
        if (!o->loopSound.empty()) names.insert(o->loopSound);
  return {names.begin(), names.end()};
}

std::string SoundFile(const std::string& contentDir, const std::string& name) {
  return (std::filesystem::path(contentDir) / "generated" / "sounds" / (name + ".wav")).string();
}

std::vector<std::string> LoadSounds(eng::Audio& audio, const std::string& contentDir,
                                    eng::TemplateLibrary* templates) {
  std::vector<std::string> problems;
  eng::load_sound_directory(
      audio, (std::filesystem::path(contentDir) / "generated" / "sounds").string(), &problems);
  std::set<std::string> wanted(CodeSoundNames().begin(), CodeSoundNames().end());
  if (templates)
    for (const std::string& name : TemplateSoundNames(*templates)) wanted.insert(name);
  // With an error code, exists reports a failure as false and does not throw.
  std::error_code ec;
  for (const std::string& name : wanted) {
    const std::string file = SoundFile(contentDir, name);
    // A file that is there but did not decode has said why already.
    if (!audio.find_sound(name) && !std::filesystem::exists(file, ec))
      problems.push_back(file + ": missing: the game plays the sound '" + name + "'");
  }
  for (const std::string& p : problems) eng::log_error(p);
  return problems;
}

float LoopVolume(float distance) {
  // Halfway between the two distances t is 0.5 and so is the volume; the clamp holds it at 1 when
  // nearer and 0 when farther.
  const float t = (distance - kLoopFullDistance) / (kLoopSilentDistance - kLoopFullDistance);
  return 1.0f - std::clamp(t, 0.0f, 1.0f);
}

}  // namespace GameSounds
