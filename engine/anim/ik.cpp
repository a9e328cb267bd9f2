// The analytic two-bone solve: fix the middle joint's angle so the chain spans the distance to
// the goal (law of cosines), swing the whole chain onto the goal, then roll it about the
// shoulder-goal axis until the middle joint faces the hint. Working in world rotations keeps it
// independent of how the bones' local axes were authored.
#include "engine/anim/ik.h"

#include <cmath>

#include "engine/anim/system.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/data/fields.h"

namespace eng {

namespace {

constexpr float kTiny = 1e-6f;

// Any unit vector perpendicular to v (v not zero).
vec3 any_perpendicular(const vec3& v) {
  const vec3 other = std::fabs(v.x) < 0.9f * magnitude(v) ? vec3(1, 0, 0) : vec3(0, 1, 0);
  return normalize_safe(cross(v, other));
}

}  // namespace

void solve_two_bone_ik(Object& upper, Object& lower, Object& end, const vec3& goal_position,
                       const quat& goal_rotation, float position_weight, float rotation_weight,
                       const vec3& hint) {
  const float pw = clamp01(position_weight);
  const float rw = clamp01(rotation_weight);
  if (pw > 0.0f) {
    const vec3 a = upper.position();
    const vec3 b = lower.position();
    const vec3 c = end.position();
    const vec3 target = lerp(c, goal_position, pw);
    const float lab = distance(a, b);
    const float lbc = distance(b, c);
    const float reach = distance(a, target);
    if (lab > kTiny && lbc > kTiny && reach > kTiny) {
      // 1. The middle joint's angle that makes the chain span `reach` (or as near as it goes).
      const float span = clamp(reach, std::fabs(lab - lbc), lab + lbc);
      const float cos_now = clamp(dot(a - b, c - b) / (lab * lbc), -1.0f, 1.0f);
      const float cos_want =
          clamp((lab * lab + lbc * lbc - span * span) / (2.0f * lab * lbc), -1.0f, 1.0f);
      const float bend = (std::acos(cos_want) - std::acos(cos_now)) * rad_to_deg;
      // Turning c - b about this axis opens the joint. A straight (or fully folded) chain has no
      // plane of its own; take the one through the hint, or any.
      vec3 axis = normalize_safe(cross(a - b, c - b));
      if (sqr_magnitude(axis) < 0.5f) {
        axis = normalize_safe(cross(c - a, hint));
        // Folding (a negative angle) about cross(c - a, hint) moves the end away from the hint,
        // which leaves the joint on the hint's side once the chain is swung onto the target.
        if (sqr_magnitude(axis) < 0.5f) axis = any_perpendicular(c - a);
      }
      if (bend != 0.0f)
        lower.set_rotation(glm::normalize(angle_axis(bend, axis) * lower.rotation()));

      // 2. Swing the chain about the shoulder so the end lies on the line to the target.
      const vec3 c1 = end.position();
      upper.set_rotation(glm::normalize(from_to_rotation(c1 - a, target - a) * upper.rotation()));

      // 3. Roll about the shoulder-target line until the middle joint faces the hint.
      if (sqr_magnitude(hint) > kTiny) {
        const vec3 line = normalize_safe(target - a);
        const vec3 elbow = project_on_plane(lower.position() - a, line);
        const vec3 want = project_on_plane(hint, line);
        if (sqr_magnitude(elbow) > kTiny * kTiny && sqr_magnitude(want) > kTiny * kTiny) {
          const float roll = signed_angle(elbow, want, line);
          if (roll != 0.0f)
            upper.set_rotation(glm::normalize(angle_axis(roll, line) * upper.rotation()));
        }
      }
    }
  }
  if (rw > 0.0f) end.set_rotation(slerp(end.rotation(), goal_rotation, rw));
}

void IKChain::fields(FieldVisitor& v) {
  v.field("upper", upper);
  v.field("lower", lower);
  v.field("end", end);
  v.field("goal", goal);
  v.field("goal_position", goal_position);
  v.field("goal_rotation", goal_rotation);
  v.field("position_weight", position_weight);
  v.field("rotation_weight", rotation_weight);
  v.field("hint", hint);
}

void HandIK::fields(FieldVisitor& v) {
  v.field("left", left);
  v.field("right", right);
}

void HandIK::set_goal(Hand h, const vec3& position, const quat& rotation) {
  IKChain& c = chain(h);
  c.goal_position = position;
  c.goal_rotation = rotation;
}

void HandIK::set_weights(Hand h, float position_weight, float rotation_weight) {
  IKChain& c = chain(h);
  c.position_weight = position_weight;
  c.rotation_weight = rotation_weight;
}

void HandIK::solve() {
  for (IKChain* c : {&left, &right}) {
    if (!(c->position_weight > 0.0f) && !(c->rotation_weight > 0.0f)) continue;
    Object* upper = c->upper.get();
    Object* lower = c->lower.get();
    Object* end = c->end.get();
    if (!upper || !lower || !end) continue;
    vec3 goal_pos = c->goal_position;
    quat goal_rot = c->goal_rotation;
    if (Object* g = c->goal.get()) {
      goal_pos = g->position();
      goal_rot = g->rotation();
    }
    const vec3 hint = upper->parent() ? upper->parent()->transform_direction(c->hint) : c->hint;
    solve_two_bone_ik(*upper, *lower, *end, goal_pos, goal_rot, c->position_weight,
                      c->rotation_weight, hint);
  }
}

void HandIK::on_create() { AnimationSystem::install(world()).add(this); }

}  // namespace eng
