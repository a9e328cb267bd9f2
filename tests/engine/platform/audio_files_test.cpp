// WAV files in and out, the start-up loader, the by-name shortcut, and the sounds the generator
// synthesised into content/generated/sounds.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/platform/audio.h"
#include "engine/platform/audio_files.h"
#include "engine/platform/backends/headless/headless_audio.h"
#include "engine/platform/services.h"
#include "trace_capture.h"

namespace eng::test {
namespace {

namespace fs = std::filesystem;

// A WAV built by hand: a format chunk, optional extra chunks, then the data.
struct WavBuilder {
  // Holds the file image in file order; the helpers append at the end, so the order of calls is
  // the order of chunks.
  std::vector<uint8_t> bytes;
  void tag(const char* t) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(t[i]));
  }
  // Low byte first, as RIFF requires: 0x1234 is stored as 34 12. The parameter is wider than 16
  // bits so that u32 can pass its halves, and the casts drop whatever lies above.
  void u16(uint32_t v) {
    bytes.push_back(static_cast<uint8_t>(v));
    bytes.push_back(static_cast<uint8_t>(v >> 8));
  }
  void u32(uint32_t v) {
    u16(v & 0xFFFF);
    u16(v >> 16);
  }
  void raw(std::initializer_list<uint8_t> b) { bytes.insert(bytes.end(), b); }
  static WavBuilder header() {
    WavBuilder w;
    w.tag("RIFF");
    w.u32(0);  // readers here ignore the RIFF length, as most do
    w.tag("WAVE");
    return w;
  }
  // The 16 announced bytes are the six fields that follow: 2 + 2 + 4 + 4 + 2 + 2. The byte rate
  // and frame size are derived, so 8-bit stereo at 8000 Hz gives 16000 bytes a second and 2 bytes
  // a frame.
  void fmt(int format, int channels, int rate, int bits) {
    tag("fmt ");
    u32(16);
    u16(static_cast<uint32_t>(format));
    u16(static_cast<uint32_t>(channels));
    u32(static_cast<uint32_t>(rate));
    u32(static_cast<uint32_t>(rate * channels * bits / 8));
    u16(static_cast<uint32_t>(channels * bits / 8));
    u16(static_cast<uint32_t>(bits));
  }
  // Adds no pad byte, so pass an even number of bytes if another chunk is to follow.
  void data(std::initializer_list<uint8_t> b) {
    tag("data");
    u32(static_cast<uint32_t>(b.size()));
    raw(b);
  }
};

TEST(Wav, EncodedSoundsReadBackWithinOneStep) {
  // 2.0 and -3.0 lie outside full scale and must come back as 1 and -1 rather than wrap round.
  const std::vector<float> in = {0.0f, 0.5f, -0.5f, 1.0f, -1.0f, 2.0f, -3.0f, 0.123f};
  const std::vector<uint8_t> bytes = encode_wav(in, 22050);
  // 44 is 12 bytes of RIFF header, 24 of format chunk and 8 of data chunk header; the eight 16-bit
  // samples add 16, making 60.
  EXPECT_EQ(bytes.size(), 44u + 2u * in.size());
  SoundData out;
  std::string error;
  ASSERT_TRUE(parse_wav(bytes.data(), bytes.size(), &out, &error)) << error;
  EXPECT_EQ(out.rate, 22050);
  ASSERT_EQ(out.samples.size(), in.size());
  for (size_t i = 0; i < in.size(); ++i)
    EXPECT_NEAR(out.samples[i], std::fmax(-1.0f, std::fmin(1.0f, in[i])), 1.0f / 32767.0f)
        << "sample " << i;
}

TEST(Wav, ReadsTheCommonFormatsMixedDownToMono) {
  struct Case {
    const char* what;
    WavBuilder wav;
    std::vector<float> expected;
  };
  std::vector<Case> cases;
  {
    WavBuilder w = WavBuilder::header();
    w.fmt(1, 2, 8000, 8);
    // 8-bit samples are unsigned with silence at 128: 255 is 127/128 and 129 is 1/128, which
    // average to 0.5, while 0 is -1.
    w.data({255, 129, 0, 0});  // stereo frames: (~1, ~0) and (-1, -1)
    cases.push_back({"8-bit stereo", w, {(127.0f / 128.0f + 1.0f / 128.0f) / 2.0f, -1.0f}});
  }
  {
    WavBuilder w = WavBuilder::header();
    w.fmt(1, 1, 8000, 24);
    // Low byte first, these are 0x400000 and 0xC00000. Over 2^23 the first is 0.5; the second is
    // -0.5 only if the top bit is extended as a sign.
    w.data({0x00, 0x00, 0x40, 0x00, 0x00, 0xC0});  // +0.5, -0.5
    cases.push_back({"24-bit", w, {0.5f, -0.5f}});
  }
  {
    WavBuilder w = WavBuilder::header();
    // Format code 3 is IEEE float, which can hold values past full scale, hence the clamped
    // sample.
    w.fmt(3, 1, 8000, 32);
    w.data({0x00, 0x00, 0x80, 0x3E, 0x00, 0x00, 0x00, 0x40});  // 0.25, 2.0 (clamped)
    cases.push_back({"float", w, {0.25f, 1.0f}});
  }
  {
    // An odd-length chunk before the data is padded to even, and must be skipped with its pad.
    WavBuilder w = WavBuilder::header();
    w.fmt(1, 1, 8000, 16);
    w.tag("LIST");
    // The stored length leaves out the pad byte. A reader stepping on by 3 instead of 4 would look
    // for the next tag one byte early and miss the data.
    w.u32(3);
    w.raw({1, 2, 3, 0});
    w.data({0x00, 0x40});
    cases.push_back({"padded chunk", w, {0.5f}});
  }
  {
    // Extensible format: the real format code sits in the sub-format's first two bytes.
    WavBuilder w = WavBuilder::header();
    w.tag("fmt ");
    // 40 is the 16 usual bytes, 2 for the extension's size and the 22 it announces: 2 of valid
    // bits, 4 of channel mask and 16 of sub-format.
    w.u32(40);
    w.u16(0xFFFE);
    w.u16(1);
    w.u32(8000);
    w.u32(16000);
    w.u16(2);
    w.u16(16);
    w.u16(22);
    w.u16(16);
    w.u32(4);
    w.u16(1);  // PCM
    // Fills up the 16-byte sub-format. These bytes stay zero, so the case rests on the format code
    // alone.
    for (int i = 0; i < 14; ++i) w.raw({0});
    w.data({0x00, 0xC0});
    cases.push_back({"extensible", w, {-0.5f}});
  }
  for (const Case& c : cases) {
    SoundData out;
    std::string error;
    ASSERT_TRUE(parse_wav(c.wav.bytes.data(), c.wav.bytes.size(), &out, &error))
        << c.what << ": " << error;
    EXPECT_EQ(out.rate, 8000) << c.what;
    ASSERT_EQ(out.samples.size(), c.expected.size()) << c.what;
    for (size_t i = 0; i < c.expected.size(); ++i)
      EXPECT_NEAR(out.samples[i], c.expected[i], 1e-4f) << c.what;
  }
}

TEST(Wav, RefusesWhatItCannotRead) {
  struct Case {
    const char* what;
    WavBuilder wav;
    const char* error;
  };
  std::vector<Case> cases;
  {
    WavBuilder w;
    // RIFX is the big-endian sister of RIFF; reading on would swap the bytes of every number.
    w.tag("RIFX");
    w.u32(0);
    w.tag("WAVE");
    cases.push_back({"big-endian", w, "not a RIFF WAVE file"});
  }
  {
    WavBuilder w = WavBuilder::header();
    // The header is valid here, so what is refused is the order: samples mean nothing until their
    // format is known.
    w.data({0, 0});
    cases.push_back({"data first", w, "the data chunk comes before the format chunk"});
  }
  {
    WavBuilder w = WavBuilder::header();
    w.fmt(2, 1, 8000, 4);
    // Data is present so that the refusal can come from the format and not from a missing chunk.
    w.data({0, 0});
    cases.push_back({"ADPCM", w, "only PCM of 8, 16, 24 or 32 bits and 32-bit float are read"});
  }
  {
    WavBuilder w = WavBuilder::header();
    w.fmt(1, 1, 8000, 16);
    cases.push_back({"no data", w, "no data chunk"});
  }
  {
    WavBuilder w = WavBuilder::header();
    w.tag("fmt ");
    // Announces 16 bytes but 2 follow, so the parser has to check a chunk's length against the
    // buffer before reading its fields.
    w.u32(16);
    w.u16(1);
    cases.push_back({"cut-off format", w, "the format chunk is cut off"});
  }
  for (const Case& c : cases) {
    SoundData out;
    std::string error;
    EXPECT_FALSE(parse_wav(c.wav.bytes.data(), c.wav.bytes.size(), &out, &error)) << c.what;
    EXPECT_EQ(error, c.error) << c.what;
  }
}

// Gives each test an empty scratch directory. It is cleared before as well as after, since a run
// that was cut short may have left files that would change the counts.
class SoundDirectory : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = scratch_path("sounds");
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  void write(const std::string& leaf, const std::vector<uint8_t>& bytes) {
    // The stream is a temporary, so the file is flushed and closed by the end of the statement,
    // before the loader opens it. Binary mode keeps bytes equal to a newline from being
    // translated.
    std::ofstream(dir + "/" + leaf, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  }
  std::string dir;
};

TEST_F(SoundDirectory, LoadsEveryWavByItsStemAndReportsTheBrokenOnes) {
  // 4800 samples at 48000 Hz and 2205 at 22050 Hz both last 0.1 s, so the lengths below come out
  // right only if each file's own rate is kept.
  write("gem.wav", encode_wav(std::vector<float>(4800, 0.1f), 48000));
  write("saw_loop.wav", encode_wav(std::vector<float>(2205, 0.1f), 22050));
  write("broken.wav", {'R', 'I', 'F', 'F'});
  write("notes.txt", {'h', 'i'});
  HeadlessAudio audio;
  std::vector<std::string> errors;
  // The result counts the sounds loaded. The broken file adds an error without stopping the
  // others, and the text file is neither loaded nor reported.
  EXPECT_EQ(load_sound_directory(audio, dir, &errors), 2);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], dir + "/broken.wav: not a RIFF WAVE file");
  EXPECT_DOUBLE_EQ(audio.length(audio.find_sound("gem")), 0.1);
  EXPECT_DOUBLE_EQ(audio.length(audio.find_sound("saw_loop")), 0.1);
  EXPECT_FALSE(audio.find_sound("notes"));
  EXPECT_FALSE(audio.find_sound("broken"));

  std::vector<std::string> missing;
  // A missing directory is reported as one error with a count of 0, not thrown.
  EXPECT_EQ(load_sound_directory(audio, dir + "/none", &missing), 0);
  EXPECT_EQ(missing.size(), 1u);
}

TEST(PlaySound, PlaysByNameOnTheCurrentServiceAndIgnoresUnknownNames) {
  HeadlessAudio audio;
  // play_sound takes no service, so it finds this one through the scope. The scope is declared
  // after audio and therefore ends first, never leaving a destroyed service current.
  ServicesScope scope(Services{nullptr, nullptr, nullptr, &audio});
  audio.load_sound("hit", std::vector<float>(100, 0.1f), 1000);
  const VoiceId v = play_sound("hit", 0.5f);
  EXPECT_TRUE(audio.is_playing(v));
  // An unknown name gives an id that tests false and adds no entry to plays(), which is why one
  // play is expected below.
  EXPECT_FALSE(play_sound("no_such_sound"));
  ASSERT_EQ(audio.plays().size(), 1u);
  EXPECT_EQ(audio.plays()[0].volume, 0.5f);
}

// The generator's output as the game gets it: every sound there, loud enough to hear, never past
// full scale, one-shots starting and ending silent (no click), loops joining without a jump
// larger than any inside them.
TEST(GeneratedSounds, AreAllThereAndPlayCleanly) {
  // Built from the source directory, so the test does not depend on where it is run from.
  const std::string dir = std::string(HOLDRUN_SOURCE_DIR) + "/content/generated/sounds";
  struct Case {
    const char* name;
    bool loop;
  };
  const Case cases[] = {{"footstep_1", false},   {"footstep_2", false}, {"footstep_3", false},
                        {"slice", false},        {"squash", false},     {"hit", false},
                        {"gem", false},          {"saw_loop", true},    {"low_blade_loop", true},
                        {"pendulum_loop", true}, {"press_loop", true}};
  for (const Case& c : cases) {
    SoundData s;
    std::string error;
    ASSERT_TRUE(read_wav(dir + "/" + c.name + ".wav", &s, &error)) << error;
    ASSERT_FALSE(s.samples.empty()) << c.name;
    const double seconds = static_cast<double>(s.samples.size()) / s.rate;
    EXPECT_GT(seconds, 0.05) << c.name;
    EXPECT_LT(seconds, 2.0) << c.name;
    float peak = 0.0f, largest_step = 0.0f;
    for (size_t i = 0; i < s.samples.size(); ++i) {
      peak = std::fmax(peak, std::fabs(s.samples[i]));
      // The first sample has no predecessor. The largest step becomes the yardstick for the loop's
      // seam.
      if (i > 0) largest_step = std::fmax(largest_step, std::fabs(s.samples[i] - s.samples[i - 1]));
    }
    EXPECT_GT(peak, 0.2f) << c.name;
    EXPECT_LE(peak, 0.9f) << c.name << " leaves headroom for the mix";
    if (c.loop) {
      // On repeat the last sample is followed by the first, so that jump is one more step of the
      // wave. If the largest inner step is 0.05, a seam of 0.04 passes and one of 0.3, heard as a
      // click, fails.
      EXPECT_LE(std::fabs(s.samples.front() - s.samples.back()), largest_step) << c.name;
    } else {
      EXPECT_LT(std::fabs(s.samples.front()), 1e-3f) << c.name;
      EXPECT_LT(std::fabs(s.samples.back()), 1e-3f) << c.name;
    }
  }
}

}  // namespace
}  // namespace eng::test
