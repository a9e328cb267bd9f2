// Building a spline's sample table from its nodes, and everything read from that table.
//
// Automatic tangents: an inner node points along the line from its previous to its next neighbour;
// an end node takes its neighbour's direction mirrored about the end segment's chord, which is
// what a circular arc through the same points would do (a plain chord direction would flatten the
// ends of every bend). Each side's derivative is as long as the chord of the segment it serves, so
// unevenly spaced nodes do not overshoot.
#include "engine/spline/spline.h"

#include <algorithm>
#include <cmath>

#include "engine/core/object.h"
#include "engine/data/fields.h"
#include "engine/spline/spline_node.h"

namespace eng {

vec3 SplineSample::right() const { return normalize_safe(cross(up, forward)); }

quat SplineSample::rotation() const {
  return look_rotation(forward, up == vec3(0.0f) ? world_up : up);
}

namespace {

struct Hermite {
  vec3 p0, m0, p1, m1;

  vec3 at(float t) const {
    const float t2 = t * t, t3 = t2 * t;
    return p0 * (2 * t3 - 3 * t2 + 1) + m0 * (t3 - 2 * t2 + t) + p1 * (-2 * t3 + 3 * t2) +
           m1 * (t3 - t2);
  }
  vec3 derivative(float t) const {
    const float t2 = t * t;
    return p0 * (6 * t2 - 6 * t) + m0 * (3 * t2 - 4 * t + 1) + p1 * (-6 * t2 + 6 * t) +
           m1 * (3 * t2 - 2 * t);
  }
};

constexpr float kMaxTurnDegrees = 2.0f;
constexpr int kMaxSamplesPerSegment = 2048;

// Enough samples that neighbouring ones differ by at most kMaxTurnDegrees in direction (judged
// from a coarse probe of the derivative), and never fewer than asked for.
int sample_count(const Hermite& h, int minimum) {
  constexpr int probes = 32;
  float worst = 0.0f;
  vec3 prev = normalize_safe(h.derivative(0.0f));
  for (int j = 1; j <= probes; ++j) {
    const vec3 d = normalize_safe(h.derivative(static_cast<float>(j) / probes));
    if (d == vec3(0.0f)) continue;
    if (prev != vec3(0.0f)) worst = std::max(worst, angle_between(prev, d));
    prev = d;
  }
  const int need = static_cast<int>(std::ceil(worst * probes / kMaxTurnDegrees));
  return std::clamp(std::max(minimum, need), 1, kMaxSamplesPerSegment);
}

// Turns curve directions into sample frames, carrying the previous frame where the curve gives
// none (a standstill, or a forward too close to vertical to derive an up from world up).
class FrameBuilder {
 public:
  explicit FrameBuilder(bool flat) : flat_(flat) {}

  void make(const vec3& derivative, const vec3& fallback, float twist, SplineSample& s) {
    vec3 f = normalize_safe(derivative);
    if (f == vec3(0.0f)) f = normalize_safe(fallback);
    if (flat_) f = normalize_safe(flatten(f));
    if (f == vec3(0.0f)) f = has_prev_ ? prev_f_ : world_forward;

    vec3 base = world_up - f * dot(f, world_up);
    if (magnitude(base) > 1e-3f) {
      base = glm::normalize(base);
    } else {
      // Straight up or down: keep turning the last up with the curve. Without one, the up a pitch
      // from level to this forward would give: facing backwards for a climb.
      const vec3 carry = has_prev_ ? prev_base_ : world_forward * -sign(f.y);
      base = normalize_safe(carry - f * dot(f, carry));
      if (base == vec3(0.0f)) base = normalize_safe(world_right - f * dot(f, world_right));
    }
    prev_f_ = f;
    prev_base_ = base;
    has_prev_ = true;
    s.forward = f;
    s.up = twist == 0.0f ? base : normalize_safe(angle_axis(twist, f) * base);
  }

 private:
  bool flat_;
  bool has_prev_ = false;
  vec3 prev_f_{0.0f};
  vec3 prev_base_{0.0f};
};

vec3 mirror_about(const vec3& d, const vec3& chord) { return chord * (2.0f * dot(chord, d)) - d; }

vec3 nlerp(const vec3& a, const vec3& b, float t) {
  const vec3 v = normalize_safe(a + (b - a) * t);
  return v == vec3(0.0f) ? a : v;
}

}  // namespace

// Built on entering the scene, so a spline from a template or scene file works at once. A spline
// made in code usually gets its nodes after it is added: it stays unbuilt until it has some, so
// positioners do not gather everything at its origin meanwhile.
void Spline::on_create() {
  if (built_) return;
  if (Object* parent = nodes_object())
    for (Object* child : parent->children())
      if (child->get<SplineNode>()) {
        rebuild();
        return;
      }
}

Object* Spline::nodes_object() const {
  if (Object* o = nodes_parent.get()) return o;
  return object() ? object()->find_child("NodesParent") : nullptr;
}

SplineSample Spline::pose_sample() const {
  SplineSample s;
  if (const Object* o = object()) {
    s.position = o->position();
    s.forward = o->forward();
    s.up = o->up();
  }
  return s;
}

void Spline::rebuild() {
  samples_.clear();
  distances_.clear();
  nodes_.clear();
  length_ = 0.0;
  built_ = true;

  if (Object* parent = nodes_object())
    for (Object* child : parent->children())
      if (SplineNode* n = child->get<SplineNode>()) nodes_.emplace_back(n);
  node_count_ = nodes_.size();
  const size_t n = nodes_.size();

  FrameBuilder frames(normalize_vertical);
  if (n == 0) {
    SplineSample s = pose_sample();
    frames.make(s.forward, world_forward, 0.0f, s);
    samples_.push_back(s);
    distances_.push_back(0.0);
    return;
  }

  std::vector<vec3> p(n), in_w(n), out_w(n), dir(n);
  std::vector<float> twist(n);
  for (size_t i = 0; i < n; ++i) {
    const Object* o = nodes_[i]->object();
    p[i] = o->position();
    in_w[i] = o->transform_vector(nodes_[i]->in_tangent);
    out_w[i] = o->transform_vector(nodes_[i]->out_tangent);
    twist[i] = nodes_[i]->up_twist;
  }
  auto authored = [&](size_t i) { return out_w[i] != vec3(0.0f) || in_w[i] != vec3(0.0f); };
  auto authored_dir = [&](size_t i) {
    return normalize_safe(out_w[i] != vec3(0.0f) ? out_w[i] : in_w[i]);
  };

  if (n == 1) {
    SplineSample s;
    s.position = p[0];
    frames.make(authored(0) ? authored_dir(0) : nodes_[0]->object()->forward(), world_forward,
                twist[0], s);
    samples_.push_back(s);
    distances_.push_back(0.0);
    return;
  }

  for (size_t i = 1; i + 1 < n; ++i) {
    if (authored(i)) {
      dir[i] = authored_dir(i);
      continue;
    }
    dir[i] = normalize_safe(p[i + 1] - p[i - 1]);
    if (dir[i] == vec3(0.0f)) dir[i] = normalize_safe(p[i + 1] - p[i]);
  }
  auto end_dir = [&](size_t end, size_t inner, const vec3& chord) {
    if (authored(end)) return authored_dir(end);
    if (n == 2) return chord;
    const vec3 d = normalize_safe(mirror_about(dir[inner], chord));
    return d == vec3(0.0f) ? chord : d;
  };
  dir[0] = end_dir(0, 1, normalize_safe(p[1] - p[0]));
  dir[n - 1] = end_dir(n - 1, n - 2, normalize_safe(p[n - 1] - p[n - 2]));

  double total = 0.0;
  vec3 last = p[0];
  for (size_t i = 0; i + 1 < n; ++i) {
    const float chord = distance(p[i], p[i + 1]);
    Hermite h{p[i], out_w[i] != vec3(0.0f) ? out_w[i] : dir[i] * chord, p[i + 1],
              in_w[i + 1] != vec3(0.0f) ? in_w[i + 1] : dir[i + 1] * chord};
    const int count = sample_count(h, std::max(1, samples_per_segment));
    const bool last_segment = i + 2 == n;
    for (int k = 0; k <= count; ++k) {
      // A segment's end is the next one's start; only the last segment writes it.
      if (k == count && !last_segment) break;
      const float t = static_cast<float>(k) / static_cast<float>(count);
      SplineSample s;
      s.position = k == count ? p[i + 1] : (k == 0 ? p[i] : h.at(t));
      frames.make(h.derivative(t), p[i + 1] - p[i], lerp_unclamped(twist[i], twist[i + 1], t), s);
      if (!samples_.empty()) total += static_cast<double>(distance(last, s.position));
      last = s.position;
      samples_.push_back(s);
      distances_.push_back(total);
    }
  }
  length_ = total;
  for (size_t i = 0; i < samples_.size(); ++i)
    samples_[i].percent = length_ > 0.0 ? distances_[i] / length_ : 0.0;
}

float Spline::length(double from, double to) const {
  const double a = std::clamp(from, 0.0, 1.0), b = std::clamp(to, 0.0, 1.0);
  return static_cast<float>(std::abs(b - a) * length_);
}

double Spline::percent_at_distance(float d) const {
  if (length_ <= 0.0) return 0.0;
  return std::clamp(static_cast<double>(d) / length_, 0.0, 1.0);
}

float Spline::distance_at_percent(double p) const {
  return static_cast<float>(std::clamp(p, 0.0, 1.0) * length_);
}

SplineSample Spline::evaluate(double percent) const {
  const double p = std::clamp(percent, 0.0, 1.0);
  if (samples_.empty()) {
    SplineSample s = pose_sample();
    s.percent = p;
    return s;
  }
  if (samples_.size() == 1 || length_ <= 0.0) {
    SplineSample s = samples_.front();
    s.percent = p;
    return s;
  }
  const double d = p * length_;
  auto it = std::upper_bound(distances_.begin(), distances_.end(), d);
  size_t i = static_cast<size_t>(it - distances_.begin());
  i = std::clamp<size_t>(i == 0 ? 0 : i - 1, 0, samples_.size() - 2);
  const double span = distances_[i + 1] - distances_[i];
  const float t =
      span > 0.0 ? static_cast<float>(std::clamp((d - distances_[i]) / span, 0.0, 1.0)) : 0.0f;
  const SplineSample& a = samples_[i];
  const SplineSample& b = samples_[i + 1];
  SplineSample s;
  s.position = lerp_unclamped(a.position, b.position, t);
  s.forward = nlerp(a.forward, b.forward, t);
  s.up = a.up == b.up ? a.up : nlerp(a.up, b.up, t);
  s.percent = p;
  return s;
}

SplineSample Spline::evaluate_distance(float distance) const {
  return evaluate(percent_at_distance(distance));
}

double Spline::project(const vec3& world_point) const {
  if (samples_.size() < 2 || length_ <= 0.0) return 0.0;
  const size_t segments = samples_.size() - 1;
  float best = -1.0f;
  size_t best_i = 0;
  float best_t = 0.0f;
  for (size_t i = 0; i < segments; ++i) {
    const vec3 a = samples_[i].position;
    const vec3 ab = samples_[i + 1].position - a;
    const float len2 = dot(ab, ab);
    const float t = len2 > 0.0f ? clamp01(dot(world_point - a, ab) / len2) : 0.0f;
    const float d2 = sqr_magnitude(world_point - (a + ab * t));
    if (best < 0.0f || d2 < best) {
      best = d2;
      best_i = i;
      best_t = t;
    }
  }

  // Near the closest polyline point, look for the point whose interpolated forward is square to
  // the offset: a point put beside the curve along evaluate()'s right and up (a follower with a
  // motion offset) then projects back to exactly its distance, which the polyline alone misses by
  // the offset times the small angle between a chord and the sample forwards.
  auto ahead = [&](size_t i, float t) {
    const SplineSample& a = samples_[i];
    const SplineSample& b = samples_[i + 1];
    return dot(world_point - lerp_unclamped(a.position, b.position, t),
               nlerp(a.forward, b.forward, t));
  };
  float refined = -1.0f;
  for (size_t i = best_i > 0 ? best_i - 1 : 0; i <= std::min(best_i + 1, segments - 1); ++i) {
    float lo = 0.0f, hi = 1.0f;
    if (ahead(i, lo) < 0.0f || ahead(i, hi) > 0.0f) continue;
    for (int k = 0; k < 30; ++k) {
      const float mid = 0.5f * (lo + hi);
      (ahead(i, mid) >= 0.0f ? lo : hi) = mid;
    }
    const float t = 0.5f * (lo + hi);
    const float d2 = sqr_magnitude(
        world_point - lerp_unclamped(samples_[i].position, samples_[i + 1].position, t));
    if (refined < 0.0f || d2 < refined) {
      refined = d2;
      best_i = i;
      best_t = t;
    }
  }
  const double d = distances_[best_i] + (distances_[best_i + 1] - distances_[best_i]) * best_t;
  return std::clamp(d / length_, 0.0, 1.0);
}

void Spline::fields(FieldVisitor& v) {
  v.field("nodes_parent", nodes_parent);
  v.field("normalize_vertical", normalize_vertical);
  v.field("samples_per_segment", samples_per_segment);
}

void SplineNode::fields(FieldVisitor& v) {
  v.field("in_tangent", in_tangent);
  v.field("out_tangent", out_tangent);
  v.field("up_twist", up_twist);
}

}  // namespace eng
