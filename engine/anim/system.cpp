// The per-world animation step and event delivery.
#include "engine/anim/system.h"

#include <algorithm>

#include "engine/anim/ik.h"
#include "engine/core/log.h"
#include "engine/core/named_event.h"
#include "engine/core/object.h"
#include "engine/core/world.h"

namespace eng {

namespace {

// A named type, so install() can find the hook among the others.
struct AnimationHook {
  // Shared, so copies of the hook all drive one system, which lives at least as long as any of
  // them.
  std::shared_ptr<AnimationSystem> system;
  void operator()() const { system->run(); }
};

template <class T>
void insert_in_creation_order(std::vector<Ref<T>>& list, T* item) {
  // Players mostly start newest last (a track's obstacles come up one after another): such a one
  // goes on the end at once, rather than after a walk of the whole list, and run() drops the
  // destroyed ones.
  if (list.empty() || (list.back() && list.back()->id() < item->id())) {
    list.emplace_back(item);
    return;
  }
  list.erase(std::remove_if(list.begin(), list.end(), [](const Ref<T>& r) { return !r; }),
             list.end());
  for (const Ref<T>& r : list)
    if (r.get() == item) return;
  const auto at = std::upper_bound(list.begin(), list.end(), item->id(),
                                   [](uint64_t id, const Ref<T>& r) { return id < r->id(); });
  list.insert(at, Ref<T>(item));
}

}  // namespace

AnimationSystem* AnimationSystem::find(World& world) {
  for (auto& h : world.hooks().animate)
    if (auto* hook = h.target<AnimationHook>()) return hook->system.get();
  return nullptr;
}

AnimationSystem& AnimationSystem::install(World& world) {
  if (AnimationSystem* s = find(world)) return *s;
  auto system = std::make_shared<AnimationSystem>(world);
  world.hooks().animate.push_back(AnimationHook{system});
  return *system;
}

void AnimationSystem::add(AnimationDriver* driver) {
  if (driver) insert_in_creation_order(drivers_, driver);
}

void AnimationSystem::add(HandIK* ik) {
  if (ik) insert_in_creation_order(iks_, ik);
}

void AnimationSystem::run() {
  const Time& time = world_->time();
  const float scaled = time.delta_time();
  const float unscaled = time.unscaled_delta_time();
  auto dead = [](const auto& r) { return !r; };
  drivers_.erase(std::remove_if(drivers_.begin(), drivers_.end(), dead), drivers_.end());
  iks_.erase(std::remove_if(iks_.begin(), iks_.end(), dead), iks_.end());
  // Event handlers may create, destroy or disable players; walk a copy of the list.
  const std::vector<Ref<AnimationDriver>> drivers = drivers_;
  for (const Ref<AnimationDriver>& r : drivers) {
    AnimationDriver* d = r.get();
    if (d && d->is_live()) d->evaluate(d->unscaled_time ? unscaled : scaled);
  }
  const std::vector<Ref<HandIK>> iks = iks_;
  for (const Ref<HandIK>& r : iks) {
    HandIK* ik = r.get();
    if (ik && ik->is_live()) ik->solve();
  }
}

void AnimationDriver::send_event(const ClipEvent& e) {
  Object* obj = object();
  if (!obj) return;
  NamedEvent ne;
  ne.name = e.name;
  ne.has_int = e.has_int;
  ne.int_arg = e.int_arg;
  ne.float_arg = e.float_arg;
  ne.string_arg = e.string_arg;
  // A handler may add components to this object; take the list as it is now.
  std::vector<Ref<Component>> receivers;
  for (const auto& c : obj->components()) receivers.emplace_back(c.get());
  // A ref turns null if an earlier handler destroyed its component, so each is checked again just
  // before its call. The first to return true ends the delivery.
  for (const Ref<Component>& r : receivers) {
    Component* c = r.get();
    if (c && !c->destroyed() && c->on_named_event(ne)) return;
  }
  // The insert succeeds only the first time this driver misses the name, so a looping clip warns
  // once.
  if (unhandled_.insert(e.name).second)
    log_warning("animation event '" + e.name + "' on " + obj->path() + " has no receiver");
}

void AnimationDriver::send_events(const std::vector<ClipEvent>& events) {
  for (const ClipEvent& e : events) {
    if (!is_live()) return;
    send_event(e);
  }
}

}  // namespace eng
