// The runner's body, made from numbers instead of an artist's file: the skeleton and object tree
// as the template runner/runner_body, and the skinned meshes (body, arms, legs) and the shoe as
// mesh files. The build runs it into content/generated/ (tools/generators/CMakeLists.txt); the
// runner model test runs it twice and compares the bytes, so everything here is deterministic:
// fixed tables, ordered output, no clocks.
//
// Usage: runner_gen <output dir>   writes <dir>/templates/runner/runner_body.json and
//                                  <dir>/meshes/runner/{body,hand_L,hand_R,leg_L,leg_R,shoe}.mesh
//
// The model is laid out in body space: the template root's space, feet on y = 0, facing +Z, X to
// the runner's right, 1.94 units tall. The skeleton root "metarig.067" carries a uniform scale of
// 1.2 (the game restores that scale after flattening the runner), so bone positions are written
// divided by it. Every bone rests unrotated, which keeps hand-keyed clips simple: a bone's
// rotation.x swings it forward or back, rotation.z out to the side.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/math/math.h"
#include "engine/mesh/mesh.h"
#include "engine/mesh/mesh_file.h"
#include "tools/generators/gen_io.h"

namespace {

using eng::BoneWeight;
using eng::Mesh;
using eng::Object;
using eng::vec2;
using eng::vec3;
using Json = nlohmann::ordered_json;

constexpr float rig_scale = 1.2f;

struct Node {
  std::string name;
  int parent;  // index into the node list, -1 for the template root
  vec3 at;     // body-space position
  vec3 euler{0.0f};
  std::string mesh;  // for shoe models: a MeshFilter and a MeshRenderer
  std::string material;
};

struct Tree {
  std::vector<Node> nodes;

  int add(std::string name, int parent, vec3 at, vec3 euler = vec3(0.0f)) {
    nodes.push_back({std::move(name), parent, at, euler, {}, {}});
    return static_cast<int>(nodes.size()) - 1;
  }
  int find(const std::string& name) const {
    for (size_t i = 0; i < nodes.size(); ++i)
      if (nodes[i].name == name) return static_cast<int>(i);
    return -1;
  }
  const vec3& at(const std::string& name) const {
    return nodes[static_cast<size_t>(find(name))].at;
  }
  // "#metarig.067/spine/..." as the template's references write it.
  std::string ref(int i) const {
    std::string path;
    for (; i >= 0; i = nodes[static_cast<size_t>(i)].parent)
      path = nodes[static_cast<size_t>(i)].name + (path.empty() ? "" : "/" + path);
    return "#" + path;
  }
};

// Sibling order matters: every spine bone's first child is the next spine bone (the game walks
// that chain five times from the root), the head's first child is the name label's pivot, each
// upper arm's first child is its forearm and each forearm's first child its hand.
Tree build_tree() {
  Tree t;
  const int rig = t.add("metarig.067", -1, vec3(0.0f));
  const int hips = t.add("spine", rig, {0, 0.95f, 0});
  const int s1 = t.add("spine.001", hips, {0, 1.08f, 0});
  const int s2 = t.add("spine.002", s1, {0, 1.22f, 0});
  const int chest = t.add("spine.004", s2, {0, 1.38f, 0});
  const int head = t.add("spine.006", chest, {0, 1.56f, 0});
  t.add("Indication_Pivot", head, {0, 1.97f, 0});
  t.add("Head_Accessory", head, {0, 1.935f, 0.0f});
  t.add("Accessories_To_Hide", head, {0, 1.76f, 0});
  for (int side : {-1, 1}) {
    const char* s = side < 0 ? "L" : "R";
    const float x = static_cast<float>(side);
    const int upper = t.add(fmt::format("upper_arm.{}", s), chest, {x * 0.235f, 1.46f, 0});
    const int fore = t.add(fmt::format("forearm.{}", s), upper, {x * 0.26f, 1.19f, 0});
    const int hand = t.add(fmt::format("hand.{}", s), fore, {x * 0.27f, 0.95f, 0});
    t.add(fmt::format("hand.{}.005", s), hand, {x * 0.275f, 0.82f, 0});
    t.add(side < 0 ? "Left_Hand_Accessory" : "Right_Hand_Accessory", hand,
          {x * 0.272f, 0.885f, 0.005f});
  }
  t.add("Chest_Accessory", chest, {0, 1.40f, 0.155f});
  // Looks back at the face from in front of it.
  t.add("Projector_Face In Use", chest, {0, 1.76f, 0.6f}, {0, 180, 0});
  t.add("PlaceForVacuumSucker", chest, {0, 1.46f, -0.15f});
  t.add("Accessories_To_Hide", chest, {0, 1.45f, 0});
  t.add("HitPSPlace", s2, {0, 1.28f, 0.05f});
  t.add("Waist_Accessory", s2, {0, 1.08f, 0.14f});
  t.add("Spine_Accessory", s2, {0, 1.30f, -0.15f});
  t.add("Accessories_To_Hide", s2, {0, 1.30f, 0});
  t.add("Accessories_To_Hide", s1, {0, 1.15f, 0});
  for (int side : {-1, 1}) {
    const char* s = side < 0 ? "L" : "R";
    const float x = static_cast<float>(side) * 0.10f;
    const int thigh = t.add(fmt::format("thigh.{}", s), hips, {x, 0.88f, 0});
    const int shin = t.add(fmt::format("shin.{}", s), thigh, {x, 0.48f, 0});
    const int foot = t.add(fmt::format("foot.{}", s), shin, {x, 0.09f, 0});
    // The bare foot of the leg mesh hangs on its own bone so the game can shrink it to nothing
    // under a shoe; the shoe hangs on the foot, so it follows the foot's keys and stays visible.
    t.add(fmt::format("bare_foot.{}", s), foot, {x, 0.09f, 0});
    const int shoe = t.add(fmt::format("Shoe.{}", s), foot, {x, 0.09f, 0});
    const int model = t.add("model", shoe, {x, 0.09f, 0});
    t.nodes[static_cast<size_t>(model)].mesh = "runner/shoe";
    t.nodes[static_cast<size_t>(model)].material = "runner/orange";
  }
  t.add("Accessories_To_Hide", hips, {0, 0.92f, 0});
  return t;
}

// Local position of node i under its parent: every bone rests unrotated and the rig's only scale
// is on metarig.067, so it is the body-space offset divided by that scale.
vec3 local_position(const Tree& t, size_t i) {
  const Node& n = t.nodes[i];
  if (n.parent < 0) return n.at;
  return (n.at - t.nodes[static_cast<size_t>(n.parent)].at) / rig_scale;
}

// A closed surface swept along a straight axis: rings of an ellipse whose radii and centre offset
// vary along the axis, closed by a pole vertex at each end. Rings are spaced evenly along the
// outline (not along the axis), so round caps get as many rings as straight stretches.
struct Sweep {
  vec3 base;  // the t = 0 pole
  vec3 axis;  // unit, towards t = 1
  vec3 side;  // unit, at right angles to the axis: the first radius
  float length = 1.0f;
  int rings = 8;  // intervals between the poles
  int segments = 12;
  std::function<vec2(float)> radius;  // (along side, along front) at t
  std::function<vec3(float)> offset = [](float) { return vec3(0.0f); };
  // Which sub-mesh a triangle goes to, from its centre.
  std::function<int(const vec3&)> submesh = [](const vec3&) { return 0; };
  // Keeps vertices above a floor (flat shoe soles); -inf for none.
  float floor_y = -1e30f;
};

vec3 sweep_centre(const Sweep& s, float t) {
  return s.base + s.axis * (s.length * t) + s.offset(t);
}

void add_sweep(Mesh& m, const Sweep& s) {
  const vec3 front = eng::normalize_safe(eng::cross(s.axis, s.side));
  // Arc length of the outline in the side plane, to place the rings.
  constexpr int samples = 2048;
  std::vector<float> arc(samples + 1, 0.0f);
  auto outline = [&](float t) {
    const vec2 r = s.radius(t);
    return vec2(s.length * t, 0.5f * (r.x + r.y));
  };
  for (int i = 1; i <= samples; ++i)
    arc[static_cast<size_t>(i)] = arc[static_cast<size_t>(i - 1)] +
                                  eng::distance(outline(static_cast<float>(i) / samples),
                                                outline(static_cast<float>(i - 1) / samples));
  std::vector<float> ring_t(static_cast<size_t>(s.rings) + 1);
  for (int k = 0; k <= s.rings; ++k) {
    const float target = arc.back() * static_cast<float>(k) / static_cast<float>(s.rings);
    const auto it = std::lower_bound(arc.begin(), arc.end(), target);
    const size_t hi = std::min(static_cast<size_t>(it - arc.begin()), static_cast<size_t>(samples));
    const size_t lo = hi == 0 ? 0 : hi - 1;
    const float span = arc[hi] - arc[lo];
    const float f = span > 0.0f ? (target - arc[lo]) / span : 0.0f;
    ring_t[static_cast<size_t>(k)] = (static_cast<float>(lo) + f) / samples;
  }
  ring_t.front() = 0.0f;
  ring_t.back() = 1.0f;

  const uint32_t first = static_cast<uint32_t>(m.vertices.size());
  auto floored = [&](vec3 p) {
    p.y = std::max(p.y, s.floor_y);
    return p;
  };
  m.vertices.push_back(floored(sweep_centre(s, 0.0f)));
  std::vector<float> vertex_t{0.0f};
  for (int k = 1; k < s.rings; ++k) {
    const float t = ring_t[static_cast<size_t>(k)];
    const vec2 r = s.radius(t);
    const vec3 c = sweep_centre(s, t);
    for (int j = 0; j < s.segments; ++j) {
      const float a = 2.0f * eng::pi * static_cast<float>(j) / static_cast<float>(s.segments);
      m.vertices.push_back(floored(c + s.side * (r.x * std::cos(a)) + front * (r.y * std::sin(a))));
      vertex_t.push_back(t);
    }
  }
  m.vertices.push_back(floored(sweep_centre(s, 1.0f)));
  vertex_t.push_back(1.0f);
  const uint32_t last = static_cast<uint32_t>(m.vertices.size()) - 1;
  auto ring = [&](int k, int j) {
    return first + 1 + static_cast<uint32_t>((k - 1) * s.segments + (j % s.segments));
  };
  // Winds each triangle so that it faces away from the axis point inside it (kept a little away
  // from the poles, where the axis point would lie in the triangle's own plane).
  // Both triangles of a quad go to the sub-mesh of the quad's centre, so a sub-mesh edge follows
  // a ring instead of zigzagging across it.
  auto tri = [&](uint32_t a, uint32_t b, uint32_t c, const vec3& quad_centre) {
    const vec3 pa = m.vertices[a], pb = m.vertices[b], pc = m.vertices[c];
    const vec3 centre = (pa + pb + pc) / 3.0f;
    const float t = (vertex_t[a - first] + vertex_t[b - first] + vertex_t[c - first]) / 3.0f;
    const vec3 inside = sweep_centre(s, std::clamp(t, 0.1f, 0.9f));
    const bool flip = eng::dot(eng::cross(pb - pa, pc - pa), centre - inside) < 0.0f;
    const size_t sub = static_cast<size_t>(s.submesh(quad_centre));
    if (m.submeshes.size() <= sub) m.submeshes.resize(sub + 1);
    auto& out = m.submeshes[sub];
    out.push_back(a);
    out.push_back(flip ? c : b);
    out.push_back(flip ? b : c);
  };
  auto centre_of = [&](std::initializer_list<uint32_t> ids) {
    vec3 c(0.0f);
    for (uint32_t i : ids) c += m.vertices[i];
    return c / static_cast<float>(ids.size());
  };
  for (int j = 0; j < s.segments; ++j) {
    const uint32_t a = first, b = ring(1, j), c = ring(1, j + 1);
    tri(a, b, c, centre_of({a, b, c}));
  }
  for (int k = 1; k + 1 < s.rings; ++k)
    for (int j = 0; j < s.segments; ++j) {
      const uint32_t a = ring(k, j), b = ring(k + 1, j), c = ring(k + 1, j + 1), d = ring(k, j + 1);
      const vec3 quad = centre_of({a, b, c, d});
      tri(a, b, c, quad);
      tri(a, c, d, quad);
    }
  for (int j = 0; j < s.segments; ++j) {
    const uint32_t a = last, b = ring(s.rings - 1, j + 1), c = ring(s.rings - 1, j);
    tri(a, b, c, centre_of({a, b, c}));
  }
}

// An ellipsoid as a sweep along one of its axes.
Sweep ellipsoid(const vec3& centre, const vec3& axis, const vec3& side, float half_length,
                vec2 radii, int rings, int segments) {
  Sweep s;
  s.base = centre - axis * half_length;
  s.axis = axis;
  s.side = side;
  s.length = 2.0f * half_length;
  s.rings = rings;
  s.segments = segments;
  s.radius = [radii](float t) {
    const float u = 2.0f * t - 1.0f;
    return radii * std::sqrt(std::max(0.0f, 1.0f - u * u));
  };
  return s;
}

// Piecewise cubic through (x, y) points with Catmull-Rom slopes; holds the end values outside.
class Profile {
 public:
  explicit Profile(std::vector<vec2> points) : p_(std::move(points)) {}
  float operator()(float x) const {
    if (x <= p_.front().x) return p_.front().y;
    if (x >= p_.back().x) return p_.back().y;
    size_t i = 0;
    while (p_[i + 1].x < x) ++i;
    const float h = p_[i + 1].x - p_[i].x;
    const float s = (x - p_[i].x) / h;
    const float m0 = slope(i) * h, m1 = slope(i + 1) * h;
    const float s2 = s * s, s3 = s2 * s;
    return (2 * s3 - 3 * s2 + 1) * p_[i].y + (s3 - 2 * s2 + s) * m0 +
           (-2 * s3 + 3 * s2) * p_[i + 1].y + (s3 - s2) * m1;
  }

 private:
  float slope(size_t i) const {
    const size_t a = i == 0 ? 0 : i - 1;
    const size_t b = std::min(i + 1, p_.size() - 1);
    return (p_[b].y - p_[a].y) / (p_[b].x - p_[a].x);
  }
  std::vector<vec2> p_;
};

float cap(float r, float from, float to, float y) {
  const float u = (y - from) / (to - from);
  return r * std::sqrt(std::max(0.0f, 1.0f - u * u));
}

float smooth_max(float a, float b, float k) {
  const float h = std::max(k - std::abs(a - b), 0.0f) / k;
  return std::max(a, b) + h * h * k * 0.25f;
}

struct Segment {
  vec3 a, b;
};

float distance_to(const Segment& s, const vec3& p) {
  const vec3 ab = s.b - s.a;
  const float len2 = eng::dot(ab, ab);
  const float t = len2 > 0.0f ? std::clamp(eng::dot(p - s.a, ab) / len2, 0.0f, 1.0f) : 0.0f;
  return eng::distance(p, s.a + ab * t);
}

// Each bone pulls a vertex by how much nearer its segment is than the nearest one: 1 for the
// nearest, falling by e every `softness` units. Only the four strongest stay, normalised, so a
// joint bends smoothly over a few of the limb's radii and a cut face later follows the same blend.
void skin(Mesh& m, const std::vector<Segment>& bones, float softness) {
  m.bone_weights.resize(m.vertices.size());
  for (size_t v = 0; v < m.vertices.size(); ++v) {
    std::vector<std::pair<float, int>> w;
    float nearest = 1e30f;
    std::vector<float> d(bones.size());
    for (size_t i = 0; i < bones.size(); ++i)
      nearest = std::min(nearest, d[i] = distance_to(bones[i], m.vertices[v]));
    for (size_t i = 0; i < bones.size(); ++i)
      w.emplace_back(std::exp(-(d[i] - nearest) / softness), static_cast<int>(i));
    std::stable_sort(w.begin(), w.end(),
                     [](const auto& x, const auto& y) { return x.first > y.first; });
    w.resize(std::min<size_t>(4, w.size()));
    float total = 0.0f;
    for (const auto& e : w) total += e.first;
    BoneWeight bw;
    for (size_t j = 0; j < w.size(); ++j) {
      bw.index[j] = w[j].second;
      bw.weight[j] = w[j].first / total;
    }
    m.bone_weights[v] = bw;
  }
}

constexpr vec3 up{0, 1, 0};
constexpr vec3 down{0, -1, 0};
constexpr vec3 right{1, 0, 0};
constexpr vec3 forward{0, 0, 1};

// Torso and head as one surface, hips to crown. Sub-mesh 1 is the shorts below the waistband.
Mesh body_mesh(const Tree& t) {
  const float bottom = 0.78f, top = 1.935f;
  const Profile rx({{0.92f, 0.190f},
                    {1.00f, 0.188f},
                    {1.10f, 0.172f},
                    {1.22f, 0.180f},
                    {1.34f, 0.196f},
                    {1.44f, 0.190f},
                    {1.50f, 0.158f},
                    {1.55f, 0.092f},
                    {1.59f, 0.066f},
                    {1.65f, 0.064f},
                    {1.72f, 0.0f}});
  const Profile rz({{0.92f, 0.145f},
                    {1.00f, 0.142f},
                    {1.10f, 0.132f},
                    {1.22f, 0.138f},
                    {1.34f, 0.150f},
                    {1.44f, 0.142f},
                    {1.50f, 0.118f},
                    {1.55f, 0.082f},
                    {1.59f, 0.064f},
                    {1.65f, 0.062f},
                    {1.72f, 0.0f}});
  const Profile zc({{0.92f, 0.0f},
                    {1.10f, 0.004f},
                    {1.34f, 0.010f},
                    {1.50f, 0.0f},
                    {1.59f, 0.004f},
                    {1.70f, 0.012f}});
  const float head_y = 1.765f, head_r = 0.17f;
  Sweep s;
  s.base = {0, bottom, 0};
  s.axis = up;
  s.side = right;
  s.length = top - bottom;
  s.rings = 72;
  s.segments = 48;
  s.radius = [=](float u) {
    const float y = bottom + (top - bottom) * u;
    if (y <= 0.92f) {
      // A squarish seat, so the shorts still cover the tops of the thighs where the legs leave.
      const float d = (0.92f - y) / (0.92f - bottom);
      const float k = std::pow(std::max(0.0f, 1.0f - d * d * d * d), 0.25f);
      return vec2(0.190f * k, 0.145f * k);
    }
    // The head is an ellipsoid merged into the neck with a soft maximum, so the chin blends in.
    const float head = std::abs(y - head_y) < head_r ? cap(1.0f, head_y, top, y) : 0.0f;
    return vec2(smooth_max(std::max(0.0f, rx(y)), head * 0.172f, 0.02f),
                smooth_max(std::max(0.0f, rz(y)), head * 0.162f, 0.02f));
  };
  s.offset = [=](float u) { return vec3(0, 0, zc(bottom + (top - bottom) * u)); };
  s.submesh = [](const vec3& c) { return c.y < 1.0f ? 1 : 0; };
  Mesh m("runner/body");
  add_sweep(m, s);
  skin(m,
       {{t.at("spine"), t.at("spine.001")},
        {t.at("spine.001"), t.at("spine.002")},
        {t.at("spine.002"), t.at("spine.004")},
        {t.at("spine.004"), t.at("spine.006")},
        {t.at("spine.006"), t.at("Indication_Pivot")}},
       0.035f);
  return m;
}

// Shoulder to wrist, then a mitten with a thumb. side -1 is the left arm (at -X).
Mesh arm_mesh(const Tree& t, int side) {
  const char* s = side < 0 ? "L" : "R";
  const vec3 shoulder = t.at(fmt::format("upper_arm.{}", s));
  const vec3 elbow = t.at(fmt::format("forearm.{}", s));
  const vec3 wrist = t.at(fmt::format("hand.{}", s));
  const vec3 tip = t.at(fmt::format("hand.{}.005", s));
  const float x = static_cast<float>(side);
  const float top = 1.525f, bottom = 0.935f;
  const Profile r(
      {{1.46f, 0.065f}, {1.33f, 0.060f}, {1.19f, 0.050f}, {1.08f, 0.048f}, {0.98f, 0.042f}});
  Sweep arm;
  arm.base = {shoulder.x, top, 0};
  arm.axis = down;
  arm.side = right;
  arm.length = top - bottom;
  arm.rings = 40;
  arm.segments = 20;
  arm.radius = [=](float u) {
    const float y = top - (top - bottom) * u;
    float k = r(y);
    if (y > 1.46f) k = cap(0.065f, 1.46f, top, y);
    if (y < 0.98f) k = cap(0.042f, 0.98f, bottom, y);
    return vec2(k, k);
  };
  arm.offset = [=](float u) {
    const float y = top - (top - bottom) * u;
    float px = shoulder.x;
    if (y < shoulder.y)
      px = eng::lerp(shoulder.x, elbow.x, (shoulder.y - y) / (shoulder.y - elbow.y));
    if (y < elbow.y) px = eng::lerp(elbow.x, wrist.x, (elbow.y - y) / (elbow.y - wrist.y));
    return vec3(px - shoulder.x, 0, 0);
  };
  Mesh m(fmt::format("runner/hand_{}", s));
  add_sweep(m, arm);
  add_sweep(m,
            ellipsoid({x * 0.272f, 0.885f, 0.005f}, down, right, 0.078f, {0.036f, 0.058f}, 16, 20));
  add_sweep(m,
            ellipsoid({x * 0.262f, 0.93f, 0.05f}, down, right, 0.038f, {0.024f, 0.022f}, 10, 12));
  skin(m, {{shoulder, elbow}, {elbow, wrist}, {wrist, tip}}, 0.02f);
  return m;
}

// Hip to ankle, then the bare foot (hidden in the shoe).
Mesh leg_mesh(const Tree& t, int side) {
  const char* s = side < 0 ? "L" : "R";
  const vec3 hip = t.at(fmt::format("thigh.{}", s));
  const vec3 knee = t.at(fmt::format("shin.{}", s));
  const vec3 ankle = t.at(fmt::format("foot.{}", s));
  const vec3 toe = ankle + vec3(0, -0.06f, 0.13f);
  const float top = 0.957f, bottom = 0.055f;
  const Profile r({{0.88f, 0.077f},
                   {0.70f, 0.072f},
                   {0.55f, 0.064f},
                   {0.48f, 0.061f},
                   {0.38f, 0.064f},
                   {0.25f, 0.056f},
                   {0.10f, 0.046f}});
  Sweep leg;
  leg.base = {hip.x, top, 0};
  leg.axis = down;
  leg.side = right;
  leg.length = top - bottom;
  leg.rings = 50;
  leg.segments = 22;
  leg.radius = [=](float u) {
    const float y = top - (top - bottom) * u;
    float k = r(y);
    if (y > 0.88f) k = cap(0.077f, 0.88f, top, y);
    if (y < 0.10f) k = cap(0.046f, 0.10f, bottom, y);
    return vec2(k, k);
  };
  Mesh m(fmt::format("runner/leg_{}", s));
  add_sweep(m, leg);
  add_sweep(m,
            ellipsoid({hip.x, 0.045f, 0.045f}, forward, right, 0.085f, {0.042f, 0.038f}, 18, 20));
  skin(m, {{hip, knee}, {knee, ankle}, {ankle, toe}}, 0.02f);
  return m;
}

// A rounded sneaker around the foot, in the shoe model's own space: origin at the ankle and in
// the skeleton's units (the model hangs under the scaled rig at unit scale, so the game's model
// scalings start from 1). A boxy sweep from heel to toe with the sole flattened 0.09 body units
// below the ankle, which is the ground when the foot stands flat. Both feet wear the same shoe.
Mesh shoe_mesh() {
  Sweep s;
  s.base = {0, 0, -0.075f};
  s.axis = forward;
  s.side = right;
  s.length = 0.24f;
  s.rings = 24;
  s.segments = 28;
  s.radius = [](float t) {
    const float u = std::abs(2.0f * t - 1.0f);
    const float e = std::pow(std::max(0.0f, 1.0f - u * u * u * u), 0.25f);
    return vec2(0.06f * e, 0.055f * e);
  };
  s.offset = [](float t) { return vec3(0, -0.04f - 0.012f * t, 0); };
  s.floor_y = -0.09f;
  Mesh m("runner/shoe");
  add_sweep(m, s);
  for (vec3& v : m.vertices) v /= rig_scale;
  return m;
}

// Shortest text that reads back as the same float, so the template's numbers are the ones the
// bind poses were computed from.
double num(float f) { return std::stod(fmt::format("{}", f)); }

Json vec_json(const vec3& v) { return Json{{"x", num(v.x)}, {"y", num(v.y)}, {"z", num(v.z)}}; }

struct Renderer {
  std::string object;  // under its group
  std::string mesh;
  std::vector<std::string> bones;
  std::vector<std::string> materials;
};

Json renderer_json(const Tree& t, const Renderer& r) {
  Json bones = Json::array();
  for (const std::string& b : r.bones) bones.push_back(t.ref(t.find(b)));
  return Json{{"name", r.object},
              {"components", Json::array({Json{{"type", "SkinnedMeshRenderer"},
                                               {"material_names", r.materials},
                                               {"root_bone", t.ref(t.find("metarig.067"))},
                                               {"bones", bones},
                                               {"mesh_name", r.mesh}}})}};
}

Json node_json(const Tree& t, size_t i) {
  const Node& n = t.nodes[i];
  Json j{{"name", n.name}};
  const vec3 p = local_position(t, i);
  if (p != vec3(0.0f)) j["position"] = vec_json(p);
  if (n.euler != vec3(0.0f)) j["rotation"] = vec_json(n.euler);
  if (n.parent < 0) j["scale"] = vec_json(vec3(rig_scale));
  if (!n.mesh.empty())
    j["components"] =
        Json::array({Json{{"type", "MeshFilter"}, {"mesh_name", n.mesh}},
                     Json{{"type", "MeshRenderer"}, {"material_names", {n.material}}}});
  Json children = Json::array();
  for (size_t c = 0; c < t.nodes.size(); ++c)
    if (t.nodes[c].parent == static_cast<int>(i)) children.push_back(node_json(t, c));
  if (!children.empty()) j["children"] = children;
  return j;
}

using gen_io::write_text;

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: runner_gen <output dir>\n");
    return 2;
  }
  const std::filesystem::path out(argv[1]);
  const Tree tree = build_tree();

  // The skeleton as the engine will hold it, for the bind poses: the template root and the
  // renderer groups sit at the origin unscaled, so a renderer's space is body space.
  eng::World world;
  Object* root = world.create_asset("runner_body");
  std::vector<Object*> objects(tree.nodes.size());
  for (size_t i = 0; i < tree.nodes.size(); ++i) {
    const Node& n = tree.nodes[i];
    objects[i] =
        world.create_asset(n.name, n.parent < 0 ? root : objects[static_cast<size_t>(n.parent)]);
    objects[i]->set_local_position(local_position(tree, i));
    objects[i]->set_local_euler_angles(n.euler);
    if (n.parent < 0) objects[i]->set_local_scale(vec3(rig_scale));
  }
  auto bind_poses = [&](Mesh& m, const std::vector<std::string>& bones) {
    m.bind_poses.clear();
    for (const std::string& b : bones)
      m.bind_poses.push_back(
          glm::inverse(objects[static_cast<size_t>(tree.find(b))]->local_to_world()) *
          root->local_to_world());
  };

  // Default looks only: the roster gives every runner its own materials when the race is set up.
  const std::vector<Renderer> body_group = {
      {"fill",
       "runner/body",
       {"spine", "spine.001", "spine.002", "spine.004", "spine.006"},
       {"runner/green", "runner/blue"}}};
  const std::vector<Renderer> limb_group = {
      {"left_Hand", "runner/hand_L", {"upper_arm.L", "forearm.L", "hand.L"}, {"runner/green"}},
      {"right_Hand", "runner/hand_R", {"upper_arm.R", "forearm.R", "hand.R"}, {"runner/green"}},
      {"left_Leg", "runner/leg_L", {"thigh.L", "shin.L", "bare_foot.L"}, {"runner/green"}},
      {"right_Leg", "runner/leg_R", {"thigh.R", "shin.R", "bare_foot.R"}, {"runner/green"}}};

  // The skinned meshes in the order of their renderers, then the shoe.
  std::vector<Mesh> all;
  all.push_back(body_mesh(tree));
  all.push_back(arm_mesh(tree, -1));
  all.push_back(arm_mesh(tree, 1));
  all.push_back(leg_mesh(tree, -1));
  all.push_back(leg_mesh(tree, 1));
  bind_poses(all[0], body_group[0].bones);
  for (size_t i = 0; i < limb_group.size(); ++i) bind_poses(all[i + 1], limb_group[i].bones);
  all.push_back(shoe_mesh());
  for (Mesh& m : all) {
    m.recalculate_normals();
    m.recalculate_bounds();
  }
  if (!gen_io::write_meshes("runner_gen", out, all)) return 1;

  Json groups = Json::array();
  for (const auto& [name, list] :
       {std::pair{"Body", &body_group}, std::pair{"Limbs", &limb_group}}) {
    Json children = Json::array();
    for (const Renderer& r : *list) children.push_back(renderer_json(tree, r));
    groups.push_back(Json{{"name", name}, {"children", children}});
  }
  Json children = Json::array({node_json(tree, 0)});
  for (Json& g : groups) children.push_back(g);
  const Json body{
      {"name", "runner_body"},
      {"components", Json::array({Json{{"type", "Animator"}, {"controller", "runner"}}})},
      {"children", children}};
  const std::string header =
      "// Generated by tools/generators/runner_gen.cpp; edit the generator, not this file.\n";
  const std::filesystem::path tpl = out / "templates" / "runner" / "runner_body.json";
  if (!write_text(tpl, header + body.dump(2) + "\n")) {
    std::fprintf(stderr, "runner_gen: %s: cannot write\n", tpl.string().c_str());
    return 1;
  }
  return 0;
}
