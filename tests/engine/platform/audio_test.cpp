/*
 * Checks sound playback without an audio device, first in a backend that keeps a clock and a
 * record of plays, then in the mixer that turns voices into samples. Loading gives a sound id and
 * playing gives a voice id, and the tests ask by either whether something still sounds. Time moves
 * only when a test calls update or mix, so results do not depend on the real clock.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/platform/backends/headless/headless_audio.h"
#include "engine/platform/mixer.h"
#include "trace_capture.h"

namespace eng::test {
namespace {

TEST(HeadlessAudio, VoicesLastAsLongAsTheirSoundOnTheUpdateClock) {
  TraceCapture trace;
  HeadlessAudio audio;
  const SoundId hit = audio.load_sound("hit", std::vector<float>(4800, 0.1f), 48000);  // 0.1 s
  // 480 samples last 0.01 s, so after 0.11 s of updates only looping keeps this one playing.
  const SoundId grinder = audio.load_sound("grinder", std::vector<float>(480, 0.1f), 48000);
  EXPECT_EQ(audio.find_sound("hit"), hit);
  EXPECT_FALSE(audio.find_sound("gem"));
  EXPECT_DOUBLE_EQ(audio.length(hit), 0.1);

  const VoiceId v = audio.play(hit, 0.5f);
  const VoiceId loop = audio.play(grinder, 1.0f, true);
  EXPECT_TRUE(audio.is_playing(v));
  EXPECT_TRUE(audio.is_playing(hit));
  audio.update(0.05f);
  EXPECT_TRUE(audio.is_playing(v));
  audio.update(0.06f);
  EXPECT_FALSE(audio.is_playing(v));
  EXPECT_FALSE(audio.is_playing(hit));
  EXPECT_TRUE(audio.is_playing(loop)) << "a loop plays until stopped";
  audio.stop(grinder);
  EXPECT_FALSE(audio.is_playing(loop));

  const VoiceId a = audio.play(hit);
  const VoiceId b = audio.play(hit);
  audio.stop(a);
  EXPECT_FALSE(audio.is_playing(a));
  EXPECT_TRUE(audio.is_playing(b));
  // An id that was not loaded gives no voice and leaves no record: the four plays counted below
  // are the ones above.
  EXPECT_FALSE(audio.play(SoundId{99}));

  ASSERT_EQ(audio.plays().size(), 4u);
  EXPECT_EQ(audio.plays()[0].name, "hit");
  EXPECT_EQ(audio.plays()[0].volume, 0.5f);
  EXPECT_TRUE(audio.plays()[1].loop);
  const std::vector<std::string> lines = trace.lines();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], R"({"frame":0,"t":0,"event":"sound","name":"hit","volume":0.5})");
}

TEST(Mixer, SumsVoicesClampsAndRetiresFinishedOnes) {
  Mixer m(8);
  const SoundId a = m.load("a", {0.25f, 0.5f, 0.75f}, 8);
  const SoundId b = m.load("b", {1.0f, 1.0f}, 8);
  const VoiceId va = m.play(a, 1.0f, false);
  m.play(b, 0.5f, false);
  std::vector<float> out(8, 9.0f);  // 4 stereo frames
  m.mix(out.data(), 4, 2);
  // Frame 0 is 0.25 + 1.0 * 0.5 = 0.75 on both channels. Frame 3 is past both sounds, so silence
  // must replace the 9s.
  EXPECT_EQ(out, (std::vector<float>{0.75f, 0.75f, 1.0f, 1.0f, 0.75f, 0.75f, 0.0f, 0.0f}));
  EXPECT_FALSE(m.is_playing(va));
  EXPECT_EQ(m.voice_count(), 0u);

  m.play(b, 1.0f, false);
  m.play(b, 1.0f, false);
  std::vector<float> mono(1);
  m.mix(mono.data(), 1, 1);
  EXPECT_EQ(mono[0], 1.0f) << "the sum is clamped";
}

TEST(Mixer, LoopsWrapAndStopEnds) {
  Mixer m(8);
  const SoundId s = m.load("s", {0.1f, 0.2f}, 8);
  const VoiceId v = m.play(s, 1.0f, true);
  std::vector<float> out(5);
  m.mix(out.data(), 5, 1);
  EXPECT_EQ(out, (std::vector<float>{0.1f, 0.2f, 0.1f, 0.2f, 0.1f}));
  EXPECT_TRUE(m.is_playing(v));
  m.stop(v);
  EXPECT_FALSE(m.is_playing(s));
}

TEST(Mixer, ResamplesToTheOutputRateAndReplacedSoundsFinishAsTheyWere) {
  Mixer m(8);
  const SoundId s = m.load("s", {0.0f, 0.5f}, 4);  // half the output rate: twice as many samples
  const VoiceId v = m.play(s, 1.0f, false);
  const SoundId again = m.load("s", {1.0f}, 8);
  EXPECT_EQ(again, s);
  std::vector<float> out(4);
  m.mix(out.data(), 4, 1);
  // Each output frame moves half a sample: 0, halfway to 0.5, then 0.5, held for the last half
  // step. The 1.0 loaded meanwhile waits for the next play.
  EXPECT_EQ(out, (std::vector<float>{0.0f, 0.25f, 0.5f, 0.5f}));
  EXPECT_FALSE(m.is_playing(v));
  m.play(s, 1.0f, false);
  m.mix(out.data(), 2, 1);
  EXPECT_EQ(out[0], 1.0f);
  EXPECT_EQ(out[1], 0.0f);
}

}  // namespace
}  // namespace eng::test
