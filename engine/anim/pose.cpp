// Sampling and blending. A slot's blend is built incrementally: the first contribution is taken
// as it is, each later one is mixed in with its share of the weight so far (lerp for vectors and
// fields, slerp for rotations), which for a two-state cross-fade is exactly lerp / slerp by the
// fade weight.
#include "engine/anim/pose.h"

#include "engine/core/object.h"

namespace eng {

namespace {

float eval(const Curve* c, float t, float fallback) { return c ? c->evaluate(t) : fallback; }

vec3 eval3(const Curve* const (&c)[3], float t, const vec3& base) {
  return {eval(c[0], t, base.x), eval(c[1], t, base.y), eval(c[2], t, base.z)};
}

}  // namespace

int PoseBuffer::slot_for(const std::string& path, Kind kind, const std::string& component,
                         const std::string& field) {
  std::string key = path;
  key += '\n';
  key += static_cast<char>('0' + static_cast<int>(kind));
  if (kind == Kind::Field) key += component + "." + field;
  auto it = index_.find(key);
  if (it != index_.end()) return it->second;
  Slot s;
  s.path = path;
  s.kind = kind;
  s.component = component;
  s.field = field;
  slots_.push_back(std::move(s));
  unresolved_ = true;
  const int id = static_cast<int>(slots_.size()) - 1;
  index_.emplace(std::move(key), id);
  return id;
}

void PoseBuffer::resolve(Slot& s) {
  s.resolved = true;
  Object* root = root_.get();
  Object* target = !root ? nullptr : (s.path.empty() ? root : root->find_child(s.path));
  s.object = target;
  if (s.kind == Kind::Field) {
    s.binding.bind(target, s.component, s.field);
    return;
  }
  if (!target || s.has_rest) return;
  s.has_rest = true;
  s.rest_rot = target->local_rotation();
  s.rest_euler = target->local_euler_angles();
  s.rest_vec = s.kind == Kind::Scale ? target->local_scale() : target->local_position();
}

void PoseBuffer::set_root(Object* root) {
  root_ = root;
  for (Slot& s : slots_) s.resolved = false;
  unresolved_ = true;
}

void PoseBuffer::prepare(const AnimationClip& clip) {
  ClipSlots& cs = clips_[&clip];
  if (cs.revision == clip.revision()) return;
  cs = ClipSlots{};
  cs.revision = clip.revision();
  for (const TransformTrack& t : clip.transform_tracks()) {
    cs.position.push_back(t.keys_position() ? slot_for(t.path, Kind::Position) : -1);
    cs.rotation.push_back(t.keys_rotation() ? slot_for(t.path, Kind::Rotation) : -1);
    cs.scale.push_back(t.keys_scale() ? slot_for(t.path, Kind::Scale) : -1);
  }
  for (const FieldTrack& f : clip.field_tracks())
    cs.fields.push_back(slot_for(f.path, Kind::Field, f.component, f.field));
}

void PoseBuffer::resolve_pending() {
  if (!unresolved_) return;
  unresolved_ = false;
  for (Slot& s : slots_)
    if (!s.resolved) resolve(s);
}

void PoseBuffer::begin() {
  resolve_pending();
  for (Slot& s : slots_) s.weight = 0.0f;
}

void PoseBuffer::blend(Slot& s, const vec3& v, float w) {
  const float total = s.weight + w;
  s.vec = s.weight <= 0.0f ? v : lerp(s.vec, v, w / total);
  s.weight = total;
}

void PoseBuffer::blend(Slot& s, const quat& q, float w) {
  const float total = s.weight + w;
  s.rot = s.weight <= 0.0f ? q : slerp(s.rot, q, w / total);
  s.weight = total;
}

void PoseBuffer::blend(Slot& s, float f, float w) {
  const float total = s.weight + w;
  s.value = s.weight <= 0.0f ? f : lerp_unclamped(s.value, f, w / total);
  s.weight = total;
}

void PoseBuffer::add(const AnimationClip& clip, float t, float w) {
  if (!(w > 0.0f)) return;
  prepare(clip);
  // A clip changed since begin() brings new slots.
  resolve_pending();
  const ClipSlots& cs = clips_[&clip];
  ++stamp_;
  const auto& tracks = clip.transform_tracks();
  for (size_t i = 0; i < tracks.size(); ++i) {
    const TransformTrack& tr = tracks[i];
    if (cs.position[i] >= 0) {
      Slot& s = slots_[cs.position[i]];
      Object* o = s.object.get();
      // Components a clip leaves unkeyed hold still: the rest pose under an Animator, the
      // object's current value under a clip player.
      const vec3 base = write_defaults_ || !o ? s.rest_vec : o->local_position();
      blend(s, eval3(tr.position, t, base), w);
      s.stamp = stamp_;
    }
    if (cs.rotation[i] >= 0) {
      Slot& s = slots_[cs.rotation[i]];
      quat q;
      if (tr.keys_quaternion()) {
        const quat& r = s.rest_rot;
        q = quat(eval(tr.quaternion[3], t, r.w), eval(tr.quaternion[0], t, r.x),
                 eval(tr.quaternion[1], t, r.y), eval(tr.quaternion[2], t, r.z));
        const float len = std::sqrt(dot(q, q));
        q = len > 1e-6f ? q / len : r;
      } else {
        // An unkeyed Euler axis keeps its rest angle (a rotation read back as Euler angles is
        // ambiguous, so the current rotation cannot supply it).
        q = from_euler(eval3(tr.euler, t, s.rest_euler));
      }
      blend(s, q, w);
      s.stamp = stamp_;
    }
    if (cs.scale[i] >= 0) {
      Slot& s = slots_[cs.scale[i]];
      Object* o = s.object.get();
      const vec3 base = write_defaults_ || !o ? s.rest_vec : o->local_scale();
      blend(s, eval3(tr.scale, t, base), w);
      s.stamp = stamp_;
    }
  }
  const auto& fields = clip.field_tracks();
  for (size_t i = 0; i < fields.size(); ++i) {
    Slot& s = slots_[cs.fields[i]];
    blend(s, fields[i].curve->evaluate(t), w);
  }
  if (!write_defaults_) return;
  for (Slot& s : slots_) {
    if (s.stamp == stamp_ || !s.has_rest) continue;
    switch (s.kind) {
      case Kind::Position:
      case Kind::Scale: blend(s, s.rest_vec, w); break;
      case Kind::Rotation: blend(s, s.rest_rot, w); break;
      case Kind::Field: break;
    }
  }
}

void PoseBuffer::apply() {
  for (Slot& s : slots_) {
    if (!(s.weight > 0.0f)) continue;
    if (s.kind == Kind::Field) {
      s.binding.write(s.value);
      continue;
    }
    Object* o = s.object.get();
    if (!o) continue;
    switch (s.kind) {
      case Kind::Position: o->set_local_position(s.vec); break;
      case Kind::Rotation: o->set_local_rotation(s.rot); break;
      case Kind::Scale: o->set_local_scale(s.vec); break;
      case Kind::Field: break;
    }
  }
}

}  // namespace eng
