// A ragdoll over an animated skeleton, and the blend between the two. Built at run time: one
// object per ragdolled bone under a container named "Ragdoll", each with a dynamic Rigidbody, a
// capsule or box collider and (except the root) a Joint to its parent bone's body. The bodies are
// separate objects, not the bones themselves, so the animation never fights the physics and the
// game can grab single bodies (reparent them, make them kinematic) without touching the skeleton.
//
// States:
//   Animated            the container is inactive (no bodies in the physics world, nothing paid
//                       per step); the Ragdoll leaves the bones alone.
//   Ragdolled           the bodies simulate; every late step (after physics and animation, before
//                       drawing) each bone takes its body's world rotation, and the root bone its
//                       position too. Switch the Animator off meanwhile (a disabled Animator holds
//                       the bones as they are) or its pose is overwritten every frame anyway.
//   BlendingToAnimated  the bodies are out of the world again; each late step blends from the
//                       last ragdoll pose (the root bone's world pose, the other bones' local
//                       rotations) to what the animator wrote this frame, over the given time;
//                       then the state is Animated and the bones are left alone. A bone the
//                       animation does not write (still holding what the Ragdoll wrote last)
//                       blends to its pose at build time instead and is left there.
//
// Usage (the runner):
//   auto* rd = runner->add<Ragdoll>();
//   rd->build(humanoid_ragdoll(*runner->find_deep("metarig.067"), {.layer = kRagdollLayer}));
//   // push:
//   rd->snap_to_pose();  rd->set_ragdoll();  animator->set_enabled(false);
//   rd->set_velocity(impulse);             // every body, e.g. on the next frame
//   if (rd->root_speed() > 0.4f || rd->root_turn_speed() > 2.0f) ...   // still moving
//   // get up:
//   animator->set_enabled(true);  rd->begin_blend_to_animated(0.5f);
//
// Deterministic like the physics world: the same inputs give the same poses, bit for bit.
#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/math/math.h"
#include "engine/physics/joint.h"

namespace eng {

class Object;
class Rigidbody;
class Collider;

// One ragdolled bone. The body object takes the bone's world rotation, unit scale, and sits at the
// shape's centre (the centre of mass): `center` along the bone's axes from the bone's origin. Every
// size here is in world units along the bone's own axes.
struct RagdollBoneDesc {
  // The animated bone this body drives; its object's name is copied to the body object.
  Ref<Object> bone;
  // Index of the parent body in the list (earlier than this one); -1 for the root, which must be
  // first and is the only one.
  int parent = -1;
  enum class Shape { Capsule, Box };
  Shape shape = Shape::Capsule;
  // Capsule: radius and tip-to-tip length along `axis`. Box: edge `length` along `axis` and
  // 2 * radius across it.
  float radius = 0.1f;
  float length = 0.3f;
  int axis = 1;  // 0 x, 1 y, 2 z of the bone
  // Where the shape's centre is from the bone's origin, along the bone's axes.
  vec3 center{0.0f};
  float mass = 1.0f;
  // The joint to the parent's body, at this bone's origin, about this bone's axes (see joint.h:
  // degrees of this bone's turn away from its pose at build time).
  JointKind joint = JointKind::Cone;
  vec3 angular_lower{-30.0f, -30.0f, -30.0f};
  vec3 angular_upper{30.0f, 30.0f, 30.0f};
};

struct RagdollDesc {
  std::vector<RagdollBoneDesc> bones;
  // Physics layer of every body object.
  int layer = 0;
  // Where the "Ragdoll" container goes; null for the top of the scene.
  Object* parent = nullptr;
  std::string container_name = "Ragdoll";
  float drag = 0.05f;
  float angular_drag = 0.5f;
  // Whether the ragdoll's own bodies collide with each other (joined pairs never do).
  bool self_collision = false;
};

// Options for humanoid_ragdoll.
struct HumanoidRagdollOptions {
  int layer = 0;
  float total_mass = 20.0f;
  // Scales every capsule's radius.
  float thickness = 1.0f;
  Object* parent = nullptr;
};

// A ragdoll for the usual humanoid bone names under `skeleton_root`: hips "spine", "spine.002",
// "spine.004" (the chest, carrying the head), "upper_arm.L", "forearm.L", "upper_arm.R",
// "forearm.R", "thigh.L", "shin.L", "thigh.R", "shin.R", in that order (missing bones are left out,
// with their children). Lengths come from the child bones ("spine.001", "spine.006", "hand.*",
// "foot.*", the head's top from "Indication_Pivot" or the head's own child when present); elbows
// and knees are hinges about the bone's x axis, the rest cones. Build while the skeleton is in its
// rest pose: the limits count from the pose at build time.
RagdollDesc humanoid_ragdoll(Object& skeleton_root, const HumanoidRagdollOptions& options = {});

enum class RagdollState { Animated, Ragdolled, BlendingToAnimated };

class Ragdoll : public Component {
  ENG_COMPONENT(Ragdoll)
 public:
  Ragdoll();
  ~Ragdoll() override;

  // Makes the bodies (and drops any made before). False, with nothing built, when the list is
  // empty, a bone is missing or a parent index does not point to an earlier entry. Leaves the
  // ragdoll Animated with its container inactive and the bodies on the bones.
  bool build(const RagdollDesc& desc);

  size_t size() const { return parts_.size(); }
  Object* bone(size_t i) const;
  Object* body_object(size_t i) const;
  Rigidbody* body(size_t i) const;
  Collider* collider(size_t i) const;
  Joint* joint(size_t i) const;  // null for the root
  // Where body i sits from its bone's origin, along the bone's axes (world units).
  vec3 body_offset(size_t i) const;
  // The "Ragdoll" container; null before build.
  Object* container() const { return container_.get(); }

  RagdollState state() const { return state_; }
  bool is_animated() const { return state_ == RagdollState::Animated; }
  bool is_ragdolled() const { return state_ == RagdollState::Ragdolled; }
  bool is_blending() const { return state_ == RagdollState::BlendingToAnimated; }

  // Every body to its bone's current world pose, velocities zero.
  void snap_to_pose();
  // Ragdolled at once: the container becomes active, the bodies simulate from where they are
  // (snap_to_pose first to start from the animation) and drive the bones from now on.
  void set_ragdoll();
  // From the last ragdoll pose towards the animated pose over `seconds` (0 or less: at the next
  // late step). The bodies leave the physics world (their objects stay where they lay).
  void begin_blend_to_animated(float seconds);
  // Puts the bodies into the physics world or takes them out, without changing the state.
  void set_bodies_active(bool active);
  bool bodies_active() const;
  // Seconds into the current blend, and its length.
  float blend_time() const { return blend_time_; }
  float blend_length() const { return blend_length_; }

  // The same velocity (metres per second, world space) on every body: a push.
  void set_velocity(const vec3& v);
  void set_angular_velocity(const vec3& w);
  // The root body's motion after the last physics step.
  vec3 root_velocity() const;
  vec3 root_angular_velocity() const;
  float root_speed() const { return magnitude(root_velocity()); }
  float root_turn_speed() const { return magnitude(root_angular_velocity()); }

  // Drives or blends the bones; runs as a late step, and may be called by hand in tests.
  void on_late_step() override;

 protected:
  void on_destroy() override;

 private:
  struct Part {
    Ref<Object> bone;
    Ref<Object> body_object;
    Ref<Rigidbody> body;
    Ref<Collider> collider;
    Ref<Joint> joint;
    int parent = -1;
    vec3 offset{0.0f};
    // Blend start: the bone's local rotation (root: world position and rotation).
    quat from_rotation{1.0f, 0.0f, 0.0f, 0.0f};
    vec3 from_position{0.0f};
    // The bone's local pose at build time, and what the Ragdoll last wrote into it.
    vec3 rest_position{0.0f};
    quat rest_rotation{1.0f, 0.0f, 0.0f, 0.0f};
    vec3 written_position{0.0f};
    quat written_rotation{1.0f, 0.0f, 0.0f, 0.0f};
    bool written = false;
  };
  void clear();
  void drive_bones();
  void blend_bones();
  void note_written(Part& p);

  std::vector<Part> parts_;
  Ref<Object> container_;
  RagdollState state_ = RagdollState::Animated;
  float blend_time_ = 0.0f;
  float blend_length_ = 0.0f;
};

}  // namespace eng
