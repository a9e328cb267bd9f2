// Building a ragdoll over a skeleton, switching it on and off and blending back to the animation.
#include "engine/physics/ragdoll.h"

#include <algorithm>
#include <string_view>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"

namespace eng {

Ragdoll::Ragdoll() = default;
Ragdoll::~Ragdoll() = default;

// These lookups share their index with desc.bones. An index past the end gives null, and so does a
// negative one, which wraps to a huge size_t.
Object* Ragdoll::bone(size_t i) const { return i < parts_.size() ? parts_[i].bone.get() : nullptr; }
Object* Ragdoll::body_object(size_t i) const {
  return i < parts_.size() ? parts_[i].body_object.get() : nullptr;
}
Rigidbody* Ragdoll::body(size_t i) const {
  return i < parts_.size() ? parts_[i].body.get() : nullptr;
}
Collider* Ragdoll::collider(size_t i) const {
  return i < parts_.size() ? parts_[i].collider.get() : nullptr;
}
// Also null for index 0, as the root part gets no joint.
Joint* Ragdoll::joint(size_t i) const {
  return i < parts_.size() ? parts_[i].joint.get() : nullptr;
}
vec3 Ragdoll::body_offset(size_t i) const {
  return i < parts_.size() ? parts_[i].offset : vec3(0.0f);
}

// The body objects are children of the container, so destroying it takes them along. The bones are
// not touched and keep the pose they have at that moment.
void Ragdoll::clear() {
  if (Object* c = container_.get()) world().destroy(c);
  container_.reset();
  parts_.clear();
  state_ = RagdollState::Animated;
}

void Ragdoll::on_destroy() { clear(); }

bool Ragdoll::build(const RagdollDesc& desc) {
  // Runs before the checks, so a failed build also removes the previous ragdoll.
  clear();
  if (desc.bones.empty()) return false;
  for (size_t i = 0; i < desc.bones.size(); ++i) {
    const RagdollBoneDesc& d = desc.bones[i];
    if (!d.bone) return false;
    // The first entry must be the root and no other entry may be one: parent -1 is right for entry
    // 0 and refused for entry 1.
    if ((i == 0) != (d.parent < 0)) return false;
    // Parents must come earlier in the list: entry 2 may name 0 or 1, not 2 or 3. The joint setup
    // below and drive_bones both depend on this order.
    if (d.parent >= static_cast<int>(i)) return false;
  }
  // Inactive while it is being made, so nothing enters the physics world until set_ragdoll.
  Object* box = world().create_object(desc.container_name, desc.parent);
  box->set_active(false);
  box->set_layer(desc.layer);
  container_ = box;
  // Any id-derived number above 0 keeps two ragdolls apart; 0 means "collide with everything".
  const int group = desc.self_collision ? 0 : static_cast<int>(id() % 1000000000u) + 1;

  for (const RagdollBoneDesc& d : desc.bones) {
    Object* bone = d.bone.get();
    Object* o = world().create_object(bone->name(), box);
    o->set_layer(desc.layer);
    // The offset is along the bone's axes. An unrotated bone at (1, 1, 0) with centre (0, 0.2, 0)
    // puts the body at (1, 1.2, 0), and drive_bones undoes exactly this.
    o->set_position_and_rotation(bone->position() + bone->rotation() * d.center, bone->rotation());
    Part p;
    p.offset = d.center;
    p.bone = bone;
    p.body_object = o;
    p.parent = d.parent;
    // The pose at the time of building becomes the rest pose that blend_bones returns unanimated
    // bones to, so build while the skeleton stands in the pose wanted for that.
    p.rest_position = bone->local_position();
    p.rest_rotation = bone->local_rotation();
    // The axis indexes a vec3 below, so it is forced into 0..2.
    const int axis = std::clamp(d.axis, 0, 2);
    if (d.shape == RagdollBoneDesc::Shape::Box) {
      auto* c = o->add<BoxCollider>();
      // The two cross axes get the diameter and the chosen one the length: radius 0.1, length 0.5,
      // axis 0 give (0.5, 0.2, 0.2).
      vec3 size(d.radius * 2.0f);
      size[axis] = d.length;
      c->size = size;
      p.collider = c;
    } else {
      auto* c = o->add<CapsuleCollider>();
      c->radius = d.radius;
      c->height = d.length;
      c->direction = axis;
      p.collider = c;
    }
    auto* rb = o->add<Rigidbody>();
    rb->mass = d.mass;
    rb->drag = desc.drag;
    rb->angular_drag = desc.angular_drag;
    rb->collision_group = group;
    p.body = rb;
    if (d.parent >= 0) {
      auto* j = o->add<Joint>();
      // Safe to index, since the parent's part was pushed in an earlier turn of this loop.
      j->connected_body = parts_[static_cast<size_t>(d.parent)].body;
      j->kind = d.joint;
      j->angular_lower = d.angular_lower;
      j->angular_upper = d.angular_upper;
      // At the bone's origin.
      j->anchor = -d.center;
      j->capture_connected_frame();
      p.joint = j;
    }
    parts_.push_back(std::move(p));
  }
  return true;
}

void Ragdoll::set_bodies_active(bool active) {
  if (Object* c = container_.get()) c->set_active(active);
}

// Also false when the container itself is active but something above it is not.
bool Ragdoll::bodies_active() const {
  const Object* c = container_.get();
  return c && c->active_in_hierarchy();
}

// Moves the bodies onto the bones, the opposite of drive_bones. set_ragdoll does not do this, so
// call it first when the bodies should start from the animated pose. It zeroes the velocities, so
// any starting velocity has to be set afterwards.
void Ragdoll::snap_to_pose() {
  for (Part& p : parts_) {
    Object* bone = p.bone.get();
    Object* o = p.body_object.get();
    if (!bone || !o) continue;
    const quat q = bone->rotation();
    o->set_position_and_rotation(bone->position() + q * p.offset, q);
    if (Rigidbody* rb = p.body.get()) {
      rb->set_velocity(vec3(0.0f));
      rb->set_angular_velocity(vec3(0.0f));
    }
  }
}

void Ragdoll::set_ragdoll() {
  set_bodies_active(true);
  state_ = RagdollState::Ragdolled;
  blend_time_ = blend_length_ = 0.0f;
}

// The order matters: bones take the final body pose, that pose is stored as the start of the
// blend, and then the bodies are switched off.
void Ragdoll::begin_blend_to_animated(float seconds) {
  // Start from where the bodies are now, not from the last late step.
  if (state_ == RagdollState::Ragdolled) drive_bones();
  for (size_t i = 0; i < parts_.size(); ++i) {
    Part& p = parts_[i];
    const Object* bone = p.bone.get();
    if (!bone) continue;
    // The root is stored in world space, so its start stays put even if the character's object is
    // moved during the blend. The other bones keep only a local rotation, because their positions
    // are never driven.
    if (i == 0) {
      p.from_position = bone->position();
      p.from_rotation = bone->rotation();
    } else {
      p.from_rotation = bone->local_rotation();
    }
  }
  set_bodies_active(false);
  state_ = RagdollState::BlendingToAnimated;
  blend_time_ = 0.0f;
  // Zero or negative seconds make the first late step finish the blend.
  blend_length_ = std::max(0.0f, seconds);
}

void Ragdoll::set_velocity(const vec3& v) {
  for (Part& p : parts_)
    if (Rigidbody* rb = p.body.get()) rb->set_velocity(v);
}

// Each body gets the same spin, and linear velocities are left alone, so this does not swing the
// limbs around the root.
void Ragdoll::set_angular_velocity(const vec3& w) {
  for (Part& p : parts_)
    if (Rigidbody* rb = p.body.get()) rb->set_angular_velocity(w);
}

vec3 Ragdoll::root_velocity() const {
  const Rigidbody* rb = parts_.empty() ? nullptr : parts_[0].body.get();
  return rb ? rb->velocity() : vec3(0.0f);
}

vec3 Ragdoll::root_angular_velocity() const {
  const Rigidbody* rb = parts_.empty() ? nullptr : parts_[0].body.get();
  return rb ? rb->angular_velocity() : vec3(0.0f);
}

// Reads the pose back from the bone instead of keeping the computed one. blend_bones compares for
// exact equality, and a world pose turned into a local one can differ by rounding.
void Ragdoll::note_written(Part& p) {
  const Object* bone = p.bone.get();
  p.written_position = bone->local_position();
  p.written_rotation = bone->local_rotation();
  p.written = true;
}

void Ragdoll::drive_bones() {
  // Parents come first in the list, so each bone's parent already has its new pose.
  for (size_t i = 0; i < parts_.size(); ++i) {
    Part& p = parts_[i];
    Object* bone = p.bone.get();
    const Object* o = p.body_object.get();
    if (!bone || !o) continue;
    const quat q = o->rotation();
    // The root takes position and rotation: body (1, 1.2, 0) less offset (0, 0.2, 0) gives (1, 1,
    // 0). The others take rotation only, so bone lengths hold even when a joint is pulled apart.
    if (i == 0)
      bone->set_position_and_rotation(o->position() - q * p.offset, q);
    else
      bone->set_rotation(q);
    note_written(p);
  }
}

void Ragdoll::blend_bones() {
  blend_time_ += world().time().delta_time();
  const bool done = blend_time_ >= blend_length_;
  // Testing `done` first avoids dividing by a zero length. With a length of 0.5 and 0.125 elapsed,
  // k is 0.25.
  const float k = done ? 1.0f : blend_time_ / blend_length_;
  for (size_t i = 0; i < parts_.size(); ++i) {
    Part& p = parts_[i];
    Object* bone = p.bone.get();
    if (!bone) continue;
    // Where the animation wants the bone; one it left alone goes back to its rest pose.
    const bool position_kept = p.written && bone->local_position() == p.written_position;
    // A value still equal to the one written last step means nothing has animated the bone since.
    // This needs the animation to have run before the late step.
    const bool rotation_kept = p.written && bone->local_rotation() == p.written_rotation;
    if (done) {
      // The animator's pose as it is; only bones it does not write need their rest pose.
      if (i == 0 && position_kept) bone->set_local_position(p.rest_position);
      if (rotation_kept) bone->set_local_rotation(p.rest_rotation);
      // Forget the written pose, so that a later blend does not compare against values from this
      // one.
      p.written = false;
      continue;
    }
    if (i == 0) {
      // The animation's local pose is put on the bone first so that its world pose can be read as
      // the target, matching the world-space start.
      if (position_kept) bone->set_local_position(p.rest_position);
      if (rotation_kept) bone->set_local_rotation(p.rest_rotation);
      bone->set_position_and_rotation(lerp(p.from_position, bone->position(), k),
                                      slerp(p.from_rotation, bone->rotation(), k));
    } else {
      // Local rotations are blended independently of the parent, so the root's blend carries the
      // limbs along without being counted twice.
      const quat target = rotation_kept ? p.rest_rotation : bone->local_rotation();
      bone->set_local_rotation(slerp(p.from_rotation, target, k));
    }
    note_written(p);
  }
  // The animator's pose as it is from now on.
  if (done) state_ = RagdollState::Animated;
}

// In the Animated state neither branch runs and the bones are left to the animation.
void Ragdoll::on_late_step() {
  if (state_ == RagdollState::Ragdolled)
    drive_bones();
  else if (state_ == RagdollState::BlendingToAnimated)
    blend_bones();
}

// --- the humanoid description --------------------------------------------------------------------

namespace {

Object* find_bone(Object& root, std::string_view name) {
  if (root.name() == name) return &root;
  return root.find_deep(name);
}

// `p` (world) along the bone's own axes, without its scale.
vec3 in_bone(const Object& bone, const vec3& p) {
  // Scale is left out because build and drive_bones only rotate the offset; a scaled value would
  // put the body in the wrong place.
  return glm::inverse(bone.rotation()) * (p - bone.position());
}

// The sign is ignored and ties go to x, then y: (0.1, -0.4, 0.2) gives 1, and a zero vector gives
// 0.
int main_axis(const vec3& d) {
  const vec3 a = glm::abs(d);
  return a.x >= a.y && a.x >= a.z ? 0 : (a.y >= a.z ? 1 : 2);
}

// A capsule from the bone's origin to `end` (world), reaching `r` past the end.
void capsule_to(RagdollBoneDesc& d, const Object& bone, const vec3& end, float r) {
  const vec3 seg = in_bone(bone, end);
  d.shape = RagdollBoneDesc::Shape::Capsule;
  d.radius = r;
  d.axis = main_axis(seg);
  d.center = seg * 0.5f;
  // The length never falls below the diameter: with r 0.1 and an end only 0.05 away it is 0.2, not
  // 0.15.
  d.length = std::max(2.0f * r, magnitude(seg) + r);
}

}  // namespace

RagdollDesc humanoid_ragdoll(Object& root, const HumanoidRagdollOptions& opt) {
  RagdollDesc desc;
  desc.layer = opt.layer;
  desc.parent = opt.parent;
  Object* hips = find_bone(root, "spine");
  // Without hips the description has no bones, and build returns false for it.
  if (!hips) return desc;
  Object* spine1 = find_bone(root, "spine.001");
  Object* spine2 = find_bone(root, "spine.002");
  Object* chest = find_bone(root, "spine.004");
  Object* head = find_bone(root, "spine.006");
  Object* thigh_l = find_bone(root, "thigh.L");
  Object* thigh_r = find_bone(root, "thigh.R");

  // Sizes follow the torso: hips to chest, or hips to the first spine bone found.
  const Object* top = chest ? chest : (spine2 ? spine2 : spine1);
  // All thicknesses and fallback lengths scale with this. The floor of 0.05 keeps shapes from
  // collapsing when the bones nearly coincide. For u 0.5 and thickness 1 the hips box below gets a
  // radius of 0.1.
  const float u = top ? std::max(0.05f, distance(hips->position(), top->position())) : 0.4f;
  const float t = opt.thickness;

  // The share waits beside the description because masses can be worked out only once it is known
  // which bones exist.
  struct Entry {
    RagdollBoneDesc d;
    float share;
  };
  std::vector<Entry> out;
  // Positions in `out` are the final positions in desc.bones, as the list is copied in order at
  // the end, so they can serve as parent numbers. A bone that was not added gives -1.
  auto index_of = [&](const Object* bone) {
    for (size_t i = 0; i < out.size(); ++i)
      if (out[i].d.bone.get() == bone) return static_cast<int>(i);
    return -1;
  };
  auto cone = [](RagdollBoneDesc& d, vec3 lo, vec3 hi) {
    d.joint = JointKind::Cone;
    d.angular_lower = lo;
    d.angular_upper = hi;
  };

  // The hips: a box across the thigh heads up to the first spine bone.
  {
    RagdollBoneDesc d;
    d.bone = hips;
    d.shape = RagdollBoneDesc::Shape::Box;
    d.axis = 0;
    d.radius = 0.2f * u * t;
    // Without both thighs `lo` stays at the hips, and without spine.001 so does `hi`, so the box
    // is then centred on whatever is left.
    vec3 lo = hips->position(), hi = hips->position();
    if (thigh_l && thigh_r) {
      lo = (thigh_l->position() + thigh_r->position()) * 0.5f;
      d.length = distance(thigh_l->position(), thigh_r->position()) + 0.35f * u * t;
    } else {
      d.length = 0.7f * u * t;
    }
    if (spine1) hi = spine1->position();
    d.center = in_bone(*hips, (lo + hi) * 0.5f);
    out.push_back({d, 0.15f});
  }
  // The spine: spine.002 up to the chest, the chest (with the head) up to the head's top.
  if (spine2) {
    RagdollBoneDesc d;
    d.bone = spine2;
    d.parent = 0;
    capsule_to(d, *spine2,
               chest ? chest->position() : spine2->position() + spine2->up() * (0.4f * u),
               0.27f * u * t);
    cone(d, {-20, -20, -20}, {40, 20, 20});
    out.push_back({d, 0.12f});
  }
  if (chest) {
    RagdollBoneDesc d;
    d.bone = chest;
    // Hangs the chest straight on the hips when spine.002 is absent, so the chain has no gap.
    d.parent = index_of(spine2) >= 0 ? index_of(spine2) : 0;
    vec3 end = chest->position() + chest->up() * (1.2f * u);
    if (head) {
      Object* head_top = head->find_child("Indication_Pivot");
      if (!head_top && head->child_count() > 0) head_top = head->child(0);
      end = head_top ? head_top->position() : head->position() + head->up() * (0.8f * u);
    }
    // Narrower than the shoulders, so the upper arms hang clear of it.
    capsule_to(d, *chest, end, 0.3f * u * t);
    // Takes off the radius capsule_to added: with r 0.15 and a segment of 0.6 the length goes from
    // 0.75 back to 0.6.
    d.length -= 0.3f * u * t;
    cone(d, {-20, -25, -20}, {40, 25, 20});
    out.push_back({d, 0.22f});
  }
  // Arms, then legs; left first. Limits: bones rest unrotated, x right, z forward, so a positive
  // turn about x swings a hanging limb backwards and a negative turn about z swings it to -x.
  for (int side = 0; side < 2; ++side) {
    const bool left = side == 0;
    const std::string s = left ? "L" : "R";
    Object* upper = chest ? find_bone(*chest, "upper_arm." + s) : nullptr;
    Object* fore = upper ? find_bone(*upper, "forearm." + s) : nullptr;
    // The forearm is searched for under the upper arm, so skipping here leaves out the whole arm.
    // Without a chest both arms are left out.
    if (!upper) continue;
    {
      RagdollBoneDesc d;
      d.bone = upper;
      // Never -1 here, since an upper arm is found only under a chest, which has already been
      // added.
      d.parent = index_of(chest);
      capsule_to(d, *upper, fore ? fore->position() : upper->position() - upper->up() * (0.6f * u),
                 0.12f * u * t);
      // The z limits are mirrored between the sides: -100..15 on the left, -15..100 on the right.
      cone(d, {-110, -40, left ? -100.0f : -15.0f}, {50, 40, left ? 15.0f : 100.0f});
      out.push_back({d, 0.035f});
    }
    if (fore) {
      Object* hand = find_bone(*fore, "hand." + s);
      Object* tip = hand ? find_bone(*hand, "hand." + s + ".005") : nullptr;
      if (!tip && hand && hand->child_count() > 0) tip = hand->child(0);
      RagdollBoneDesc d;
      d.bone = fore;
      d.parent = index_of(upper);
      // The forearm capsule runs on through the hand to its tip where one is found, as the hand
      // gets no body of its own.
      const vec3 end = tip    ? tip->position()
                       : hand ? hand->position()
                              : fore->position() - fore->up() * (0.6f * u);
      capsule_to(d, *fore, end, 0.1f * u * t);
      d.joint = JointKind::Hinge;
      // Elbows bend to negative x and knees, further down, to positive x, so each hinge stops at
      // straight.
      d.angular_lower = {-140, 0, 0};
      d.angular_upper = {0, 0, 0};
      out.push_back({d, 0.03f});
    }
  }
  for (int side = 0; side < 2; ++side) {
    const bool left = side == 0;
    const std::string s = left ? "L" : "R";
    Object* thigh = left ? thigh_l : thigh_r;
    Object* shin = thigh ? find_bone(*thigh, "shin." + s) : nullptr;
    if (!thigh) continue;
    {
      RagdollBoneDesc d;
      d.bone = thigh;
      d.parent = 0;
      capsule_to(d, *thigh, shin ? shin->position() : thigh->position() - thigh->up() * u,
                 0.17f * u * t);
      cone(d, {-100, -20, left ? -45.0f : -10.0f}, {30, 20, left ? 10.0f : 45.0f});
      out.push_back({d, 0.1f});
    }
    if (shin) {
      Object* foot = find_bone(*shin, "foot." + s);
      RagdollBoneDesc d;
      d.bone = shin;
      d.parent = index_of(thigh);
      // Ends at the foot bone, which gets no body and simply follows the shin.
      capsule_to(d, *shin, foot ? foot->position() : shin->position() - shin->up() * u,
                 0.14f * u * t);
      d.joint = JointKind::Hinge;
      d.angular_lower = {0, 0, 0};
      d.angular_upper = {140, 0, 0};
      out.push_back({d, 0.06f});
    }
  }

  float shares = 0.0f;
  for (const Entry& e : out) shares += e.share;
  for (Entry& e : out) {
    // Dividing by the sum keeps the total mass exact when bones are missing. A full skeleton sums
    // to 0.94, so at 70 the hips weigh 70 * 0.15 / 0.94, about 11.2. The hips are always present,
    // so the sum is never zero.
    e.d.mass = opt.total_mass * e.share / shares;
    desc.bones.push_back(e.d);
  }
  return desc;
}

}  // namespace eng
