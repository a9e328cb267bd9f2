// Sound files: 16-bit PCM WAV written by the sound generator at build time and read back by the
// app at start-up, which loads content/generated/sounds/ into the audio service so the game can
// play each sound by its file name ("gem", "footstep_2", "saw_loop").
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace eng {

class Audio;

struct SoundData {
  std::vector<float> samples;  // mono, -1..1
  int rate = 0;                // samples per second
};

// A mono 16-bit PCM WAV file's bytes; samples are clamped to -1..1 first.
std::vector<uint8_t> encode_wav(const std::vector<float>& samples, int rate);

// PCM WAV of 8, 16, 24 or 32 bits, or 32-bit float, any channel count (mixed down to mono).
// False with the reason in *error for anything else or a cut-off file.
bool parse_wav(const uint8_t* data, size_t size, SoundData* out, std::string* error);
bool read_wav(const std::string& path, SoundData* out, std::string* error);

// Loads every *.wav in `dir` into `audio` under the file's stem, in name order; a file that does
// not parse is skipped with its reason in *errors. Returns how many loaded; a missing directory
// loads none and is one error.
int load_sound_directory(Audio& audio, const std::string& dir, std::vector<std::string>* errors);

}  // namespace eng
