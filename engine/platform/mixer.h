// A small software mixer: sounds resampled once to the output rate, voices summed into an
// interleaved float buffer. The desktop audio backend runs it inside SDL's audio callback; it has
// no device of its own, so tests drive it directly. Not thread-safe: the caller locks.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/audio.h"

namespace eng {

class Mixer {
 public:
  // `rate`: output samples per second.
  explicit Mixer(int rate) : rate_(rate > 0 ? rate : 48000) {}
  int rate() const { return rate_; }

  // Mono samples at `source_rate`, resampled linearly to the output rate. Voices already playing
  // a replaced sound finish with the old samples.
  SoundId load(const std::string& name, const std::vector<float>& samples, int source_rate);
  SoundId find(const std::string& name) const;
  const std::string& name(SoundId sound) const;
  VoiceId play(SoundId sound, float volume, bool loop);
  void stop(SoundId sound);
  void stop(VoiceId voice);
  bool is_playing(SoundId sound) const;
  bool is_playing(VoiceId voice) const;
  void set_volume(VoiceId voice, float volume);
  size_t voice_count() const { return voices_.size(); }

  // Writes `frames` frames of `channels` interleaved samples into `out` (overwriting it), the same
  // mono signal in every channel, clamped to -1..1; voices that ran out are retired.
  void mix(float* out, int frames, int channels);

 private:
  struct Sound {
    std::string name;
    std::shared_ptr<const std::vector<float>> samples;
  };
  struct Voice {
    int id = 0;
    int sound = 0;
    std::shared_ptr<const std::vector<float>> samples;
    size_t position = 0;
    float volume = 1.0f;
    bool loop = false;
  };
  int rate_;
  std::vector<Sound> sounds_;  // id - 1
  std::map<std::string, int> by_name_;
  std::vector<Voice> voices_;
  int next_voice_ = 1;
};

}  // namespace eng
