// Mesh building shared by the content generators: vertices, triangles wound to face a given way,
// and the shapes the props are made of (quads, boxes, chamfered boxes, bars, lathed surfaces,
// tubes, discs, checkerboards, grids over a parametric surface), into numbered sub-meshes.
//
// Flat faces get vertices of their own, so normals stay hard at their edges; round sides and
// lathed surfaces share their rings and come out smooth. Everything is in the order it is built,
// so the same calls always give the same mesh.
#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/math/math.h"
#include "engine/mesh/mesh.h"

namespace gen_mesh {

using eng::Color;
using eng::Mesh;
using eng::vec2;
using eng::vec3;

inline constexpr vec3 kUp{0, 1, 0};
inline constexpr vec3 kDown{0, -1, 0};
inline constexpr vec3 kRight{1, 0, 0};
inline constexpr vec3 kLeft{-1, 0, 0};
inline constexpr vec3 kForward{0, 0, 1};
inline constexpr vec3 kBack{0, 0, -1};

class Builder {
 public:
  explicit Builder(std::string name) : m_(std::move(name)) {}

  uint32_t vertex(const vec3& p) {
    m_.vertices.push_back(p);
    if (coloured_) m_.colors.push_back(colour_);
    return static_cast<uint32_t>(m_.vertices.size() - 1);
  }
  // From here on every vertex carries this colour (a glow's fading alpha); the vertices before
  // it are white. A mesh that never sets one has no colours.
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
  // A flat polygon that is star-shaped around `centre` (convex ones are around any inside point).
  void fan(size_t sub, const vec3& centre, const std::vector<vec3>& ring, const vec3& facing) {
    const uint32_t c = vertex(centre);
    const uint32_t first = vertex(ring[0]);
    for (size_t i = 1; i < ring.size(); ++i) vertex(ring[i]);
    for (size_t i = 0; i < ring.size(); ++i)
      tri(sub, c, first + static_cast<uint32_t>(i),
          first + static_cast<uint32_t>((i + 1) % ring.size()), facing);
  }
  void polygon(size_t sub, const std::vector<vec3>& pts, const vec3& facing) {
    vec3 c(0.0f);
    for (const vec3& p : pts) c += p;
    fan(sub, c / static_cast<float>(pts.size()), pts, facing);
  }
  void quad(size_t sub, const vec3& a, const vec3& b, const vec3& c, const vec3& d,
            const vec3& facing) {
    const uint32_t i = vertex(a), j = vertex(b), k = vertex(c), l = vertex(d);
    tri(sub, i, j, k, facing);
    tri(sub, i, k, l, facing);
  }
  // An axis-aligned box; `faces` picks the sub-mesh of each face in the order -x, +x, -y, +y, -z,
  // +z (kNone leaves a face out, for one nobody sees or one drawn otherwise).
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
  // A round bar from `base` along the unit `axis`, smooth sided, with flat caps (in `cap_sub`,
  // or `sub` when that is kNone).
  void cylinder(size_t sub, const vec3& base, const vec3& axis, float radius, float length,
                int segments = 20, size_t cap_sub = kNone) {
    if (cap_sub == kNone) cap_sub = sub;
    const vec3 side = eng::normalize_safe(std::abs(axis.y) < 0.9f ? eng::cross(axis, kUp)
                                                                  : eng::cross(axis, kRight));
    const vec3 other = eng::cross(axis, side);
    std::vector<vec3> lo, hi;
    for (int i = 0; i < segments; ++i) {
      const float a = 2.0f * eng::pi * static_cast<float>(i) / static_cast<float>(segments);
      const vec3 r = side * (radius * std::cos(a)) + other * (radius * std::sin(a));
      lo.push_back(base + r);
      hi.push_back(base + axis * length + r);
    }
    const uint32_t first = static_cast<uint32_t>(m_.vertices.size());
    for (int i = 0; i < segments; ++i) {
      vertex(lo[static_cast<size_t>(i)]);
      vertex(hi[static_cast<size_t>(i)]);
    }
    for (int i = 0; i < segments; ++i) {
      const uint32_t a = first + 2 * static_cast<uint32_t>(i), b = a + 1;
      const uint32_t c = first + 2 * static_cast<uint32_t>((i + 1) % segments), d = c + 1;
      const vec3 out =
          (lo[static_cast<size_t>(i)] + lo[static_cast<size_t>((i + 1) % segments)]) * 0.5f - base;
      tri(sub, a, c, d, out);
      tri(sub, a, d, b, out);
    }
    fan(cap_sub, base, lo, -axis);
    fan(cap_sub, base + axis * length, hi, axis);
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
  // A surface over (u, v) in [0, 1] x [0, 1], nu by nv quads, each wound (a, c, b), (a, d, c)
  // from its corner at the lower u and v. With wrap_u the u = 1 column is the u = 0 one (a closed
  // ring). Each surface has vertices of its own, so edges between surfaces stay sharp.
  void grid(size_t sub, int nu, int nv, bool wrap_u,
            const std::function<vec3(float u, float v)>& at) {
    const int columns = wrap_u ? nu : nu + 1;
    const auto first = static_cast<uint32_t>(m_.vertices.size());
    for (int j = 0; j <= nv; ++j)
      for (int i = 0; i < columns; ++i)
        vertex(at(static_cast<float>(i) / static_cast<float>(nu),
                  static_cast<float>(j) / static_cast<float>(nv)));
    auto index = [&](int i, int j) {
      return first + static_cast<uint32_t>(j * columns + (wrap_u ? i % nu : i));
    };
    if (m_.submeshes.size() <= sub) m_.submeshes.resize(sub + 1);
    std::vector<uint32_t>& out = m_.submeshes[sub];
    for (int j = 0; j < nv; ++j)
      for (int i = 0; i < nu; ++i) {
        const uint32_t a = index(i, j), b = index(i + 1, j), c = index(i + 1, j + 1),
                       d = index(i, j + 1);
        out.insert(out.end(), {a, c, b, a, d, c});
      }
  }

  // Moves everything built so far.
  void translate(const vec3& d) {
    for (vec3& v : m_.vertices) v += d;
  }
  // Divides everything built so far by `divisor`, about the origin (a mesh laid out in body
  // units that hangs under a scaled skeleton).
  void scale_down(float divisor) {
    for (vec3& v : m_.vertices) v /= divisor;
  }

  // Ends the building: the mesh, with its normals and bounds.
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

}  // namespace gen_mesh
