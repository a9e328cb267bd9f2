// Classic lattice gradient noise: a hashed gradient at each integer corner, blended with a quintic
// fade. The permutation is our own, shuffled at compile time from a fixed seed, so it never depends
// on a runtime generator or a copied table.
#include "engine/math/noise.h"

#include <array>
#include <cmath>
#include <cstdint>

namespace eng {

namespace {

constexpr std::array<std::uint8_t, 512> make_permutation() {
  std::array<std::uint8_t, 256> p{};
  for (int i = 0; i < 256; ++i) p[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
  std::uint32_t state = 0x486f6c64u;
  for (int i = 255; i > 0; --i) {
    // A small integer mixer is plenty for a one-off shuffle.
    state = state * 1664525u + 1013904223u;
    std::uint32_t h = state ^ (state >> 16);
    h *= 0x7feb352du;
    h ^= h >> 15;
    const auto j = static_cast<std::size_t>(h % static_cast<std::uint32_t>(i + 1));
    const std::uint8_t tmp = p[static_cast<std::size_t>(i)];
    p[static_cast<std::size_t>(i)] = p[j];
    p[j] = tmp;
  }
  std::array<std::uint8_t, 512> doubled{};
  for (std::size_t i = 0; i < 512; ++i) doubled[i] = p[i & 255];
  return doubled;
}

constexpr std::array<std::uint8_t, 512> perm = make_permutation();

float fade(float t) { return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f); }

// Dot product of one of eight gradients, (±1, ±1), (±1, 0), (0, ±1), with the offset (x, y).
float grad(std::uint8_t hash, float x, float y) {
  switch (hash & 7) {
    case 0: return x + y;
    case 1: return -x + y;
    case 2: return x - y;
    case 3: return -x - y;
    case 4: return x;
    case 5: return -x;
    case 6: return y;
    default: return -y;
  }
}

float mix(float a, float b, float t) { return a + (b - a) * t; }

// Lattice cell index in [0, 256) for any finite coordinate, negative ones included.
int cell(double floored) { return static_cast<int>(floored - 256.0 * std::floor(floored / 256.0)); }

}  // namespace

float perlin(float x, float y) {
  const double fx = std::floor(static_cast<double>(x));
  const double fy = std::floor(static_cast<double>(y));
  const int xi = cell(fx);
  const int yi = cell(fy);
  const float xf = static_cast<float>(x - fx);
  const float yf = static_cast<float>(y - fy);
  const auto at = [](int i, int j) {
    return perm[static_cast<std::size_t>(perm[static_cast<std::size_t>(i)] + j)];
  };
  const float n00 = grad(at(xi, yi), xf, yf);
  const float n10 = grad(at(xi + 1, yi), xf - 1.0f, yf);
  const float n01 = grad(at(xi, yi + 1), xf, yf - 1.0f);
  const float n11 = grad(at(xi + 1, yi + 1), xf - 1.0f, yf - 1.0f);
  const float u = fade(xf);
  const float v = fade(yf);
  const float n = mix(mix(n00, n10, u), mix(n01, n11, u), v);
  // n lies in [-1, 1] with these gradients; map it to [0, 1].
  const float r = 0.5f + 0.5f * n;
  return r < 0.0f ? 0.0f : (r > 1.0f ? 1.0f : r);
}

}  // namespace eng
