// The out-of-line math helpers: rounding, wrapping, vector steps and the rotation conversions whose
// edge cases (gimbal lock, zero and parallel directions) need more than a one-liner.
#include "engine/math/math.h"

#include <algorithm>
#include <climits>

#include <glm/gtc/matrix_transform.hpp>

namespace eng {

float round_half_even(float x) {
  if (!std::isfinite(x)) return x;
  // In double, x - floor(x) is exact, so a tie is recognised only when x really sits on .5.
  const double d = x;
  const double fl = std::floor(d);
  const double frac = d - fl;
  double r = fl;
  if (frac > 0.5 || (frac == 0.5 && std::fmod(fl, 2.0) != 0.0)) r = fl + 1.0;
  if (r == 0.0) return std::copysign(0.0f, x);
  return static_cast<float>(r);
}

int round_to_int(float x) {
  const float r = round_half_even(x);
  if (std::isnan(r)) return 0;
  if (r >= 2147483648.0f) return INT_MAX;
  if (r <= -2147483648.0f) return INT_MIN;
  return static_cast<int>(r);
}

float wrap_time(float t, float length) {
  if (!(length > 0.0f)) return 0.0f;
  float r = std::fmod(t, length);
  if (r < 0.0f) r += length;
  // A remainder a hair below zero plus length rounds up to length itself.
  if (r >= length) r = 0.0f;
  return r == 0.0f ? 0.0f : r;
}

float ping_pong(float t, float length) {
  if (!(length > 0.0f)) return 0.0f;
  const float r = wrap_time(t, 2.0f * length);
  return length - std::fabs(r - length);
}

float move_towards(float current, float target, float max_delta) {
  const float d = target - current;
  if (std::fabs(d) <= max_delta) return target;
  return current + sign(d) * max_delta;
}

bool approximately(float a, float b) {
  const float scale = std::max({1.0f, std::fabs(a), std::fabs(b)});
  return std::fabs(a - b) <= 1e-6f * scale;
}

float delta_angle(float current, float target) {
  return wrap_time(target - current + 180.0f, 360.0f) - 180.0f;
}

vec2 normalize_safe(const vec2& v) {
  const float len = magnitude(v);
  return len < 1e-5f ? vec2(0.0f) : v / len;
}

vec3 normalize_safe(const vec3& v) {
  const float len = magnitude(v);
  return len < 1e-5f ? vec3(0.0f) : v / len;
}

Color lerp(const Color& a, const Color& b, float t) {
  const float u = clamp01(t);
  return {lerp_unclamped(a.r, b.r, u), lerp_unclamped(a.g, b.g, u), lerp_unclamped(a.b, b.b, u),
          lerp_unclamped(a.a, b.a, u)};
}

// Returning target itself (not current + step) is what lets callers test "stands exactly on it".
vec2 move_towards(const vec2& current, const vec2& target, float max_dist) {
  const vec2 d = target - current;
  const float sq = dot(d, d);
  if (sq == 0.0f || (max_dist >= 0.0f && sq <= max_dist * max_dist)) return target;
  return current + d / std::sqrt(sq) * max_dist;
}

vec3 move_towards(const vec3& current, const vec3& target, float max_dist) {
  const vec3 d = target - current;
  const float sq = dot(d, d);
  if (sq == 0.0f || (max_dist >= 0.0f && sq <= max_dist * max_dist)) return target;
  return current + d / std::sqrt(sq) * max_dist;
}

// atan2 of |cross| and dot stays accurate near 0 and 180 degrees, where acos of the dot does not.
float angle_between(const vec2& a, const vec2& b) {
  return std::atan2(std::fabs(a.x * b.y - a.y * b.x), dot(a, b)) * rad_to_deg;
}

float angle_between(const vec3& a, const vec3& b) {
  return std::atan2(magnitude(cross(a, b)), dot(a, b)) * rad_to_deg;
}

float signed_angle(const vec3& a, const vec3& b, const vec3& axis) {
  return angle_between(a, b) * sign(dot(axis, cross(a, b)));
}

vec3 project(const vec3& v, const vec3& n) {
  const float sq = dot(n, n);
  if (sq < 1e-15f) return vec3(0.0f);
  return n * (dot(v, n) / sq);
}

vec3 project_on_plane(const vec3& v, const vec3& n) { return v - project(v, n); }

vec3 clamp_magnitude(const vec3& v, float max_length) {
  const float sq = dot(v, v);
  if (sq <= max_length * max_length) return v;
  return v / std::sqrt(sq) * max_length;
}

quat from_euler(const vec3& degrees) {
  const vec3 r = degrees * deg_to_rad;
  const quat qx = glm::angleAxis(r.x, world_right);
  const quat qy = glm::angleAxis(r.y, world_up);
  const quat qz = glm::angleAxis(r.z, world_forward);
  return qy * qx * qz;
}

namespace {

// Degrees folded into [0, 360). Float rounding leaves values like -1e-9 as 360 and exact zeros as
// 1e-12; both read as 0, so an unrotated axis prints and compares as 0.
float wrap_degrees(double deg) {
  double w = std::fmod(deg, 360.0);
  if (w < 0.0) w += 360.0;
  const float f = static_cast<float>(w);
  return (f >= 360.0f || f < 1e-5f) ? 0.0f : f;
}

}  // namespace

// With R = Ry * Rx * Rz and R[row][col]: R[1][2] = -sin(pitch), (R[0][2], R[2][2]) = cos(pitch) *
// (sin yaw, cos yaw) and (R[1][0], R[1][1]) = cos(pitch) * (sin roll, cos roll). Worked in double
// from the normalised quaternion, whose matrix is then orthonormal to double precision, so yaw and
// roll stay exact enough to rebuild the rotation even a hair away from pitch ±90.
vec3 euler_angles(const quat& q) {
  double w = q.w, x = q.x, y = q.y, z = q.z;
  const double n = std::sqrt(w * w + x * x + y * y + z * z);
  if (n == 0.0) return vec3(0.0f);
  w /= n;
  x /= n;
  y /= n;
  z /= n;
  const double m00 = 1.0 - 2.0 * (y * y + z * z);
  const double m02 = 2.0 * (x * z + w * y);
  const double m10 = 2.0 * (x * y + w * z);
  const double m11 = 1.0 - 2.0 * (x * x + z * z);
  const double m12 = 2.0 * (y * z - w * x);
  const double m20 = 2.0 * (x * z - w * y);
  const double m22 = 1.0 - 2.0 * (x * x + y * y);
  const double cos_pitch = std::sqrt(m02 * m02 + m22 * m22);
  const double pitch = std::atan2(-m12, cos_pitch);
  double yaw = 0.0;
  double roll = 0.0;
  if (cos_pitch > 1e-9) {
    yaw = std::atan2(m02, m22);
    roll = std::atan2(m10, m11);
  } else {
    // Gimbal lock: only yaw minus (or plus) roll is defined; all of it goes into yaw, roll reads 0.
    yaw = std::atan2(-m20, m00);
  }
  const double to_deg = 180.0 / 3.14159265358979323846;
  return {wrap_degrees(pitch * to_deg), wrap_degrees(yaw * to_deg), wrap_degrees(roll * to_deg)};
}

quat angle_axis(float degrees, const vec3& axis) {
  const vec3 a = normalize_safe(axis);
  if (a == vec3(0.0f)) return quat(1.0f, 0.0f, 0.0f, 0.0f);
  return glm::angleAxis(degrees * deg_to_rad, a);
}

quat look_rotation(const vec3& forward, const vec3& up) {
  const vec3 f = normalize_safe(forward);
  if (f == vec3(0.0f)) return quat(1.0f, 0.0f, 0.0f, 0.0f);
  vec3 r = cross(normalize_safe(up), f);
  const float rl = magnitude(r);
  if (rl < 1e-6f) return from_to_rotation(world_forward, f);
  r /= rl;
  const vec3 u = cross(f, r);
  return glm::normalize(glm::quat_cast(mat3(r, u, f)));
}

quat from_to_rotation(const vec3& a, const vec3& b) {
  const vec3 u = normalize_safe(a);
  const vec3 v = normalize_safe(b);
  if (u == vec3(0.0f) || v == vec3(0.0f)) return quat(1.0f, 0.0f, 0.0f, 0.0f);
  const float d = dot(u, v);
  if (d < -0.999999f) {
    // Opposite directions: any axis at right angles works; prefer one built from X, else Y.
    vec3 axis = cross(world_right, u);
    if (dot(axis, axis) < 1e-6f) axis = cross(world_up, u);
    return glm::angleAxis(pi, glm::normalize(axis));
  }
  const vec3 c = cross(u, v);
  return glm::normalize(quat(1.0f + d, c.x, c.y, c.z));
}

quat rotate_towards(const quat& from, const quat& to, float max_degrees) {
  const float a = angle(from, to);
  if (a == 0.0f || a <= max_degrees) return to;
  return slerp_unclamped(from, to, max_degrees / a);
}

quat slerp(const quat& a, const quat& b, float t) { return glm::slerp(a, b, clamp01(t)); }

quat slerp_unclamped(const quat& a, const quat& b, float t) { return glm::slerp(a, b, t); }

quat lerp(const quat& a, const quat& b, float t) {
  const float u = clamp01(t);
  const quat b2 = dot(a, b) < 0.0f ? -b : b;
  return glm::normalize(a * (1.0f - u) + b2 * u);
}

float angle(const quat& a, const quat& b) {
  const quat r = glm::inverse(glm::normalize(a)) * glm::normalize(b);
  const float s = std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z);
  return 2.0f * std::atan2(s, std::fabs(r.w)) * rad_to_deg;
}

bool nearly_equal(const quat& a, const quat& b) { return angle(a, b) < 0.01f; }

mat4 trs(const vec3& position, const quat& rotation, const vec3& scale) {
  return glm::translate(mat4(1.0f), position) * glm::mat4_cast(rotation) *
         glm::scale(mat4(1.0f), scale);
}

vec3 multiply_point(const mat4& m, const vec3& p) {
  const vec4 r = m * vec4(p, 1.0f);
  if (r.w != 1.0f && r.w != 0.0f) return vec3(r) / r.w;
  return vec3(r);
}

vec3 multiply_vector(const mat4& m, const vec3& v) { return vec3(m * vec4(v, 0.0f)); }

vec3 extract_scale(const mat4& m) {
  return {magnitude(vec3(m[0])), magnitude(vec3(m[1])), magnitude(vec3(m[2]))};
}

}  // namespace eng
