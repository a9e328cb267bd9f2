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
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/math/math.h"
#include "engine/mesh/mesh.h"
#include "tools/generators/gen_io.h"
#include "tools/generators/mesh_builder.h"

namespace {

using eng::Mesh;
using eng::vec3;
using gen_mesh::Builder;
using gen_mesh::kBack;
using gen_mesh::kForward;
using gen_mesh::kLeft;
using gen_mesh::kRight;
using gen_mesh::kUp;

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
  return gen_io::write_meshes("finish_gen", argv[1],
                              {arch(), line(), boss_plate(), step(), step_face(), step_multiplier(),
                               gem(), podium(), elevator(), trophy(), trophy_glow()})
             ? 0
             : 1;
}
