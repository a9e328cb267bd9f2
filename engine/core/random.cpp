// Generator implementation. Multi-value results draw their components into named locals first:
// compilers evaluate function arguments in different orders, which would reorder the draws.
#include "engine/core/random.h"

namespace eng {

namespace {

// k must lie in 1 to 31, because a shift by 32 is undefined for a 32-bit value.
std::uint32_t rotl(std::uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }

// Advances x through the reference, so successive calls give different values.
std::uint64_t splitmix64(std::uint64_t& x) {
  std::uint64_t z = (x += 0x9e3779b97f4a7c15ull);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
  return z ^ (z >> 31);
}

}  // namespace

void Random::seed(std::uint32_t s) {
  std::uint64_t x = s;
  const std::uint64_t a = splitmix64(x);
  const std::uint64_t b = splitmix64(x);
  s_ = {static_cast<std::uint32_t>(a), static_cast<std::uint32_t>(a >> 32),
        static_cast<std::uint32_t>(b), static_cast<std::uint32_t>(b >> 32)};
  // The steps in next_u32() are shifts, rotations and xors, which would keep an all-zero state at
  // zero forever.
  if (s_[0] == 0 && s_[1] == 0 && s_[2] == 0 && s_[3] == 0) s_[0] = 1;
}

void Random::set_state(const State& s) {
  if (s[0] == 0 && s[1] == 0 && s[2] == 0 && s[3] == 0) {
    seed(0);
    return;
  }
  s_ = s;
}

std::uint32_t Random::next_u32() {
  // The result comes from the state before this step. The xors below build on each other's updated
  // words, so their order is part of the sequence.
  const std::uint32_t result = rotl(s_[1] * 5u, 7) * 9u;
  const std::uint32_t t = s_[1] << 9;
  s_[2] ^= s_[0];
  s_[3] ^= s_[1];
  s_[1] ^= s_[2];
  s_[0] ^= s_[3];
  s_[2] ^= t;
  s_[3] = rotl(s_[3], 11);
  return result;
}

// Multiply-shift with rejection of the few low products that would bias the result.
int Random::range_int(int a, int b) {
  // b is exclusive. An empty range returns a without drawing, so the sequence does not advance.
  if (b <= a) return a;
  // Widened because b - a can overflow int; the largest span, 4294967295, still fits 32 unsigned
  // bits.
  const auto span =
      static_cast<std::uint32_t>(static_cast<std::int64_t>(b) - static_cast<std::int64_t>(a));
  // The high half of the product is the offset: with span 6, a draw of 3000000000 gives
  // 18000000000, whose high half is 4.
  std::uint64_t m = static_cast<std::uint64_t>(next_u32()) * span;
  auto low = static_cast<std::uint32_t>(m);
  if (low < span) {
    // This is 2^32 modulo span, 4 for span 6. It is below span, so the test above spares most
    // draws the division.
    const std::uint32_t threshold = (0u - span) % span;
    while (low < threshold) {
      m = static_cast<std::uint64_t>(next_u32()) * span;
      low = static_cast<std::uint32_t>(m);
    }
  }
  return static_cast<int>(static_cast<std::int64_t>(a) + static_cast<std::int64_t>(m >> 32));
}

float Random::unit_from_bits(std::uint32_t bits) {
  // The top 24 bits fit a float exactly, and the largest, 16777215, gives exactly 1.
  return static_cast<float>(bits >> 8) / 16777215.0f;
}

float Random::unit_exclusive_from_bits(std::uint32_t bits) {
  // Dividing by 2^24 instead keeps the largest result just below 1.
  return static_cast<float>(bits >> 8) * (1.0f / 16777216.0f);
}

// The ends are returned exactly, and the clamp catches rounding past them; a may be greater than
// b.
float Random::range_from_unit(float a, float b, float t) {
  if (t <= 0.0f) return a;
  if (t >= 1.0f) return b;
  const float r = a + (b - a) * t;
  const float lo = a < b ? a : b;
  const float hi = a < b ? b : a;
  return clamp(r, lo, hi);
}

float Random::value() { return unit_from_bits(next_u32()); }

float Random::value_exclusive() { return unit_exclusive_from_bits(next_u32()); }

float Random::range_float(float a, float b) { return range_from_unit(a, b, value()); }

vec3 Random::inside_unit_sphere() {
  // About half of the cube's points are accepted, so the number of draws varies from call to call.
  for (;;) {
    const float x = range_float(-1.0f, 1.0f);
    const float y = range_float(-1.0f, 1.0f);
    const float z = range_float(-1.0f, 1.0f);
    if (x * x + y * y + z * z <= 1.0f) return {x, y, z};
  }
}

vec2 Random::inside_unit_circle() {
  for (;;) {
    const float x = range_float(-1.0f, 1.0f);
    const float y = range_float(-1.0f, 1.0f);
    if (x * x + y * y <= 1.0f) return {x, y};
  }
}

// Directions come from rejection sampling plus sqrt (correctly rounded everywhere) rather than from
// sin and cos, whose last bits differ between math libraries.
vec3 Random::on_unit_sphere() {
  for (;;) {
    const vec3 v = inside_unit_sphere();
    const float sq = dot(v, v);
    // Very short vectors are redrawn, as dividing by a length near zero would lose precision.
    if (sq > 1e-4f) return v / std::sqrt(sq);
  }
}

vec3 Random::horizontal_direction() {
  for (;;) {
    const vec2 v = inside_unit_circle();
    const float sq = dot(v, v);
    if (sq > 1e-4f) {
      const float len = std::sqrt(sq);
      return {v.x / len, 0.0f, v.y / len};
    }
  }
}

// All callers advance one sequence, so an extra draw anywhere shifts the later results.
Random& shared_random() {
  static Random shared(0);
  return shared;
}

}  // namespace eng
