// The world: every object, the active scene and the survivors, the frame
// loop, routines, time and input. One world is current at a time; game code
// reaches it through eng::world().
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/input.h"
#include "engine/core/object.h"
#include "engine/core/scheduler.h"
#include "engine/core/time.h"

namespace eng {

// Builds a scene's objects into the world (from data or from code).
using SceneBuilder = std::function<void(World&)>;

// A background scene load. Once built it waits, ready, for as long as
// activation is held back; once allowed, the scene replaces the current one at
// the end of that frame.
class SceneLoad {
 public:
  int index() const { return index_; }
  // Built and waiting for activation (or already active).
  bool is_ready() const { return ready_ || done_; }
  bool is_done() const { return done_; }
  bool allow_activation() const { return allow_; }
  void set_allow_activation(bool allow) { allow_ = allow; }

 private:
  friend class World;
  int index_ = 0;
  bool ready_ = false;
  bool allow_ = true;
  bool done_ = false;
  uint64_t requested_frame_ = 0;
};

// Systems of other rooms hook into fixed points of the frame.
struct FrameHooks {
  std::vector<std::function<void()>> before_updates;      // input dispatch (UI)
  std::vector<std::function<void(float)>> physics_world;  // step the world, deliver contacts
  std::vector<std::function<void()>> animate;             // animators, clip players, IK
  std::vector<std::function<void()>> render;
  std::vector<std::function<void(int)>> scene_loaded;  // after a scene is built
};

class World {
 public:
  World();
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  static World* current();
  void make_current();

  Time& time() { return time_; }
  Input& input() { return input_; }
  Scheduler& scheduler() { return scheduler_; }
  FrameHooks& hooks() { return hooks_; }

  // --- objects -------------------------------------------------------------
  // A new active object in the current scene, at the root or under parent.
  Object* create_object(std::string name, Object* parent = nullptr);
  // A new object outside every scene: no hooks run until place_in_scene.
  Object* create_asset(std::string name, Object* parent = nullptr);
  // Moves an asset subtree into the scene and runs creation and enable hooks
  // (depth first, creation order) for whatever is active in it.
  void place_in_scene(Object* root, Residence where = Residence::Scene);
  // Destroys at the end of the frame (or after `delay` scaled seconds).
  void destroy(Object* obj, float delay = 0.0f);
  void destroy(Component* c, float delay = 0.0f);
  // Destroys at once; only for tools and tests outside a frame.
  void destroy_now(Object* obj);
  // Keeps the object's root (and its subtree) across scene loads.
  void keep_across_loads(Object* obj);

  // --- finds (creation order; assets never match) ---------------------------
  // Each type asked about gets a list of the scene's components of that type, made on the first
  // find and kept up to date from then on, so a find costs what it finds.
  template <class T>
  T* find_first(bool include_inactive = false) const {
    for (Component* c : typed<T>())
      if (!c->destroyed_ && matches(c, include_inactive)) return as<T>(c);
    return nullptr;
  }
  template <class T>
  std::vector<T*> find_objects_of_type(bool include_inactive = false) const {
    std::vector<T*> out;
    for (Component* c : typed<T>())
      if (!c->destroyed_ && matches(c, include_inactive)) out.push_back(as<T>(c));
    return out;
  }
  // Active objects only.
  std::vector<Object*> find_with_tag(std::string_view tag) const;
  Object* find_first_with_tag(std::string_view tag) const;
  Object* find_object(std::string_view name) const;
  // Root objects of the scene and the survivors, in creation order.
  std::vector<Object*> roots() const;
  // Roots of the asset trees (templates and copies not yet placed), in creation order.
  std::vector<Object*> asset_roots() const;
  size_t object_count() const { return objects_.size(); }
  size_t component_count() const;

  // --- scenes --------------------------------------------------------------
  void register_scene(int index, std::string name, SceneBuilder builder);
  bool has_scene(int index) const { return scenes_.count(index) != 0; }
  // Replaces the scene at the end of this frame.
  void load_scene(int index);
  void reload_scene() { load_scene(active_scene_); }
  std::shared_ptr<SceneLoad> load_scene_async(int index, bool allow_activation = true);
  int active_scene() const { return active_scene_; }
  // Builds the first scene at once, outside any frame.
  void boot(int index);
  // The world as it was before its first boot, outside any frame: every scene object and every
  // survivor of scene loads destroyed, every routine stopped, no scene load pending, and the time
  // started over (frame 0, no time elapsed, the default time scale and physics step). Templates
  // and other assets stay, so a tool can run many independent sessions in one world without
  // reading its content again; each then starts with boot().
  void restart();

  // --- the frame -----------------------------------------------------------
  // Runs one frame of `unscaled_dt` real seconds. See frame.cpp for the order.
  void frame(float unscaled_dt);
  // Runs the quit hooks once and marks the world as quitting.
  void quit();
  bool quit_requested() const { return quit_requested_; }
  void request_quit() { quit_requested_ = true; }

  // Internal, used by Object and Component.
  void register_component(Component* c);
  void send_enable(Component* c);
  void set_residence(Object* root, Residence r);
  int root_index(const Object* o) const;
  uint64_t next_object_id() { return next_object_id_++; }

 private:
  friend class Object;
  friend class Component;

  bool matches(const Component* c, bool include_inactive) const {
    const Object* o = c->object_;
    if (o->is_asset() || o->destroyed_) return false;
    return include_inactive || o->active_in_hierarchy_;
  }
  // The scene's components of one type, in creation order (some may have left the scene since).
  struct TypedList {
    uint32_t slot = 0;
    bool (*test)(const Component*) = nullptr;
    std::vector<Component*> list;
  };
  template <class T>
  const std::vector<Component*>& typed() const {
    using U = std::remove_cv_t<T>;
    return typed_list(detail::type_slot<U>(),
                      [](const Component* c) { return dynamic_cast<const U*>(c) != nullptr; });
  }
  const std::vector<Component*>& typed_list(uint32_t slot, bool (*test)(const Component*)) const;
  template <class T>
  static T* as(Component* c) {
    if constexpr (std::is_base_of_v<Component, T>)
      return static_cast<T*>(c);
    else
      return dynamic_cast<T*>(c);
  }
  // One of the scene lists in creation order, for the frame's passes: `fn` runs for each that was
  // made before the pass began and is on the list when the pass reaches it.
  template <class Fn>
  void for_each_listed(const std::vector<Component*>& list, Fn&& fn);
  void list_in_scene(Component* c);
  void insert_in_scene_lists(Component* c);
  Object* new_object(std::string name, Object* parent, Residence r);
  void run_pending_starts();
  void flush_destroys();
  void destroy_subtree(Object* obj);
  void apply_pending_scene_load();
  void replace_scene(int index);
  void compact();

  Time time_;
  Input input_;
  uint64_t frame_counter_ = 0;
  Scheduler scheduler_;
  FrameHooks hooks_;
  std::vector<std::unique_ptr<Object>> objects_;  // creation order
  // Components on scene and persistent objects, in creation order; those destroyed or moved into
  // an asset since go at the next compact. Components of templates are never here, so the
  // frame's passes and the finds never walk them.
  std::vector<Component*> scene_components_;
  // The same, only those whose type has the hook: what the frame's passes walk.
  std::vector<Component*> update_list_;
  std::vector<Component*> physics_list_;
  std::vector<Component*> late_list_;
  // Bumped whenever a scene list changes other than at its end, so a pass finds its place.
  uint64_t scene_list_version_ = 0;
  mutable std::vector<std::unique_ptr<TypedList>> typed_by_slot_;
  mutable std::vector<TypedList*> typed_lists_;  // the ones made, to keep up to date
  std::unordered_map<std::type_index, std::unique_ptr<ComponentKind>> kinds_;
  size_t component_total_ = 0;  // not yet freed, templates' included
  // Something was destroyed (or left the scene) since the last compact.
  bool needs_compact_ = false;
  struct DelayedDestroy {
    Ref<Object> obj;
    Ref<Component> comp;
    double at;  // scaled time when it goes
  };
  std::vector<DelayedDestroy> delayed_;
  std::vector<Component*> pending_start_;
  std::vector<Ref<Object>> destroy_queue_;
  std::vector<Ref<Component>> destroy_component_queue_;
  std::map<int, std::pair<std::string, SceneBuilder>> scenes_;
  int active_scene_ = -1;
  int pending_scene_ = -1;
  std::shared_ptr<SceneLoad> pending_async_;
  uint64_t next_object_id_ = 1;
  uint64_t next_component_id_ = 1;
  bool quit_requested_ = false;
  bool quit_done_ = false;
  bool in_frame_ = false;
  World* previous_current_ = nullptr;
};

// The current world.
World& world();

}  // namespace eng
