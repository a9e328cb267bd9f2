// WAV encoding and decoding and the start-up sound loader; see audio_files.h.
#include "engine/platform/audio_files.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/platform/audio.h"

namespace eng {

namespace {

// Shifting rather than copying memory puts the low byte first on any host, as WAV needs: 44100
// (0xAC44) goes out as 44 AC 00 00.
void put_u32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void put_u16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
// Byte by byte: a range insert into a vector that may still be empty trips a false overflow
// warning in g++ 12's optimiser.
void put_tag(std::vector<uint8_t>& out, const char* tag) {
  // Exactly four characters are read, so a tag needs its padding: "fmt " keeps the trailing space.
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(tag[i]));
}

// Bytes are widened to unsigned before the shift, so a top byte of 0x80 or more never lands in an
// int's sign bit. The caller must have four readable bytes at p; alignment does not matter.
uint32_t get_u32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}
uint16_t get_u16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// One sample of `bits` at p as -1..1.
float decode(const uint8_t* p, int bits, bool is_float) {
  // NaN and infinity become silence here, because one of them would spoil the whole frame's sum in
  // parse_wav.
  if (is_float) {
    float f;
    const uint32_t u = get_u32(p);
    std::memcpy(&f, &u, sizeof f);
    return std::isfinite(f) ? f : 0.0f;
  }
  switch (bits) {
    // 8-bit WAV is unsigned with silence at 128: 0 gives -1, 128 gives 0, 255 gives about 0.992.
    case 8: return (static_cast<float>(p[0]) - 128.0f) / 128.0f;
    case 16: return static_cast<float>(static_cast<int16_t>(get_u16(p))) / 32768.0f;
    case 24: {
      // Shift into the top of an int32 so the sign comes along.
      const int32_t v = static_cast<int32_t>(static_cast<uint32_t>(p[0]) << 8 |
                                             static_cast<uint32_t>(p[1]) << 16 |
                                             static_cast<uint32_t>(p[2]) << 24);
      // The shift by 8 is already in the divisor: bytes 00 00 40 become 0x40000000, which gives
      // 0.5.
      return static_cast<float>(v) / 2147483648.0f;
    }
    default: return static_cast<float>(static_cast<int32_t>(get_u32(p))) / 2147483648.0f;
  }
}

}  // namespace

std::vector<uint8_t> encode_wav(const std::vector<float>& samples, int rate) {
  const uint32_t data_bytes = static_cast<uint32_t>(samples.size() * 2);
  std::vector<uint8_t> out;
  out.reserve(44 + data_bytes);
  put_tag(out, "RIFF");
  // Counts all that follows this field: 4 for "WAVE", 24 for the format chunk, 8 for the data
  // header, then the samples. Three samples give 42, in a file of 50 bytes.
  put_u32(out, 36 + data_bytes);
  put_tag(out, "WAVE");
  put_tag(out, "fmt ");
  put_u32(out, 16);
  put_u16(out, 1);  // PCM
  put_u16(out, 1);  // mono
  put_u32(out, static_cast<uint32_t>(rate));
  // Bytes per second, then bytes per frame and bits per sample; all three must agree with the mono
  // 16-bit samples written below.
  put_u32(out, static_cast<uint32_t>(rate) * 2);
  put_u16(out, 2);
  put_u16(out, 16);
  put_tag(out, "data");
  put_u32(out, data_bytes);
  for (float s : samples) {
    // The finite test comes first because clamp lets NaN through, and lround has no defined result
    // for it.
    const float c = std::clamp(std::isfinite(s) ? s : 0.0f, -1.0f, 1.0f);
    // Scaling by 32767 keeps +1 inside int16_t. 0.5 becomes 16383.5, rounds to 16384, and decode
    // returns exactly 0.5.
    put_u16(out, static_cast<uint16_t>(static_cast<int16_t>(std::lround(c * 32767.0f))));
  }
  return out;
}

bool parse_wav(const uint8_t* data, size_t size, SoundData* out, std::string* error) {
  auto fail = [&](const char* why) {
    if (error) *error = why;
    return false;
  };
  // The size test must come first, as it keeps both comparisons inside the buffer.
  if (size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0)
    return fail("not a RIFF WAVE file");
  int format = 0, channels = 0, bits = 0;
  uint32_t rate = 0;
  bool have_format = false;
  size_t at = 12;
  // Walks the chunks by their 8-byte headers, stepping over unknown ones, until a data chunk
  // returns or too few bytes remain for another header.
  while (at + 8 <= size) {
    const uint8_t* chunk = data + at;
    const uint32_t length = get_u32(chunk + 4);
    const size_t body = at + 8;
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      if (length < 16 || body + 16 > size) return fail("the format chunk is cut off");
      format = get_u16(data + body);
      channels = get_u16(data + body + 2);
      rate = get_u32(data + body + 4);
      bits = get_u16(data + body + 14);
      // WAVE_FORMAT_EXTENSIBLE keeps the real format in the first two bytes of its sub-format.
      if (format == 0xFFFE && length >= 40 && body + 26 <= size) format = get_u16(data + body + 24);
      have_format = true;
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      if (!have_format) return fail("the data chunk comes before the format chunk");
      const bool is_float = format == 3;
      if (!(format == 1 && (bits == 8 || bits == 16 || bits == 24 || bits == 32)) &&
          !(is_float && bits == 32))
        return fail("only PCM of 8, 16, 24 or 32 bits and 32-bit float are read");
      if (channels <= 0 || rate == 0) return fail("the format names no channels or no rate");
      // Writers that stream sometimes leave the length at its maximum; take what is there.
      const size_t bytes = std::min<size_t>(length, size - body);
      // The checks above leave at least one channel and one byte per sample, so this divisor is
      // never zero.
      const size_t frame = static_cast<size_t>(channels) * static_cast<size_t>(bits / 8);
      // A partial last frame is dropped: 10 bytes of 16-bit stereo make 2 frames. An empty data
      // chunk succeeds with no samples.
      const size_t frames = bytes / frame;
      // *out is first touched here, so a failed parse leaves it as it was.
      out->rate = static_cast<int>(rate);
      out->samples.assign(frames, 0.0f);
      for (size_t i = 0; i < frames; ++i) {
        float sum = 0.0f;
        for (int c = 0; c < channels; ++c)
          sum += decode(
              data + body + i * frame + static_cast<size_t>(c) * static_cast<size_t>(bits / 8),
              bits, is_float);
        // Channels are averaged, so 0.5 and -0.25 give 0.125. The clamp matters for float files,
        // whose samples may exceed 1.
        out->samples[i] = std::clamp(sum / static_cast<float>(channels), -1.0f, 1.0f);
      }
      return true;
    }
    // Chunks are padded to an even length.
    at = body + length + (length & 1u);
  }
  return fail(have_format ? "no data chunk" : "no format chunk");
}

bool read_wav(const std::string& path, SoundData* out, std::string* error) {
  std::ifstream f(path, std::ios::binary);
  if (!f) {
    if (error) *error = "cannot open " + path;
    return false;
  }
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(f)),
                                   std::istreambuf_iterator<char>());
  // A local reason lets the path be put in front of it, and lets the caller pass a null error.
  std::string why;
  if (parse_wav(bytes.data(), bytes.size(), out, &why)) return true;
  if (error) *error = fmt::format("{}: {}", path, why);
  return false;
}

int load_sound_directory(Audio& audio, const std::string& dir, std::vector<std::string>* errors) {
  namespace fs = std::filesystem;
  std::error_code ec;
  std::vector<fs::path> files;
  // The error_code overloads report failure through ec instead of throwing. The extension must
  // match exactly, so "GEM.WAV" is passed over.
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
    if (it->path().extension() == ".wav") files.push_back(it->path());
  // An error partway through the listing also ends here, so nothing loads from an incomplete list.
  if (ec) {
    if (errors)
      errors->push_back(fmt::format("cannot read the sounds in {}: {}", dir, ec.message()));
    return 0;
  }
  // Directory order differs between file systems; ids should not.
  std::sort(files.begin(), files.end());
  int loaded = 0;
  for (const fs::path& p : files) {
    SoundData sound;
    std::string why;
    // The reason already names the file, since read_wav puts the path in it.
    if (!read_wav(p.string(), &sound, &why)) {
      if (errors) errors->push_back(why);
      continue;
    }
    audio.load_sound(p.stem().string(), std::move(sound.samples), sound.rate);
    ++loaded;
  }
  return loaded;
}

}  // namespace eng
