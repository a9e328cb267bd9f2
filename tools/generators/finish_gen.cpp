// The finish props made from numbers: the finish arch, the checkered line and the boss plate at
// the line; the stair step, the multiplier step and the gem of the finish stairs; and on top of
// the stairs the podium, the elevator platform, the trophy and its glow. The templates that use
// them are checked in (content/templates/track/finish.json and track/stairs/*); this program
// writes only the meshes, deterministic from fixed tables.
//
// Usage: finish_gen <output dir>
//   writes <output dir>/meshes/finish/*.mesh
//
// Shapes are in the object's own space: +z along the track (the way the runner goes), +x right,
// y up. Sub-mesh i is drawn with the renderer's material slot i; each mesh lists its slots below.
#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "engine/math/math.h"
#include "engine/mesh/mesh.h"
#include "engine/mesh/mesh_file.h"

namespace {

using eng::Color;
using eng::Mesh;
using eng::vec2;
using eng::vec3;

constexpr vec3 kUp{0, 1, 0};
constexpr vec3 kDown{0, -1, 0};
constexpr vec3 kRight{1, 0, 0};
constexpr vec3 kLeft{-1, 0, 0};
constexpr vec3 kForward{0, 0, 1};
constexpr vec3 kBack{0, 0, -1};

// Flat faces get vertices of their own, so normals stay hard at their edges; lathed surfaces
// share their rings and come out smooth.
class Builder {
 public:
  explicit Builder(std::string name) : m_(std::move(name)) {}

  uint32_t vertex(const vec3& p) {
    m_.vertices.push_back(p);
    if (coloured_) m_.colors.push_back(colour_);
    return static_cast<uint32_t>(m_.vertices.size() - 1);
  }
  // From here on every vertex carries this colour (the glow's fading alpha).
  void colour(const Color& c) {
    if (!coloured_) m_.colors.assign(m_.vertices.size(), Color::white());
    coloured_ = true;
    colour_ = c;
  }
  // A triangle wound to face `facing`.
  void tri(size_t sub, uint32_t a, uint32_t b, uint32_t c, const vec3& facing) {
    if (m_.submeshes.size() <= sub) m_.submeshes.resize(sub + 1);
    const vec3 n = eng::cross(m_.vertices[b] - m_.vertices[a], m_.vertices[c] - m_.vertices[a]);
    const bool keep = eng::dot(n, facing) >= 0.0f;
    std::vector<uint32_t>& out = m_.submeshes[sub];
    out.push_back(a);
    out.push_back(keep ? b : c);
    out.push_back(keep ? c : b);
  }
  // A flat triangle of its own, facing away from `inside`.
  void facet(size_t sub, const vec3& a, const vec3& b, const vec3& c, const vec3& inside) {
    const vec3 centre = (a + b + c) / 3.0f;
    tri(sub, vertex(a), vertex(b), vertex(c), centre - inside);
  }
  void quad(size_t sub, const vec3& a, const vec3& b, const vec3& c, const vec3& d,
            const vec3& facing) {
    const uint32_t i = vertex(a), j = vertex(b), k = vertex(c), l = vertex(d);
    tri(sub, i, j, k, facing);
    tri(sub, i, k, l, facing);
  }
  // An axis-aligned box; `faces` picks the sub-mesh of each face in the order -x, +x, -y, +y, -z,
  // +z (kNone leaves a face out, for one nobody sees).
  static constexpr size_t kNone = static_cast<size_t>(-1);
  void box(const vec3& lo, const vec3& hi, std::array<size_t, 6> faces) {
    const vec3 p[8] = {{lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z},
                       {lo.x, hi.y, lo.z}, {lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z},
                       {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}};
    const int corners[6][4] = {{0, 3, 7, 4}, {1, 5, 6, 2}, {0, 4, 5, 1},
                               {3, 2, 6, 7}, {0, 1, 2, 3}, {4, 7, 6, 5}};
    const vec3 facing[6] = {kLeft, kRight, kDown, kUp, kBack, kForward};
    for (int f = 0; f < 6; ++f)
      if (faces[static_cast<size_t>(f)] != kNone)
        quad(faces[static_cast<size_t>(f)], p[corners[f][0]], p[corners[f][1]], p[corners[f][2]],
             p[corners[f][3]], facing[f]);
  }
  void box(size_t sub, const vec3& lo, const vec3& hi) {
    box(lo, hi, {sub, sub, sub, sub, sub, sub});
  }
  // A box whose top edges are cut off at 45 degrees by `c`: the sides rise to hi.y - c, the
  // chamfers lean in by c, the top is the rest. The bottom is left open when `bottom` is false.
  void chamfered(const vec3& lo, const vec3& hi, float c, size_t top, size_t sides,
                 bool bottom = true) {
    const float y1 = hi.y - c;
    const vec3 b[4] = {
        {lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, lo.y, hi.z}, {lo.x, lo.y, hi.z}};
    const vec3 m[4] = {{lo.x, y1, lo.z}, {hi.x, y1, lo.z}, {hi.x, y1, hi.z}, {lo.x, y1, hi.z}};
    const vec3 t[4] = {{lo.x + c, hi.y, lo.z + c},
                       {hi.x - c, hi.y, lo.z + c},
                       {hi.x - c, hi.y, hi.z - c},
                       {lo.x + c, hi.y, hi.z - c}};
    const vec3 out[4] = {kBack, kRight, kForward, kLeft};
    for (int i = 0; i < 4; ++i) {
      const int j = (i + 1) % 4;
      quad(sides, b[i], b[j], m[j], m[i], out[i]);
      quad(top, m[i], m[j], t[j], t[i], out[i] + kUp);
    }
    quad(top, t[0], t[1], t[2], t[3], kUp);
    if (bottom) quad(sides, b[0], b[1], b[2], b[3], kDown);
  }
  // A surface of revolution about the y axis through the (radius, height) profile, smooth along
  // the rings. Its front is on the right of the profile's direction: out from the axis while the
  // profile rises, up while it comes in towards the axis, so a profile that goes up the outside
  // of a cup and back down its inside shows both.
  void lathe(size_t sub, const std::vector<vec2>& profile, int segments) {
    const uint32_t first = static_cast<uint32_t>(m_.vertices.size());
    for (const vec2& rh : profile)
      for (int s = 0; s < segments; ++s) {
        const float a = 2.0f * eng::pi * static_cast<float>(s) / static_cast<float>(segments);
        vertex({rh.x * std::cos(a), rh.y, rh.x * std::sin(a)});
      }
    const uint32_t seg = static_cast<uint32_t>(segments);
    for (uint32_t r = 0; r + 1 < profile.size(); ++r)
      for (uint32_t s = 0; s < seg; ++s) {
        const uint32_t a = first + r * seg + s, b = first + r * seg + (s + 1) % seg;
        const uint32_t c = a + seg, d = b + seg;
        const vec3 mid =
            (m_.vertices[a] + m_.vertices[b] + m_.vertices[c] + m_.vertices[d]) * 0.25f;
        const vec3 radial = eng::normalize_safe(vec3(mid.x, 0.0f, mid.z));
        const float dr = profile[r + 1].x - profile[r].x, dy = profile[r + 1].y - profile[r].y;
        const vec3 out = radial * dy - kUp * dr;
        tri(sub, a, b, d, out);
        tri(sub, a, d, c, out);
      }
  }
  // A round tube along the arc of `radius` about `centre` in the x-y plane, from angle a0 to a1
  // (radians, 0 pointing +x), `thickness` across.
  void arc_tube(size_t sub, const vec3& centre, float radius, float a0, float a1, float thickness,
                int steps = 12, int sides = 8) {
    const uint32_t first = static_cast<uint32_t>(m_.vertices.size());
    for (int i = 0; i <= steps; ++i) {
      const float a = a0 + (a1 - a0) * static_cast<float>(i) / static_cast<float>(steps);
      const vec3 dir(std::cos(a), std::sin(a), 0.0f);
      const vec3 at = centre + dir * radius;
      for (int s = 0; s < sides; ++s) {
        const float b = 2.0f * eng::pi * static_cast<float>(s) / static_cast<float>(sides);
        vertex(at + (dir * std::cos(b) + kForward * std::sin(b)) * thickness);
      }
    }
    const uint32_t n = static_cast<uint32_t>(sides);
    for (uint32_t i = 0; i < static_cast<uint32_t>(steps); ++i)
      for (uint32_t s = 0; s < n; ++s) {
        const uint32_t a = first + i * n + s, b = first + i * n + (s + 1) % n;
        const uint32_t c = a + n, d = b + n;
        const float ang =
            a0 + (a1 - a0) * (static_cast<float>(i) + 0.5f) / static_cast<float>(steps);
        const vec3 ring = centre + vec3(std::cos(ang), std::sin(ang), 0.0f) * radius;
        const vec3 mid =
            (m_.vertices[a] + m_.vertices[b] + m_.vertices[c] + m_.vertices[d]) * 0.25f;
        tri(sub, a, b, d, mid - ring);
        tri(sub, a, d, c, mid - ring);
      }
  }
  // A flat disc (a regular polygon) at height y facing `facing`.
  void disc(size_t sub, float y, float radius, int segments, const vec3& facing) {
    const uint32_t c = vertex({0.0f, y, 0.0f});
    const uint32_t first = static_cast<uint32_t>(m_.vertices.size());
    for (int s = 0; s < segments; ++s) {
      const float a = 2.0f * eng::pi * static_cast<float>(s) / static_cast<float>(segments);
      vertex({radius * std::cos(a), y, radius * std::sin(a)});
    }
    const uint32_t seg = static_cast<uint32_t>(segments);
    for (uint32_t s = 0; s < seg; ++s) tri(sub, c, first + s, first + (s + 1) % seg, facing);
  }
  // A checkerboard of cols x rows squares on the rectangle o + a·u + b·v (a in [0, lu], b in
  // [0, lv]), alternating between two sub-meshes, the square at the origin in `first`.
  void checker(const vec3& o, const vec3& u, float lu, const vec3& v, float lv, int cols, int rows,
               const vec3& facing, size_t first, size_t second) {
    const float du = lu / static_cast<float>(cols), dv = lv / static_cast<float>(rows);
    for (int i = 0; i < cols; ++i)
      for (int j = 0; j < rows; ++j) {
        const vec3 p = o + u * (du * static_cast<float>(i)) + v * (dv * static_cast<float>(j));
        quad((i + j) % 2 == 0 ? first : second, p, p + u * du, p + u * du + v * dv, p + v * dv,
             facing);
      }
  }

  // Moves everything built so far.
  void translate(const vec3& d) {
    for (vec3& v : m_.vertices) v += d;
  }

  Mesh finish() {
    m_.recalculate_normals();
    m_.recalculate_bounds();
    return std::move(m_);
  }

 private:
  Mesh m_;
  bool coloured_ = false;
  Color colour_ = Color::white();
};

// ---- At the line --------------------------------------------------------------------------

// The road is 7 wide; the arch stands just outside it.
constexpr float kRoadHalfWidth = 3.5f;

// Slots: 0 frame, 1 light squares, 2 dark squares of the banner on the beam.
Mesh arch() {
  Builder b("finish/arch");
  for (float side : {-1.0f, 1.0f}) {
    const float x = side * 3.95f;
    b.box(0, {x - 0.2f, 0.0f, -0.2f}, {x + 0.2f, 4.3f, 0.2f});
    b.chamfered({x - 0.34f, 0.0f, -0.34f}, {x + 0.34f, 0.3f, 0.34f}, 0.08f, 0, 0, false);
  }
  b.chamfered({-4.35f, 3.95f, -0.27f}, {4.35f, 4.75f, 0.27f}, 0.06f, 0, 0);
  // The banner on both faces of the beam: 16 by 2 squares.
  b.checker({-3.6f, 4.07f, -0.28f}, kRight, 7.2f, kUp, 0.56f, 16, 2, kBack, 1, 2);
  b.checker({-3.6f, 4.07f, 0.28f}, kRight, 7.2f, kUp, 0.56f, 16, 2, kForward, 2, 1);
  return b.finish();
}

// Slots: 0 light, 1 dark. A strip across the road, 1 deep, squares of 0.5.
Mesh line() {
  Builder b("finish/line");
  b.checker({-kRoadHalfWidth, 0.03f, -0.5f}, kRight, 2.0f * kRoadHalfWidth, kForward, 1.0f, 14, 2,
            kUp, 0, 1);
  return b.finish();
}

// Slots: 0 red squares, 1 gold squares, 2 rim. A raised plate across the road for a boss's end.
Mesh boss_plate() {
  Builder b("finish/boss_plate");
  const float top = 0.05f;
  b.checker({-3.3f, top, -1.4f}, kRight, 6.6f, kForward, 2.8f, 8, 4, kUp, 0, 1);
  // The rim round the squares, then a bevel out and down to the road, low enough to run over.
  const vec3 in[4] = {
      {-3.3f, top, -1.4f}, {3.3f, top, -1.4f}, {3.3f, top, 1.4f}, {-3.3f, top, 1.4f}};
  const vec3 rim[4] = {
      {-3.7f, top, -1.8f}, {3.7f, top, -1.8f}, {3.7f, top, 1.8f}, {-3.7f, top, 1.8f}};
  const vec3 foot[4] = {
      {-3.85f, 0.0f, -1.95f}, {3.85f, 0.0f, -1.95f}, {3.85f, 0.0f, 1.95f}, {-3.85f, 0.0f, 1.95f}};
  const vec3 out[4] = {kBack, kRight, kForward, kLeft};
  for (int i = 0; i < 4; ++i) {
    const int j = (i + 1) % 4;
    b.quad(2, rim[i], rim[j], in[j], in[i], kUp);
    b.quad(2, foot[i], foot[j], rim[j], rim[i], out[i] + kUp);
  }
  return b.finish();
}

// ---- The stairs -----------------------------------------------------------------------------

// A step's footprint. Its origin is the middle of its front bottom edge; the next step starts at
// the back of its top (0, kStepHeight, kStepDepth).
constexpr float kStepHalfWidth = 2.25f;
constexpr float kStepHeight = 0.25f;
constexpr float kStepDepth = 0.6f;

// The body of a step, drawn whatever its colour. Slots: 0 top, 1 sides.
Mesh step() {
  Builder b("finish/step");
  b.box({-kStepHalfWidth, 0.0f, 0.0f}, {kStepHalfWidth, kStepHeight, kStepDepth},
        {1, 1, 1, 0, 1, 1});
  return b.finish();
}

// The coloured face over a step's top and riser, inset from its ends. Slots: 0 the faces, 1 the
// edges.
Mesh step_face() {
  Builder b("finish/step_face");
  const float x = kStepHalfWidth - 0.1f;
  b.box({-x, kStepHeight, -0.02f}, {x, kStepHeight + 0.03f, kStepDepth - 0.02f},
        {1, 1, 1, 0, 1, 1});
  b.box({-x, 0.03f, -0.04f}, {x, kStepHeight + 0.03f, -0.02f}, {1, 1, 1, 1, 0, 1});
  return b.finish();
}

// The face of a multiplier step: thicker, over the whole width, with bevelled edges, so the head
// of each band stands out of the stairs. Slots as the face's.
Mesh step_multiplier() {
  Builder b("finish/step_multiplier");
  b.chamfered({-kStepHalfWidth - 0.04f, kStepHeight, -0.06f},
              {kStepHalfWidth + 0.04f, kStepHeight + 0.12f, kStepDepth - 0.02f}, 0.05f, 0, 1,
              false);
  b.box({-kStepHalfWidth - 0.04f, 0.0f, -0.1f}, {kStepHalfWidth + 0.04f, kStepHeight, -0.02f},
        {1, 1, 1, Builder::kNone, 0, Builder::kNone});
  // A raised plate in the middle of the riser.
  b.box({-1.2f, 0.05f, -0.13f}, {1.2f, kStepHeight - 0.03f, -0.1f},
        {1, 1, 1, 1, 0, Builder::kNone});
  return b.finish();
}

// A cut gem, about 0.8 across at scale 1: a table, crown facets (eight kites split in two), a
// narrow girdle and an eight-sided pavilion down to a point. One slot.
Mesh gem() {
  Builder b("finish/gem");
  constexpr int kSides = 8;
  const float table_y = 0.3f, girdle_top = 0.1f, girdle_bottom = 0.04f, culet_y = -0.45f;
  const float table_r = 0.22f, girdle_r = 0.4f;
  std::vector<vec3> table, girdle_hi, girdle_lo;
  for (int i = 0; i < kSides; ++i) {
    const float a = 2.0f * eng::pi * static_cast<float>(i) / kSides;
    const float h = a + eng::pi / kSides;
    table.push_back({table_r * std::cos(h), table_y, table_r * std::sin(h)});
    girdle_hi.push_back({girdle_r * std::cos(a), girdle_top, girdle_r * std::sin(a)});
    girdle_lo.push_back({girdle_r * std::cos(a), girdle_bottom, girdle_r * std::sin(a)});
  }
  const vec3 inside{0.0f, 0.05f, 0.0f};
  const vec3 culet{0.0f, culet_y, 0.0f};
  for (int i = 0; i < kSides; ++i) {
    const size_t j = static_cast<size_t>((i + 1) % kSides);
    const size_t k = static_cast<size_t>(i);
    const size_t prev = static_cast<size_t>((i + kSides - 1) % kSides);
    b.facet(0, girdle_hi[k], girdle_hi[j], table[k], inside);
    b.facet(0, table[prev], girdle_hi[k], table[k], inside);
    b.quad(0, girdle_lo[k], girdle_lo[j], girdle_hi[j], girdle_hi[k],
           (girdle_lo[k] + girdle_lo[j]) * 0.5f - vec3(0.0f, girdle_bottom, 0.0f));
    b.facet(0, girdle_lo[k], girdle_lo[j], culet, inside);
  }
  std::vector<vec3> top(table.begin(), table.end());
  for (int i = 1; i + 1 < kSides; ++i)
    b.facet(0, top[0], top[static_cast<size_t>(i)], top[static_cast<size_t>(i + 1)], {0, 0, 0});
  return b.finish();
}

// ---- The top of the stairs ------------------------------------------------------------------

// The landing the stairs end on; its top is at the origin's height and it reaches kPodiumDepth
// along +z. Slots: 0 top, 1 sides, 2 gold trim.
constexpr float kPodiumHalfWidth = 3.0f;
constexpr float kPodiumDepth = 5.0f;
Mesh podium() {
  Builder b("finish/podium");
  b.box({-kPodiumHalfWidth, -1.2f, 0.0f}, {kPodiumHalfWidth, 0.0f, kPodiumDepth},
        {1, 1, 1, 0, 1, 1});
  // A gold band round the sides, a little under the top.
  const float o = 0.03f, hw = kPodiumHalfWidth + o;
  b.box({-hw, -0.34f, -o}, {hw, -0.2f, kPodiumDepth + o}, {2, 2, Builder::kNone, 2, 2, 2});
  return b.finish();
}

// The round platform in the podium that lifts the winner: a disc on a column that stays inside
// the podium until the platform rises. Slots: 0 top, 1 rim.
Mesh elevator() {
  Builder b("finish/elevator");
  constexpr int kSegments = 32;
  b.disc(0, 0.06f, 1.1f, kSegments, kUp);
  b.lathe(1, {{1.1f, -1.15f}, {1.1f, 0.06f}}, kSegments);
  b.lathe(1, {{0.85f, 0.061f}, {0.8f, 0.061f}}, kSegments);
  return b.finish();
}

// A cup with two handles on a stem and a square plinth, 0.8 tall at scale 1. Its origin is 0.25
// above the plinth's bottom: the winner holds it up with the origin 0.25 over the hands, so the
// hands are under the plinth. Slots: 0 gold, 1 the plinth.
Mesh trophy() {
  Builder b("finish/trophy");
  b.chamfered({-0.2f, 0.0f, -0.2f}, {0.2f, 0.09f, 0.2f}, 0.015f, 1, 1);
  b.chamfered({-0.14f, 0.09f, -0.14f}, {0.14f, 0.14f, 0.14f}, 0.015f, 0, 0, false);
  constexpr int kSegments = 24;
  b.lathe(0,
          {{0.05f, 0.14f},
           {0.045f, 0.24f},
           {0.085f, 0.27f},
           {0.085f, 0.29f},
           {0.045f, 0.32f},
           {0.05f, 0.36f}},
          kSegments);
  // The bowl: outside up to the lip, over the lip, and the inside down to its floor.
  b.lathe(0,
          {{0.05f, 0.36f},
           {0.14f, 0.4f},
           {0.21f, 0.48f},
           {0.25f, 0.6f},
           {0.265f, 0.72f},
           {0.27f, 0.745f}},
          kSegments);
  b.lathe(0, {{0.27f, 0.745f}, {0.24f, 0.745f}}, kSegments);
  b.lathe(0, {{0.24f, 0.745f}, {0.23f, 0.62f}, {0.19f, 0.5f}, {0.1f, 0.44f}, {0.0f, 0.43f}},
          kSegments);
  for (float side : {-1.0f, 1.0f}) {
    const float a0 = side > 0.0f ? -0.5f * eng::pi : 0.5f * eng::pi;
    const float a1 = side > 0.0f ? 0.5f * eng::pi : 1.5f * eng::pi;
    b.arc_tube(0, {side * 0.24f, 0.59f, 0.0f}, 0.1f, a0, a1, 0.022f);
  }
  b.translate({0.0f, -0.25f, 0.0f});
  return b.finish();
}

// A column of light round the trophy that fades out upwards, seen from inside and out, on a soft
// bright floor. One slot (a see-through unlit material); the fade is in the vertex alpha.
Mesh trophy_glow() {
  Builder b("finish/trophy_glow");
  constexpr int kSegments = 28;
  const float radius = 0.85f, height = 2.6f;
  const int rows = 4;
  const uint32_t first = 0;
  for (int r = 0; r <= rows; ++r) {
    const float t = static_cast<float>(r) / static_cast<float>(rows);
    b.colour({1.0f, 1.0f, 1.0f, (1.0f - t) * (1.0f - t)});
    for (int s = 0; s < kSegments; ++s) {
      const float a = 2.0f * eng::pi * static_cast<float>(s) / static_cast<float>(kSegments);
      b.vertex({radius * std::cos(a), height * t, radius * std::sin(a)});
    }
  }
  const uint32_t seg = static_cast<uint32_t>(kSegments);
  for (uint32_t r = 0; r < static_cast<uint32_t>(rows); ++r)
    for (uint32_t s = 0; s < seg; ++s) {
      const uint32_t a = first + r * seg + s, c = first + r * seg + (s + 1) % seg;
      // Outward faces only; the material draws both sides.
      const vec3 out(std::cos(2.0f * eng::pi * (static_cast<float>(s) + 0.5f) / kSegments), 0.0f,
                     std::sin(2.0f * eng::pi * (static_cast<float>(s) + 0.5f) / kSegments));
      b.tri(0, a, c, c + seg, out);
      b.tri(0, a, c + seg, a + seg, out);
    }
  // The floor: bright in the middle, gone at the edge.
  b.colour({1.0f, 1.0f, 1.0f, 0.9f});
  const uint32_t centre = b.vertex({0.0f, 0.02f, 0.0f});
  b.colour({1.0f, 1.0f, 1.0f, 0.0f});
  const uint32_t ring = centre + 1;
  for (int s = 0; s < kSegments; ++s) {
    const float a = 2.0f * eng::pi * static_cast<float>(s) / static_cast<float>(kSegments);
    b.vertex({radius * 1.3f * std::cos(a), 0.02f, radius * 1.3f * std::sin(a)});
  }
  for (uint32_t s = 0; s < seg; ++s) b.tri(0, centre, ring + s, ring + (s + 1) % seg, kUp);
  return b.finish();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: finish_gen OUT_DIR\n");
    return 2;
  }
  const std::string out = argv[1];
  const Mesh meshes[] = {arch(), line(),   boss_plate(), step(),   step_face(),  step_multiplier(),
                         gem(),  podium(), elevator(),   trophy(), trophy_glow()};
  for (const Mesh& m : meshes) {
    const std::string path = fmt::format("{}/meshes/{}.mesh", out, m.name);
    std::string error;
    if (!eng::write_mesh_file(m, path, &error)) {
      std::fprintf(stderr, "finish_gen: %s\n", error.c_str());
      return 1;
    }
  }
  return 0;
}
