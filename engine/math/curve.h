// Keyframed float curves: speed ramps, bend and jump profiles, fog fades and the like, authored as
// content and evaluated every frame by game components. Between two keys the curve is a cubic
// Hermite segment; outside the keys it holds the end values.
#pragma once

#include <vector>

namespace eng {

// One key. Tangents are slopes (value units per second of curve time), not handle offsets.
struct Keyframe {
  float time = 0.0f;
  float value = 0.0f;
  float in_tangent = 0.0f;   // slope arriving at this key from the left
  float out_tangent = 0.0f;  // slope leaving this key to the right

  friend bool operator==(const Keyframe&, const Keyframe&) = default;
};

class Curve {
 public:
  Curve() = default;
  // Keys in any order; they are sorted by time (keys with equal times keep their given order).
  explicit Curve(std::vector<Keyframe> keys);

  // Inserts k after any keys with a time <= k.time; returns its index.
  int add_key(const Keyframe& k);
  void remove_key(int index);
  void clear() { keys_.clear(); }

  const std::vector<Keyframe>& keys() const { return keys_; }
  int key_count() const { return static_cast<int>(keys_.size()); }
  bool empty() const { return keys_.empty(); }
  // Time of the first and last key (0 for an empty curve).
  float start_time() const;
  float end_time() const;

  // Value at time t. Empty curve: 0; one key: its value; before the first / after the last key: the
  // end value. Within a segment, Hermite with the left key's out tangent and the right key's in
  // tangent; an infinite tangent on either side makes the segment a step that holds the left value.
  float evaluate(float t) const;

  // A straight line from (t0, v0) to (t1, v1), held beyond.
  static Curve linear(float t0, float v0, float t1, float v1);
  // The same value everywhere (two keys at times 0 and 1).
  static Curve constant(float v);
  // An S-shaped ease from (t0, v0) to (t1, v1): zero slope at both keys.
  static Curve ease_in_out(float t0, float v0, float t1, float v1);

  friend bool operator==(const Curve&, const Curve&) = default;

 private:
  std::vector<Keyframe> keys_;
};

}  // namespace eng
