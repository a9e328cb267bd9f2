// Audio for tests and headless runs: no device. Sounds keep their length, voices play for that
// long on the clock that update() advances (the headless frame time), and every play is recorded
// and traced as `sound` {name, volume}.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/platform/audio.h"

namespace eng {

class HeadlessAudio : public Audio {
 public:
  struct Play {
    std::string name;
    float volume = 1.0f;
    bool loop = false;
    VoiceId voice;  // what the play returned, to follow the voice afterwards
  };

  SoundId load_sound(const std::string& name, std::vector<float> samples, int rate) override;
  SoundId find_sound(const std::string& name) const override;
  VoiceId play(SoundId sound, float volume = 1.0f, bool loop = false) override;
  void stop(SoundId sound) override;
  void stop(VoiceId voice) override;
  bool is_playing(SoundId sound) const override;
  bool is_playing(VoiceId voice) const override;
  void set_volume(VoiceId voice, float volume) override;
  void update(float unscaled_dt) override;

  const std::vector<Play>& plays() const { return plays_; }
  // Length in seconds of a loaded sound; 0 when unknown.
  double length(SoundId sound) const;
  // The current volume of a playing voice; 0 when it is not playing.
  float volume(VoiceId voice) const;
  void clear_plays() { plays_.clear(); }

 private:
  struct Sound {
    std::string name;
    double length = 0.0;
  };
  struct Voice {
    int sound = 0;
    double ends = 0.0;  // on clock_
    bool loop = false;
    float volume = 1.0f;
  };
  std::vector<Sound> sounds_;  // id - 1
  std::map<std::string, int> by_name_;
  std::map<int, Voice> voices_;
  std::vector<Play> plays_;
  double clock_ = 0.0;
  int next_voice_ = 1;
};

}  // namespace eng
