// Sound playback: sounds are loaded once from samples (the content generators synthesise them, the
// app loads them by file name at start-up; see audio_files.h) and played as voices. Reached through
// eng::services().audio. The game decides whether a sound may play (the Sound setting); switching
// sound off does not stop voices already playing.
#pragma once

#include <string>
#include <vector>

namespace eng {

struct SoundId {
  int value = 0;  // 0: no sound
  explicit operator bool() const { return value != 0; }
  friend bool operator==(SoundId a, SoundId b) { return a.value == b.value; }
};

struct VoiceId {
  int value = 0;  // 0: nothing played
  explicit operator bool() const { return value != 0; }
  friend bool operator==(VoiceId a, VoiceId b) { return a.value == b.value; }
};

class Audio {
 public:
  virtual ~Audio() = default;
  // Mono samples in -1..1 at `rate` samples per second. Loading the same name again replaces it.
  virtual SoundId load_sound(const std::string& name, std::vector<float> samples, int rate) = 0;
  // The id of a loaded sound by name; 0 when unknown.
  virtual SoundId find_sound(const std::string& name) const = 0;
  // Volume in 0..1; a looping voice plays until stopped. A zero voice when the sound is unknown.
  virtual VoiceId play(SoundId sound, float volume = 1.0f, bool loop = false) = 0;
  // Stops every voice of the sound / that one voice.
  virtual void stop(SoundId sound) = 0;
  virtual void stop(VoiceId voice) = 0;
  virtual bool is_playing(SoundId sound) const = 0;
  virtual bool is_playing(VoiceId voice) const = 0;
  // Changes a playing voice's volume (0..1); nothing for a voice that has ended.
  virtual void set_volume(VoiceId voice, float volume) = 0;
  // Advances voices' clocks; backends call it through update_services() from pump().
  virtual void update(float /*unscaled_dt*/) {}
};

// Plays the loaded sound of that name on services().audio; a zero voice when there is none, so a
// sound missing from the content is silent rather than an error.
VoiceId play_sound(const std::string& name, float volume = 1.0f, bool loop = false);

}  // namespace eng
