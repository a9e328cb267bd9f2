// Two-bone IK for arms: bends an upper / lower / end bone chain so the end reaches a goal, and
// the HandIK component that runs it for both hands after animation each frame (the animation
// step's IK pass), so hands can hold bars, ropes and handles while the body animates.
#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/math/math.h"

namespace eng {

class Object;
class FieldVisitor;

// Turns upper and lower (world rotations, about their own positions) so that end lands on
// lerp(end position, goal_position, position_weight); a goal out of reach straightens the chain
// towards it, one inside the shortest fold folds it as far as it goes. The bend happens in the
// plane that holds the chain and `hint` (a world direction the middle joint should point to; zero
// keeps the current bend plane). end then turns towards goal_rotation by rotation_weight. The
// bones must form a chain: lower under upper, end under lower (bones in between are fine).
void solve_two_bone_ik(Object& upper, Object& lower, Object& end, const vec3& goal_position,
                       const quat& goal_rotation, float position_weight, float rotation_weight,
                       const vec3& hint = vec3(0.0f));

// One arm: its bones, its goal and the weights. Authored fields, so a copied runner keeps them.
struct IKChain {
  Ref<Object> upper;
  Ref<Object> lower;
  Ref<Object> end;
  // Followed when set (its world pose is the goal); otherwise goal_position / goal_rotation.
  Ref<Object> goal;
  vec3 goal_position{0.0f};  // world space
  quat goal_rotation{1.0f, 0.0f, 0.0f, 0.0f};
  float position_weight = 0.0f;
  float rotation_weight = 0.0f;
  // Where the elbow points, in the space of the upper bone's parent (the chest), so it turns
  // with the body. Zero keeps the animated bend plane.
  vec3 hint{0.0f};

  void fields(FieldVisitor& v);
};

class HandIK : public Component {
  ENG_COMPONENT(HandIK)
 public:
  enum class Hand { Left, Right };

  IKChain left;
  IKChain right;

  void fields(FieldVisitor& v) override;

  IKChain& chain(Hand h) { return h == Hand::Left ? left : right; }
  void set_goal(Hand h, const vec3& position, const quat& rotation);
  void set_weights(Hand h, float position_weight, float rotation_weight);

  // Solves both chains whose weights are above zero. The animation step calls it after every
  // animator and clip player ran.
  void solve();

 protected:
  void on_create() override;
};

}  // namespace eng
