// The by-name shortcut shared by every audio backend; see audio.h.
#include "engine/platform/audio.h"

#include "engine/platform/services.h"

namespace eng {

VoiceId play_sound(const std::string& name, float volume, bool loop) {
  Audio* audio = services().audio;
  if (!audio) return VoiceId{};
  const SoundId sound = audio->find_sound(name);
  return sound ? audio->play(sound, volume, loop) : VoiceId{};
}

}  // namespace eng
