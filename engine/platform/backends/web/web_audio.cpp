// Web Audio through a processing node that asks the mixer for each block; see web_audio.h.
#include "engine/platform/backends/web/web_audio.h"

#include <emscripten/emscripten.h>

#include <vector>

#include "engine/core/log.h"
#include "engine/core/trace.h"
#include "engine/platform/backends/headless/headless_audio.h"
#include "engine/platform/mixer.h"
#include "engine/platform/trace_float.h"

namespace eng {
namespace {

// Joins the software mixer to the page's audio node. make_web_audio() opens the page's context
// first, because the mixer is built with the output rate that it reports. From then on the node's
// callback calls holdrun_web_audio_fill(), which reaches the live object through g_audio and
// returns a block that the page copies out at once. Game calls and the callback share one mixer
// without a lock, which works because a script processor node calls back on the main thread.
class WebAudio;
// The exported C function takes no object, so it finds one here. The pointer owns nothing: the
// constructor sets it and the destructor clears it.
WebAudio* g_audio = nullptr;

}  // namespace
}  // namespace eng

extern "C" {
// The processing node's pull: `frames` mono samples, written where the returned pointer points.
EMSCRIPTEN_KEEPALIVE float* holdrun_web_audio_fill(int frames);
}

namespace {

// clang-format off
// Makes the context (suspended until a gesture) and its node; returns the output rate, 0 without
// Web Audio. The first touch, click or key resumes it; a hidden page suspends it.
EM_JS(int, holdrun_page_audio_open, (), {
  const AC = window.AudioContext || window.webkitAudioContext;
  if (!AC) return 0;
  let ctx;
  try { ctx = new AC({latencyHint: 'interactive'}); } catch (e) { return 0; }
  const block = 1024;
  const node = ctx.createScriptProcessor(block, 0, 1);
  node.onaudioprocess = (ev) => {
    const out = ev.outputBuffer.getChannelData(0);
    const ptr = Module._holdrun_web_audio_fill(out.length);
    out.set(HEAPF32.subarray(ptr >> 2, (ptr >> 2) + out.length));
  };
  node.connect(ctx.destination);
  const unlock = () => { if (ctx.state === 'suspended' && !document.hidden) ctx.resume(); };
  for (const type of ['touchend', 'mousedown', 'keydown', 'pointerup'])
    window.addEventListener(type, unlock, {capture: true, passive: true});
  document.addEventListener('visibilitychange', () => {
    if (document.hidden) ctx.suspend(); else if (Module.holdrunAudioUnlocked) ctx.resume();
  });
  const first = () => { Module.holdrunAudioUnlocked = true; };
  for (const type of ['touchend', 'mousedown', 'keydown', 'pointerup'])
    window.addEventListener(type, first, {capture: true, passive: true, once: true});
  Module.holdrunAudio = {context: ctx, node: node};
  return ctx.sampleRate | 0;
});
// clang-format on

}  // namespace

namespace eng {
namespace {

class WebAudio : public Audio {
 public:
  explicit WebAudio(int rate) : mixer_(rate) { g_audio = this; }
  ~WebAudio() override {
    // The test matters when a second object has taken over: destroying the older one must not cut
    // off the newer.
    if (g_audio == this) g_audio = nullptr;
  }
  SoundId load_sound(const std::string& name, std::vector<float> samples, int rate) override {
    return mixer_.load(name, samples, rate);
  }
  SoundId find_sound(const std::string& name) const override { return mixer_.find(name); }
  VoiceId play(SoundId sound, float volume, bool loop) override {
    const VoiceId v = mixer_.play(sound, volume, loop);
    // Traced only when the mixer returned a voice, so a refused play leaves no record.
    if (v) trace("sound", {{"name", mixer_.name(sound)}, {"volume", trace_float(volume)}});
    return v;
  }
  void stop(SoundId sound) override { mixer_.stop(sound); }
  void stop(VoiceId voice) override { mixer_.stop(voice); }
  bool is_playing(SoundId sound) const override { return mixer_.is_playing(sound); }
  bool is_playing(VoiceId voice) const override { return mixer_.is_playing(voice); }
  void set_volume(VoiceId voice, float volume) override { mixer_.set_volume(voice, volume); }

  // The returned pointer stays good until a later call makes the buffer grow, so the caller has to
  // copy the samples before asking again.
  float* fill(int frames) {
    if (frames <= 0) return buffer_.data();
    // The buffer grows but never shrinks. The page asks for blocks of 1024, which fit the initial
    // 4096, so the usual call allocates nothing.
    if (buffer_.size() < static_cast<size_t>(frames)) buffer_.resize(static_cast<size_t>(frames));
    mixer_.mix(buffer_.data(), frames, 1);
    return buffer_.data();
  }

 private:
  Mixer mixer_;
  // Written with parentheses because braces around 4096 would make a vector holding one float of
  // that value.
  std::vector<float> buffer_ = std::vector<float>(4096);
};

}  // namespace

std::unique_ptr<Audio> make_web_audio(std::string* note) {
  const int rate = holdrun_page_audio_open();
  if (rate > 0) return std::make_unique<WebAudio>(rate);
  const char* why = "this browser has no Web Audio";
  log_warning(std::string("Audio: ") + why + "; the game plays without sound");
  // The note is written only on this path; with sound available the caller's string is left as it
  // was.
  if (note) *note = why;
  return std::make_unique<HeadlessAudio>();
}

}  // namespace eng

float* holdrun_web_audio_fill(int frames) {
  // The page's node exists before the WebAudio object does and may outlive it, so a pull with no
  // object gets silence.
  if (eng::g_audio) return eng::g_audio->fill(frames);
  static std::vector<float> silence;
  // The vector is static so that its memory outlives the return, and it holds at least one element
  // so that there is an address to return even for zero frames.
  silence.assign(static_cast<size_t>(frames > 0 ? frames : 1), 0.0f);
  return silence.data();
}
