// The engine's pseudo-random numbers: one small deterministic generator (xoshiro128**, seeded
// through splitmix64) and the one process-wide instance the game draws from. Everything is integer
// or correctly rounded float arithmetic, so a seed gives the same numbers with every compiler,
// standard library and platform; that is why no std distributions are used here. Not thread-safe:
// the simulation draws from the main thread only.
#pragma once

#include <array>
#include <cstdint>

#include "engine/math/math.h"

namespace eng {

class Random {
 public:
  using State = std::array<std::uint32_t, 4>;

  explicit Random(std::uint32_t seed = 0) { this->seed(seed); }

  // Restarts the sequence; the same seed always gives the same sequence.
  void seed(std::uint32_t s);
  // The next raw 32 bits.
  std::uint32_t next_u32();

  // Integer in [a, b): the maximum is never returned. b <= a gives a without drawing. Unbiased.
  int range_int(int a, int b);
  // Float in [a, b] with both ends reachable (a > b is allowed and gives [b, a]).
  float range_float(float a, float b);
  // Float in [0, 1], both ends included.
  float value();
  // Float in [0, 1): a check value_exclusive() < p always passes for p = 1 and never for p = 0.
  float value_exclusive();

  // Uniform point inside (or on) the unit ball / disc.
  vec3 inside_unit_sphere();
  vec2 inside_unit_circle();
  // Uniform unit vector.
  vec3 on_unit_sphere();
  // Uniform unit vector with y = 0.
  vec3 horizontal_direction();

  // The full generator state, for snapshots; set_state with an all-zero state reseeds with 0
  // (xoshiro would otherwise stay at zero for ever).
  State state() const { return s_; }
  void set_state(const State& s);

  // The mappings from raw bits to floats, public so their end points can be pinned by tests.
  // unit_from_bits: k / (2^24 - 1) for the top 24 bits k, so 0 and 1 are both hit exactly.
  static float unit_from_bits(std::uint32_t bits);
  // unit_exclusive_from_bits: k / 2^24, in [0, 1 - 2^-24].
  static float unit_exclusive_from_bits(std::uint32_t bits);
  // a at t <= 0, b at t >= 1, a + (b - a) * t between, kept inside [min(a, b), max(a, b)].
  static float range_from_unit(float a, float b, float t);

 private:
  State s_{};
};

// The generator shared by the whole process. Seeding it resets the sequence for every user, which
// is how a level's seed picks the same track and the same menu picture. Seeded with 0 until
// start-up seeds it from the injected clock.
Random& shared_random();

}  // namespace eng
