// The timing bake: from where an obstacle's cutting boxes are at every moment of its loop, the loop
// times at which a runner leaving its safe zone from rest gets through untouched. obstacle_gen runs
// it for every obstacle template it writes (so the windows the bots wait for come from the very
// clip that moves the blades), and the obstacle content tests run it on small made-up motions.
//
// Space is zone space: the obstacle's zone at the origin, +z along the track, +x to the right, y
// up. Time is loop time: seconds into the obstacle's clip, which is what the obstacle handler
// reports and what the windows are written in.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/clip.h"
#include "engine/math/curve.h"
#include "engine/math/math.h"

namespace obstacle_bake {

// A box that hurts a runner: `center` and `size` in the box's own space, `pose` the rigid
// (unscaled) transform from there to zone space.
struct Box {
  eng::mat4 pose{1.0f};
  eng::vec3 center{0.0f};
  eng::vec3 size{1.0f};
};

// Appends the boxes that hurt at loop time t (in [0, loop length)).
using Motion = std::function<void(float t, std::vector<Box>& out)>;

// How a runner gets going, as the runner's movement code does it: speedRatio grows by
// `acceleration` per second while held, the speed is lerp(min_speed, max_speed × multiplier,
// speed_curve(speedRatio)); on release the ratio falls by `deceleration` per second and the speed
// is max_speed × speed_curve(ratio). Its body is a capsule standing on the runner's root.
struct Runner {
  float acceleration = 5.0f;
  float deceleration = 10.0f;
  float max_speed = 12.0f;
  float min_speed = 2.0f;
  eng::Curve speed_curve;
  float radius = 0.35f;
  float height = 1.8f;
  float centre_y = 0.9f;
  float frame = 1.0f / 60.0f;
};

// The tuning a fresh install runs with: the stored acceleration, deceleration and top speed the
// first launch writes, the runner template's minimum speed and speed curve.
Runner game_runner();

// One lane's bake.
struct Setup {
  float loop_length = 0.0f;
  // The instance's animationSpeed: loop seconds per second at world speed 1.
  float animation_speed = 1.0f;
  float lane_x = 0.0f;
  // Where the runner may stand when it sets off, and the depth at which it counts as through.
  std::vector<float> start_z;
  float end_z = 0.0f;
  // The clips run at world speed and a bot at world speed × a factor; each pair is simulated.
  std::vector<float> world_speeds{1.0f, 1.25f};
  std::vector<float> speed_factors{0.9f, 0.95f, 1.0f, 1.05f, 1.1f};
  // Frames between the loop time the bot read and its first step: the bot decides in one frame and
  // holds from the next, and the runner may move before or after the bot in a frame.
  std::vector<int> start_delay_frames{1, 2};
  // How far the runner has got going when it sets off: from a standstill, still slowing down after
  // a release, or at full speed (a bot that meets an open window on arrival runs straight through).
  std::vector<float> start_ratios{0.0f, 0.5f, 1.0f};
  // Start times are tried this far apart, and the motion is sampled this finely.
  float step = 1.0f / 120.0f;
  float sample_step = 1.0f / 240.0f;
  // Each window loses this much at both ends, and what is left must be this long to count.
  float margin = 0.05f;
  float min_window = 0.12f;
};

struct Window {
  float start = 0.0f;
  float end = 0.0f;
};

// The safe windows of one lane, in loop seconds, sorted, each inside [0, loop_length]; a window
// that runs over the loop's end comes as two, one ending at the length and one starting at 0. The
// whole loop as one window when nothing ever blocks the lane; none when no start is safe.
std::vector<Window> safe_windows(const Motion& motion, const Runner& runner, const Setup& setup);

// How far a runner running flat out at multiplier m carries on after it decides to stop: the frame
// in which it still holds, then the slow-down.
float stop_slide(const Runner& runner, float multiplier);

// Start positions every `spacing` from `from` to `to`, both included.
std::vector<float> start_positions(float from, float to, float spacing = 0.25f);

// The depths at which the runner's body, standing on the lane at x, touches the box: false when it
// does not at any depth. The body is taken as its axis grown by the capsule's radius along the
// box's own axes, which can only make a box reach further, never less far.
bool blocked_range(const Box& box, float lane_x, const Runner& runner, float& z0, float& z1);

// The pose of an obstacle's fixed hierarchy under a clip, as the engine's clip player shows it:
// keyed position axes replace the authored ones, keyed Euler axes replace the authored angles,
// unkeyed ones stay as authored; keyed bool fields read true above 0.5.
class ClipPose {
 public:
  struct Node {
    std::string name;
    int parent = -1;  // index of an earlier node; -1 under the zone
    eng::vec3 position{0.0f};
    eng::vec3 euler{0.0f};
  };

  // `animated` is the node carrying the clip player; curve paths start below it. Curves whose path
  // names no node are an error here (in the game they would silently do nothing).
  ClipPose(std::vector<Node> nodes, int animated, const eng::AnimationClip& clip);
  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }

  // Node i's transform into zone space at loop time t.
  eng::mat4 to_zone(int node, float t) const;
  // The keyed bool `field` ("CutterTrigger.mayCut") of node i at loop time t, or `unkeyed` when the
  // clip does not key it.
  bool flag(int node, std::string_view field, float t, bool unkeyed) const;
  // True when the clip keys that field on node i.
  bool keys_flag(int node, std::string_view field) const;

  int find(std::string_view path_from_animated) const;

 private:
  struct Bound {
    const eng::TransformTrack* transform = nullptr;
    std::vector<const eng::FieldTrack*> fields;
  };
  float clip_time(float t) const;
  eng::mat4 local(int node, float clip_t) const;

  std::vector<Node> nodes_;
  std::vector<std::string> paths_;  // from the animated node; empty for nodes outside it
  std::vector<Bound> bound_;
  const eng::AnimationClip& clip_;
  std::string error_;
};

}  // namespace obstacle_bake
