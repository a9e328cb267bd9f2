#include "tools/generators/obstacle_bake.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace obstacle_bake {

Runner game_runner() {
  Runner r;
  // The first launch stores Acceleration 50, Deceleration 100 and Max Speed 120, each read back
  // divided by 10; the runner template gives the minimum speed and the curve.
  r.acceleration = 5.0f;
  r.deceleration = 10.0f;
  r.max_speed = 12.0f;
  r.min_speed = 2.0f;
  r.speed_curve = eng::Curve({{0.0f, 0.0f, 0.0f, 1.6f}, {1.0f, 1.0f, 0.4f, 0.0f}});
  return r;
}

float stop_slide(const Runner& runner, float multiplier) {
  const float dt = runner.frame;
  float d = runner.max_speed * multiplier * dt;
  float ratio = 1.0f;
  while (ratio > 0.0f) {
    ratio = eng::clamp01(ratio - runner.deceleration * dt);
    d += runner.max_speed * runner.speed_curve.evaluate(ratio) * dt;
  }
  return d;
}

std::vector<float> start_positions(float from, float to, float spacing) {
  std::vector<float> out;
  const int n = std::max(0, static_cast<int>(std::ceil((to - from) / spacing - 1e-4f)));
  for (int i = 0; i < n; ++i) out.push_back(from + spacing * static_cast<float>(i));
  out.push_back(to);
  return out;
}

bool blocked_range(const Box& box, float lane_x, const Runner& runner, float& z0, float& z1) {
  // The body's axis runs from y0 to y1 at depth z; inside the grown box means, for each box axis a
  // with half-size h, |a·(P - c)| <= h. With P = (lane_x, y, z) each is a band between two lines
  // in the (y, z) plane, and so are the axis's ends: the depths the body touches at are those of
  // that polygon, and its extreme depths sit on corners where two of the lines cross.
  const float y0 = runner.centre_y - 0.5f * runner.height + runner.radius;
  const float y1 = runner.centre_y + 0.5f * runner.height - runner.radius;
  const eng::vec3 c = eng::multiply_point(box.pose, box.center);
  struct Line {
    float by, bz, rhs;  // by·y + bz·z = rhs
  };
  struct Band {
    float by, bz, lo, hi;  // lo <= by·y + bz·z <= hi
  };
  std::vector<Band> bands;
  for (int i = 0; i < 3; ++i) {
    const eng::vec3 a =
        eng::normalize_safe(eng::multiply_vector(box.pose, eng::vec3(i == 0, i == 1, i == 2)));
    const float h = 0.5f * box.size[i] + runner.radius;
    const float k = a.x * (lane_x - c.x) - a.y * c.y - a.z * c.z;
    bands.push_back({a.y, a.z, -h - k, h - k});
  }
  bands.push_back({1.0f, 0.0f, y0, y1});
  std::vector<Line> lines;
  for (const Band& b : bands) {
    lines.push_back({b.by, b.bz, b.lo});
    lines.push_back({b.by, b.bz, b.hi});
  }
  constexpr float eps = 1e-4f;
  bool any = false;
  z0 = std::numeric_limits<float>::infinity();
  z1 = -std::numeric_limits<float>::infinity();
  for (size_t i = 0; i < lines.size(); ++i)
    for (size_t j = i + 1; j < lines.size(); ++j) {
      const Line& p = lines[i];
      const Line& q = lines[j];
      const float det = p.by * q.bz - p.bz * q.by;
      if (std::abs(det) < 1e-6f) continue;
      const float y = (p.rhs * q.bz - p.bz * q.rhs) / det;
      const float z = (p.by * q.rhs - p.rhs * q.by) / det;
      bool inside = true;
      for (const Band& b : bands) {
        const float v = b.by * y + b.bz * z;
        if (v < b.lo - eps || v > b.hi + eps) {
          inside = false;
          break;
        }
      }
      if (!inside) continue;
      any = true;
      z0 = std::min(z0, z);
      z1 = std::max(z1, z);
    }
  return any;
}

namespace {

// A stretch of one simulated run: between u0 and u1 loop seconds after the bot read the loop time,
// the runner's root goes from depth z0 to z1.
struct Piece {
  float u0, u1, z0, z1;
};

}  // namespace

std::vector<Window> safe_windows(const Motion& motion, const Runner& runner, const Setup& setup) {
  const float L = setup.loop_length;
  if (!(L > 0.0f)) return {};

  // The depths the body touches the boxes at, per motion sample.
  const int n = std::max(1, static_cast<int>(std::lround(L / setup.sample_step)));
  const float h = L / static_cast<float>(n);
  std::vector<std::vector<std::pair<float, float>>> blocked(static_cast<size_t>(n));
  float zlo = std::numeric_limits<float>::infinity();
  float zhi = -std::numeric_limits<float>::infinity();
  std::vector<Box> boxes;
  for (int k = 0; k < n; ++k) {
    boxes.clear();
    motion(h * static_cast<float>(k), boxes);
    for (const Box& b : boxes) {
      float a = 0.0f, c = 0.0f;
      if (!blocked_range(b, setup.lane_x, runner, a, c)) continue;
      blocked[static_cast<size_t>(k)].emplace_back(a, c);
      zlo = std::min(zlo, a);
      zhi = std::max(zhi, c);
    }
  }
  if (zlo > zhi) return {{0.0f, L}};

  // Every run the bot might make, kept only where it is deep enough to meet a box. Each frame is
  // cut in four: the root moves steadily within a frame, so a short piece keeps the test close.
  constexpr int kSubsteps = 4;
  const float dt = runner.frame;
  std::vector<std::vector<Piece>> runs;
  for (float w : setup.world_speeds)
    for (float f : setup.speed_factors)
      for (int delay : setup.start_delay_frames)
        for (float ratio0 : setup.start_ratios)
          for (float start : setup.start_z) {
            const float multiplier = w * f;
            const float rate = setup.animation_speed * w;
            std::vector<Piece> run;
            float u = static_cast<float>(delay) * dt * rate;
            if (delay > 0 && start >= zlo && start <= zhi) run.push_back({0.0f, u, start, start});
            float z = start;
            float ratio = ratio0;
            for (int frame = 0; z < setup.end_z && frame < 100000; ++frame) {
              ratio = eng::clamp01(ratio + runner.acceleration * dt);
              const float v =
                  std::max(0.0f, eng::lerp(runner.min_speed, runner.max_speed * multiplier,
                                           runner.speed_curve.evaluate(ratio)));
              for (int s = 0; s < kSubsteps; ++s) {
                const float a = z + v * dt * static_cast<float>(s) / kSubsteps;
                const float b = z + v * dt * static_cast<float>(s + 1) / kSubsteps;
                const float ua = u + dt * rate * static_cast<float>(s) / kSubsteps;
                const float ub = u + dt * rate * static_cast<float>(s + 1) / kSubsteps;
                if (b >= zlo && a <= zhi) run.push_back({ua, ub, a, b});
              }
              z += v * dt;
              u += dt * rate;
            }
            runs.push_back(std::move(run));
          }

  const auto hits = [&](const Piece& p, float t0) {
    const long first = static_cast<long>(std::floor((t0 + p.u0) / h));
    const long last = static_cast<long>(std::ceil((t0 + p.u1) / h));
    for (long k = first; k <= last; ++k) {
      const auto& spans = blocked[static_cast<size_t>(((k % n) + n) % n)];
      for (const auto& [a, b] : spans)
        if (p.z1 >= a && p.z0 <= b) return true;
    }
    return false;
  };

  const int m = std::max(1, static_cast<int>(std::lround(L / setup.step)));
  const float step = L / static_cast<float>(m);
  std::vector<char> safe(static_cast<size_t>(m), 1);
  for (int j = 0; j < m; ++j) {
    const float t0 = step * static_cast<float>(j);
    for (const std::vector<Piece>& run : runs) {
      for (const Piece& p : run)
        if (hits(p, t0)) {
          safe[static_cast<size_t>(j)] = 0;
          break;
        }
      if (!safe[static_cast<size_t>(j)]) break;
    }
  }

  int unsafe = -1;
  for (int j = 0; j < m; ++j)
    if (!safe[static_cast<size_t>(j)]) {
      unsafe = j;
      break;
    }
  if (unsafe < 0) return {{0.0f, L}};

  // Runs of safe starts, walked round the loop from an unsafe one so a run across the loop's end
  // stays whole until it is trimmed.
  std::vector<Window> out;
  const auto add = [&](int a, int b) {
    float s = step * static_cast<float>(a) + setup.margin;
    float e = step * static_cast<float>(b) - setup.margin;
    if (e - s < setup.min_window) return;
    if (s >= L) {
      s -= L;
      e -= L;
    }
    if (e > L) {
      // A sliver on either side of the loop's end adds nothing a waiting bot would use.
      if (L - s >= 2.0f * step) out.push_back({s, L});
      if (e - L >= 2.0f * step) out.push_back({0.0f, e - L});
    } else {
      out.push_back({s, e});
    }
  };
  int run_start = -1;
  for (int i = 1; i <= m; ++i) {
    const int j = unsafe + i;
    const bool ok = safe[static_cast<size_t>(j % m)] != 0;
    if (ok && run_start < 0) run_start = j;
    if (!ok && run_start >= 0) {
      add(run_start, j - 1);
      run_start = -1;
    }
  }
  std::sort(out.begin(), out.end(),
            [](const Window& a, const Window& b) { return a.start < b.start; });
  return out;
}

ClipPose::ClipPose(std::vector<Node> nodes, int animated, const eng::AnimationClip& clip)
    : nodes_(std::move(nodes)), paths_(nodes_.size()), bound_(nodes_.size()), clip_(clip) {
  std::vector<char> under(nodes_.size(), 0);
  for (size_t i = 0; i < nodes_.size(); ++i) {
    std::string path;
    int k = static_cast<int>(i);
    while (k >= 0 && k != animated) {
      path = nodes_[static_cast<size_t>(k)].name + (path.empty() ? "" : "/" + path);
      k = nodes_[static_cast<size_t>(k)].parent;
    }
    if (k == animated) {
      under[i] = 1;
      paths_[i] = path;
    }
  }
  for (size_t i = 0; i < nodes_.size(); ++i)
    if (!under[i]) paths_[i] = std::string(1, '\0');

  if (!clip.loops()) error_ = "clip " + clip.name() + " does not loop";
  for (const eng::TransformTrack& t : clip.transform_tracks()) {
    const int i = find(t.path);
    if (i < 0) {
      error_ = "clip " + clip.name() + ": the path '" + t.path + "' names no object";
      continue;
    }
    if (t.keys_scale())
      error_ =
          "clip " + clip.name() + ": '" + t.path + "' keys its scale, which the bake cannot follow";
    bound_[static_cast<size_t>(i)].transform = &t;
  }
  for (const eng::FieldTrack& f : clip.field_tracks()) {
    const int i = find(f.path);
    if (i < 0) {
      error_ = "clip " + clip.name() + ": the path '" + f.path + "' names no object";
      continue;
    }
    bound_[static_cast<size_t>(i)].fields.push_back(&f);
  }
}

int ClipPose::find(std::string_view path) const {
  for (size_t i = 0; i < paths_.size(); ++i)
    if (paths_[i] == path) return static_cast<int>(i);
  return -1;
}

float ClipPose::clip_time(float t) const {
  const eng::PlayheadMode mode = clip_.wrap_mode() == eng::WrapMode::PingPong
                                     ? eng::PlayheadMode::PingPong
                                     : eng::PlayheadMode::Loop;
  return eng::clip_time_at(t, clip_.length(), mode);
}

eng::mat4 ClipPose::local(int node, float ct) const {
  const Node& n = nodes_[static_cast<size_t>(node)];
  eng::vec3 p = n.position;
  // The clip player reads the unkeyed angles back from the rest rotation, in [0, 360).
  const eng::quat rest = eng::from_euler(n.euler);
  eng::quat q = rest;
  if (const eng::TransformTrack* t = bound_[static_cast<size_t>(node)].transform) {
    for (int a = 0; a < 3; ++a)
      if (t->position[a]) p[a] = t->position[a]->evaluate(ct);
    if (t->keys_euler()) {
      eng::vec3 e = eng::euler_angles(rest);
      for (int a = 0; a < 3; ++a)
        if (t->euler[a]) e[a] = t->euler[a]->evaluate(ct);
      q = eng::from_euler(e);
    } else if (t->keys_quaternion()) {
      const float x = t->quaternion[0] ? t->quaternion[0]->evaluate(ct) : rest.x;
      const float y = t->quaternion[1] ? t->quaternion[1]->evaluate(ct) : rest.y;
      const float z = t->quaternion[2] ? t->quaternion[2]->evaluate(ct) : rest.z;
      const float w = t->quaternion[3] ? t->quaternion[3]->evaluate(ct) : rest.w;
      q = glm::normalize(eng::quat(w, x, y, z));
    }
  }
  return eng::trs(p, q, eng::vec3(1.0f));
}

eng::mat4 ClipPose::to_zone(int node, float t) const {
  const float ct = clip_time(t);
  eng::mat4 m(1.0f);
  for (int k = node; k >= 0; k = nodes_[static_cast<size_t>(k)].parent) m = local(k, ct) * m;
  return m;
}

bool ClipPose::keys_flag(int node, std::string_view field) const {
  for (const eng::FieldTrack* f : bound_[static_cast<size_t>(node)].fields)
    if (f->component + "." + f->field == field) return true;
  return false;
}

bool ClipPose::flag(int node, std::string_view field, float t, bool unkeyed) const {
  for (const eng::FieldTrack* f : bound_[static_cast<size_t>(node)].fields)
    if (f->component + "." + f->field == field) return f->curve->evaluate(clip_time(t)) > 0.5f;
  return unkeyed;
}

}  // namespace obstacle_bake
