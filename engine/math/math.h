// The engine's math vocabulary: GLM's vector, rotation and matrix types under short names, plus the
// scalar, vector, rotation and matrix helpers whose exact rules the game relies on (clamped lerps,
// sign(0) = +1, ties-to-even rounding, remainders that keep the dividend's sign, Euler angles read
// back in [0, 360)). Code outside engine/math reaches GLM through this header. Every target that
// links eng_math is built with GLM_FORCE_CTOR_INIT: a default vector is zero, a default rotation or
// matrix is identity.
//
// World conventions: Y up, Z forward, X right. Angles are degrees wherever they come from data; a
// positive yaw about +Y turns forward (+Z) towards right (+X).
#pragma once

#include <cmath>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace eng {

using vec2 = glm::vec2;
using vec3 = glm::vec3;
using vec4 = glm::vec4;
using quat = glm::quat;
using mat3 = glm::mat3;
using mat4 = glm::mat4;

inline constexpr float pi = 3.14159265358979323846f;
inline constexpr float deg_to_rad = pi / 180.0f;
inline constexpr float rad_to_deg = 180.0f / pi;

inline constexpr vec3 world_right{1.0f, 0.0f, 0.0f};
inline constexpr vec3 world_up{0.0f, 1.0f, 0.0f};
inline constexpr vec3 world_forward{0.0f, 0.0f, 1.0f};

// Linear RGBA, each channel nominally 0..1 (not clamped: HDR tints are allowed). The default is
// opaque white, the neutral tint.
struct Color {
  float r = 1.0f;
  float g = 1.0f;
  float b = 1.0f;
  float a = 1.0f;

  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}

  friend constexpr bool operator==(const Color&, const Color&) = default;

  // Same colour with another alpha.
  constexpr Color with_alpha(float alpha) const { return {r, g, b, alpha}; }
  constexpr vec4 to_vec4() const { return {r, g, b, a}; }
  static constexpr Color from_vec4(const vec4& v) { return {v.x, v.y, v.z, v.w}; }

  static constexpr Color white() { return {1.0f, 1.0f, 1.0f, 1.0f}; }
  static constexpr Color black() { return {0.0f, 0.0f, 0.0f, 1.0f}; }
  static constexpr Color clear() { return {0.0f, 0.0f, 0.0f, 0.0f}; }
  static constexpr Color red() { return {1.0f, 0.0f, 0.0f, 1.0f}; }
  static constexpr Color green() { return {0.0f, 1.0f, 0.0f, 1.0f}; }
  static constexpr Color blue() { return {0.0f, 0.0f, 1.0f, 1.0f}; }
  static constexpr Color yellow() { return {1.0f, 1.0f, 0.0f, 1.0f}; }
  static constexpr Color gray() { return {0.5f, 0.5f, 0.5f, 1.0f}; }
};

// Component-wise product (tinting) and scaling.
constexpr Color operator*(const Color& x, const Color& y) {
  return {x.r * y.r, x.g * y.g, x.b * y.b, x.a * y.a};
}
constexpr Color operator*(const Color& c, float s) { return {c.r * s, c.g * s, c.b * s, c.a * s}; }
constexpr Color operator+(const Color& x, const Color& y) {
  return {x.r + y.r, x.g + y.g, x.b + y.b, x.a + y.a};
}
constexpr Color operator-(const Color& x, const Color& y) {
  return {x.r - y.r, x.g - y.g, x.b - y.b, x.a - y.a};
}

// Clamps v into [lo, hi]; lo must not exceed hi.
constexpr float clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
constexpr int clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }
constexpr float clamp01(float v) { return clamp(v, 0.0f, 1.0f); }

// a + b held at the int range's ends instead of overflowing: for counters that are stored (gems,
// levels, wins), which a long-kept or hand-edited store can bring close to the limits.
constexpr int add_saturated(int a, int b) {
  const long long sum = static_cast<long long>(a) + b;
  constexpr long long lo = -2147483647LL - 1, hi = 2147483647LL;
  static_assert(sizeof(int) == 4, "the limits above are those of a 32-bit int");
  return static_cast<int>(sum < lo ? lo : (sum > hi ? hi : sum));
}

// a + (b - a) * t with no clamp on t.
constexpr float lerp_unclamped(float a, float b, float t) { return a + (b - a) * t; }
// a + (b - a) * t with t clamped to [0, 1], so overshooting rates (bend × dt > 1) stop at b.
constexpr float lerp(float a, float b, float t) { return lerp_unclamped(a, b, clamp01(t)); }
// Where v lies between a and b as 0..1, clamped; works with a > b; a == b gives 0.
constexpr float inverse_lerp(float a, float b, float v) {
  return a == b ? 0.0f : clamp01((v - a) / (b - a));
}

// +1 for x >= 0 (zero included, also -0), otherwise -1.
constexpr float sign(float x) { return x >= 0.0f ? 1.0f : -1.0f; }

// Rounds to the nearest integer with ties going to the even neighbour (2.5 -> 2, 3.5 -> 4), as a
// float.
float round_half_even(float x);
// round_half_even as an int; values beyond the int range saturate.
int round_to_int(float x);

// Floating remainder with the sign of the dividend: fmod_keep_sign(-0.5, 2) = -0.5.
inline float fmod_keep_sign(float x, float y) { return std::fmod(x, y); }
// Remainder fixed up into [0, length): wrap_time(-0.5, 2) = 1.5. The looping clip evaluation uses
// the same wrap as the game code that reads clip times. length <= 0 gives 0.
float wrap_time(float t, float length);
// t bouncing between 0 and length (built on wrap_time); length <= 0 gives 0.
float ping_pong(float t, float length);

// Steps current towards target by at most max_delta and lands exactly on target when within reach.
float move_towards(float current, float target, float max_delta);
// Equal within a relative tolerance of 1e-6 (absolute 1e-6 near zero).
bool approximately(float a, float b);
// Shortest signed difference target - current in degrees, in [-180, 180).
float delta_angle(float current, float target);

// Equality of vectors is glm's exact ==, the engine's meaning of "is exactly that vector" (a track
// piece facing exactly -Z, cut points computed from identical inputs). nearly_equal is the tolerant
// form for everything else.

using glm::cross;
using glm::dot;

inline float magnitude(const vec2& v) { return std::sqrt(dot(v, v)); }
inline float magnitude(const vec3& v) { return std::sqrt(dot(v, v)); }
inline float magnitude(const vec4& v) { return std::sqrt(dot(v, v)); }
inline float sqr_magnitude(const vec2& v) { return dot(v, v); }
inline float sqr_magnitude(const vec3& v) { return dot(v, v); }
inline float sqr_magnitude(const vec4& v) { return dot(v, v); }
inline float distance(const vec2& a, const vec2& b) { return magnitude(b - a); }
inline float distance(const vec3& a, const vec3& b) { return magnitude(b - a); }

// Unit vector in v's direction; a vector shorter than 1e-5 becomes zero instead of NaN.
vec2 normalize_safe(const vec2& v);
vec3 normalize_safe(const vec3& v);

// Squared distance below 1e-10.
inline bool nearly_equal(const vec2& a, const vec2& b) { return sqr_magnitude(a - b) < 1e-10f; }
inline bool nearly_equal(const vec3& a, const vec3& b) { return sqr_magnitude(a - b) < 1e-10f; }
inline bool nearly_equal(const vec4& a, const vec4& b) { return sqr_magnitude(a - b) < 1e-10f; }

// Component-wise lerp with t clamped to [0, 1].
inline vec2 lerp(const vec2& a, const vec2& b, float t) { return a + (b - a) * clamp01(t); }
inline vec3 lerp(const vec3& a, const vec3& b, float t) { return a + (b - a) * clamp01(t); }
inline vec4 lerp(const vec4& a, const vec4& b, float t) { return a + (b - a) * clamp01(t); }
inline vec3 lerp_unclamped(const vec3& a, const vec3& b, float t) { return a + (b - a) * t; }
Color lerp(const Color& a, const Color& b, float t);

// Moves current towards target by at most max_dist; returns target itself once within reach.
vec2 move_towards(const vec2& current, const vec2& target, float max_dist);
vec3 move_towards(const vec3& current, const vec3& target, float max_dist);

// v with y set to 0 (onto the horizontal plane).
inline vec3 flatten(const vec3& v) { return {v.x, 0.0f, v.z}; }
// Unsigned angle between two directions in degrees, [0, 180]; 0 if either is zero.
float angle_between(const vec2& a, const vec2& b);
float angle_between(const vec3& a, const vec3& b);
// Angle from a to b in degrees, [-180, 180], signed by the side of axis the turn goes round.
float signed_angle(const vec3& a, const vec3& b, const vec3& axis);
// Component of v along n (n need not be unit; zero n gives zero).
vec3 project(const vec3& v, const vec3& n);
// v with its component along the plane normal n removed.
vec3 project_on_plane(const vec3& v, const vec3& n);
// v shortened to at most max_length.
vec3 clamp_magnitude(const vec3& v, float max_length);
// Component-wise product.
inline vec2 scale(const vec2& a, const vec2& b) { return a * b; }
inline vec3 scale(const vec3& a, const vec3& b) { return a * b; }

// Rotation from Euler degrees applied roll (Z) first, then pitch (X), then yaw (Y): q = qy * qx *
// qz.
quat from_euler(const vec3& degrees);
inline quat from_euler(float x, float y, float z) { return from_euler(vec3(x, y, z)); }
// The Euler degrees (x pitch, y yaw, z roll) of q in the from_euler order, each in [0, 360).
// from_euler(euler_angles(q)) gives back q's rotation, also at pitch ±90 (roll reads 0 there).
vec3 euler_angles(const quat& q);
// Rotation of degrees about axis (normalised here; a zero axis gives identity).
quat angle_axis(float degrees, const vec3& axis);
// Rotation whose +Z faces forward and whose +Y leans towards up. A zero forward gives identity; a
// forward parallel to up turns +Z onto it by the shortest arc instead.
quat look_rotation(const vec3& forward, const vec3& up = world_up);
// Shortest-arc rotation that turns direction a onto direction b (identity if either is zero).
quat from_to_rotation(const vec3& a, const vec3& b);
// Turns from towards to by at most max_degrees; returns to itself once within reach.
quat rotate_towards(const quat& from, const quat& to, float max_degrees);
// Spherical interpolation along the shorter arc, t clamped to [0, 1].
quat slerp(const quat& a, const quat& b, float t);
quat slerp_unclamped(const quat& a, const quat& b, float t);
// Normalised linear interpolation along the shorter arc, t clamped to [0, 1].
quat lerp(const quat& a, const quat& b, float t);
// Angle in degrees between two rotations, [0, 180].
float angle(const quat& a, const quat& b);
// Same rotation within 0.01 degree (q and -q count as the same).
bool nearly_equal(const quat& a, const quat& b);
// v rotated by q (same as q * v).
inline vec3 rotate(const quat& q, const vec3& v) { return q * v; }
// Inverse of a rotation or of a matrix, transpose of a matrix.
using glm::inverse;
using glm::transpose;

// Matrices are column-major as in GLM: m[i] is column i, a point transforms as m * vec4(p, 1).
// trs is translation * rotation * scale.
mat4 trs(const vec3& position, const quat& rotation, const vec3& scale);
// m applied to the point p (w = 1); divides by w only when the result's w is neither 1 nor 0.
vec3 multiply_point(const mat4& m, const vec3& p);
// m applied to the direction v (w = 0): no translation.
vec3 multiply_vector(const mat4& m, const vec3& v);
inline vec4 column(const mat4& m, int i) { return m[i]; }
inline void set_column(mat4& m, int i, const vec4& c) { m[i] = c; }
// Lengths of the first three columns: the scale of an unskewed TRS matrix.
vec3 extract_scale(const mat4& m);

}  // namespace eng
