// The pose a player builds each frame before it writes anything: every property its clips key
// (an object's position, rotation or scale, a component field) is a slot; each clip sampled this
// frame adds its values with a weight, and apply() writes the blend as absolute values. Shared by
// the Animator and the ClipPlayer; not part of the room's public surface.
#pragma once

#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/anim/clip.h"
#include "engine/anim/field_binding.h"
#include "engine/core/ref.h"
#include "engine/math/math.h"

namespace eng {

class Object;

class PoseBuffer {
 public:
  // With write_defaults (the Animator), a clip that does not key a transform slot still adds the
  // slot's rest value with its weight, so a state's pose is whole and a cross-fade into a clip
  // that leaves a bone alone takes the bone back to its rest pose. Without it (the ClipPlayer)
  // slots are written only by the clips that key them. Fields never take rest values.
  explicit PoseBuffer(bool write_defaults) : write_defaults_(write_defaults) {}

  // Resolves every slot against a new root (at the next begin). Rest values captured on the old
  // targets are kept, so a copied skeleton (whose bones hold an animated pose) is driven exactly
  // like the original.
  void set_root(Object* root);
  Object* root() const { return root_.get(); }

  // Makes the slots of a clip's tracks (again if the clip changed since).
  void prepare(const AnimationClip& clip);

  // One frame: begin, add each sampled clip, apply. Slots find their targets (and take their
  // rest values) at the first begin after they were made, so a player created before the rest of
  // its object's components (or bones) still finds them.
  void begin();
  void add(const AnimationClip& clip, float clip_time, float weight);
  void apply();

  size_t slot_count() const { return slots_.size(); }

 private:
  enum class Kind { Position, Rotation, Scale, Field };
  struct Slot {
    std::string path;
    Kind kind = Kind::Position;
    std::string component;
    std::string field;
    bool resolved = false;
    Ref<Object> object;
    FieldBinding binding;
    bool has_rest = false;
    vec3 rest_vec{0.0f};
    quat rest_rot{1.0f, 0.0f, 0.0f, 0.0f};
    vec3 rest_euler{0.0f};
    // This frame's blend.
    float weight = 0.0f;
    vec3 vec{0.0f};
    quat rot{1.0f, 0.0f, 0.0f, 0.0f};
    float value = 0.0f;
    int stamp = 0;
  };
  struct ClipSlots {
    int revision = -1;
    std::vector<int> position, rotation, scale;  // per transform track, -1 when not keyed
    std::vector<int> fields;                     // per field track
  };

  int slot_for(const std::string& path, Kind kind, const std::string& component = {},
               const std::string& field = {});
  void resolve(Slot& s);
  void resolve_pending();
  void blend(Slot& s, const vec3& v, float w);
  void blend(Slot& s, const quat& q, float w);
  void blend(Slot& s, float f, float w);

  bool write_defaults_;
  Ref<Object> root_;
  std::vector<Slot> slots_;
  std::map<std::string, int> index_;
  std::unordered_map<const AnimationClip*, ClipSlots> clips_;
  int stamp_ = 0;
  bool unresolved_ = false;
};

}  // namespace eng
