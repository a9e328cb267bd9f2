// Recording audio backend; see headless_audio.h.
#include "engine/platform/backends/headless/headless_audio.h"

#include "engine/core/trace.h"
#include "engine/platform/trace_float.h"

namespace eng {

// Playback is simulated with a clock and no samples are kept: 22050 samples at rate 44100 become a
// length of 0.5 s. A sound id is its index in sounds_ plus one, so 0 means no sound, and loading a
// known name again keeps the id and replaces the length. play() stores the time at which a voice
// ends, the queries compare that time with clock_, and update() advances the clock and drops the
// voices that have run out.
SoundId HeadlessAudio::load_sound(const std::string& name, std::vector<float> samples, int rate) {
  const double length = rate > 0 ? static_cast<double>(samples.size()) / rate : 0.0;
  auto it = by_name_.find(name);
  if (it != by_name_.end()) {
    sounds_[static_cast<size_t>(it->second - 1)].length = length;
    return SoundId{it->second};
  }
  sounds_.push_back({name, length});
  const int id = static_cast<int>(sounds_.size());
  by_name_[name] = id;
  return SoundId{id};
}

SoundId HeadlessAudio::find_sound(const std::string& name) const {
  auto it = by_name_.find(name);
  return it == by_name_.end() ? SoundId{} : SoundId{it->second};
}

double HeadlessAudio::length(SoundId sound) const {
  if (sound.value <= 0 || static_cast<size_t>(sound.value) > sounds_.size()) return 0.0;
  return sounds_[static_cast<size_t>(sound.value - 1)].length;
}

VoiceId HeadlessAudio::play(SoundId sound, float volume, bool loop) {
  // An unknown id returns before anything is recorded or traced, and it uses up no voice number.
  if (sound.value <= 0 || static_cast<size_t>(sound.value) > sounds_.size()) return VoiceId{};
  const Sound& s = sounds_[static_cast<size_t>(sound.value - 1)];
  const int id = next_voice_++;
  plays_.push_back({s.name, volume, loop, VoiceId{id}});
  trace("sound", {{"name", s.name}, {"volume", trace_float(volume)}});
  // The end is fixed here: a 0.5 s sound started at clock 2.0 ends at 2.5, even if its name is
  // reloaded with another length meanwhile.
  voices_[id] = Voice{sound.value, clock_ + s.length, loop, volume};
  return VoiceId{id};
}

void HeadlessAudio::stop(SoundId sound) {
  for (auto it = voices_.begin(); it != voices_.end();)
    it = it->second.sound == sound.value ? voices_.erase(it) : std::next(it);
}

void HeadlessAudio::stop(VoiceId voice) { voices_.erase(voice.value); }

bool HeadlessAudio::is_playing(SoundId sound) const {
  for (const auto& [id, v] : voices_)
    if (v.sound == sound.value && (v.loop || clock_ < v.ends)) return true;
  return false;
}

// The end itself counts as over, so a voice of zero length that does not loop is silent even
// before update() removes it.
bool HeadlessAudio::is_playing(VoiceId voice) const {
  auto it = voices_.find(voice.value);
  return it != voices_.end() && (it->second.loop || clock_ < it->second.ends);
}

void HeadlessAudio::set_volume(VoiceId voice, float volume) {
  auto it = voices_.find(voice.value);
  if (it != voices_.end()) it->second.volume = volume;
}

float HeadlessAudio::volume(VoiceId voice) const {
  // is_playing() has already found the entry, so at() cannot throw here.
  return is_playing(voice) ? voices_.at(voice.value).volume : 0.0f;
}

void HeadlessAudio::update(float unscaled_dt) {
  clock_ += unscaled_dt;
  for (auto it = voices_.begin(); it != voices_.end();)
    it = (!it->second.loop && clock_ >= it->second.ends) ? voices_.erase(it) : std::next(it);
}

}  // namespace eng
