// The skins' accessories and the runners' faces, made from numbers: meshes the skin files
// (content/skins) hang on the runner's accessory places, and the face atlas every runner's face
// projector shows. The build runs it into content/generated/; everything is fixed tables and
// ordered output, so two runs write the same bytes.
//
// Usage: skin_gen <output dir>   writes <dir>/meshes/skins/<accessory>.mesh for every accessory
//                                and <dir>/textures/faces/runner.png
//
// A rigid accessory is laid out in its place's space, in body units (the runner's 1.94-unit-tall
// body, +Z forward, +Y up) divided by the skeleton's scale of 1.2, since the places hang under the
// scaled skeleton. A cape bends with the back: it is skinned to the spine's bones and laid out in
// body space, like the runner's own skinned meshes. The surfaces are single sheets: the skin
// materials draw both of their sides.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/math/math.h"
#include "engine/mesh/mesh.h"
#include "engine/render/gl_context.h"
#include "tools/generators/gen_io.h"
#include "tools/generators/mesh_builder.h"

namespace {

using eng::Mesh;
using eng::vec2;
using eng::vec3;
using gen_mesh::Builder;

constexpr float rig_scale = 1.2f;
constexpr float two_pi = 2.0f * eng::pi;

// ---- The runner's shape, as runner_gen makes it -------------------------------------------

// Head_Accessory sits at the crown of the head (body y 1.935); the head is an ellipsoid centred
// 0.17 below it and a little forward, with these radii.
constexpr vec3 head_centre{0.0f, -0.17f, 0.012f};
constexpr vec3 head_radii{0.172f, 0.17f, 0.162f};
// Where the spine's bones rest, body space (runner_gen's tree), for the cape's skinning.
struct Bone {
  const char* name;
  float y;
};
constexpr std::array<Bone, 4> spine_bones = {
    {{"spine", 0.95f}, {"spine.001", 1.08f}, {"spine.002", 1.22f}, {"spine.004", 1.38f}}};
// The back of the torso (distance behind the body's axis) by height, for the cape.
constexpr std::array<std::pair<float, float>, 7> torso_back = {{{0.92f, 0.145f},
                                                                {1.00f, 0.142f},
                                                                {1.10f, 0.128f},
                                                                {1.22f, 0.128f},
                                                                {1.34f, 0.140f},
                                                                {1.44f, 0.136f},
                                                                {1.50f, 0.118f}}};
// The front of the neck and chest by height, for the neckerchief.
constexpr std::array<std::pair<float, float>, 5> torso_front = {
    {{1.34f, 0.160f}, {1.44f, 0.148f}, {1.50f, 0.118f}, {1.55f, 0.084f}, {1.59f, 0.068f}}};
// Chest_Accessory's place, body space.
constexpr vec3 chest_place{0.0f, 1.40f, 0.155f};

template <size_t N>
float table(const std::array<std::pair<float, float>, N>& points, float t) {
  if (t <= points.front().first) return points.front().second;
  for (size_t i = 1; i < N; ++i)
    if (t <= points[i].first) {
      const float f = (t - points[i - 1].first) / (points[i].first - points[i - 1].first);
      return eng::lerp(points[i - 1].second, points[i].second, f);
    }
  return points.back().second;
}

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

// The point at angle a (0 forward, growing towards +X) and distance r from the vertical axis.
vec3 around(float a, float r, float y) { return {std::sin(a) * r, y, std::cos(a) * r}; }

// A point on the head's surface (in Head_Accessory space) at angle a round the vertical axis and
// height y, pushed `out` further along the horizontal.
vec3 on_head(float a, float y, float out) {
  const float h = (y - head_centre.y) / head_radii.y;
  const float k = std::sqrt(std::max(0.0f, 1.0f - h * h));
  return {std::sin(a) * (head_radii.x * k + out), y,
          head_centre.z + std::cos(a) * (head_radii.z * k + out)};
}

// A point of a shell `out` beyond the head at latitude phi (0 the equator, pi/2 the top).
vec3 over_head(float a, float phi, float out) {
  return {std::sin(a) * (head_radii.x + out) * std::cos(phi),
          head_centre.y + (head_radii.y + out) * std::sin(phi),
          head_centre.z + std::cos(a) * (head_radii.z + out) * std::cos(phi)};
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

// A tube along an open curve c(t), t in [0, 1], its radius r(t) (0 closes an end to a point).
void add_tube(Builder& b, size_t sub, int nt, const std::function<vec3(float)>& c,
              const std::function<float(float)>& r) {
  b.grid(sub, 10, nt, true, [&](float u, float t) {
    const float dt = 0.01f;
    const vec3 tangent = eng::normalize_safe(c(std::min(1.0f, t + dt)) - c(std::max(0.0f, t - dt)));
    const vec3 ref = std::abs(tangent.y) < 0.9f ? vec3(0, 1, 0) : vec3(1, 0, 0);
    const vec3 side = eng::normalize_safe(eng::cross(tangent, ref));
    const vec3 lift = eng::cross(side, tangent);
    const float a = two_pi * u;
    return c(t) + (side * std::cos(a) + lift * std::sin(a)) * r(t);
  });
}

// A small ball (a lathed circle).
void add_ball(Builder& b, size_t sub, const vec3& centre, float r) {
  b.grid(sub, 12, 8, true, [&](float u, float v) {
    const float phi = eng::pi * (v - 0.5f);
    return centre + around(two_pi * u, r * std::cos(phi), r * std::sin(phi));
  });
}

// ---- The pirate captain -------------------------------------------------------------------

// The captain's tricorne, worn on the top of the head. Sub-meshes: 0 the black felt (crown and
// brim), 1 the gold edge of the brim, 2 the red band round the crown.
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

// ---- Hats and headwear ----------------------------------------------------------------------

// A cowboy's hat: a tall creased crown and a wide brim rolled up at the sides. Sub-meshes: 0 the
// felt, 1 the leather band.
Mesh cowboy_hat() {
  Builder b("skins/cowboy_hat");
  const float base = -0.075f, top = 0.115f;
  // The crown narrows a little towards its top, which dips along the middle (the crease).
  auto crown = [&](float a, float v) {
    const float r = eng::lerp(0.152f, 0.135f, v * v);
    const vec3 p = around(a, r, eng::lerp(base, top, v));
    return vec3(p.x, p.y, p.z * 1.08f);
  };
  b.grid(0, 48, 12, true, [&](float u, float v) { return crown(two_pi * u, v); });
  b.grid(0, 48, 8, true, [&](float u, float t) {
    const float a = two_pi * u;
    const vec3 rim = crown(a, 1.0f);
    const float crease =
        0.04f * (1.0f - t) * std::pow(std::abs(std::cos(a)), 0.7f) + 0.02f * (1.0f - t * t);
    return vec3(rim.x * (1.0f - t), top - crease * t * 1.6f + 0.01f * t, rim.z * (1.0f - t));
  });
  // The brim: flat over the brow and the neck, rolled up over the ears.
  auto brim = [&](float a, float t) {
    const float r = eng::lerp(0.15f, 0.36f, t);
    const float side = std::pow(std::abs(std::sin(a)), 1.5f);
    const float y = base + 0.11f * t * t * side - 0.018f * t * (1.0f - side);
    const vec3 p = around(a, r, y);
    return vec3(p.x, p.y, p.z * 1.08f);
  };
  b.grid(0, 96, 8, true, [&](float u, float t) { return brim(two_pi * u, t); });
  add_ring_tube(b, 0, 96, 0.01f, [&](float u) { return brim(two_pi * u, 1.0f); });
  // The band round the foot of the crown.
  b.grid(1, 48, 2, true, [&](float u, float v) {
    const vec3 p = around(two_pi * u, 0.156f, eng::lerp(base + 0.004f, base + 0.04f, v));
    return vec3(p.x, p.y, p.z * 1.08f);
  });
  b.scale_down(rig_scale);
  return b.finish();
}

// A horned helmet: a steel cap over the top of the head, a gold band round its rim and a ridge
// over the top, and two curved horns. Sub-meshes: 0 steel, 1 horn, 2 gold.
Mesh viking_helmet() {
  Builder b("skins/viking_helmet");
  const float rim = 0.5f;  // the rim's latitude, radians above the head's equator
  b.grid(0, 48, 12, true, [&](float u, float v) {
    return over_head(two_pi * u, eng::lerp(rim, eng::pi * 0.5f, v), 0.018f);
  });
  add_ring_tube(b, 2, 64, 0.014f, [&](float u) { return over_head(two_pi * u, rim, 0.02f); });
  // The ridge from the brow over the top to the neck.
  b.grid(2, 4, 16, false, [&](float u, float v) {
    const float phi = eng::lerp(rim, eng::pi - rim, v);
    const float a = phi <= eng::pi * 0.5f ? 0.0f : eng::pi;
    const float along = phi <= eng::pi * 0.5f ? phi : eng::pi - phi;
    const vec3 p = over_head(a, along, 0.024f);
    return p + vec3(eng::lerp(-0.018f, 0.018f, u), 0.0f, 0.0f);
  });
  // The horns: out of the sides, curving up and a little forward, tapering to a point.
  for (float side : {-1.0f, 1.0f}) {
    const vec3 root = over_head(side * eng::pi * 0.5f, rim + 0.2f, 0.0f);
    add_tube(
        b, 1, 12,
        [=](float t) {
          return root + vec3(side * (0.02f + 0.13f * t), 0.03f * t + 0.16f * t * t, 0.05f * t);
        },
        [](float t) { return eng::lerp(0.042f, 0.004f, t); });
  }
  b.scale_down(rig_scale);
  return b.finish();
}

// A king's crown: a gold band with eight points, a ball on every point and red stones round the
// band. Sub-meshes: 0 gold, 1 the stones.
Mesh crown() {
  Builder b("skins/crown");
  const float base = -0.06f, band = 0.012f, points = 0.105f;
  auto edge = [&](float a) {
    const float k = std::fmod(a / (two_pi / 8.0f), 1.0f);
    return band + points * (1.0f - std::abs(k * 2.0f - 1.0f));
  };
  auto ring = [base](float a, float y) {
    const vec3 p = around(a, 0.14f + 0.014f * (y - base) / 0.15f, y);
    return vec3(p.x, p.y, p.z * 0.95f + head_centre.z);
  };
  b.grid(0, 64, 4, true, [&](float u, float v) {
    const float a = two_pi * (u + 1.0f / 16.0f);
    return ring(a, eng::lerp(base, edge(two_pi * u), v));
  });
  add_ring_tube(b, 0, 64, 0.009f, [&](float u) { return ring(two_pi * u, base); });
  auto proud = [](vec3 p, float k) {
    return vec3(p.x * k, p.y, (p.z - head_centre.z) * k + head_centre.z);
  };
  for (int i = 0; i < 8; ++i) {
    // The points stand at every eighth of the way round, one over the brow.
    const float a = two_pi * static_cast<float>(i + 1) / 8.0f;
    add_ball(b, 0, ring(a, band + points + 0.008f), 0.014f);
    add_ball(b, 1, proud(ring(a - two_pi / 16.0f, base + 0.032f), 1.05f), 0.012f);
  }
  b.scale_down(rig_scale);
  return b.finish();
}

// A ninja's headband round the brow, knotted at the back with two tails flying behind. Sub-mesh
// 0 the cloth.
Mesh ninja_headband() {
  Builder b("skins/ninja_headband");
  b.grid(0, 64, 2, true,
         [](float u, float v) { return on_head(two_pi * u, eng::lerp(-0.1f, -0.06f, v), 0.01f); });
  const vec3 knot = on_head(eng::pi, -0.08f, 0.02f);
  add_ball(b, 0, knot, 0.022f);
  for (const auto& [spread, droop] : {std::pair{-0.05f, 0.12f}, std::pair{0.05f, 0.2f}}) {
    b.grid(0, 2, 10, false, [&, s = spread, d = droop](float u, float v) {
      const float wave = 0.015f * std::sin(v * 7.0f + s * 30.0f);
      return knot + vec3(s * v * 2.0f + wave, -d * v * v - 0.02f * v, -0.26f * v) +
             vec3(0.0f, eng::lerp(-0.018f, 0.018f, u), 0.0f);
    });
  }
  b.scale_down(rig_scale);
  return b.finish();
}

// A cap: a soft crown over the top of the head and a stiff brim over the eyes, with a button on
// top. Sub-meshes: 0 the cloth, 1 the brim.
Mesh cap() {
  Builder b("skins/cap");
  const float rim = 0.62f;
  b.grid(0, 48, 10, true, [&](float u, float v) {
    return over_head(two_pi * u, eng::lerp(rim, eng::pi * 0.5f, v), 0.012f);
  });
  add_ball(b, 0, over_head(0.0f, eng::pi * 0.5f, 0.014f), 0.014f);
  // The brim leaves the front of the rim and reaches forward, bent down a little at its sides.
  b.grid(1, 24, 4, false, [&](float u, float t) {
    const float a = eng::lerp(-1.15f, 1.15f, u);
    const vec3 start = over_head(a, rim, 0.012f);
    const float reach = 0.14f * std::cos(a * 0.8f) * t;
    return start +
           vec3(std::sin(a) * reach * 0.5f, -0.03f * t - 0.02f * t * std::abs(std::sin(a)), reach);
  });
  b.scale_down(rig_scale);
  return b.finish();
}

// A chef's toque: a band round the head and a tall pleated puff above it. Sub-mesh 0 the linen.
Mesh chef_hat() {
  Builder b("skins/chef_hat");
  const float base = -0.088f;
  b.grid(0, 48, 2, true, [&](float u, float v) {
    const vec3 p = around(two_pi * u, 0.163f, eng::lerp(base, base + 0.08f, v));
    return vec3(p.x, p.y, p.z * 0.95f + head_centre.z);
  });
  const std::vector<std::pair<float, float>> radius = {
      {0.0f, 0.163f}, {0.2f, 0.195f}, {0.5f, 0.215f}, {0.75f, 0.205f}, {0.9f, 0.16f}, {1.0f, 0.0f}};
  const std::vector<std::pair<float, float>> height = {
      {0.0f, 0.015f}, {0.2f, 0.06f}, {0.5f, 0.15f}, {0.75f, 0.22f}, {0.9f, 0.25f}, {1.0f, 0.265f}};
  b.grid(0, 72, 16, true, [&](float u, float v) {
    const float a = two_pi * u;
    const float pleat = 1.0f + 0.05f * std::cos(a * 12.0f) * std::sin(eng::pi * std::min(v, 0.9f));
    const vec3 p = around(a, piecewise(radius, v) * pleat, base + 0.08f + piecewise(height, v));
    return vec3(p.x, p.y, p.z * 0.95f + head_centre.z);
  });
  b.scale_down(rig_scale);
  return b.finish();
}

// ---- Glasses and masks ----------------------------------------------------------------------

// Eye height in Head_Accessory space (body y 1.80), where the faces draw their eyes.
constexpr float eye_y = -0.135f;
constexpr float eye_x = 0.062f;

// Sunglasses: two dark lenses in a black frame with a bridge and arms back to the ears.
// Sub-meshes: 0 the frame, 1 the lenses.
Mesh sunglasses() {
  Builder b("skins/sunglasses");
  // The lenses sit just in front of the face, following its curve.
  auto lens_z = [](float x) {
    const float k = std::sqrt(std::max(0.0f, 1.0f - (x / 0.2f) * (x / 0.2f)));
    return head_centre.z + head_radii.z * k + 0.026f;
  };
  auto outline = [&](float side, float a) {
    // A rounded rectangle, wider than high.
    const float c = std::cos(a), s = std::sin(a);
    const float r =
        1.0f / std::pow(std::pow(std::abs(c), 4.0f) + std::pow(std::abs(s), 4.0f), 0.25f);
    const float x = side * eye_x + c * r * 0.046f;
    return vec3(x, eye_y + s * r * 0.028f, lens_z(x));
  };
  for (float side : {-1.0f, 1.0f}) {
    b.grid(1, 32, 4, true, [&](float u, float v) {
      const vec3 rim = outline(side, two_pi * u);
      const vec3 centre(side * eye_x, eye_y, lens_z(side * eye_x));
      const vec3 p = centre + (rim - centre) * v;
      return vec3(p.x, p.y, lens_z(p.x));
    });
    add_ring_tube(b, 0, 32, 0.006f, [&](float u) { return outline(side, two_pi * u); });
    // The arm, from the lens's outer edge back along the side of the head to the ear.
    const vec3 hinge = outline(side, side > 0 ? 0.0f : eng::pi);
    const vec3 ear = on_head(side * eng::pi * 0.5f, eye_y + 0.005f, 0.008f) + vec3(0, 0, -0.04f);
    add_tube(
        b, 0, 6,
        [=](float t) {
          return eng::lerp(hinge, ear, t) + vec3(side * 0.012f * std::sin(eng::pi * t), 0, 0);
        },
        [](float) { return 0.006f; });
  }
  add_tube(
      b, 0, 6,
      [&](float t) {
        const float x = eng::lerp(-eye_x + 0.046f, eye_x - 0.046f, t);
        return vec3(x, eye_y + 0.012f + 0.006f * std::sin(eng::pi * t), lens_z(x) + 0.004f);
      },
      [](float) { return 0.005f; });
  b.scale_down(rig_scale);
  return b.finish();
}

// A hero's mask: a band round the head at the eyes, tied at the back. Sub-mesh 0 the cloth. The
// face's eyes show in front of it.
Mesh eye_mask() {
  Builder b("skins/eye_mask");
  b.grid(0, 64, 3, true, [](float u, float v) {
    const float a = two_pi * u;
    // Deeper over the eyes than at the sides and the back.
    const float depth = eng::lerp(0.018f, 0.034f, std::pow(std::max(0.0f, std::cos(a)), 2.0f));
    return on_head(a, eye_y + eng::lerp(-depth, depth, v), 0.005f);
  });
  const vec3 knot = on_head(eng::pi, eye_y, 0.012f);
  for (float side : {-1.0f, 1.0f})
    b.grid(0, 2, 6, false, [&](float u, float v) {
      return knot + vec3(side * 0.05f * v, -0.1f * v, -0.05f * v) +
             vec3(0.0f, eng::lerp(-0.012f, 0.012f, u), 0.0f);
    });
  b.scale_down(rig_scale);
  return b.finish();
}

// ---- Round the neck -------------------------------------------------------------------------

// A neckerchief: a band round the neck and a cloth triangle over the top of the chest, in
// Chest_Accessory's space. Sub-mesh 0 the cloth.
Mesh neckerchief() {
  Builder b("skins/neckerchief");
  const float neck_y = 1.555f;
  b.grid(0, 48, 2, true, [&](float u, float v) {
    const vec3 p = around(two_pi * u, 1.0f, 0.0f);
    return vec3(p.x * 0.104f, eng::lerp(neck_y - 0.022f, neck_y + 0.018f, v),
                p.z * 0.098f + 0.004f);
  });
  b.grid(0, 12, 10, false, [&](float u, float v) {
    const float y = eng::lerp(neck_y - 0.01f, 1.39f, v);
    const float half = 0.115f * (1.0f - v) + 0.004f;
    const float x = eng::lerp(-half, half, u);
    const float z = table(torso_front, y) + 0.014f - 2.0f * x * x;
    return vec3(x, y, z);
  });
  b.translate(-chest_place);
  b.scale_down(rig_scale);
  return b.finish();
}

// ---- The cape -------------------------------------------------------------------------------

// A cape from the shoulders down the back, flaring a little towards its hem, with a trim along
// the hem and the sides; skinned to the spine so it bends with the back. Body space. Sub-meshes:
// 0 the cloth, 1 the trim.
Mesh cape() {
  Builder b("skins/cape");
  const float top = 1.5f, hem = 0.9f;
  auto at = [&](float u, float v) {
    const float y = eng::lerp(top, hem, v);
    const float half = 0.19f + 0.1f * v;
    const float x = eng::lerp(-half, half, u);
    const float edge = (x / half) * (x / half);
    const float z =
        -(table(torso_back, y) + 0.03f + 0.07f * v * v) + 0.08f * edge * (1.0f - 0.5f * v);
    return vec3(x, y, z);
  };
  b.grid(0, 16, 16, false, at);
  // The trim: a band along the hem and up both sides, just behind the cloth.
  const float w = 0.035f;
  b.grid(1, 16, 1, false, [&](float u, float v) {
    return at(u, 1.0f - w * (1.0f - v)) + vec3(0.0f, 0.0f, -0.003f);
  });
  for (float side : {0.0f, 1.0f})
    b.grid(1, 1, 16, false, [&](float u, float v) {
      const float along = side == 0.0f ? u * w / 0.4f : 1.0f - (1.0f - u) * w / 0.4f;
      return at(along, v) + vec3(0.0f, 0.0f, -0.003f);
    });
  Mesh m = b.finish();

  // Each vertex follows the spine bones nearest its height, blended between neighbours.
  m.bone_weights.resize(m.vertices.size());
  for (size_t i = 0; i < m.vertices.size(); ++i) {
    const float y = m.vertices[i].y;
    eng::BoneWeight weight;
    size_t lower = 0;
    while (lower + 1 < spine_bones.size() && spine_bones[lower + 1].y <= y) ++lower;
    const size_t upper = std::min(lower + 1, spine_bones.size() - 1);
    const float span = spine_bones[upper].y - spine_bones[lower].y;
    const float f = span > 0.0f ? eng::clamp01((y - spine_bones[lower].y) / span) : 0.0f;
    weight.index[0] = static_cast<int>(lower);
    weight.weight[0] = 1.0f - f;
    weight.index[1] = static_cast<int>(upper);
    weight.weight[1] = f;
    m.bone_weights[i] = weight;
  }
  // Bone i rests at its height, unrotated, under the skeleton's scale.
  for (const Bone& bone : spine_bones)
    m.bind_poses.push_back(glm::scale(eng::mat4(1.0f), vec3(1.0f / rig_scale)) *
                           glm::translate(eng::mat4(1.0f), vec3(0.0f, -bone.y, 0.0f)));
  return m;
}

// ---- The face atlas -------------------------------------------------------------------------

// 4 x 2 tiles of 256 pixels, in the order the runner's face manager counts them (tile 0 top left,
// row by row): 0 the normal face, 1 happy, 2 surprised, 3 dizzy; 4..7 the strained face's four
// frames (squeezed eyes, gritted teeth, a bead of sweat), which it steps through.
constexpr int tile_px = 256;
constexpr int atlas_columns = 4, atlas_rows = 2;

struct Rgba {
  float r, g, b, a;
};

constexpr Rgba ink{0.11f, 0.09f, 0.14f, 1.0f};
constexpr Rgba white{1.0f, 1.0f, 1.0f, 1.0f};
constexpr Rgba mouth_red{0.55f, 0.1f, 0.16f, 1.0f};
constexpr Rgba tongue{0.95f, 0.45f, 0.52f, 1.0f};
constexpr Rgba blush{1.0f, 0.45f, 0.55f, 0.35f};
constexpr Rgba sweat{0.55f, 0.85f, 1.0f, 0.95f};

// Signed distances (negative inside), in tile units (0..1, y up).
float sd_ellipse(vec2 p, vec2 c, vec2 r) {
  const vec2 q = (p - c) / r;
  return (glm::length(q) - 1.0f) * std::min(r.x, r.y);
}
float sd_segment(vec2 p, vec2 a, vec2 b, float r) {
  const vec2 pa = p - a, ba = b - a;
  const float h = eng::clamp01(glm::dot(pa, ba) / glm::dot(ba, ba));
  return glm::length(pa - ba * h) - r;
}
// An arc of a circle (centre c, radius R) between angles a0 and a1, r thick.
float sd_arc(vec2 p, vec2 c, float radius, float a0, float a1, float r) {
  const vec2 d = p - c;
  float a = std::atan2(d.y, d.x);
  while (a < a0) a += two_pi;
  if (a <= a1) return std::abs(glm::length(d) - radius) - r;
  const vec2 e0 = c + vec2(std::cos(a0), std::sin(a0)) * radius;
  const vec2 e1 = c + vec2(std::cos(a1), std::sin(a1)) * radius;
  return std::min(glm::length(p - e0), glm::length(p - e1)) - r;
}
// A segment from a to b whose radius goes from ra to rb (a teardrop with rb 0).
float sd_tapered(vec2 p, vec2 a, vec2 b, float ra, float rb) {
  const vec2 pa = p - a, ba = b - a;
  const float h = eng::clamp01(glm::dot(pa, ba) / glm::dot(ba, ba));
  return glm::length(pa - ba * h) - eng::lerp(ra, rb, h);
}
float sd_box(vec2 p, vec2 c, vec2 half, float round) {
  const vec2 q = glm::abs(p - c) - half + vec2(round);
  return glm::length(glm::max(q, vec2(0.0f))) + std::min(std::max(q.x, q.y), 0.0f) - round;
}

// One tile as layers painted in order, each a shape and its colour.
struct Layer {
  std::function<float(vec2)> shape;
  Rgba colour;
};

Rgba over(Rgba dst, Rgba src, float cover) {
  const float a = src.a * cover;
  const float out = a + dst.a * (1.0f - a);
  if (out <= 0.0f) return {0, 0, 0, 0};
  auto mix = [&](float s, float d) { return (s * a + d * dst.a * (1.0f - a)) / out; };
  return {mix(src.r, dst.r), mix(src.g, dst.g), mix(src.b, dst.b), out};
}

// Eyes: a white with an outline, a pupil looking a little down, a highlight.
void add_open_eyes(std::vector<Layer>& l, float look_x, float size) {
  for (float side : {-1.0f, 1.0f}) {
    const vec2 c(0.5f + side * 0.19f, 0.62f);
    const vec2 r(0.105f * size, 0.125f * size);
    l.push_back({[=](vec2 p) { return sd_ellipse(p, c, r + vec2(0.02f)); }, ink});
    l.push_back({[=](vec2 p) { return sd_ellipse(p, c, r); }, white});
    const vec2 pupil = c + vec2(look_x, -0.022f);
    l.push_back(
        {[=](vec2 p) { return sd_ellipse(p, pupil, vec2(0.066f * size, 0.078f * size)); }, ink});
    l.push_back(
        {[=](vec2 p) { return sd_ellipse(p, pupil + vec2(0.022f, 0.03f), vec2(0.022f)); }, white});
  }
}

void add_brows(std::vector<Layer>& l, float lift, float tilt) {
  for (float side : {-1.0f, 1.0f}) {
    const vec2 a(0.5f + side * 0.11f, 0.82f + lift - tilt);
    const vec2 b(0.5f + side * 0.27f, 0.82f + lift + tilt * 0.5f);
    l.push_back({[=](vec2 p) { return sd_segment(p, a, b, 0.016f); }, ink});
  }
}

void add_blush(std::vector<Layer>& l) {
  for (float side : {-1.0f, 1.0f})
    l.push_back(
        {[=](vec2 p) { return sd_ellipse(p, vec2(0.5f + side * 0.3f, 0.44f), vec2(0.07f, 0.04f)); },
         blush});
}

std::vector<Layer> face_layers(int tile) {
  std::vector<Layer> l;
  switch (tile) {
    case 0:  // normal: open eyes and a smile
      add_blush(l);
      add_open_eyes(l, 0.0f, 1.0f);
      add_brows(l, 0.0f, -0.012f);
      l.push_back({[](vec2 p) {
                     return sd_arc(p, {0.5f, 0.41f}, 0.14f, eng::pi * 1.2f, eng::pi * 1.8f, 0.022f);
                   },
                   ink});
      break;
    case 1:  // happy: eyes shut in arcs, an open grin
      add_blush(l);
      for (float side : {-1.0f, 1.0f})
        l.push_back({[=](vec2 p) {
                       return sd_arc(p, {0.5f + side * 0.185f, 0.6f}, 0.07f, eng::pi * 0.15f,
                                     eng::pi * 0.85f, 0.02f);
                     },
                     ink});
      // The lower half of an ellipse: flat along the top, round below.
      l.push_back(
          {[](vec2 p) {
             return std::max(sd_ellipse(p, {0.5f, 0.44f}, {0.14f, 0.13f}), p.y - 0.44f - 0.018f);
           },
           ink});
      l.push_back({[](vec2 p) {
                     return std::max(sd_ellipse(p, {0.5f, 0.44f}, {0.12f, 0.11f}), p.y - 0.44f);
                   },
                   mouth_red});
      l.push_back({[](vec2 p) { return sd_ellipse(p, {0.5f, 0.35f}, {0.06f, 0.03f}); }, tongue});
      break;
    case 2:  // surprised: wide eyes, a round mouth
      add_open_eyes(l, 0.0f, 1.15f);
      add_brows(l, 0.05f, 0.0f);
      l.push_back({[](vec2 p) { return sd_ellipse(p, {0.5f, 0.33f}, {0.06f, 0.075f}); }, ink});
      l.push_back({[](vec2 p) {
                     return sd_ellipse(p, {0.5f, 0.33f}, {0.04f, 0.055f});
                   },
                   mouth_red});
      break;
    case 3:  // dizzy: crosses for eyes, a wavy mouth
      for (float side : {-1.0f, 1.0f}) {
        const vec2 c(0.5f + side * 0.185f, 0.62f);
        l.push_back(
            {[=](vec2 p) { return sd_segment(p, c - vec2(0.06f), c + vec2(0.06f), 0.016f); }, ink});
        l.push_back({[=](vec2 p) {
                       return sd_segment(p, c + vec2(-0.06f, 0.06f), c + vec2(0.06f, -0.06f),
                                         0.016f);
                     },
                     ink});
      }
      l.push_back({[](vec2 p) {
                     const float y = 0.36f + 0.025f * std::sin((p.x - 0.38f) * 26.0f);
                     return p.x < 0.37f || p.x > 0.63f ? 1.0f : std::abs(p.y - y) - 0.016f;
                   },
                   ink});
      break;
    default: {  // strained, frame tile - 4: squeezed eyes, gritted teeth, sweat
      const float phase = two_pi * static_cast<float>(tile - 4) / 4.0f;
      const float squeeze = 1.0f + 0.08f * std::sin(phase);
      add_brows(l, -0.02f, 0.035f + 0.008f * std::sin(phase));
      for (float side : {-1.0f, 1.0f}) {
        const vec2 tip(0.5f + side * 0.13f, 0.63f);
        const vec2 open(0.5f + side * 0.25f, 0.63f);
        const float spread = 0.05f * squeeze;
        l.push_back(
            {[=](vec2 p) { return sd_segment(p, tip, open + vec2(0, spread), 0.02f); }, ink});
        l.push_back(
            {[=](vec2 p) { return sd_segment(p, tip, open - vec2(0, spread), 0.02f); }, ink});
      }
      const float w = 0.15f + 0.01f * std::sin(phase * 2.0f);
      const vec2 mouth(0.5f + 0.006f * std::sin(phase), 0.34f);
      l.push_back({[=](vec2 p) { return sd_box(p, mouth, {w + 0.018f, 0.072f}, 0.05f); }, ink});
      l.push_back({[=](vec2 p) { return sd_box(p, mouth, {w, 0.054f}, 0.04f); }, white});
      l.push_back(
          {[=](vec2 p) { return sd_segment(p, mouth - vec2(w, 0), mouth + vec2(w, 0), 0.006f); },
           ink});
      for (int i = -2; i <= 2; ++i) {
        const float x = mouth.x + static_cast<float>(i) * w / 3.0f;
        l.push_back({[=](vec2 p) {
                       return sd_segment(p, {x, mouth.y - 0.05f}, {x, mouth.y + 0.05f}, 0.005f);
                     },
                     ink});
      }
      const vec2 drop(0.8f, 0.82f - 0.03f * static_cast<float>(tile - 4));
      l.push_back(
          {[=](vec2 p) { return sd_tapered(p, drop, drop + vec2(0.0f, 0.065f), 0.03f, 0.0f); },
           sweat});
    }
  }
  return l;
}

std::vector<uint8_t> face_atlas() {
  const int w = tile_px * atlas_columns, h = tile_px * atlas_rows;
  std::vector<uint8_t> rgba(static_cast<size_t>(w) * static_cast<size_t>(h) * 4, 0);
  constexpr int samples = 3;
  for (int tile = 0; tile < atlas_columns * atlas_rows; ++tile) {
    const std::vector<Layer> layers = face_layers(tile);
    const int tx = (tile % atlas_columns) * tile_px, ty = (tile / atlas_columns) * tile_px;
    for (int y = 0; y < tile_px; ++y)
      for (int x = 0; x < tile_px; ++x) {
        Rgba sum{0, 0, 0, 0};
        for (int sy = 0; sy < samples; ++sy)
          for (int sx = 0; sx < samples; ++sx) {
            // Tile units with y up; the image's rows run top down.
            const vec2 p(
                (static_cast<float>(x) + (static_cast<float>(sx) + 0.5f) / samples) / tile_px,
                1.0f -
                    (static_cast<float>(y) + (static_cast<float>(sy) + 0.5f) / samples) / tile_px);
            Rgba c{0, 0, 0, 0};
            for (const Layer& layer : layers)
              if (layer.shape(p) <= 0.0f) c = over(c, layer.colour, 1.0f);
            // Premultiplied while summing, so transparent samples add no colour.
            sum = {sum.r + c.r * c.a, sum.g + c.g * c.a, sum.b + c.b * c.a, sum.a + c.a};
          }
        const float n = static_cast<float>(samples * samples);
        const float a = sum.a / n;
        auto byte = [](float v) {
          return static_cast<uint8_t>(std::lround(eng::clamp01(v) * 255.0f));
        };
        const size_t i =
            (static_cast<size_t>(ty + y) * static_cast<size_t>(w) + static_cast<size_t>(tx + x)) *
            4;
        rgba[i] = byte(a > 0.0f ? sum.r / sum.a : 0.0f);
        rgba[i + 1] = byte(a > 0.0f ? sum.g / sum.a : 0.0f);
        rgba[i + 2] = byte(a > 0.0f ? sum.b / sum.a : 0.0f);
        rgba[i + 3] = byte(a);
      }
  }
  return rgba;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: skin_gen <output dir>\n");
    return 2;
  }
  const std::filesystem::path out(argv[1]);
  if (!gen_io::write_meshes(
          "skin_gen", out,
          {pirate_hat(), pirate_sash(), cowboy_hat(), viking_helmet(), crown(), ninja_headband(),
           cap(), chef_hat(), sunglasses(), eye_mask(), neckerchief(), cape()}))
    return 1;
  const std::filesystem::path atlas = out / "textures" / "faces" / "runner.png";
  std::error_code ec;
  std::filesystem::create_directories(atlas.parent_path(), ec);
  std::string error;
  if (!eng::write_png(atlas.string(), tile_px * atlas_columns, tile_px * atlas_rows, face_atlas(),
                      &error)) {
    std::fprintf(stderr, "skin_gen: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
