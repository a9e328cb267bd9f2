// An object in the world: a name, a tag, a layer, an active flag, a place in
// the hierarchy, a transform and the components it owns. Objects are owned by
// the World; keep Ref<Object> wherever a reference outlives the current call.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/math/math.h"

namespace eng {

class World;

enum class Space { Self, World };

// Where an object lives: templates are assets (no hooks, never found, never
// updated); scene objects go when the scene is replaced; persistent objects
// survive scene loads.
enum class Residence { Asset, Scene, Persistent };

class Object {
 public:
  Object(World& world, std::string name);
  ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  World& world() const { return *world_; }
  const LifeToken& life_token() const { return token_; }
  // Order of creation, unique per world; scene-wide finds follow it.
  uint64_t id() const { return id_; }

  const std::string& name() const { return name_; }
  void set_name(std::string n) { name_ = std::move(n); }
  const std::string& tag() const { return tag_; }
  void set_tag(std::string t) { tag_ = std::move(t); }
  bool compare_tag(std::string_view t) const { return tag_ == t; }
  int layer() const { return layer_; }
  void set_layer(int layer);

  // Own flag vs the derived state that also needs every parent active.
  bool active_self() const { return active_self_; }
  bool active_in_hierarchy() const { return active_in_hierarchy_; }
  void set_active(bool active);

  Residence residence() const { return residence_; }
  bool is_asset() const { return residence_ == Residence::Asset; }
  // Destroy was asked for; the object stays usable until the end of the frame.
  bool destroy_pending() const { return destroy_pending_; }

  // --- hierarchy -----------------------------------------------------------
  Object* parent() const { return parent_; }
  Object* root();
  // Keeps the world pose unless keep_world_pose is false. The object leaves
  // its old parent's child list at once. A null parent makes it a root.
  void set_parent(Object* parent, bool keep_world_pose = true);
  size_t child_count() const { return children_.size(); }
  Object* child(size_t i) const { return i < children_.size() ? children_[i] : nullptr; }
  const std::vector<Object*>& children() const { return children_; }
  int sibling_index() const;
  void set_sibling_index(int index);
  void set_as_last_sibling();
  void set_as_first_sibling() { set_sibling_index(0); }
  bool is_child_of(const Object* ancestor) const;
  // Direct child with that name, or a path "a/b/c" of direct children.
  Object* find_child(std::string_view name_or_path) const;
  // Depth first; the object itself matches first.
  Object* find_deep(std::string_view name);
  // "Root/child/grandchild" from the top of the hierarchy.
  std::string path() const;

  // --- transform -----------------------------------------------------------
  const vec3& local_position() const { return local_position_; }
  const quat& local_rotation() const { return local_rotation_; }
  const vec3& local_scale() const { return local_scale_; }
  void set_local_position(const vec3& p) { local_position_ = p; }
  void set_local_rotation(const quat& q) { local_rotation_ = q; }
  void set_local_scale(const vec3& s) { local_scale_ = s; }
  vec3 local_euler_angles() const;  // degrees, each in [0, 360)
  void set_local_euler_angles(const vec3& deg);

  vec3 position() const;
  quat rotation() const;
  vec3 world_scale() const;
  void set_position(const vec3& p);
  void set_rotation(const quat& q);
  vec3 euler_angles() const;  // degrees, each in [0, 360)
  void set_euler_angles(const vec3& deg);
  void set_position_and_rotation(const vec3& p, const quat& q);

  vec3 forward() const;  // world +Z of this object
  vec3 up() const;
  vec3 right() const;
  // Turns the object so that its up axis (Y) points along dir.
  void set_up(const vec3& dir);
  void set_forward(const vec3& dir);
  void look_at(const vec3& target, const vec3& upward = vec3(0, 1, 0));
  void rotate(const vec3& axis, float degrees, Space space = Space::Self);
  void rotate_euler(const vec3& degrees, Space space = Space::Self);
  void translate(const vec3& delta, Space space = Space::Self);

  mat4 local_matrix() const;
  mat4 local_to_world() const;
  mat4 world_to_local() const;
  vec3 transform_point(const vec3& p) const;
  vec3 transform_direction(const vec3& d) const;  // rotation only
  vec3 transform_vector(const vec3& v) const;     // rotation and scale
  vec3 inverse_transform_point(const vec3& p) const;
  vec3 inverse_transform_direction(const vec3& d) const;
  vec3 inverse_transform_vector(const vec3& v) const;

  // --- components ----------------------------------------------------------
  // Runs creation and enable at once when the object is active in a scene.
  template <class T, class... Args>
  T* add(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>);
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = c.get();
    attach(std::move(c));
    return raw;
  }
  Component* add_component(std::unique_ptr<Component> c) { return attach(std::move(c)); }

  template <class T>
  T* get() const {
    for (auto& c : components_)
      if (T* t = component_cast<T>(c.get()); t && !c->destroyed_) return t;
    return nullptr;
  }
  template <class T>
  T* get_or_add() {
    if (T* t = get<T>()) return t;
    return add<T>();
  }
  template <class T>
  std::vector<T*> get_all() const {
    std::vector<T*> out;
    for (auto& c : components_)
      if (T* t = component_cast<T>(c.get()); t && !c->destroyed_) out.push_back(t);
    return out;
  }
  // Self first, then children depth first. Inactive objects are skipped
  // unless include_inactive; the object itself is always searched.
  template <class T>
  T* get_in_children(bool include_inactive = false) const {
    T* found = nullptr;
    walk_components(include_inactive, true, [&](Component* c) {
      if (!found) found = component_cast<T>(c);
      return found != nullptr;
    });
    return found;
  }
  template <class T>
  std::vector<T*> get_all_in_children(bool include_inactive = false) const {
    std::vector<T*> out;
    walk_components(include_inactive, true, [&](Component* c) {
      if (T* t = component_cast<T>(c)) out.push_back(t);
      return false;
    });
    return out;
  }
  // Self first, then each parent up to the root.
  template <class T>
  T* get_in_parents(bool include_inactive = false) const {
    for (const Object* o = this; o; o = o->parent_) {
      if (!include_inactive && !o->active_in_hierarchy_ && o != this) continue;
      if (T* t = o->get<T>()) return t;
    }
    return nullptr;
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

 private:
  friend class World;
  friend class Component;

  Component* attach(std::unique_ptr<Component> c);
  void refresh_active(bool parent_active);
  void on_hierarchy_activated();
  void on_hierarchy_deactivated();
  // Visits components of this subtree depth first; stops when fn returns true.
  template <class Fn>
  bool walk_components(bool include_inactive, bool is_start, Fn&& fn) const {
    if (!is_start && !include_inactive && !active_in_hierarchy_) return false;
    for (auto& c : components_)
      if (!c->destroyed_ && fn(c.get())) return true;
    for (Object* ch : children_)
      if (ch->walk_components(include_inactive, false, fn)) return true;
    return false;
  }

  World* world_;
  LifeToken token_;
  uint64_t id_;
  std::string name_;
  std::string tag_;  // empty: no tag
  int layer_ = 0;
  bool active_self_ = true;
  bool active_in_hierarchy_ = false;  // false until placed in a scene
  bool destroy_pending_ = false;
  bool destroyed_ = false;
  Residence residence_ = Residence::Asset;
  Object* parent_ = nullptr;
  std::vector<Object*> children_;
  std::vector<std::unique_ptr<Component>> components_;
  vec3 local_position_{0.0f};
  quat local_rotation_{1.0f, 0.0f, 0.0f, 0.0f};
  vec3 local_scale_{1.0f};
};

}  // namespace eng
