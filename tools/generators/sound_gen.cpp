// Synthesises the game's sounds, since we have no recordings: footsteps, the slice of a blade, the
// squash of a press, a hit, the gem chime, the trophy's fanfare and one seamless loop per obstacle
// kind. The build runs it as `sound_gen OUT_DIR` and it writes OUT_DIR/NAME.wav (16-bit mono); the
// app loads the folder at start-up and the game plays each sound by NAME. Fixed seeds keep the
// output byte-identical.
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "engine/platform/audio_files.h"
#include "tools/generators/gen_io.h"

namespace {

constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979323846;

using Samples = std::vector<float>;

// A small generator of our own so the output does not depend on the standard library's engines.
class Noise {
 public:
  explicit Noise(uint32_t seed) : state_(seed ? seed : 1u) {}
  // White noise in -1..1.
  float next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return static_cast<float>(state_) / 2147483648.0f - 1.0f;
  }

 private:
  uint32_t state_;
};

// One-pole filters: enough to shape noise into thuds, hisses and whooshes.
class LowPass {
 public:
  explicit LowPass(double cutoff) { set(cutoff); }
  void set(double cutoff) { a_ = 1.0 - std::exp(-2.0 * kPi * cutoff / kRate); }
  float operator()(float x) {
    y_ += a_ * (x - y_);
    return static_cast<float>(y_);
  }

 private:
  double a_ = 0.0, y_ = 0.0;
};

class HighPass {
 public:
  explicit HighPass(double cutoff) : low_(cutoff) {}
  float operator()(float x) { return x - low_(x); }

 private:
  LowPass low_;
};

size_t frames(double seconds) { return static_cast<size_t>(seconds * kRate); }
double at(size_t i) { return static_cast<double>(i) / kRate; }

// A short attack then an exponential fall with time constant `decay`.
float envelope(double t, double attack, double decay) {
  if (t < attack) return static_cast<float>(t / attack);
  return static_cast<float>(std::exp(-(t - attack) / decay));
}

// Scales to a peak of `peak` so every sound sits at a comparable loudness.
void normalise(Samples& s, float peak) {
  float m = 0.0f;
  for (float x : s) m = std::max(m, std::fabs(x));
  if (m > 0.0f)
    for (float& x : s) x *= peak / m;
}

// A few milliseconds of fade at the ends so one-shots never click.
void fade_edges(Samples& s, double seconds = 0.003) {
  const size_t n = std::min(frames(seconds), s.size() / 2);
  for (size_t i = 0; i < n; ++i) {
    const float g = static_cast<float>(i) / static_cast<float>(n);
    s[i] *= g;
    s[s.size() - 1 - i] *= g;
  }
}

// Renders `seconds` plus a tail and folds the tail over the start with a crossfade, so filters'
// start-up and noise meet without a seam when the mixer wraps the loop.
Samples make_loop(double seconds, const std::function<float(double)>& voice) {
  const size_t n = frames(seconds);
  const size_t fade = frames(0.05);
  Samples s(n + fade);
  for (size_t i = 0; i < s.size(); ++i) s[i] = voice(at(i));
  for (size_t i = 0; i < fade; ++i) {
    const float g = static_cast<float>(i) / static_cast<float>(fade);
    s[i] = s[i] * g + s[n + i] * (1.0f - g);
  }
  s.resize(n);
  return s;
}

// A foot on the road: a soft low thump under a short scuff of filtered noise.
Samples footstep(uint32_t seed, double pitch) {
  Noise noise(seed);
  LowPass scuff(1800.0 * pitch);
  HighPass rumble_cut(120.0);
  Samples s(frames(0.14));
  double phase = 0.0;
  for (size_t i = 0; i < s.size(); ++i) {
    const double t = at(i);
    phase += 2.0 * kPi * (95.0 * pitch + 60.0 * std::exp(-t / 0.015)) / kRate;
    const float thump = static_cast<float>(std::sin(phase)) * envelope(t, 0.002, 0.03);
    const float grit = rumble_cut(scuff(noise.next())) * envelope(t, 0.001, 0.018);
    s[i] = 0.8f * thump + 1.6f * grit;
  }
  normalise(s, 0.5f);
  fade_edges(s);
  return s;
}

// A blade through a body: a bright metallic ring (inharmonic partials) over a falling swish.
Samples slice() {
  Noise noise(11);
  HighPass hiss(2500.0);
  Samples s(frames(0.45));
  const double partials[] = {2170.0, 3410.0, 4790.0, 6230.0};
  for (size_t i = 0; i < s.size(); ++i) {
    const double t = at(i);
    float ring = 0.0f;
    for (size_t k = 0; k < 4; ++k)
      ring += static_cast<float>(std::sin(2.0 * kPi * partials[k] * t)) *
              envelope(t, 0.002, 0.09 / (1.0 + k * 0.4));
    const float swish = hiss(noise.next()) * envelope(t, 0.01, 0.06);
    s[i] = 0.35f * ring + swish;
  }
  normalise(s, 0.6f);
  fade_edges(s);
  return s;
}

// A press flattening a runner: a wet low splat whose pitch drops, with a muffled crunch.
Samples squash() {
  Noise noise(23);
  LowPass mud(700.0);
  Samples s(frames(0.5));
  double phase = 0.0;
  for (size_t i = 0; i < s.size(); ++i) {
    const double t = at(i);
    const double f = 60.0 + 190.0 * std::exp(-t / 0.08);
    // A little wobble makes it read as soft rather than a drum.
    phase += 2.0 * kPi * f * (1.0 + 0.08 * std::sin(2.0 * kPi * 28.0 * t)) / kRate;
    const float body = static_cast<float>(std::sin(phase)) * envelope(t, 0.004, 0.12);
    const float crunch = mud(noise.next()) * envelope(t, 0.002, 0.07);
    s[i] = body + 2.5f * crunch;
  }
  normalise(s, 0.7f);
  fade_edges(s);
  return s;
}

// A knock: a punchy drop from 160 Hz with a click on top.
Samples hit() {
  Noise noise(37);
  HighPass click_cut(3000.0);
  Samples s(frames(0.3));
  double phase = 0.0;
  for (size_t i = 0; i < s.size(); ++i) {
    const double t = at(i);
    phase += 2.0 * kPi * (50.0 + 110.0 * std::exp(-t / 0.03)) / kRate;
    const float thump = static_cast<float>(std::sin(phase)) * envelope(t, 0.001, 0.07);
    const float click = click_cut(noise.next()) * envelope(t, 0.0005, 0.006);
    s[i] = thump + 0.8f * click;
  }
  normalise(s, 0.75f);
  fade_edges(s);
  return s;
}

// A gem picked up: two bell notes a fifth apart (E6 then B6), the second a touch later.
Samples gem() {
  Samples s(frames(0.6));
  auto bell = [](double f, double t) {
    if (t < 0.0) return 0.0f;
    const double e = envelope(t, 0.003, 0.16);
    return static_cast<float>(
        (std::sin(2.0 * kPi * f * t) + 0.3 * std::sin(2.0 * kPi * 2.76 * f * t)) * e);
  };
  for (size_t i = 0; i < s.size(); ++i) {
    const double t = at(i);
    s[i] = bell(1318.5, t) + bell(1975.5, t - 0.07);
  }
  normalise(s, 0.5f);
  fade_edges(s);
  return s;
}

// The trophy lifted: a quick rising arpeggio of bells (C6, E6, G6, C7) ringing out together, over
// a soft shimmer of high noise that fades with them.
Samples trophy() {
  Noise noise(59);
  HighPass sparkle(6000.0);
  Samples s(frames(1.4));
  auto bell = [](double f, double t) {
    if (t < 0.0) return 0.0f;
    const double e = envelope(t, 0.004, 0.35);
    return static_cast<float>((std::sin(2.0 * kPi * f * t) +
                               0.25 * std::sin(2.0 * kPi * 2.0 * f * t) +
                               0.12 * std::sin(2.0 * kPi * 3.01 * f * t)) *
                              e);
  };
  const double notes[] = {1046.5, 1318.5, 1568.0, 2093.0};
  for (size_t i = 0; i < s.size(); ++i) {
    const double t = at(i);
    float v = 0.0f;
    for (size_t k = 0; k < 4; ++k) v += bell(notes[k], t - 0.09 * static_cast<double>(k));
    s[i] = v + 0.35f * sparkle(noise.next()) * envelope(t, 0.2, 0.3);
  }
  normalise(s, 0.6f);
  fade_edges(s);
  return s;
}

// The saw's motor: a buzzing 110 Hz sawtooth (whole cycles per loop) with a whine and some grit.
Samples saw_loop() {
  Noise noise(41);
  HighPass grit(4000.0);
  return make_loop(1.0, [&](double t) {
    const double saw = 2.0 * std::fmod(110.0 * t, 1.0) - 1.0;
    const double whine =
        std::sin(2.0 * kPi * 1320.0 * t) * (0.6 + 0.4 * std::sin(2.0 * kPi * 6.0 * t));
    return static_cast<float>(0.25 * saw + 0.08 * whine) + 0.12f * grit(noise.next());
  });
}

// The low blade spinning just above the road: a whirr pulsing twenty times a second.
Samples low_blade_loop() {
  Noise noise(43);
  LowPass air(1200.0);
  return make_loop(1.0, [&](double t) {
    const double pulse = 0.5 + 0.5 * std::sin(2.0 * kPi * 20.0 * t);
    const double hum = std::sin(2.0 * kPi * 220.0 * t) + 0.4 * std::sin(2.0 * kPi * 440.0 * t);
    return static_cast<float>(0.2 * hum * (0.4 + 0.6 * pulse)) +
           0.5f * air(noise.next()) * static_cast<float>(pulse);
  });
}

// The pendulum: two whooshes per loop (there and back), band-limited noise that swells and fades.
Samples pendulum_loop() {
  Noise noise(47);
  LowPass band_top(1500.0);
  HighPass band_bottom(250.0);
  return make_loop(1.6, [&](double t) {
    const double swing = std::pow(std::sin(kPi * t / 0.8), 4.0);
    return band_bottom(band_top(noise.next())) * static_cast<float>(0.9 * swing);
  });
}

// The press: a heavy hydraulic thud once per loop and the hiss of it rising again.
Samples press_loop() {
  Noise noise(53);
  HighPass hiss_cut(3000.0);
  return make_loop(1.5, [&](double t) {
    const double local = std::fmod(t, 1.5);
    const double thud = std::sin(2.0 * kPi * (45.0 + 40.0 * std::exp(-local / 0.05)) * local) *
                        std::exp(-local / 0.12);
    const double hiss_env = local > 0.5 ? std::sin(kPi * (local - 0.5) / 1.0) : 0.0;
    return static_cast<float>(0.8 * thud) +
           0.25f * hiss_cut(noise.next()) * static_cast<float>(hiss_env);
  });
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: sound_gen OUT_DIR\n");
    return 2;
  }
  const std::string out = argv[1];
  struct Sound {
    const char* name;
    Samples samples;
  };
  std::vector<Sound> sounds;
  sounds.push_back({"footstep_1", footstep(3, 1.0)});
  sounds.push_back({"footstep_2", footstep(5, 1.12)});
  sounds.push_back({"footstep_3", footstep(7, 0.9)});
  sounds.push_back({"slice", slice()});
  sounds.push_back({"squash", squash()});
  sounds.push_back({"hit", hit()});
  sounds.push_back({"gem", gem()});
  sounds.push_back({"trophy", trophy()});
  sounds.push_back({"saw_loop", saw_loop()});
  sounds.push_back({"low_blade_loop", low_blade_loop()});
  sounds.push_back({"pendulum_loop", pendulum_loop()});
  sounds.push_back({"press_loop", press_loop()});
  for (const Sound& s : sounds) {
    const std::vector<uint8_t> bytes = eng::encode_wav(s.samples, kRate);
    const std::string path = fmt::format("{}/{}.wav", out, s.name);
    if (!gen_io::write_text(path, std::string(bytes.begin(), bytes.end()))) {
      std::fprintf(stderr, "sound_gen: cannot write %s\n", path.c_str());
      return 1;
    }
  }
  return 0;
}
