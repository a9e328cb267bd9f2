// Object bookkeeping, finds, destruction and scene replacement. The frame
// itself is in frame.cpp.
#include "engine/core/world.h"

#include <algorithm>
#include <unordered_set>

#include "engine/core/log.h"

namespace eng {

namespace {
// Owns the objects and components of a world and takes them from creation to release. New
// components get an id and a kind, and those outside assets go into creation-ordered lists that
// the finds and frame passes walk. Destruction has two stages: destroy_subtree runs the hooks and
// marks things destroyed, and compact later prunes the raw-pointer lists and frees the memory.
// Requests from destroy and load_scene just queue work, which flush_destroys and
// apply_pending_scene_load carry out. Replacing a scene reuses the same teardown before it runs
// the new builder.
World* g_current = nullptr;
}

World& world() { return *g_current; }
World* World::current() { return g_current; }

World::World() : scheduler_(frame_counter_) {
  // Worlds nest: a second one built while the first is current takes over, and its destructor
  // hands the place back.
  previous_current_ = g_current;
  g_current = this;
}

World::~World() {
  scheduler_.stop_all();
  // Tear down without hooks: the process or the test is ending.
  for (auto& o : objects_) o->destroyed_ = true;
  objects_.clear();
  // A world that is no longer current must not disturb whichever one is.
  if (g_current == this) g_current = previous_current_;
}

void World::make_current() { g_current = this; }

Object* World::new_object(std::string name, Object* parent, Residence r) {
  objects_.push_back(std::make_unique<Object>(*this, std::move(name)));
  Object* o = objects_.back().get();
  o->residence_ = r;
  if (parent) {
    o->parent_ = parent;
    parent->children_.push_back(o);
    // The parent's residence wins over the requested one, so create_object under an asset yields
    // an asset, and create_asset under a scene object yields a scene object.
    o->residence_ = parent->residence_;
  }
  if (o->residence_ != Residence::Asset)
    o->refresh_active(parent ? parent->active_in_hierarchy_ : true);
  return o;
}

Object* World::create_object(std::string name, Object* parent) {
  return new_object(std::move(name), parent, Residence::Scene);
}

Object* World::create_asset(std::string name, Object* parent) {
  return new_object(std::move(name), parent, Residence::Asset);
}

// Applies to the whole subtree. Scene and Persistent share the same lists, so a move between them
// changes no list; only entering or leaving Asset does.
void World::set_residence(Object* root, Residence r) {
  const Residence was = root->residence_;
  root->residence_ = r;
  if (was == Residence::Asset && r != Residence::Asset) {
    for (auto& c : root->components_)
      if (!c->destroyed_) list_in_scene(c.get());
  } else if (was != Residence::Asset && r == Residence::Asset) {
    // Its components leave the scene lists at the next compact; until then the finds and the
    // passes pass over them, as they do any asset's.
    needs_compact_ = true;
  }
  for (Object* ch : root->children_) set_residence(ch, r);
}

// Residence changes for the whole subtree first, so its components are already listed when
// refresh_active works through it.
void World::place_in_scene(Object* root, Residence where) {
  set_residence(root, where);
  root->refresh_active(root->parent_ ? root->parent_->active_in_hierarchy_ : true);
}

void World::keep_across_loads(Object* obj) {
  // Survival is decided at the root, because replace_scene picks what to destroy by looking at
  // roots.
  Object* r = obj->root();
  if (r->is_asset()) return;
  set_residence(r, Residence::Persistent);
}

// Position among live roots outside assets, or -1 for a child, an asset or a destroyed object.
// With root A, its child B, asset C and root D created in that order, D gives 1.
int World::root_index(const Object* o) const {
  int i = 0;
  for (auto& p : objects_) {
    if (p->parent_ || p->destroyed_ || p->is_asset()) continue;
    if (p.get() == o) return i;
    ++i;
  }
  return -1;
}

void World::register_component(Component* c) {
  c->id_ = next_component_id_++;
  ++component_total_;
  // One kind is shared by all components of the same dynamic type. Its frame_hooks come from the
  // first instance registered, so frame_hooks() has to give the same answer for every instance of
  // a type.
  std::unique_ptr<ComponentKind>& kind = kinds_[std::type_index(typeid(*c))];
  if (!kind) {
    kind = std::make_unique<ComponentKind>();
    kind->frame_hooks = c->frame_hooks();
  }
  c->kind_ = kind.get();
  if (!c->object_->is_asset()) list_in_scene(c);
}

void World::list_in_scene(Component* c) {
  // A component that went to an asset and came back before a compact is still on the lists; the
  // flag keeps it from being entered twice.
  if (c->in_scene_list_) return;
  c->in_scene_list_ = true;
  insert_in_scene_lists(c);
}

namespace {

// Keeps a list in creation order; new components almost always go at the end.
bool insert_by_id(std::vector<Component*>& list, Component* c) {
  // With ids 3, 7, 9 on the list, 10 is appended and the result is false; 8 goes between 7 and 9
  // and the result is true. The second case arises when an asset enters the scene after newer
  // components did.
  if (list.empty() || list.back()->id() < c->id()) {
    list.push_back(c);
    return false;
  }
  auto at = std::upper_bound(list.begin(), list.end(), c->id(),
                             [](uint64_t id, const Component* x) { return id < x->id(); });
  list.insert(at, c);
  return true;
}

}  // namespace

void World::insert_in_scene_lists(Component* c) {
  // Only an insertion before the end shifts entries under a running pass, so an append leaves the
  // version alone.
  if (insert_by_id(scene_components_, c)) ++scene_list_version_;
  const unsigned hooks = c->kind_->frame_hooks;
  if ((hooks & Component::kUpdateHook) && insert_by_id(update_list_, c)) ++scene_list_version_;
  if ((hooks & Component::kPhysicsHook) && insert_by_id(physics_list_, c)) ++scene_list_version_;
  if ((hooks & Component::kLateHook) && insert_by_id(late_list_, c)) ++scene_list_version_;
  for (TypedList* t : typed_lists_)
    if (c->kind_->is_a(t->slot, c, t->test)) insert_by_id(t->list, c);
}

const std::vector<Component*>& World::typed_list(uint32_t slot,
                                                 bool (*test)(const Component*)) const {
  if (slot >= typed_by_slot_.size()) typed_by_slot_.resize(slot + 1);
  // Each TypedList sits behind its own pointer, so growing typed_by_slot_ moves neither the lists
  // that typed_lists_ points to nor the one returned here.
  std::unique_ptr<TypedList>& t = typed_by_slot_[slot];
  if (!t) {
    t = std::make_unique<TypedList>();
    t->slot = slot;
    t->test = test;
    for (Component* c : scene_components_)
      if (c->kind_->is_a(slot, c, test)) t->list.push_back(c);
    typed_lists_.push_back(t.get());
  }
  return t->list;
}

void World::send_enable(Component* c) {
  // Set before the hook runs, so a teardown started inside on_enable still sends the matching
  // on_disable.
  c->enable_sent_ = true;
  if (!c->started_) pending_start_.push_back(c);
  c->on_enable();
}

size_t World::component_count() const { return component_total_; }

std::vector<Object*> World::find_with_tag(std::string_view tag) const {
  std::vector<Object*> out;
  for (auto& o : objects_)
    if (!o->destroyed_ && o->active_in_hierarchy_ && o->tag_ == tag) out.push_back(o.get());
  return out;
}

Object* World::find_first_with_tag(std::string_view tag) const {
  for (auto& o : objects_)
    if (!o->destroyed_ && o->active_in_hierarchy_ && o->tag_ == tag) return o.get();
  return nullptr;
}

Object* World::find_object(std::string_view name) const {
  for (auto& o : objects_)
    if (!o->destroyed_ && o->active_in_hierarchy_ && o->name_ == name) return o.get();
  return nullptr;
}

std::vector<Object*> World::roots() const {
  std::vector<Object*> out;
  for (auto& o : objects_)
    if (!o->parent_ && !o->destroyed_ && !o->is_asset()) out.push_back(o.get());
  return out;
}

std::vector<Object*> World::asset_roots() const {
  std::vector<Object*> out;
  for (auto& o : objects_)
    if (!o->parent_ && !o->destroyed_ && o->is_asset()) out.push_back(o.get());
  return out;
}

// --- destruction -----------------------------------------------------------------

void World::destroy(Object* obj, float delay) {
  if (!obj || obj->destroyed_) return;
  // A delayed request leaves destroy_pending_ unset, so a later immediate destroy still goes
  // through. At time 10 with a delay of 2.5 the entry falls due at 12.5; zero or a negative delay
  // queues at once.
  if (delay > 0.0f) {
    delayed_.push_back({Ref<Object>(obj), {}, time_.time() + delay});
    return;
  }
  if (obj->destroy_pending_) return;
  obj->destroy_pending_ = true;
  destroy_queue_.emplace_back(obj);
}

void World::destroy(Component* c, float delay) {
  if (!c || c->destroyed_) return;
  if (delay > 0.0f) {
    delayed_.push_back({{}, Ref<Component>(c), time_.time() + delay});
    return;
  }
  if (c->destroy_pending_) return;
  c->destroy_pending_ = true;
  destroy_component_queue_.emplace_back(c);
}

// Skips the queues and normally frees the subtree before returning, so raw pointers into it must
// not be used afterwards.
void World::destroy_now(Object* obj) {
  if (!obj || obj->destroyed_) return;
  destroy_subtree(obj);
  compact();
}

void World::destroy_subtree(Object* obj) {
  // Disable first (as a deactivation would), then the destroy hooks, then
  // unlink: hooks still see an intact hierarchy.
  if (obj->parent_ && obj->parent_->destroyed_) return;
  // A snapshot, parents before children. Children are pushed in reverse so the first is popped
  // first: A with children B and C, where B has child D, gives A, B, D, C.
  std::vector<Object*> all;
  std::vector<Object*> stack{obj};
  while (!stack.empty()) {
    Object* o = stack.back();
    stack.pop_back();
    all.push_back(o);
    for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it) stack.push_back(*it);
  }
  // Searching the scheduler is worth it only when something in the subtree owns a routine.
  std::unordered_set<const Component*> owned;
  for (Object* o : all)
    for (auto& c : o->components_)
      if (c->routine_count_ > 0) owned.insert(c.get());
  if (!owned.empty()) scheduler_.stop_if([&](Component* owner) { return owned.count(owner) != 0; });
  // The whole subtree is disabled before any on_destroy runs. Clearing enable_sent_ before the
  // call prevents a second on_disable if the hook leads back here.
  for (Object* o : all) {
    for (auto& c : o->components_) {
      if (c->enable_sent_) {
        c->enable_sent_ = false;
        c->on_disable();
      }
    }
  }
  for (Object* o : all)
    for (auto& c : o->components_)
      if (c->created_ && !c->destroyed_) c->on_destroy();
  // Only the top is unlinked; the links inside the subtree can stay because its objects are freed
  // together.
  if (obj->parent_) {
    auto& sib = obj->parent_->children_;
    sib.erase(std::find(sib.begin(), sib.end(), obj));
    obj->parent_ = nullptr;
  }
  for (Object* o : all) {
    o->destroyed_ = true;
    o->active_in_hierarchy_ = false;
    for (auto& c : o->components_) c->destroyed_ = true;
  }
  needs_compact_ = true;
}

void World::flush_destroys() {
  for (size_t i = 0; i < delayed_.size();) {
    DelayedDestroy& d = delayed_[i];
    // The small tolerance absorbs rounding in the summed time: an entry due at 12.5 goes at
    // 12.4999995 instead of a frame later.
    if (time_.time() + 1e-6 >= d.at) {
      if (Object* o = d.obj.get()) destroy(o);
      if (Component* c = d.comp.get()) destroy(c);
      delayed_.erase(delayed_.begin() + static_cast<long>(i));
    } else {
      ++i;
    }
  }
  // Destroy hooks may destroy more; keep going until nothing is queued.
  while (!destroy_queue_.empty() || !destroy_component_queue_.empty()) {
    std::vector<Ref<Component>> comps;
    // Swapping leaves an empty queue for hooks to add to while this batch is walked; what they add
    // is handled in the next round.
    comps.swap(destroy_component_queue_);
    for (auto& r : comps) {
      Component* c = r.get();
      if (!c || c->destroyed_) continue;
      if (c->routine_count_ > 0) scheduler_.stop_if([c](Component* owner) { return owner == c; });
      if (c->enable_sent_) {
        c->enable_sent_ = false;
        c->on_disable();
      }
      if (c->created_) c->on_destroy();
      c->destroyed_ = true;
      needs_compact_ = true;
    }
    std::vector<Ref<Object>> objs;
    objs.swap(destroy_queue_);
    for (auto& r : objs)
      if (Object* o = r.get(); o && !o->destroyed_) destroy_subtree(o);
  }
  compact();
}

void World::compact() {
  // Nothing was destroyed and nothing left the scene: nothing to free or to take off the lists.
  if (!needs_compact_) return;
  needs_compact_ = false;
  // The test also clears in_scene_list_, which the pruning of the other lists reads, so
  // scene_components_ has to be filtered first.
  const auto gone = [](Component* c) {
    if (!c->destroyed_ && !c->object_->is_asset()) return false;
    c->in_scene_list_ = false;
    return true;
  };
  // A pass in progress (a destroy_now from a hook) finds its place again.
  ++scene_list_version_;
  scene_components_.erase(std::remove_if(scene_components_.begin(), scene_components_.end(), gone),
                          scene_components_.end());
  const auto unlisted = [](const Component* c) { return !c->in_scene_list_; };
  const auto prune = [&](std::vector<Component*>& list) {
    list.erase(std::remove_if(list.begin(), list.end(), unlisted), list.end());
  };
  for (std::vector<Component*>* list : {&update_list_, &physics_list_, &late_list_}) prune(*list);
  for (TypedList* t : typed_lists_) prune(t->list);
  // Raw pointers again, so this must happen before the components are freed below.
  pending_start_.erase(std::remove_if(pending_start_.begin(), pending_start_.end(),
                                      [](Component* c) { return c->destroyed_; }),
                       pending_start_.end());
  for (auto& o : objects_) {
    if (o->destroyed_) {
      component_total_ -= o->components_.size();
      continue;
    }
    auto& cs = o->components_;
    const size_t before = cs.size();
    cs.erase(std::remove_if(cs.begin(), cs.end(),
                            [](const std::unique_ptr<Component>& c) { return c->destroyed_; }),
             cs.end());
    component_total_ -= before - cs.size();
  }
  // Frees the objects and their components, hence last, after every list has let go of them.
  objects_.erase(std::remove_if(objects_.begin(), objects_.end(),
                                [](const std::unique_ptr<Object>& o) { return o->destroyed_; }),
                 objects_.end());
}

// --- scenes ------------------------------------------------------------------------

void World::register_scene(int index, std::string name, SceneBuilder builder) {
  scenes_[index] = {std::move(name), std::move(builder)};
}

void World::load_scene(int index) {
  if (!has_scene(index)) {
    log_error("no scene with build index " + std::to_string(index));
    return;
  }
  // A later call in the same frame overwrites this, so the last request wins.
  pending_scene_ = index;
}

std::shared_ptr<SceneLoad> World::load_scene_async(int index, bool allow_activation) {
  if (!has_scene(index)) {
    log_error("no scene with build index " + std::to_string(index));
    return nullptr;
  }
  auto load = std::make_shared<SceneLoad>();
  load->index_ = index;
  load->allow_ = allow_activation;
  load->requested_frame_ = frame_counter_;
  pending_async_ = load;
  return load;
}

void World::boot(int index) { replace_scene(index); }

// Unlike replace_scene this takes Persistent roots too. Registered scenes, frame hooks and the id
// counters are kept, so boot can follow directly.
void World::restart() {
  scheduler_.stop_all();
  std::vector<Object*> doomed;
  for (auto& o : objects_)
    if (!o->parent_ && !o->destroyed_ && o->residence_ != Residence::Asset)
      doomed.push_back(o.get());
  for (Object* o : doomed) destroy_subtree(o);
  destroy_queue_.clear();
  destroy_component_queue_.clear();
  delayed_.clear();
  compact();
  pending_scene_ = -1;
  pending_async_.reset();
  active_scene_ = -1;
  quit_requested_ = false;
  input_ = Input{};
  time_ = Time{};
  frame_counter_ = 0;
}

void World::apply_pending_scene_load() {
  // A plain load goes before a background one, which stays pending for a later call.
  if (pending_scene_ >= 0) {
    const int index = pending_scene_;
    // Cleared first, so a load_scene made by the new scene's builder is kept for the next time.
    pending_scene_ = -1;
    replace_scene(index);
    return;
  }
  if (pending_async_) {
    // The work of loading happens over the frames after the request; the
    // scene appears only once activation is allowed.
    if (frame_counter_ > pending_async_->requested_frame_) pending_async_->ready_ = true;
    if (pending_async_->ready_ && pending_async_->allow_) {
      // Moving it out empties pending_async_, so a request made while the scene is being built is
      // not lost.
      std::shared_ptr<SceneLoad> load = std::move(pending_async_);
      replace_scene(load->index_);
      load->done_ = true;
    }
  }
}

void World::replace_scene(int index) {
  auto it = scenes_.find(index);
  if (it == scenes_.end()) return;
  // Everything but the survivors goes, their routines first.
  scheduler_.stop_if(
      [](Component* owner) { return owner && owner->object_->residence_ == Residence::Scene; });
  std::vector<Object*> doomed;
  for (auto& o : objects_)
    if (!o->parent_ && !o->destroyed_ && o->residence_ == Residence::Scene)
      doomed.push_back(o.get());
  for (Object* o : doomed) destroy_subtree(o);
  destroy_queue_.clear();
  compact();
  // Set before the builder runs, so code it calls already sees the new scene index and start time.
  active_scene_ = index;
  time_.scene_start_time_ = time_.time_;
  it->second.second(*this);
  for (auto& h : hooks_.scene_loaded) h(index);
}

}  // namespace eng
