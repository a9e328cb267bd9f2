// The base of every behaviour. The world calls the hooks below; a component
// never calls its own hooks. Hook order within a frame is in frame.cpp.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/core/ref.h"
#include "engine/core/routine.h"

namespace eng {

class Object;
class World;
class FieldVisitor;
class Collider;
struct Collision;
struct NamedEvent;

// Declares the run-time type name, the factory used by instantiate, and which
// per-frame hooks the type has (the frame's passes visit only those that do).
// Put it first in every concrete component class.
#define ENG_COMPONENT(Type)                                                                \
 public:                                                                                   \
  static const char* static_type_name() { return #Type; }                                  \
  const char* type_name() const override { return #Type; }                                 \
  std::unique_ptr<::eng::Component> make_empty() const override {                          \
    return std::make_unique<Type>();                                                       \
  }                                                                                        \
  unsigned frame_hooks() const override {                                                  \
    /* A subclass without the macro of its own may have hooks this type lacks. */          \
    if (typeid(*this) != typeid(Type)) return ::eng::Component::frame_hooks();             \
    using Hook_ = void (::eng::Component::*)();                                            \
    return (std::is_same_v<decltype(&Type::on_update), Hook_> ? 0u : kUpdateHook) |        \
           (std::is_same_v<decltype(&Type::on_physics_step), Hook_> ? 0u : kPhysicsHook) | \
           (std::is_same_v<decltype(&Type::on_late_step), Hook_> ? 0u : kLateHook);        \
  }                                                                                        \
                                                                                           \
 private:

// Lookups of components by type without a dynamic_cast each time: every concrete component type
// gets one ComponentKind per world, which remembers its answer to "is it a T?" for each T asked
// about so far (T a component class, or any base of some). The answer is the same for every
// component of that concrete type, so each pair is worked out once.
namespace detail {
uint32_t new_type_slot();
// A small number of its own for each type asked about.
template <class T>
uint32_t type_slot() {
  static const uint32_t slot = new_type_slot();
  return slot;
}
}  // namespace detail

class ComponentKind {
 public:
  // Component::frame_hooks of this kind.
  unsigned frame_hooks = 0;

  // Whether c (of this kind) is a T.
  template <class T>
  bool is_a(const Component* c) {
    return is_a(detail::type_slot<std::remove_cv_t<T>>(), c, [](const Component* x) {
      return dynamic_cast<const std::remove_cv_t<T>*>(x) != nullptr;
    });
  }
  // The same by slot, with the test that answers it the first time.
  bool is_a(uint32_t slot, const Component* c, bool (*test)(const Component*)) {
    if (slot < answers_.size() && answers_[slot] != kUnknown) return answers_[slot] == kYes;
    return answer(slot, test(c));
  }

 private:
  static constexpr int8_t kUnknown = -1;
  static constexpr int8_t kYes = 1;
  bool answer(uint32_t slot, bool yes);
  std::vector<int8_t> answers_;
};

class Component {
 public:
  Component();
  virtual ~Component();
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  virtual const char* type_name() const = 0;
  // A fresh component of the same type, used when copying templates.
  virtual std::unique_ptr<Component> make_empty() const = 0;
  // Lists the authored fields once; loading, copying and inspection use it.
  // Fields not listed are run-time bookkeeping and are not copied.
  virtual void fields(FieldVisitor&) {}
  // The per-frame hooks this type has its own of (the frame's passes skip the others); all of
  // them unless ENG_COMPONENT says otherwise.
  enum : unsigned { kUpdateHook = 1, kPhysicsHook = 2, kLateHook = 4 };
  virtual unsigned frame_hooks() const { return kUpdateHook | kPhysicsHook | kLateHook; }
  // Loads the shared data this component reads once it is in a scene (meshes, materials, clips)
  // into their libraries, so that a copy entering the scene reads no file. Runs on templates
  // while a loading screen shows (eng::preload); it changes nothing that this component's hooks,
  // its fields or its copies see.
  virtual void preload() {}

  Object* object() const { return object_; }
  World& world() const;
  const LifeToken& life_token() const { return token_; }
  // Creation order, unique per world; per-frame hooks follow it.
  uint64_t id() const { return id_; }

  bool enabled() const { return enabled_; }
  void set_enabled(bool enabled);
  // Enabled, and its object active in a scene.
  bool is_live() const;
  bool started() const { return started_; }
  bool created() const { return created_; }
  bool destroyed() const { return destroyed_; }

  // Starts a routine owned by this component: its body runs at once up to the
  // first wait. It survives disabling this component but ends when the object
  // is deactivated or destroyed, and at a scene load. Refused (with a
  // warning, returning an empty handle) when the object is inactive.
  RoutineHandle start_routine(Routine routine);
  void stop_routine(RoutineHandle& handle);
  void stop_all_routines();

 protected:
  // Once, when the object is first active in a scene, even if disabled.
  virtual void on_create() {}
  virtual void on_enable() {}
  virtual void on_disable() {}
  // Once, before the first per-frame call, when enabled and active.
  virtual void on_start() {}
  virtual void on_update() {}
  virtual void on_physics_step() {}
  virtual void on_late_step() {}
  virtual void on_destroy() {}
  virtual void on_quit() {}

 public:
  // Contacts, delivered after the physics step that found them to the
  // components on the collider's object.
  virtual void on_trigger_enter(Collider*) {}
  virtual void on_trigger_stay(Collider*) {}
  virtual void on_trigger_exit(Collider*) {}
  virtual void on_collision_enter(const Collision&) {}
  virtual void on_collision_stay(const Collision&) {}
  virtual void on_collision_exit(const Collision&) {}
  // A call by name from an animation event on this object. Return true when this component
  // handles that name; the remaining components are then not asked.
  virtual bool on_named_event(const NamedEvent&) { return false; }

 private:
  friend class Object;
  friend class World;
  friend class Scheduler;

  template <class T>
  friend T* component_cast(Component* c);
  template <class T>
  friend const T* component_cast(const Component* c);

  Object* object_ = nullptr;
  ComponentKind* kind_ = nullptr;  // set when it joins its object
  LifeToken token_;
  uint64_t id_ = 0;
  bool enabled_ = true;
  bool created_ = false;
  bool started_ = false;
  bool enable_sent_ = false;  // on_enable ran and on_disable has not
  bool destroyed_ = false;
  bool destroy_pending_ = false;
  bool in_scene_list_ = false;  // listed among the world's scene components
  int routine_count_ = 0;       // routines this component owns, to skip scans
};

// c as a T, or null when it is not one: dynamic_cast's answer, looked up by c's kind.
template <class T>
T* component_cast(Component* c) {
  if (!c) return nullptr;
  if (!c->kind_) return dynamic_cast<T*>(c);
  if (!c->kind_->is_a<T>(c)) return nullptr;
  if constexpr (std::is_base_of_v<Component, T>)
    return static_cast<T*>(c);
  else
    return dynamic_cast<T*>(c);
}
template <class T>
const T* component_cast(const Component* c) {
  return component_cast<const T>(const_cast<Component*>(c));
}

}  // namespace eng
