// The skins' accessories, made from numbers: meshes the skin files (content/skins) hang on the
// runner's accessory places. The build runs it into content/generated/meshes/skins/; everything
// is fixed tables and ordered output, so two runs write the same bytes.
//
// Usage: skin_gen <output dir>   writes <dir>/meshes/skins/{pirate_hat,pirate_sash}.mesh
//
// Each mesh is laid out in its place's space, in body units (the runner's 1.94-unit-tall body,
// +Z forward, +Y up) divided by the skeleton's scale of 1.2, since the places hang under the
// scaled skeleton. The surfaces are single sheets: the skin materials draw both of their sides.
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/math/math.h"
#include "engine/mesh/mesh.h"
#include "tools/generators/gen_io.h"
#include "tools/generators/mesh_builder.h"

namespace {

using eng::Mesh;
using eng::vec3;
using gen_mesh::Builder;

constexpr float rig_scale = 1.2f;
constexpr float two_pi = 2.0f * eng::pi;

// The point at angle a (0 forward, growing towards +X) and distance r from the vertical axis.
vec3 around(float a, float r, float y) { return {std::sin(a) * r, y, std::cos(a) * r}; }

// Piecewise linear through (t, value) points sorted by t.
float piecewise(const std::vector<std::pair<float, float>>& points, float t) {
  if (t <= points.front().first) return points.front().second;
  for (size_t i = 1; i < points.size(); ++i)
    if (t <= points[i].first) {
      const float f = (t - points[i - 1].first) / (points[i].first - points[i - 1].first);
      return eng::lerp(points[i - 1].second, points[i].second, f);
    }
  return points.back().second;
}

// A tube of radius r along a closed curve c(u), u in [0, 1].
void add_ring_tube(Builder& b, size_t sub, int nu, float r, const std::function<vec3(float)>& c) {
  b.grid(sub, nu, 8, true, [&](float u, float v) {
    const float du = 1.0f / static_cast<float>(nu * 4);
    const vec3 tangent = eng::normalize_safe(c(u + du) - c(u - du));
    const vec3 side = eng::normalize_safe(eng::cross(tangent, vec3(0, 1, 0)));
    const vec3 lift = eng::cross(side, tangent);
    const float a = two_pi * v;
    return c(u) + side * (r * std::cos(a)) + lift * (r * std::sin(a));
  });
}

// The captain's tricorne, worn on the top of the head (Head_Accessory sits at the crown of the
// head, whose centre is 0.17 below it). Sub-meshes: 0 the black felt (crown and brim), 1 the gold
// edge of the brim, 2 the red band round the crown.
Mesh pirate_hat() {
  Builder b("skins/pirate_hat");
  // The crown: a round-topped cylinder hugging the top of the head, a little longer than wide.
  const std::vector<std::pair<float, float>> crown_radius = {
      {0.0f, 0.188f}, {0.35f, 0.184f}, {0.6f, 0.172f}, {0.78f, 0.15f},
      {0.9f, 0.11f},  {0.97f, 0.06f},  {1.0f, 0.0f}};
  const std::vector<std::pair<float, float>> crown_height = {
      {0.0f, -0.095f}, {0.35f, -0.02f}, {0.6f, 0.04f}, {0.78f, 0.075f},
      {0.9f, 0.098f},  {0.97f, 0.108f}, {1.0f, 0.112f}};
  b.grid(0, 48, 24, true, [&](float u, float v) {
    const vec3 p = around(two_pi * u, piecewise(crown_radius, v), piecewise(crown_height, v));
    return vec3(p.x, p.y, p.z * 1.06f);
  });

  // The brim: a rounded triangle, one corner over the nose and two behind the ears, turned up
  // all round so that from behind it shows as a raised back edge.
  auto brim_radius = [](float a) {
    const float third = two_pi / 3.0f;
    const float in_side = std::fmod(a, third) - third * 0.5f;
    const float triangle = 0.5f * std::cos(third * 0.5f) / std::cos(in_side);
    return eng::lerp(triangle, 0.33f, 0.55f);
  };
  auto brim = [&](float u, float v) {
    const float a = two_pi * u;
    const float r = eng::lerp(0.17f, brim_radius(a), v);
    return around(a, r, -0.085f + 0.15f * v * v);
  };
  b.grid(0, 96, 10, true, brim);
  add_ring_tube(b, 1, 96, 0.014f, [&](float u) { return brim(u, 1.0f); });

  // The band, just above where the brim leaves the crown.
  b.grid(2, 48, 2, true, [](float u, float v) {
    const vec3 p = around(two_pi * u, 0.192f, eng::lerp(-0.075f, -0.03f, v));
    return vec3(p.x, p.y, p.z * 1.06f);
  });
  b.scale_down(rig_scale);
  return b.finish();
}

// A red sash round the waist, knotted behind on the left with two tails hanging from the knot,
// and a gold buckle in front. Waist_Accessory sits on the front of the waist, 0.144 ahead of the
// body's axis. Sub-meshes: 0 the red cloth, 1 the gold buckle.
Mesh pirate_sash() {
  Builder b("skins/pirate_sash");
  const vec3 axis{0.0f, 0.0f, -0.144f};
  auto band = [&](float a, float y, float out) {
    return axis + vec3(std::sin(a) * (0.19f + out), y, std::cos(a) * (0.152f + out));
  };
  b.grid(0, 64, 3, true, [&](float u, float v) {
    // A little fuller at mid-height, as cloth wrapped over a belly.
    const float bulge = 0.008f * std::sin(eng::pi * v);
    return band(two_pi * u, eng::lerp(-0.045f, 0.045f, v), bulge);
  });
  // The tails: flat ribbons from the knot, down and a little outwards.
  const float knot = eng::pi * 1.22f;
  for (const std::pair<float, float>& tail : {std::pair{-0.35f, 0.24f}, std::pair{0.2f, 0.2f}}) {
    // Named copies: the ribbon's lambda below may not capture structured bindings in C++20.
    const float spread = tail.first, length = tail.second;
    const vec3 start = band(knot, -0.01f, 0.012f);
    const vec3 outwards = eng::normalize_safe(vec3(std::sin(knot), 0.0f, std::cos(knot)));
    const vec3 across = eng::normalize_safe(eng::cross(vec3(0, 1, 0), outwards));
    const vec3 hang = eng::normalize_safe(vec3(0, -1, 0) + outwards * 0.25f + across * spread);
    b.grid(0, 2, 6, false, [&](float u, float v) {
      const float width = eng::lerp(0.06f, 0.045f, v);
      return start + hang * (length * v) + across * (width * (u - 0.5f)) +
             outwards * (0.02f * std::sin(eng::pi * v));
    });
  }
  // The buckle: a gold plate standing just proud of the band, slightly curved with it.
  b.grid(1, 6, 2, false, [&](float u, float v) {
    const float a = eng::lerp(-0.2f, 0.2f, u);
    return band(a, eng::lerp(-0.036f, 0.036f, v), 0.018f);
  });
  b.scale_down(rig_scale);
  return b.finish();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: skin_gen <output dir>\n");
    return 2;
  }
  return gen_io::write_meshes("skin_gen", argv[1], {pirate_hat(), pirate_sash()}) ? 0 : 1;
}
