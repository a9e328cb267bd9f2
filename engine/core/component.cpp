// Component flags and routine ownership.
#include "engine/core/component.h"

#include <atomic>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/world.h"

namespace eng {

uint32_t detail::new_type_slot() {
  static std::atomic<uint32_t> next{0};
  return next++;
}

bool ComponentKind::answer(uint32_t slot, bool yes) {
  // Slot numbers are shared by all kinds, so this kind may be asked about slot 7 before slot 3;
  // the gap is filled with kUnknown, which makes is_a run its test there later.
  if (slot >= answers_.size()) answers_.resize(slot + 1, kUnknown);
  answers_[slot] = yes ? kYes : 0;
  return yes;
}

Component::Component() : token_(make_life_token()) {}
Component::~Component() = default;

World& Component::world() const { return object_->world(); }

void Component::set_enabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  // Without an active object only the flag changes, and no hook runs from here.
  if (!object_ || destroyed_ || !object_->active_in_hierarchy()) return;
  if (enabled && !enable_sent_) {
    object_->world().send_enable(this);
  } else if (!enabled && enable_sent_) {
    // Cleared before the hook, so an on_disable that enables the component again gets through to
    // send_enable.
    enable_sent_ = false;
    on_disable();
  }
}

bool Component::is_live() const {
  return enabled_ && !destroyed_ && object_ && object_->active_in_hierarchy();
}

RoutineHandle Component::start_routine(Routine routine) {
  if (!object_ || !object_->active_in_hierarchy() || destroyed_) {
    log_warning(std::string("routine not started: ") + (object_ ? object_->name() : "?") +
                " is inactive");
    return {};
  }
  return object_->world().scheduler().start(this, std::move(routine));
}

void Component::stop_routine(RoutineHandle& handle) {
  // A handle without a routine or an object stops nothing but is still cleared.
  if (handle.valid() && object_) object_->world().scheduler().stop(handle.id());
  handle.clear();
}

void Component::stop_all_routines() {
  // The count spares a scan of the scheduler's routines when this component owns none.
  if (routine_count_ == 0 || !object_) return;
  object_->world().scheduler().stop_if([this](Component* owner) { return owner == this; });
}

}  // namespace eng
