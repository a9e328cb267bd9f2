// Gradient evaluation: one small piecewise-linear lookup shared by the colour and alpha channels.
#include "engine/math/gradient.h"

#include <algorithm>

namespace eng {

namespace {

template <typename Key>
void sort_by_time(std::vector<Key>& keys) {
  std::stable_sort(keys.begin(), keys.end(),
                   [](const Key& a, const Key& b) { return a.time < b.time; });
}

template <typename Key>
void insert_by_time(std::vector<Key>& keys, const Key& k) {
  const auto at = std::upper_bound(keys.begin(), keys.end(), k,
                                   [](const Key& a, const Key& b) { return a.time < b.time; });
  keys.insert(at, k);
}

// Piecewise-linear value of keys (sorted, non-empty) at t in [0, 1]. Clamping is monotonic, so the
// clamped times stay sorted; several keys clamped onto the same time give a jump there, and at or
// beyond the last time the last key wins.
template <typename Key, typename Value, typename Get>
Value piecewise(const std::vector<Key>& keys, float t, Get get) {
  if (t <= clamp01(keys.front().time)) return get(keys.front());
  for (std::size_t i = 1; i < keys.size(); ++i) {
    const float t1 = clamp01(keys[i].time);
    if (t < t1) {
      const float t0 = clamp01(keys[i - 1].time);
      const float u = (t - t0) / (t1 - t0);
      return get(keys[i - 1]) + (get(keys[i]) - get(keys[i - 1])) * u;
    }
  }
  return get(keys.back());
}

}  // namespace

Gradient::Gradient(std::vector<ColorKey> colors, std::vector<AlphaKey> alphas) {
  set_keys(std::move(colors), std::move(alphas));
}

void Gradient::set_keys(std::vector<ColorKey> colors, std::vector<AlphaKey> alphas) {
  colors_ = std::move(colors);
  alphas_ = std::move(alphas);
  sort_by_time(colors_);
  sort_by_time(alphas_);
}

void Gradient::add_color_key(const ColorKey& k) { insert_by_time(colors_, k); }

void Gradient::add_alpha_key(const AlphaKey& k) { insert_by_time(alphas_, k); }

Color Gradient::evaluate(float t) const {
  const float u = clamp01(t);
  vec3 rgb(1.0f);
  if (!colors_.empty()) {
    rgb = piecewise<ColorKey, vec3>(
        colors_, u, [](const ColorKey& k) { return vec3(k.color.r, k.color.g, k.color.b); });
  }
  float a = 1.0f;
  if (!alphas_.empty())
    a = piecewise<AlphaKey, float>(alphas_, u, [](const AlphaKey& k) { return k.alpha; });
  return {rgb.x, rgb.y, rgb.z, a};
}

Gradient Gradient::solid(const Color& c) { return Gradient({{c, 0.0f}}, {{c.a, 0.0f}}); }

Gradient Gradient::two_colors(const Color& a, const Color& b) {
  return Gradient({{a, 0.0f}, {b, 1.0f}}, {{a.a, 0.0f}, {b.a, 1.0f}});
}

}  // namespace eng
