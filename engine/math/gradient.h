// Colour gradients over 0..1: guide lines fading in and out along the track, trails fading from
// clear to full. Colour keys and alpha keys are separate lists, blended linearly and independently.
#pragma once

#include <vector>

#include "engine/math/math.h"

namespace eng {

// A colour key; only the colour's r, g and b are used, alpha comes from the alpha keys.
struct ColorKey {
  Color color;
  float time = 0.0f;

  friend bool operator==(const ColorKey&, const ColorKey&) = default;
};

struct AlphaKey {
  float alpha = 1.0f;
  float time = 0.0f;

  friend bool operator==(const AlphaKey&, const AlphaKey&) = default;
};

class Gradient {
 public:
  Gradient() = default;
  Gradient(std::vector<ColorKey> colors, std::vector<AlphaKey> alphas);

  // Replaces both key lists; each is sorted by time (equal times keep their given order).
  void set_keys(std::vector<ColorKey> colors, std::vector<AlphaKey> alphas);
  void add_color_key(const ColorKey& k);
  void add_alpha_key(const AlphaKey& k);
  const std::vector<ColorKey>& color_keys() const { return colors_; }
  const std::vector<AlphaKey>& alpha_keys() const { return alphas_; }

  // Colour at t, with t clamped to [0, 1]. Key times are clamped to [0, 1] as well (callers build
  // keys at offsets that can pass 1), so a key at 1.3 acts as a key at 1. Between keys the blend is
  // linear; outside them the end key holds. No colour keys: white; no alpha keys: opaque.
  Color evaluate(float t) const;

  // Constant colour (one colour key and one alpha key).
  static Gradient solid(const Color& c);
  // From a at 0 to b at 1, colour and alpha alike.
  static Gradient two_colors(const Color& a, const Color& b);

  friend bool operator==(const Gradient&, const Gradient&) = default;

 private:
  std::vector<ColorKey> colors_;
  std::vector<AlphaKey> alphas_;
};

}  // namespace eng
