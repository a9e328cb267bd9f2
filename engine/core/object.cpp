// Objects: hierarchy, activation and the transform. Activation changes run the
// hooks of every object whose active-in-hierarchy state changes, parents
// before children, components in the order they were added.
#include "engine/core/object.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/world.h"

namespace eng {

// A new object starts as an asset with active_in_hierarchy_ false, so components added at this
// point are only stored and registered; their hooks wait until the residence changes and
// refresh_active() finds the object active.
Object::Object(World& world, std::string name)
    : world_(&world),
      token_(make_life_token()),
      id_(world.next_object_id()),
      name_(std::move(name)) {}

Object::~Object() = default;

void Object::set_layer(int layer) { layer_ = std::clamp(layer, 0, 31); }

Object* Object::root() {
  Object* o = this;
  while (o->parent_) o = o->parent_;
  return o;
}

// Under an inactive parent this changes only the own flag: refresh_active() then derives the same
// state as before and no hook runs. A root has no parent to ask and counts as having an active
// one.
void Object::set_active(bool active) {
  if (active_self_ == active) return;
  active_self_ = active;
  refresh_active(parent_ ? parent_->active_in_hierarchy_ : true);
}

void Object::refresh_active(bool parent_active) {
  const bool now = active_self_ && parent_active && !is_asset() && !destroyed_;
  // Children depend on this object only through the derived state, so if that is unchanged nothing
  // below can change and the walk ends here.
  if (now == active_in_hierarchy_) return;
  // Stored before the hooks run, because attach() and nested set_active() calls made by a hook
  // read it.
  active_in_hierarchy_ = now;
  if (now)
    on_hierarchy_activated();
  else
    on_hierarchy_deactivated();
  // Hooks above may have changed this object's state again; children follow
  // whatever it is now.
  std::vector<Object*> kids = children_;
  // The walk uses a copy because hooks may reparent children and so edit children_. A child that
  // has moved away is skipped, as set_parent() refreshes it against its new parent.
  for (Object* ch : kids)
    if (ch->parent_ == this) ch->refresh_active(active_in_hierarchy_);
}

void Object::on_hierarchy_activated() {
  // Components added by these hooks get theirs in attach(); walk by index.
  const size_t n = components_.size();
  // The count taken at the start leaves out components added by hooks; the second bound covers a
  // list that has become shorter meanwhile.
  for (size_t i = 0; i < n && i < components_.size(); ++i) {
    Component* c = components_[i].get();
    if (c->destroyed_ || !active_in_hierarchy_) continue;
    if (!c->created_) {
      // Set before the call, so that on_create() runs once even if it toggles the object's
      // activity and re-enters this walk.
      c->created_ = true;
      c->on_create();
    }
    // The flags are read again because on_create() may have disabled the component or deactivated
    // the object.
    if (c->enabled_ && !c->enable_sent_ && active_in_hierarchy_) world_->send_enable(c);
  }
}

void Object::on_hierarchy_deactivated() {
  bool has_routines = false;
  const size_t n = components_.size();
  for (size_t i = 0; i < n && i < components_.size(); ++i) {
    Component* c = components_[i].get();
    if (c->routine_count_ > 0) has_routines = true;
    // Only a component that was sent its enable gets on_disable(), which keeps the two paired. The
    // flag is cleared first so that a nested deactivation cannot send it twice.
    if (c->enable_sent_) {
      c->enable_sent_ = false;
      c->on_disable();
    }
  }
  // Routines end with their object's activity (not with the component's flag).
  if (has_routines)
    world_->scheduler().stop_if([this](Component* owner) { return owner->object_ == this; });
}

// On an inactive object the component is only stored, and on_hierarchy_activated() creates it
// later. The returned pointer stays valid when components_ grows, since the vector moves the
// owning pointers and not the components.
Component* Object::attach(std::unique_ptr<Component> c) {
  Component* raw = c.get();
  // The owner must be set before registration and the hooks, which may reach for the object.
  raw->object_ = this;
  components_.push_back(std::move(c));
  world_->register_component(raw);
  if (active_in_hierarchy_) {
    raw->created_ = true;
    raw->on_create();
    if (raw->enabled_ && !raw->enable_sent_ && active_in_hierarchy_ && !raw->destroyed_)
      world_->send_enable(raw);
  }
  return raw;
}

// Strict: an object is not its own descendant, and a null ancestor gives false.
bool Object::is_child_of(const Object* ancestor) const {
  for (const Object* o = parent_; o; o = o->parent_)
    if (o == ancestor) return true;
  return false;
}

void Object::set_parent(Object* parent, bool keep_world_pose) {
  if (parent == parent_) return;
  // A parent inside the own subtree would close a loop that root() and path() could never leave.
  if (parent == this || (parent && parent->is_child_of(this))) {
    log_error("cannot parent " + name_ + " under its own subtree");
    return;
  }
  // The world pose is computed through parent_, so it has to be read before the links change.
  const vec3 wp = position();
  const quat wr = rotation();
  const vec3 ws = world_scale();
  if (parent_) {
    auto& sib = parent_->children_;
    sib.erase(std::find(sib.begin(), sib.end(), this));
  }
  parent_ = parent;
  if (parent) parent->children_.push_back(this);
  if (keep_world_pose) {
    // These setters convert through the new parent, so they must follow the relinking. Without
    // keep_world_pose the local values stay and the object moves with its new frame.
    set_position(wp);
    set_rotation(wr);
    if (parent) {
      const vec3 ps = parent->world_scale();
      // Per axis, a world scale of 6 under a parent scale of 2 becomes a local 3. A zero parent
      // axis gives 0 instead of a division by zero.
      local_scale_ = vec3(ps.x != 0 ? ws.x / ps.x : 0, ps.y != 0 ? ws.y / ps.y : 0,
                          ps.z != 0 ? ws.z / ps.z : 0);
    } else {
      local_scale_ = ws;
    }
  }
  // A subtree takes the residence of where it now hangs: moving a template
  // piece under a scene object brings it into the scene, and so on.
  if (parent && parent->residence_ != residence_) world_->set_residence(this, parent->residence_);
  // Comes last because it may run hooks, which should find links, pose and residence settled;
  // residence also decides whether the object can be active at all.
  refresh_active(parent ? parent->active_in_hierarchy_ : true);
}

int Object::sibling_index() const {
  if (!parent_) return world_->root_index(this);
  auto& sib = parent_->children_;
  return static_cast<int>(std::find(sib.begin(), sib.end(), this) - sib.begin());
}

// The index counts positions after the object is taken out: moving A to 2 in A, B, C leaves B, C
// and then gives B, C, A. Roots are left as they are.
void Object::set_sibling_index(int index) {
  if (!parent_) return;
  auto& sib = parent_->children_;
  sib.erase(std::find(sib.begin(), sib.end(), this));
  index = std::clamp(index, 0, static_cast<int>(sib.size()));
  sib.insert(sib.begin() + index, this);
}

void Object::set_as_last_sibling() {
  // The size is one past the last slot; the clamp in set_sibling_index() brings it down to the
  // end.
  if (parent_) set_sibling_index(static_cast<int>(parent_->children_.size()));
}

// For "a/b" the first pass finds child a and the second finds b below it. Among siblings of the
// same name the first wins, with no return to a later one if the rest of the path fails. An empty
// path gives null.
Object* Object::find_child(std::string_view path) const {
  const Object* cur = this;
  while (!path.empty()) {
    const size_t slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    const Object* next = nullptr;
    for (Object* ch : cur->children_)
      if (!ch->destroyed_ && ch->name_ == part) {
        next = ch;
        break;
      }
    if (!next) return nullptr;
    cur = next;
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return cur == this ? nullptr : const_cast<Object*>(cur);
}

Object* Object::find_deep(std::string_view name) {
  if (name_ == name) return this;
  for (Object* ch : children_)
    if (Object* f = ch->find_deep(name)) return f;
  return nullptr;
}

std::string Object::path() const { return parent_ ? parent_->path() + "/" + name_ : name_; }

// --- transform ---------------------------------------------------------------

mat4 Object::local_matrix() const { return trs(local_position_, local_rotation_, local_scale_); }

// Nothing is cached: each call multiplies up the whole parent chain, so the cost grows with depth
// and a changed parent shows at once.
mat4 Object::local_to_world() const {
  return parent_ ? parent_->local_to_world() * local_matrix() : local_matrix();
}

mat4 Object::world_to_local() const { return glm::inverse(local_to_world()); }

vec3 Object::position() const {
  return parent_ ? multiply_point(parent_->local_to_world(), local_position_) : local_position_;
}

quat Object::rotation() const {
  return parent_ ? glm::normalize(parent_->rotation() * local_rotation_) : local_rotation_;
}

// A per-axis product up the chain; rotations between the levels are not applied.
vec3 Object::world_scale() const {
  return parent_ ? parent_->world_scale() * local_scale_ : local_scale_;
}

void Object::set_position(const vec3& p) {
  local_position_ = parent_ ? multiply_point(parent_->world_to_local(), p) : p;
}

void Object::set_rotation(const quat& q) {
  // World rotation is parent times local, so the local part is the inverse of the parent's
  // rotation times q.
  local_rotation_ = parent_ ? glm::normalize(glm::inverse(parent_->rotation()) * q) : q;
}

void Object::set_position_and_rotation(const vec3& p, const quat& q) {
  set_position(p);
  set_rotation(q);
}

vec3 Object::local_euler_angles() const { return eng::euler_angles(local_rotation_); }
void Object::set_local_euler_angles(const vec3& deg) { local_rotation_ = from_euler(deg); }
vec3 Object::euler_angles() const { return eng::euler_angles(rotation()); }
void Object::set_euler_angles(const vec3& deg) { set_rotation(from_euler(deg)); }

vec3 Object::forward() const { return rotation() * vec3(0, 0, 1); }
vec3 Object::up() const { return rotation() * vec3(0, 1, 0); }
vec3 Object::right() const { return rotation() * vec3(1, 0, 0); }

// Replaces the whole rotation, starting from the world Y axis, so the object's earlier heading is
// not kept.
void Object::set_up(const vec3& dir) { set_rotation(from_to_rotation(vec3(0, 1, 0), dir)); }
void Object::set_forward(const vec3& dir) { set_rotation(look_rotation(dir, vec3(0, 1, 0))); }

void Object::look_at(const vec3& target, const vec3& upward) {
  set_rotation(look_rotation(target - position(), upward));
}

// Multiplying on the right turns about the object's own axis, on the left about the world axis.
// The Self case needs no parent, since the local rotation is the last factor of the world one.
void Object::rotate(const vec3& axis, float degrees, Space space) {
  const quat q = angle_axis(degrees, axis);
  if (space == Space::Self)
    local_rotation_ = glm::normalize(local_rotation_ * q);
  else
    set_rotation(glm::normalize(q * rotation()));
}

void Object::rotate_euler(const vec3& degrees, Space space) {
  const quat q = from_euler(degrees);
  if (space == Space::Self)
    local_rotation_ = glm::normalize(local_rotation_ * q);
  else
    set_rotation(glm::normalize(q * rotation()));
}

// Self follows the object's axes but not its scale: a delta of (0, 0, 1) moves one world unit
// along forward() even at scale 2.
void Object::translate(const vec3& delta, Space space) {
  if (space == Space::Self)
    set_position(position() + rotation() * delta);
  else
    set_position(position() + delta);
}

vec3 Object::transform_point(const vec3& p) const { return multiply_point(local_to_world(), p); }
vec3 Object::transform_direction(const vec3& d) const { return rotation() * d; }
vec3 Object::transform_vector(const vec3& v) const { return multiply_vector(local_to_world(), v); }
vec3 Object::inverse_transform_point(const vec3& p) const {
  return multiply_point(world_to_local(), p);
}
vec3 Object::inverse_transform_direction(const vec3& d) const {
  return glm::inverse(rotation()) * d;
}
vec3 Object::inverse_transform_vector(const vec3& v) const {
  return multiply_vector(world_to_local(), v);
}

}  // namespace eng
