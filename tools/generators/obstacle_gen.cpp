// The timed obstacles — saw, low blade, pendulum, press, and the hammer and pusher that flatten and
// throw instead of cutting — made from numbers: their meshes (toothed disc, bevelled blades, arm
// and hub, striped press block, mallet, beam, posts, rails and frames) and
// their templates, obstacles/<kind> plus one variant per loop speed (obstacles/<kind>_slow, _quick,
// _fast). Each template's safe windows come from the timing bake run on the kind's own clip
// (content/anim/obstacles/<kind>_loop.json) over the very hierarchy written here, so what the bots
// wait for cannot drift from what the blades do. The build runs it into content/generated/
// (tools/generators/CMakeLists.txt); the obstacle content tests run it too and compare two runs, so
// everything here is deterministic: fixed tables, ordered output, no clocks.
//
// Usage: obstacle_gen <content dir> <output dir>
//   reads  <content dir>/anim/obstacles/<kind>_loop.json
//   writes <output dir>/templates/obstacles/<kind>[_slow|_quick|_fast].json and
//          <output dir>/meshes/obstacles/*.mesh, and prints each template's windows.
//
// Template layout (zone space: the zone at the origin, +z along the track, +x right, y up):
//   "<Kind> Obstacle"   ObstacleStateHandler (windows for Left, Right and Universal)
//     "Start", "End"    markers at the near and far depth of the blade's path over the lanes
//     "Frame"/"Post"    the static structure
//     "<Kind>"          ClipPlayer (started by its ObstacleScript) and ObstacleScript
//       ...             the moving parts; each blade a trigger box on layer 8 with a CutterTrigger,
//                       and "Near Miss Trigger" boxes beside the blades
//     "Safe Zone"       the quad on the road under the bots' safe zone
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "engine/anim/library.h"
#include "engine/math/math.h"
#include "engine/mesh/mesh.h"
#include "engine/mesh/mesh_file.h"
#include "tools/generators/gen_io.h"
#include "tools/generators/mesh_builder.h"
#include "tools/generators/obstacle_bake.h"

namespace {

using eng::Mesh;
using eng::vec2;
using eng::vec3;
using Json = nlohmann::ordered_json;

using gen_mesh::Builder;
using gen_mesh::kBack;
using gen_mesh::kDown;
using gen_mesh::kForward;
using gen_mesh::kLeft;
using gen_mesh::kRight;
using gen_mesh::kUp;

// Material slots, by content/materials name.
const std::string kSteel = "obstacles/steel";
const std::string kEdge = "obstacles/blade_edge";
const std::string kFrame = "obstacles/frame";
const std::string kRed = "obstacles/warning_red";
const std::string kYellow = "obstacles/warning_yellow";
const std::string kBlack = "obstacles/warning_black";

// The bots' safe zone, from the obstacle's start; short, so bots do not wait far apart. A bot
// counts the obstacle passed once it is this far past its end.
constexpr float kSafeZoneStart = -4.5f;
constexpr float kSafeZoneEnd = -3.0f;
constexpr float kPassedAfterEnd = 1.0f;

// The road is 7 wide. The lanes the runners keep, and the record each lane's windows go to: the
// middle lane is the player's, whom the Universal record serves.
constexpr float kRoadHalfWidth = 3.5f;
constexpr float kLanes[] = {-1.5f, 1.5f, 0.0f};
const char* const kLaneTypes[] = {"Left", "Right", "Universal"};

// ---- Mesh building --------------------------------------------------------------------------

// Convex polygon clipping in a face's own 2-D frame: keeps the part where n·p <= c.
std::vector<vec2> clip(const std::vector<vec2>& poly, const vec2& n, float c) {
  std::vector<vec2> out;
  for (size_t i = 0; i < poly.size(); ++i) {
    const vec2& a = poly[i];
    const vec2& b = poly[(i + 1) % poly.size()];
    const float da = eng::dot(n, a) - c, db = eng::dot(n, b) - c;
    if (da <= 0.0f) out.push_back(a);
    if ((da < 0.0f && db > 0.0f) || (da > 0.0f && db < 0.0f))
      out.push_back(a + (b - a) * (da / (da - db)));
  }
  return out;
}

// A rectangle of warning stripes: o + a·u + b·v for a in [0, lu], b in [0, lv], in diagonal bands
// of `width` alternating between the two sub-meshes.
void hazard(Builder& b, const vec3& o, const vec3& u, float lu, const vec3& v, float lv,
            const vec3& facing, size_t first, size_t second, float width = 0.3f) {
  const std::vector<vec2> rect = {{0, 0}, {lu, 0}, {lu, lv}, {0, lv}};
  const vec2 d = vec2(1.0f, 1.0f) / std::sqrt(2.0f);
  const float span = (lu + lv) / std::sqrt(2.0f);
  for (int i = 0; static_cast<float>(i) * width < span; ++i) {
    std::vector<vec2> band = clip(rect, d, static_cast<float>(i + 1) * width);
    band = clip(band, -d, -static_cast<float>(i) * width);
    if (band.size() < 3) continue;
    std::vector<vec3> pts;
    for (const vec2& p : band) pts.push_back(o + u * p.x + v * p.y);
    b.polygon(i % 2 == 0 ? first : second, pts, facing);
  }
}

// The beam a gantry's columns carry: from -half to +half across the road, `height` tall from
// `bottom`, `depth` either side of the middle, hazard stripes on its front and back.
void striped_beam(Builder& b, float half, float bottom, float height, float depth, float stripe) {
  b.box({-half, bottom, -depth}, {half, bottom + height, depth},
        {0, 0, 0, 0, Builder::kNone, Builder::kNone});
  hazard(b, {-half, bottom, -depth}, kRight, 2.0f * half, kUp, height, kBack, 1, 2, stripe);
  hazard(b, {half, bottom, depth}, kLeft, 2.0f * half, kUp, height, kForward, 1, 2, stripe);
}

// A square column standing on the road with a base plate and a band of warning stripes round its
// foot. Sub-meshes: 0 frame, 1 yellow, 2 black.
void column(Builder& b, const vec3& at, float half, float height, float band = 1.2f) {
  b.box(0, at + vec3(-half - 0.2f, 0.0f, -half - 0.2f), at + vec3(half + 0.2f, 0.08f, half + 0.2f));
  const float y0 = 0.08f;
  b.box(at + vec3(-half, y0 + band, -half), at + vec3(half, height, half), {0, 0, 0, 0, 0, 0});
  const float w = 2.0f * half;
  hazard(b, at + vec3(-half, y0, -half), kRight, w, kUp, band, kBack, 1, 2, 0.25f);
  hazard(b, at + vec3(half, y0, half), kLeft, w, kUp, band, kForward, 1, 2, 0.25f);
  hazard(b, at + vec3(-half, y0, half), kBack, w, kUp, band, kLeft, 1, 2, 0.25f);
  hazard(b, at + vec3(half, y0, -half), kForward, w, kUp, band, kRight, 1, 2, 0.25f);
}

// A flat outline (star-shaped around `centre`) made solid: faces at ±thickness/2 along `normal`,
// hard-edged rim quads between them.
void slab(Builder& b, size_t face_sub, size_t rim_sub, const std::vector<vec3>& ring,
          const vec3& centre, const vec3& normal, float thickness) {
  const vec3 off = normal * (0.5f * thickness);
  std::vector<vec3> top, bottom;
  for (const vec3& p : ring) {
    top.push_back(p + off);
    bottom.push_back(p - off);
  }
  b.fan(face_sub, centre + off, top, normal);
  b.fan(face_sub, centre - off, bottom, -normal);
  for (size_t i = 0; i < ring.size(); ++i) {
    const size_t j = (i + 1) % ring.size();
    const vec3 out = (ring[i] + ring[j]) * 0.5f - centre;
    b.quad(rim_sub, top[i], top[j], bottom[j], bottom[i], out);
  }
}

Mesh saw_disc() {
  // In the disc's own x-z plane, spinning about y: 24 hooked teeth round a 0.78 rim.
  Builder b("obstacles/saw_disc");
  constexpr int kTeeth = 24;
  constexpr float kTip = 0.78f, kRoot = 0.66f;
  std::vector<vec3> ring;
  for (int i = 0; i < kTeeth; ++i) {
    const float a0 = 2.0f * eng::pi * static_cast<float>(i) / kTeeth;
    const float span = 2.0f * eng::pi / kTeeth;
    for (const auto& [f, r] :
         {std::pair{0.0f, kRoot}, std::pair{0.55f, kRoot + 0.03f}, std::pair{0.8f, kTip}}) {
      const float a = a0 + f * span;
      ring.push_back({r * std::cos(a), 0.0f, r * std::sin(a)});
    }
  }
  slab(b, 0, 1, ring, vec3(0.0f), kUp, 0.035f);
  return b.finish();
}

Mesh saw_hub() {
  Builder b("obstacles/saw_hub");
  b.cylinder(0, {0, -0.07f, 0}, kUp, 0.18f, 0.14f, 24);
  for (int i = 0; i < 6; ++i) {
    const float a = 2.0f * eng::pi * static_cast<float>(i) / 6.0f;
    b.cylinder(1, {0.11f * std::cos(a), -0.085f, 0.11f * std::sin(a)}, kUp, 0.022f, 0.17f, 8);
  }
  return b.finish();
}

Mesh saw_carriage() {
  // Rides under the rail on four wheels; the arm hangs from its centre.
  Builder b("obstacles/saw_carriage");
  b.box(0, {-0.38f, -0.22f, -0.3f}, {0.38f, 0.12f, 0.3f});
  for (float x : {-0.25f, 0.25f})
    for (float z : {-0.22f, 0.22f}) b.cylinder(1, {x, 0.2f, z - 0.04f}, kForward, 0.08f, 0.08f, 12);
  return b.finish();
}

Mesh saw_arm() {
  Builder b("obstacles/saw_arm");
  b.box(0, {-0.07f, -2.0f, -0.1f}, {0.07f, -0.2f, 0.1f});
  return b.finish();
}

Mesh saw_frame() {
  Builder b("obstacles/saw_frame");
  for (float x : {-5.3f, 5.3f}) column(b, {x, 0, 0}, 0.18f, 3.1f);
  b.box({-5.5f, 3.1f, -0.16f}, {5.5f, 3.42f, 0.16f}, {0, 0, 0, 0, Builder::kNone, Builder::kNone});
  hazard(b, {-5.5f, 3.1f, -0.16f}, kRight, 11.0f, kUp, 0.32f, kBack, 1, 2, 0.35f);
  hazard(b, {5.5f, 3.1f, 0.16f}, kLeft, 11.0f, kUp, 0.32f, kForward, 1, 2, 0.35f);
  return b.finish();
}

Mesh low_blade() {
  // A double-edged blade along -x from the hub: flat faces (sub-mesh 0), bevels to a sharp edge on
  // both long sides (sub-mesh 1) and a spine (sub-mesh 2). Cross-section in (z, y).
  Builder b("obstacles/low_blade");
  const float x0 = -0.3f, x1 = -6.75f;
  const float w = 0.17f, flat = 0.1f, t = 0.028f;
  const vec2 s[6] = {{-w, 0}, {-flat, t}, {flat, t}, {w, 0}, {flat, -t}, {-flat, -t}};
  const auto at = [](float x, const vec2& p) { return vec3(x, p.y, p.x); };
  for (int i = 0; i < 6; ++i) {
    const vec2& a = s[i];
    const vec2& c = s[(i + 1) % 6];
    const vec2 mid = (a + c) * 0.5f;
    const bool face = (i == 1 || i == 4);
    b.quad(face ? 0 : 1, at(x0, a), at(x1, a), at(x1, c), at(x0, c), vec3(0.0f, mid.y, mid.x));
  }
  std::vector<vec3> near, far;
  for (const vec2& p : s) {
    near.push_back(at(x0, p));
    far.push_back(at(x1, p));
  }
  b.polygon(0, near, kRight);
  b.polygon(0, far, kLeft);
  // A red spine along the top, so the thin blade still reads from the race camera.
  b.box(2, {x1 + 0.25f, t, -0.05f}, {x0, 0.14f, 0.05f});
  return b.finish();
}

Mesh low_blade_hub() {
  Builder b("obstacles/low_blade_hub");
  b.cylinder(0, {0, -0.22f, 0}, kUp, 0.3f, 0.44f, 24);
  b.box(1, {-0.34f, -0.06f, -0.12f}, {0.0f, 0.06f, 0.12f});
  return b.finish();
}

Mesh low_blade_post() {
  Builder b("obstacles/low_blade_post");
  column(b, {0, 0, 0}, 0.25f, 1.05f, 0.8f);
  return b.finish();
}

Mesh pendulum_frame() {
  Builder b("obstacles/pendulum_frame");
  for (float x : {-6.6f, 6.6f}) column(b, {x, 0, 0}, 0.22f, 7.7f, 1.5f);
  striped_beam(b, 6.85f, 7.7f, 0.45f, 0.25f, 0.4f);
  b.box(0, {-0.35f, 7.35f, -0.3f}, {0.35f, 7.7f, 0.3f});
  return b.finish();
}

Mesh pendulum_arm() {
  // Hangs from the pivot; the hub's axle runs along z, the swing's axis.
  Builder b("obstacles/pendulum_arm");
  b.box(0, {-0.08f, -5.6f, -0.08f}, {0.08f, -0.15f, 0.08f});
  b.cylinder(1, {0, 0, -0.2f}, kForward, 0.24f, 0.4f, 24);
  b.cylinder(0, {0, -5.6f, -0.1f}, kForward, 0.14f, 0.2f, 16);
  return b.finish();
}

Mesh pendulum_blade() {
  // A crescent axe head in the x-y plane, 2 wide: flat faces (sub-mesh 0), and a bevel from the
  // faces to the sharp lower edge (sub-mesh 1).
  Builder b("obstacles/pendulum_blade");
  constexpr int n = 16;
  const float t = 0.06f, bevel = 0.1f;
  const auto upper = [](float x) { return 0.45f - 0.2f * x * x; };
  const auto lower = [](float x) { return -0.45f + 0.6f * x * x; };
  std::vector<vec3> edge, inset, top;
  for (int i = 0; i <= n; ++i) {
    const float x = -1.0f + 2.0f * static_cast<float>(i) / n;
    edge.push_back({x, lower(x), 0});
    inset.push_back({x, std::min(lower(x) + bevel, upper(x) - 0.02f), 0});
    top.push_back({x, upper(x), 0});
  }
  for (float side : {1.0f, -1.0f}) {
    const vec3 off(0, 0, side * t);
    std::vector<vec3> face;
    for (const vec3& p : inset) face.push_back(p + off);
    for (int i = n; i >= 0; --i) face.push_back(top[static_cast<size_t>(i)] + off);
    b.fan(0, vec3(0, 0.05f, 0) + off, face, vec3(0, 0, side));
    for (int i = 0; i < n; ++i) {
      const size_t k = static_cast<size_t>(i);
      b.quad(1, inset[k] + off, inset[k + 1] + off, edge[k + 1], edge[k], vec3(0, -1, side));
    }
  }
  for (int i = 0; i < n; ++i) {
    const size_t k = static_cast<size_t>(i);
    const vec3 off(0, 0, t);
    b.quad(0, top[k] + off, top[k + 1] + off, top[k + 1] - off, top[k] - off, kUp);
  }
  for (size_t k : {size_t{0}, static_cast<size_t>(n)}) {
    const vec3 off(0, 0, t);
    const vec3 out = k == 0 ? kLeft : kRight;
    b.quad(0, inset[k] + off, top[k] + off, top[k] - off, inset[k] - off, out);
    const uint32_t a = b.vertex(inset[k] + off), c = b.vertex(edge[k]),
                   d = b.vertex(inset[k] - off);
    b.tri(1, a, c, d, out);
  }
  b.box(0, {-0.12f, 0.3f, -0.1f}, {0.12f, 0.6f, 0.1f});
  return b.finish();
}

Mesh press_block_faces() {
  Builder b("obstacles/press_block");
  const float hx = 3.8f, hz = 1.0f, h = 1.4f;
  // Ends, top and bottom plain; front and back striped.
  const vec3 p[8] = {{-hx, 0, -hz}, {hx, 0, -hz}, {hx, h, -hz}, {-hx, h, -hz},
                     {-hx, 0, hz},  {hx, 0, hz},  {hx, h, hz},  {-hx, h, hz}};
  b.quad(0, p[0], p[3], p[7], p[4], kLeft);
  b.quad(0, p[1], p[5], p[6], p[2], kRight);
  b.quad(0, p[0], p[4], p[5], p[1], kDown);
  b.quad(0, p[3], p[2], p[6], p[7], kUp);
  hazard(b, p[0], kRight, 2.0f * hx, kUp, h, kBack, 1, 2, 0.45f);
  hazard(b, p[5], kLeft, 2.0f * hx, kUp, h, kForward, 1, 2, 0.45f);
  // A row of teeth along the bottom edges, so the block reads as something that bites.
  for (int i = 0; i < 19; ++i) {
    const float x = -hx + 0.2f + 0.4f * static_cast<float>(i);
    for (float z : {-hz + 0.08f, hz - 0.08f})
      for (float facing : {-1.0f, 1.0f}) {
        const uint32_t a = b.vertex({x - 0.12f, 0, z}), c = b.vertex({x + 0.12f, 0, z}),
                       d = b.vertex({x, -0.16f, z});
        b.tri(3, a, c, d, vec3(0, 0, facing));
      }
  }
  return b.finish();
}

Mesh press_ram() {
  Builder b("obstacles/press_ram");
  b.cylinder(0, {0, 0, 0}, kUp, 0.2f, 3.8f, 20);
  b.cylinder(1, {0, 0, 0}, kUp, 0.32f, 0.15f, 20);
  return b.finish();
}

Mesh press_frame() {
  Builder b("obstacles/press_frame");
  for (float x : {-4.4f, 4.4f}) column(b, {x, 0, 0}, 0.3f, 5.6f, 1.6f);
  striped_beam(b, 4.9f, 5.6f, 0.6f, 0.45f, 0.45f);
  b.cylinder(0, {0, 4.9f, 0}, kUp, 0.34f, 0.7f, 20);
  return b.finish();
}

Mesh hammer_frame() {
  // A gantry over the road with the hammer's bearing under the middle of its beam.
  Builder b("obstacles/hammer_frame");
  for (float x : {-4.4f, 4.4f}) column(b, {x, 0, 0}, 0.3f, 6.0f, 1.6f);
  striped_beam(b, 4.9f, 6.0f, 0.6f, 0.4f, 0.45f);
  b.box(0, {-0.6f, 5.8f, -0.3f}, {0.6f, 6.0f, 0.3f});
  return b.finish();
}

Mesh hammer_handle() {
  // In the pivot's space: the axle along x and the shaft hanging from it.
  Builder b("obstacles/hammer_handle");
  b.cylinder(1, {-0.45f, 0, 0}, kRight, 0.25f, 0.9f, 20);
  b.box(0, {-0.13f, -4.35f, -0.13f}, {0.13f, -0.2f, 0.13f});
  return b.finish();
}

Mesh hammer_head() {
  // A drum as wide as the road, its axis along x, with red caps, yellow bands and a collar for the
  // shaft on top.
  Builder b("obstacles/hammer_head");
  b.cylinder(0, {-3.3f, 0, 0}, kRight, 0.65f, 6.6f, 28, 1);
  for (float x : {-2.75f, -0.18f, 2.4f}) b.cylinder(2, {x, 0, 0}, kRight, 0.68f, 0.35f, 28);
  b.box(1, {-0.22f, 0.6f, -0.22f}, {0.22f, 0.8f, 0.22f});
  return b.finish();
}

Mesh pusher_housing() {
  // At the road's left edge: a long box the beam waits in, open towards the road behind a red rim.
  Builder b("obstacles/pusher_housing");
  b.box({-11.2f, 0.0f, -1.0f}, {-3.7f, 2.4f, 1.0f}, {0, Builder::kNone, 0, 0, 0, 0});
  const float x = -3.7f;
  b.quad(1, {x, 0.0f, -1.0f}, {x, 0.0f, 1.0f}, {x, 0.05f, 1.0f}, {x, 0.05f, -1.0f}, kRight);
  b.quad(1, {x, 2.05f, -1.0f}, {x, 2.05f, 1.0f}, {x, 2.4f, 1.0f}, {x, 2.4f, -1.0f}, kRight);
  b.quad(1, {x, 0.05f, -1.0f}, {x, 0.05f, -0.9f}, {x, 2.05f, -0.9f}, {x, 2.05f, -1.0f}, kRight);
  b.quad(1, {x, 0.05f, 0.9f}, {x, 0.05f, 1.0f}, {x, 2.05f, 1.0f}, {x, 2.05f, 0.9f}, kRight);
  return b.finish();
}

Mesh pusher_beam() {
  // In the beam's space, its striking face at x = 0: a long steel ram behind a striped plate.
  Builder b("obstacles/pusher_beam");
  b.box(0, {-6.6f, 0.15f, -0.7f}, {-0.4f, 1.85f, 0.7f});
  b.box({-0.4f, 0.05f, -0.85f}, {0.0f, 1.95f, 0.85f}, {3, Builder::kNone, 3, 3, 3, 3});
  hazard(b, {0.0f, 0.05f, -0.85f}, kForward, 1.7f, kUp, 1.9f, kRight, 1, 2, 0.35f);
  return b.finish();
}

Mesh safe_zone_quad() {
  // One unit square on the ground, scaled to the zone by its object.
  Builder b("obstacles/safe_zone");
  b.quad(0, {-0.5f, 0, -0.5f}, {0.5f, 0, -0.5f}, {0.5f, 0, 0.5f}, {-0.5f, 0, 0.5f}, kUp);
  return b.finish();
}

// ---- Templates ---------------------------------------------------------------------------------

double num(float f) { return std::stod(fmt::format("{}", f)); }
Json vec_json(const vec3& v) { return Json{{"x", num(v.x)}, {"y", num(v.y)}, {"z", num(v.z)}}; }

// One object of a template. Blades and solid parts carry the box the bake tests against.
struct Part {
  std::string name;
  int parent = -1;  // -1: under the template root
  vec3 position{0.0f};
  vec3 euler{0.0f};
  vec3 scale{1.0f};
  std::string tag;
  int layer = 0;
  std::string mesh;
  std::vector<std::string> materials;
  Json components = Json::array();
  // A blade: hurts while its CutterTrigger.mayCut is set. A solid part hurts whenever it reaches
  // the body, cutting or not (a press block rising past a runner's head is still in the way).
  bool blade = false;
  bool solid = false;
  // Neither: hurts while this keyed bool field of its own is set ("HummerScript.isWorking").
  std::string hurt_flag;
  vec3 box_center{0.0f};
  vec3 box_size{0.0f};
};

struct Tree {
  std::vector<Part> parts;

  int add(Part p) {
    parts.push_back(std::move(p));
    return static_cast<int>(parts.size()) - 1;
  }
  std::string ref(int i) const {
    std::string path;
    for (; i >= 0; i = parts[static_cast<size_t>(i)].parent)
      path = parts[static_cast<size_t>(i)].name + (path.empty() ? "" : "/" + path);
    return "#" + path;
  }
};

Json box_collider(const vec3& center, const vec3& size) {
  return Json{{"type", "BoxCollider"},
              {"is_trigger", true},
              {"center", vec_json(center)},
              {"size", vec_json(size)}};
}

// A blade: its mesh object, trigger box on layer 8, cut rules and what a cut does to the runner
// (the Cutter: which half is kept and the injury it causes).
Part blade_part(std::string name, int parent, vec3 position, vec3 euler, vec3 center, vec3 size,
                Json cutter, Json reactions = Json::object()) {
  Part p;
  p.name = std::move(name);
  p.parent = parent;
  p.position = position;
  p.euler = euler;
  p.layer = 8;
  p.blade = true;
  p.box_center = center;
  p.box_size = size;
  Json c{{"type", "CutterTrigger"}};
  for (const auto& [k, v] : cutter.items()) c[k] = v;
  Json r{{"type", "Cutter"}};
  for (const auto& [k, v] : reactions.items()) r[k] = v;
  p.components = Json::array({box_collider(center, size), c, r});
  return p;
}

Part near_miss(int parent, vec3 position, vec3 size) {
  Part p;
  p.name = "Near Miss Trigger";
  p.parent = parent;
  p.position = position;
  p.tag = "Near Miss Trigger";
  p.components = Json::array({box_collider(vec3(0.0f), size)});
  return p;
}

Part mesh_part(std::string name, int parent, vec3 position, std::string mesh,
               std::vector<std::string> materials, vec3 euler = vec3(0.0f)) {
  Part p;
  p.name = std::move(name);
  p.parent = parent;
  p.position = position;
  p.euler = euler;
  p.mesh = std::move(mesh);
  p.materials = std::move(materials);
  return p;
}

// What differs between the kinds.
struct Kind {
  std::string file;   // "low_blade": the template and clip names
  std::string title;  // "Low Blade": the animated object; the root is "<title> Obstacle"
  std::string cutting_type;
  // Builds the moving parts under the animated object and the static parts beside it.
  std::function<void(Tree&, int animated)> build;
  // Closes over the whole road (the press): it keys the closed events and holds runners in front.
  bool closes = false;
  // Has no loop sound of its own.
  bool silent = false;
};

Json cutter(const std::string& type) { return Json{{"CuttingType", type}}; }

std::vector<Kind> kinds() {
  std::vector<Kind> out;

  out.push_back(
      {"saw", "Saw", "Vertical", [](Tree& t, int saw) {
         t.add(
             mesh_part("Frame", -1, vec3(0.0f), "obstacles/saw_frame", {kFrame, kYellow, kBlack}));
         // The carriage rests at the right end of its run, where the clip starts it.
         const int carriage = t.add(mesh_part("Carriage", saw, {4.2f, 2.95f, 0},
                                              "obstacles/saw_carriage", {kRed, kFrame}));
         t.add(mesh_part("Arm", carriage, vec3(0.0f), "obstacles/saw_arm", {kFrame}));
         // The disc faces the runners, so they see it coming across; turned so the trigger's
         // up axis runs along the track, a runner it meets is cut in the disc's own plane.
         // Its box is the disc's, in that turned frame.
         // The disc stands across the road, centred at the waist (0.95 of the body's 1.94):
         // its plane splits a runner front from back. The normal points back along the road,
         // so the back half (left, 0) runs on and the front half flies off.
         const int blade = t.add(blade_part("Blade", carriage, {0, -2.0f, 0}, {90, 0, 0},
                                            vec3(0.0f), {1.56f, 0.1f, 1.56f}, cutter("Vertical"),
                                            Json{{"partIndexToSafe", 0},
                                                 {"partIndexToCut", 1},
                                                 {"makeHalf", true},
                                                 {"CuttedImpulseDirection", "LocalUpward"},
                                                 {"impulseVel", 3}}));
         t.add(mesh_part("Disc", blade, vec3(0.0f), "obstacles/saw_disc", {kSteel, kEdge}));
         t.add(mesh_part("Hub", blade, vec3(0.0f), "obstacles/saw_hub", {kRed, kSteel}));
         for (float side : {-1.0f, 1.0f})
           t.add(near_miss(carriage, {side * 1.25f, -2.0f, 0}, {0.9f, 1.6f, 0.9f}));
       }});

  out.push_back(
      {"low_blade", "Low Blade", "HorizontalBendSafe", [](Tree& t, int low) {
         t.add(mesh_part("Post", -1, {4.6f, 0, 0}, "obstacles/low_blade_post",
                         {kFrame, kYellow, kBlack}));
         // Parked pointing ahead along the road's edge, as the clip starts it.
         const int pivot = t.add(mesh_part("Arm Pivot", low, {4.6f, 1.3f, 0}, "", {}, {0, 90, 0}));
         t.add(mesh_part("Hub", pivot, vec3(0.0f), "obstacles/low_blade_hub", {kRed, kFrame}));
         Json c = cutter("HorizontalBendSafe");
         c["isSafeForHorizontal"] = true;
         c["minSafeBendRatio"] = 0.5;
         // The box takes in the spine above the blade too.
         // Level at 1.3, chest height of an upright runner (a leaning one passes under it): the
         // plane's normal points down, so the upper body (right, 1) is kept and crawls on its
         // arms, legs gone; the lower body (left, 0) falls.
         const int blade = t.add(blade_part("Blade", pivot, vec3(0.0f), vec3(0.0f),
                                            {-3.53f, 0.055f, 0}, {6.45f, 0.17f, 0.34f}, c,
                                            Json{{"partIndexToSafe", 1},
                                                 {"partIndexToCut", 0},
                                                 {"makeCrowl", true},
                                                 {"crowlDelay", 0},
                                                 {"CuttedImpulseDirection", "LocalForward"},
                                                 {"impulseVel", 2}}));
         t.parts[static_cast<size_t>(blade)].mesh = "obstacles/low_blade";
         t.parts[static_cast<size_t>(blade)].materials = {kSteel, kEdge, kRed};
         for (float side : {-1.0f, 1.0f})
           t.add(near_miss(pivot, {-3.53f, 0, side * 0.5f}, {6.45f, 0.5f, 0.6f}));
       }});

  out.push_back(
      {"pendulum", "Pendulum", "Horizontal", [](Tree& t, int pendulum) {
         t.add(mesh_part("Frame", -1, vec3(0.0f), "obstacles/pendulum_frame",
                         {kFrame, kYellow, kBlack}));
         const int pivot = t.add(mesh_part("Pivot", pendulum, {0, 7.4f, 0}, "", {}));
         t.add(mesh_part("Arm", pivot, vec3(0.0f), "obstacles/pendulum_arm", {kFrame, kRed}));
         // Its up axis runs along the arm, level with the road at the bottom of the swing.
         // At the bottom of the swing the edge passes at 1.45, the neck of the body's 1.94: the
         // head (right, 1) flies off and the rest (left, 0) staggers on, dizzy.
         const int blade = t.add(blade_part("Blade", pivot, {0, -5.95f, 0}, vec3(0.0f), vec3(0.0f),
                                            {2.0f, 0.9f, 0.12f}, cutter("Horizontal"),
                                            Json{{"partIndexToSafe", 0},
                                                 {"partIndexToCut", 1},
                                                 {"makeDizzy", true},
                                                 {"CuttedImpulseDirection", "LocalForward"},
                                                 {"impulseVel", 4}}));
         t.parts[static_cast<size_t>(blade)].mesh = "obstacles/pendulum_blade";
         t.parts[static_cast<size_t>(blade)].materials = {kSteel, kEdge};
         for (float side : {-1.0f, 1.0f})
           t.add(near_miss(blade, {side * 1.5f, 0, 0}, {1.0f, 0.9f, 0.5f}));
       }});

  Kind press{
      "press", "Press", "Horizontal",
      [](Tree& t, int root) {
        t.add(
            mesh_part("Frame", -1, vec3(0.0f), "obstacles/press_frame", {kFrame, kYellow, kBlack}));
        // The block does not cut a healthy runner: it stops it with a frontal hit.
        Json hit = cutter("Horizontal");
        hit["isCutObstacle"] = false;
        hit["HitType"] = "Frontal";
        const int block =
            t.add(blade_part("Block", root, {0, 3.0f, 0}, vec3(0.0f), {0, 0.7f, 0},
                             {7.6f, 1.4f, 2.0f}, hit, Json{{"needCuttedPart", false}}));
        Part& b = t.parts[static_cast<size_t>(block)];
        b.mesh = "obstacles/press_block";
        b.materials = {kFrame, kYellow, kBlack, kSteel};
        b.solid = true;
        t.add(mesh_part("Ram", block, {0, 1.4f, 0}, "obstacles/press_ram", {kSteel, kFrame}));
        // Under the falling block: a runner that gets out from under it just in time.
        t.add(near_miss(block, {0, -0.45f, 0}, {7.6f, 0.9f, 2.4f}));
      },
      true};
  out.push_back(std::move(press));

  // They do not cut: the hammer flattens a runner under its head while its clip keys isWorking, the
  // pusher throws any runner its beam touches.
  Kind hammer{
      "hammer",
      "Hammer",
      "Undefined",
      [](Tree& t, int root) {
        t.add(mesh_part("Frame", -1, vec3(0.0f), "obstacles/hammer_frame",
                        {kFrame, kYellow, kBlack}));
        // Authored hanging straight down, the head on the road: the clip raises it. (An authored
        // pitch past 90° would read back as a roll and yaw of 180°, which the clip's pitch
        // keys would then keep.)
        const int pivot = t.add(
            mesh_part("Pivot", root, {0, 5.6f, 0}, "obstacles/hammer_handle", {kFrame, kRed}));
        Part head = mesh_part("Head", pivot, {0, -4.95f, 0}, "obstacles/hammer_head",
                              {kSteel, kRed, kYellow});
        head.layer = 8;
        head.hurt_flag = "HummerScript.isWorking";
        head.box_center = vec3(0.0f);
        head.box_size = {6.6f, 1.3f, 1.3f};
        head.components = Json::array(
            {box_collider(head.box_center, head.box_size),
             Json{{"type", "HummerScript"}, {"boxCollider", "#Hammer/Pivot/Head:BoxCollider"}}});
        const int h = t.add(head);
        for (float side : {-1.0f, 1.0f})
          t.add(near_miss(h, {0, 0, side * 1.1f}, {6.6f, 1.3f, 0.8f}));
      },
      false,
      true};
  out.push_back(std::move(hammer));

  Kind pusher{
      "pusher",
      "Pusher",
      "Undefined",
      [](Tree& t, int root) {
        t.add(mesh_part("Housing", -1, vec3(0.0f), "obstacles/pusher_housing", {kFrame, kRed}));
        // Home in its housing, as the clip starts it. A thrown runner flies to its right and up.
        Part beam = mesh_part("Beam", root, {-3.9f, 0, 0}, "obstacles/pusher_beam",
                              {kSteel, kYellow, kBlack, kRed});
        beam.layer = 8;
        beam.solid = true;
        beam.box_center = {-3.3f, 1.0f, 0};
        beam.box_size = {6.6f, 1.9f, 1.7f};
        beam.components = Json::array({box_collider(beam.box_center, beam.box_size),
                                       Json{{"type", "PusherScript"},
                                            {"pushImpulse", vec_json({3.0f, 3.5f, 2.0f})},
                                            {"collider", "#Pusher/Beam:BoxCollider"},
                                            {"unpushDelay", 1}}});
        const int b = t.add(beam);
        t.add(near_miss(b, {0.5f, 1.0f, 0}, {1.0f, 1.9f, 2.4f}));
      },
      false,
      true};
  out.push_back(std::move(pusher));
  return out;
}

struct Speed {
  const char* suffix;
  float animation_speed;
};
constexpr Speed kSpeeds[] = {{"_slow", 0.85f}, {"", 1.0f}, {"_quick", 1.15f}, {"_fast", 1.3f}};

// Start and end markers: where the blades' boxes reach the runners' bodies, over every lane and
// the whole loop, less the body's radius (the blade's own near and far faces).
bool blade_depths(const obstacle_bake::Motion& motion, float length,
                  const obstacle_bake::Runner& runner, float& start, float& end) {
  start = 1e9f;
  end = -1e9f;
  std::vector<obstacle_bake::Box> boxes;
  const int n = static_cast<int>(std::lround(length * 240.0f));
  for (int k = 0; k < n; ++k) {
    boxes.clear();
    motion(length * static_cast<float>(k) / static_cast<float>(n), boxes);
    for (const obstacle_bake::Box& b : boxes)
      for (float lane : kLanes) {
        float z0 = 0.0f, z1 = 0.0f;
        if (!obstacle_bake::blocked_range(b, lane, runner, z0, z1)) continue;
        start = std::min(start, z0 + runner.radius);
        end = std::max(end, z1 - runner.radius);
      }
  }
  return start <= end;
}

// Rounded inwards to the millisecond, so the file never claims more than the bake found; the
// loop's own ends stay exact.
obstacle_bake::Window round_in(const obstacle_bake::Window& w, float length) {
  const double a = std::ceil(static_cast<double>(w.start) * 1000.0) / 1000.0;
  const double b = std::floor(static_cast<double>(w.end) * 1000.0) / 1000.0;
  return {w.start <= 0.0f ? 0.0f : static_cast<float>(a),
          w.end >= length ? length : static_cast<float>(b)};
}

Json part_json(const Tree& t, size_t i, const std::vector<Json>& extra) {
  const Part& p = t.parts[i];
  Json j{{"name", p.name}};
  if (!p.tag.empty()) j["tag"] = p.tag;
  if (p.layer != 0) j["layer"] = p.layer;
  if (p.position != vec3(0.0f)) j["position"] = vec_json(p.position);
  if (p.euler != vec3(0.0f)) j["rotation"] = vec_json(p.euler);
  if (p.scale != vec3(1.0f)) j["scale"] = vec_json(p.scale);
  Json components = Json::array();
  if (!p.mesh.empty()) {
    components.push_back(Json{{"type", "MeshFilter"}, {"mesh_name", p.mesh}});
    components.push_back(Json{{"type", "MeshRenderer"}, {"material_names", p.materials}});
  }
  for (const Json& c : p.components) components.push_back(c);
  for (const Json& c : extra[i]) components.push_back(c);
  if (!components.empty()) j["components"] = components;
  Json children = Json::array();
  for (size_t c = 0; c < t.parts.size(); ++c)
    if (t.parts[c].parent == static_cast<int>(i)) children.push_back(part_json(t, c, extra));
  if (!children.empty()) j["children"] = children;
  return j;
}

using gen_io::write_text;

// Writes every variant of one kind; false after saying why.
bool make_kind(const Kind& kind, eng::AnimationLibrary& clips, const std::filesystem::path& out) {
  const std::string clip_name = "obstacles/" + kind.file + "_loop";
  const std::shared_ptr<eng::AnimationClip> clip = clips.clip(clip_name);
  if (!clip) {
    std::fprintf(stderr, "obstacle_gen: no clip %s (%s)\n", clip_name.c_str(),
                 clips.clip_path(clip_name).c_str());
    return false;
  }
  const float length = clip->length();

  Tree tree;
  const int start = tree.add(mesh_part("Start", -1, vec3(0.0f), "", {}));
  const int end = tree.add(mesh_part("End", -1, vec3(0.0f), "", {}));
  const int animated = tree.add(mesh_part(kind.title, -1, vec3(0.0f), "", {}));
  kind.build(tree, animated);

  // The bake's view of the hierarchy: the template root is the zone's origin. It takes every
  // transform as rigid, so nothing a blade hangs from may be scaled.
  std::vector<obstacle_bake::ClipPose::Node> nodes;
  for (size_t i = 0; i < tree.parts.size(); ++i) {
    const Part& p = tree.parts[i];
    nodes.push_back({p.name, p.parent, p.position, p.euler});
    if (!p.blade && !p.solid && p.hurt_flag.empty()) continue;
    for (int k = static_cast<int>(i); k >= 0; k = tree.parts[static_cast<size_t>(k)].parent)
      if (tree.parts[static_cast<size_t>(k)].scale != vec3(1.0f)) {
        std::fprintf(stderr,
                     "obstacle_gen: %s: a blade must not be scaled, nor what it hangs from\n",
                     p.name.c_str());
        return false;
      }
  }
  const obstacle_bake::ClipPose pose(nodes, animated, *clip);
  if (!pose.ok()) {
    std::fprintf(stderr, "obstacle_gen: %s\n", pose.error().c_str());
    return false;
  }
  std::vector<int> hurting;
  for (size_t i = 0; i < tree.parts.size(); ++i)
    if (tree.parts[i].blade || tree.parts[i].solid || !tree.parts[i].hurt_flag.empty())
      hurting.push_back(static_cast<int>(i));
  const obstacle_bake::Motion motion = [&](float t, std::vector<obstacle_bake::Box>& boxes) {
    for (int i : hurting) {
      const Part& p = tree.parts[static_cast<size_t>(i)];
      if (!p.solid &&
          !pose.flag(i, p.hurt_flag.empty() ? "CutterTrigger.mayCut" : p.hurt_flag, t, true))
        continue;
      boxes.push_back({pose.to_zone(i, t), p.box_center, p.box_size});
    }
  };

  const obstacle_bake::Runner runner = obstacle_bake::game_runner();
  float near = 0.0f, far = 0.0f;
  if (!blade_depths(motion, length, runner, near, far)) {
    std::fprintf(stderr, "obstacle_gen: %s: its blades never reach a lane\n", kind.file.c_str());
    return false;
  }
  // Whole millimetres, outwards.
  near = static_cast<float>(std::floor(static_cast<double>(near) * 1000.0) / 1000.0);
  far = static_cast<float>(std::ceil(static_cast<double>(far) * 1000.0) / 1000.0);
  tree.parts[static_cast<size_t>(start)].position.z = near;
  tree.parts[static_cast<size_t>(end)].position.z = far;

  // The quad marks where the bots stop; it lies on the road, just above it so it never flickers.
  Part zone = mesh_part("Safe Zone", -1, {0, 0.02f, near + 0.5f * (kSafeZoneStart + kSafeZoneEnd)},
                        "obstacles/safe_zone", {"safe_zone"});
  zone.scale = {2.0f * kRoadHalfWidth - 0.4f, 1.0f, kSafeZoneEnd - kSafeZoneStart};
  tree.add(zone);

  // A bot stops somewhere in its zone and slides on a little; the fastest one slides furthest.
  const obstacle_bake::Setup defaults;
  float fastest = 0.0f;
  for (float w : defaults.world_speeds)
    for (float f : defaults.speed_factors) fastest = std::max(fastest, w * f);
  const std::vector<float> starts = obstacle_bake::start_positions(
      near + kSafeZoneStart, near + kSafeZoneEnd + obstacle_bake::stop_slide(runner, fastest));

  std::vector<int> blades;
  for (size_t i = 0; i < tree.parts.size(); ++i)
    if (tree.parts[i].blade) blades.push_back(static_cast<int>(i));

  for (const Speed& speed : kSpeeds) {
    const std::string name = kind.file + speed.suffix;
    Json settings = Json::array();
    std::string summary;
    for (size_t lane = 0; lane < 3; ++lane) {
      obstacle_bake::Setup setup;
      setup.loop_length = length;
      setup.animation_speed = speed.animation_speed;
      setup.lane_x = kLanes[lane];
      setup.start_z = starts;
      setup.end_z = far + kPassedAfterEnd;
      const std::vector<obstacle_bake::Window> windows =
          obstacle_bake::safe_windows(motion, runner, setup);
      if (windows.empty()) {
        std::fprintf(stderr, "obstacle_gen: %s: no safe start for the %s lane\n", name.c_str(),
                     kLaneTypes[lane]);
        return false;
      }
      Json timings = Json::array();
      float total = 0.0f;
      for (const obstacle_bake::Window& w : windows) {
        const obstacle_bake::Window r = round_in(w, length);
        timings.push_back(Json{{"SafeTimeStart", num(r.start)}, {"SafeTimeEnd", num(r.end)}});
        total += r.end - r.start;
      }
      settings.push_back(Json{{"Type", kLaneTypes[lane]},
                              {"SafeZoneStartOffset", num(kSafeZoneStart)},
                              {"SafeZoneEndOffset", num(kSafeZoneEnd)},
                              {"ObstacleEndOffset", num(kPassedAfterEnd)},
                              {"SafeTimings", timings}});
      summary += fmt::format("  {} {} window{} {:.2f} s", kLaneTypes[lane], windows.size(),
                             windows.size() == 1 ? "" : "s", total);
    }
    std::printf("obstacle_gen: obstacles/%-16s loop %.2f s at speed %.2f:%s\n", name.c_str(),
                length, speed.animation_speed, summary.c_str());

    // Components of the root and the animated object.
    std::vector<Json> extra(tree.parts.size(), Json::array());
    Json script{
        {"type", "ObstacleScript"},
        {"CuttingType", kind.cutting_type},
        {"animationSpeed", num(speed.animation_speed)},
        {"endOffset", num(far + kPassedAfterEnd)},
        // The cut zone: every depth at which the runner's body can touch a blade.
        {"cutDistance", num(near - runner.radius)},
        {"nonCutDistance", num(far + runner.radius)},
        // Every kind but the silent ones has its own synthesised loop, saw_loop and the like.
        {"loopSound", kind.silent ? "" : kind.file + "_loop"}};
    // A runner held at a closed obstacle waits just in front of it.
    if (kind.closes) script["closeDistance"] = num(-(near - runner.radius - 0.05f));
    extra[static_cast<size_t>(animated)].push_back(
        Json{{"type", "ClipPlayer"}, {"clip", clip_name}, {"play_automatically", false}});
    extra[static_cast<size_t>(animated)].push_back(script);
    if (kind.closes)
      extra[static_cast<size_t>(animated)].push_back(
          Json{{"type", "AnimationListener"},
               {"obstacleScript", tree.ref(animated) + ":ObstacleScript"}});

    Json cutters = Json::array();
    for (int b : blades) cutters.push_back(tree.ref(b) + ":CutterTrigger");
    const Json handler{{"type", "ObstacleStateHandler"},
                       {"Obstacle", tree.ref(animated) + ":ObstacleScript"},
                       {"Setters", Json::array()},
                       {"Cutters", cutters},
                       {"Settings", settings},
                       {"ObstacleStartOffsetZ", tree.ref(start)},
                       {"ObstacleEndOffsetZ", tree.ref(end)},
                       {"RunIfClosed", false},
                       {"NotConfigured", false}};

    Json children = Json::array();
    for (size_t i = 0; i < tree.parts.size(); ++i)
      if (tree.parts[i].parent < 0) children.push_back(part_json(tree, i, extra));
    const Json root{{"name", kind.title + " Obstacle"},
                    {"components", Json::array({handler})},
                    {"children", children}};
    const std::string header = fmt::format(
        "// Generated by tools/generators/obstacle_gen.cpp from content/anim/{}.json; edit those, "
        "not this file.\n",
        clip_name);
    const std::filesystem::path file = out / "templates" / "obstacles" / (name + ".json");
    if (!write_text(file, header + root.dump(2) + "\n")) {
      std::fprintf(stderr, "obstacle_gen: %s: cannot write\n", file.string().c_str());
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: obstacle_gen <content dir> <output dir>\n");
    return 2;
  }
  const std::filesystem::path out(argv[2]);
  eng::AnimationLibrary clips(argv[1]);

  if (!gen_io::write_meshes(
          "obstacle_gen", out,
          {saw_disc(),       saw_hub(),        saw_carriage(),   saw_arm(),
           saw_frame(),      low_blade(),      low_blade_hub(),  low_blade_post(),
           pendulum_frame(), pendulum_arm(),   pendulum_blade(), press_block_faces(),
           press_ram(),      press_frame(),    hammer_frame(),   hammer_handle(),
           hammer_head(),    pusher_housing(), pusher_beam(),    safe_zone_quad()}))
    return 1;
  for (const Kind& k : kinds())
    if (!make_kind(k, clips, out)) return 1;
  return 0;
}
