// Curve evaluation. The Hermite basis is written out (rather than built from a library spline) so
// the numbers are the ones the tests compute by hand, on every compiler.
#include "engine/math/curve.h"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {

bool earlier(const Keyframe& a, const Keyframe& b) { return a.time < b.time; }

}  // namespace

Curve::Curve(std::vector<Keyframe> keys) : keys_(std::move(keys)) {
  std::stable_sort(keys_.begin(), keys_.end(), earlier);
}

int Curve::add_key(const Keyframe& k) {
  const auto index = std::upper_bound(keys_.begin(), keys_.end(), k, earlier) - keys_.begin();
  keys_.insert(keys_.begin() + index, k);
  return static_cast<int>(index);
}

void Curve::remove_key(int index) {
  if (index >= 0 && index < key_count()) keys_.erase(keys_.begin() + index);
}

float Curve::start_time() const { return keys_.empty() ? 0.0f : keys_.front().time; }

float Curve::end_time() const { return keys_.empty() ? 0.0f : keys_.back().time; }

float Curve::evaluate(float t) const {
  if (keys_.empty()) return 0.0f;
  if (!(t > keys_.front().time)) return keys_.front().value;
  if (t >= keys_.back().time) return keys_.back().value;
  // First key strictly after t; its predecessor is at or before t, so the segment has length > 0.
  const auto right = std::upper_bound(keys_.begin(), keys_.end(), t,
                                      [](float time, const Keyframe& k) { return time < k.time; });
  const Keyframe& k0 = *(right - 1);
  const Keyframe& k1 = *right;
  if (std::isinf(k0.out_tangent) || std::isinf(k1.in_tangent)) return k0.value;
  const float dt = k1.time - k0.time;
  const float s = (t - k0.time) / dt;
  const float s2 = s * s;
  const float s3 = s2 * s;
  const float h00 = 2.0f * s3 - 3.0f * s2 + 1.0f;
  const float h10 = s3 - 2.0f * s2 + s;
  const float h01 = -2.0f * s3 + 3.0f * s2;
  const float h11 = s3 - s2;
  return h00 * k0.value + h10 * (k0.out_tangent * dt) + h01 * k1.value + h11 * (k1.in_tangent * dt);
}

Curve Curve::linear(float t0, float v0, float t1, float v1) {
  const float slope = t1 == t0 ? 0.0f : (v1 - v0) / (t1 - t0);
  return Curve({{t0, v0, slope, slope}, {t1, v1, slope, slope}});
}

Curve Curve::constant(float v) { return Curve({{0.0f, v, 0.0f, 0.0f}, {1.0f, v, 0.0f, 0.0f}}); }

Curve Curve::ease_in_out(float t0, float v0, float t1, float v1) {
  return Curve({{t0, v0, 0.0f, 0.0f}, {t1, v1, 0.0f, 0.0f}});
}

}  // namespace eng
