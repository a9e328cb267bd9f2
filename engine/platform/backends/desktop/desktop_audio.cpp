// The SDL2 audio backend; see desktop_audio.h.
#include "engine/platform/backends/desktop/desktop_audio.h"

#include <SDL.h>
#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/core/trace.h"
#include "engine/platform/backends/headless/headless_audio.h"
#include "engine/platform/mixer.h"
#include "engine/platform/trace_float.h"

namespace eng {

namespace {

// Plays the game's sounds by running a software mixer inside SDL's audio callback. Game calls and
// the callback share that one mixer, so each forwarding method holds the device lock while it
// touches it. The factory at the end opens the device before handing the object out, and gives the
// headless backend instead when opening fails.
class DesktopAudio : public Audio {
 public:
  DesktopAudio() : mixer_(48000) {}
  ~DesktopAudio() override {
    // Closing the device ends the callback, which must happen while mixer_ still exists; members
    // are destroyed only after this body.
    if (device_ != 0) SDL_CloseAudioDevice(device_);
    if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  bool open(std::string* why) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      *why = fmt::format("no audio ({})", SDL_GetError());
      return false;
    }
    subsystem_ = true;
    SDL_AudioSpec want{};
    want.freq = 48000;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 512;
    want.callback = &DesktopAudio::callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    // Float output is required (SDL converts if the hardware differs); the rate follows the device.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (device_ == 0) {
      *why = fmt::format("no audio device ({})", SDL_GetError());
      return false;
    }
    channels_ = have.channels > 0 ? have.channels : 2;
    // The mixer is rebuilt at the rate the device really got. This is free of races only because
    // SDL opens devices paused: the callback cannot run until the unpause below.
    mixer_ = Mixer(have.freq);
    SDL_PauseAudioDevice(device_, 0);
    return true;
  }

  SoundId load_sound(const std::string& name, std::vector<float> samples, int rate) override {
    Lock l(device_);
    return mixer_.load(name, samples, rate);
  }
  SoundId find_sound(const std::string& name) const override {
    Lock l(device_);
    return mixer_.find(name);
  }
  VoiceId play(SoundId sound, float volume, bool loop) override {
    Lock l(device_);
    const VoiceId v = mixer_.play(sound, volume, loop);
    // The name is read from the mixer, so this stays under the lock. A play that yields no voice
    // leaves no trace line.
    if (v) trace("sound", {{"name", mixer_.name(sound)}, {"volume", trace_float(volume)}});
    return v;
  }
  void stop(SoundId sound) override {
    Lock l(device_);
    mixer_.stop(sound);
  }
  void stop(VoiceId voice) override {
    Lock l(device_);
    mixer_.stop(voice);
  }
  bool is_playing(SoundId sound) const override {
    Lock l(device_);
    return mixer_.is_playing(sound);
  }
  bool is_playing(VoiceId voice) const override {
    Lock l(device_);
    return mixer_.is_playing(voice);
  }
  void set_volume(VoiceId voice, float volume) override {
    Lock l(device_);
    mixer_.set_volume(voice, volume);
  }

 private:
  // Runs on SDL's audio thread with the device locked.
  static void callback(void* self, Uint8* stream, int bytes) {
    auto* a = static_cast<DesktopAudio*>(self);
    // One frame is one float per channel: 4096 bytes in stereo are 1024 floats, so 512 frames.
    const int frames = bytes / static_cast<int>(sizeof(float)) / a->channels_;
    a->mixer_.mix(reinterpret_cast<float*>(stream), frames, a->channels_);
  }

  // Scoped lock that keeps the callback out until the end of the calling method, including its
  // return expression.
  struct Lock {
    explicit Lock(SDL_AudioDeviceID d) : device(d) { SDL_LockAudioDevice(device); }
    ~Lock() { SDL_UnlockAudioDevice(device); }
    SDL_AudioDeviceID device;
  };
  SDL_AudioDeviceID device_ = 0;
  int channels_ = 2;
  bool subsystem_ = false;
  Mixer mixer_;
};

}  // namespace

std::unique_ptr<Audio> make_desktop_audio(std::string* note) {
  auto audio = std::make_unique<DesktopAudio>();
  std::string why;
  if (audio->open(&why)) return audio;
  // Destroying the half-opened object also quits the audio subsystem if that had started.
  audio.reset();
  log_warning(fmt::format("Audio: {}; the game plays without sound", why));
  if (note) *note = why;
  return std::make_unique<HeadlessAudio>();
}

}  // namespace eng
