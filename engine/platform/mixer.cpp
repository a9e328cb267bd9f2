// The software mixer; see mixer.h.
#include "engine/platform/mixer.h"

#include <algorithm>
#include <cmath>

namespace eng {

// Reloading a known name keeps its id and swaps only the samples, so ids held by callers stay
// valid. A new name gets its index in sounds_ plus one.
SoundId Mixer::load(const std::string& name, const std::vector<float>& samples, int source_rate) {
  auto data = std::make_shared<std::vector<float>>();
  // A source rate of zero or less counts as the output rate, which also keeps a zero step out of
  // the division below.
  if (source_rate == rate_ || source_rate <= 0) {
    *data = samples;
  } else if (!samples.empty()) {
    // Source samples advanced per output sample. From 24000 to 48000 the step is 0.5, so 100
    // samples become 200, and output 3 reads at 1.5, halfway between samples 1 and 2.
    const double step = static_cast<double>(source_rate) / rate_;
    const size_t n = static_cast<size_t>(std::ceil(static_cast<double>(samples.size()) / step));
    data->resize(n);
    for (size_t i = 0; i < n; ++i) {
      const double at = static_cast<double>(i) * step;
      // Both indices stop at the last sample, so the tail holds its value instead of reading past
      // the end: at 99.5 of 100 samples, a and b are both 99.
      const size_t a = std::min(static_cast<size_t>(at), samples.size() - 1);
      const size_t b = std::min(a + 1, samples.size() - 1);
      const float f = static_cast<float>(at - static_cast<double>(a));
      (*data)[i] = samples[a] + (samples[b] - samples[a]) * f;
    }
  }
  auto it = by_name_.find(name);
  if (it != by_name_.end()) {
    // Replaces the pointer, not the vector's contents: a playing voice shares the old vector, and
    // its position must stay within that length.
    sounds_[static_cast<size_t>(it->second - 1)].samples = std::move(data);
    return SoundId{it->second};
  }
  sounds_.push_back({name, std::move(data)});
  const int id = static_cast<int>(sounds_.size());
  by_name_[name] = id;
  return SoundId{id};
}

SoundId Mixer::find(const std::string& name) const {
  auto it = by_name_.find(name);
  return it == by_name_.end() ? SoundId{} : SoundId{it->second};
}

const std::string& Mixer::name(SoundId sound) const {
  static const std::string none;
  if (sound.value <= 0 || static_cast<size_t>(sound.value) > sounds_.size()) return none;
  return sounds_[static_cast<size_t>(sound.value - 1)].name;
}

VoiceId Mixer::play(SoundId sound, float volume, bool loop) {
  if (sound.value <= 0 || static_cast<size_t>(sound.value) > sounds_.size()) return VoiceId{};
  const Sound& s = sounds_[static_cast<size_t>(sound.value - 1)];
  // Ids count up and are not reused when a voice ends, so an old VoiceId can't reach a newer
  // voice.
  const int id = next_voice_++;
  // An empty sound is over before it starts, but the caller still gets a voice to ask about.
  if (!s.samples->empty())
    voices_.push_back({id, sound.value, s.samples, 0, std::clamp(volume, 0.0f, 1.0f), loop});
  return VoiceId{id};
}

void Mixer::stop(SoundId sound) {
  voices_.erase(std::remove_if(voices_.begin(), voices_.end(),
                               [&](const Voice& v) { return v.sound == sound.value; }),
                voices_.end());
}

void Mixer::stop(VoiceId voice) {
  voices_.erase(std::remove_if(voices_.begin(), voices_.end(),
                               [&](const Voice& v) { return v.id == voice.value; }),
                voices_.end());
}

bool Mixer::is_playing(SoundId sound) const {
  return std::any_of(voices_.begin(), voices_.end(),
                     [&](const Voice& v) { return v.sound == sound.value; });
}

bool Mixer::is_playing(VoiceId voice) const {
  return std::any_of(voices_.begin(), voices_.end(),
                     [&](const Voice& v) { return v.id == voice.value; });
}

void Mixer::set_volume(VoiceId voice, float volume) {
  for (Voice& v : voices_)
    if (v.id == voice.value) v.volume = std::clamp(volume, 0.0f, 1.0f);
}

void Mixer::mix(float* out, int frames, int channels) {
  const size_t n = static_cast<size_t>(frames > 0 ? frames : 0);
  const size_t ch = static_cast<size_t>(channels > 0 ? channels : 1);
  std::fill(out, out + n * ch, 0.0f);
  for (Voice& v : voices_) {
    const std::vector<float>& s = *v.samples;
    for (size_t i = 0; i < n; ++i) {
      // Position carries over between calls, so a sound continues where the last buffer ended.
      // Wrapping to 0 is followed by a read, which relies on play() never queuing an empty sound.
      if (v.position >= s.size()) {
        if (!v.loop) break;
        v.position = 0;
      }
      const float x = s[v.position++] * v.volume;
      for (size_t c = 0; c < ch; ++c) out[i * ch + c] += x;
    }
  }
  // Clamped only once all voices are summed: 0.8 + 0.8 - 0.7 gives 0.9, while clamping after each
  // voice would give 0.3.
  for (size_t i = 0; i < n * ch; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
  // A voice that ended exactly with this buffer goes now, so is_playing() is false at once; a
  // looping one stays and wraps on the next call.
  voices_.erase(
      std::remove_if(voices_.begin(), voices_.end(),
                     [](const Voice& v) { return !v.loop && v.position >= v.samples->size(); }),
      voices_.end());
}

}  // namespace eng
