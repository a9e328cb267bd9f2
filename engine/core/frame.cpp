// One frame, top to bottom. The game depends on this order; each step says
// why it sits where it does.
#include <algorithm>

#include "engine/core/world.h"

namespace eng {

namespace {
// A frame never runs more physics steps than this, so a long hitch (or a
// tiny step length) cannot spiral into a frame that never ends.
constexpr int kMaxPhysicsSteps = 16;
// Started, enabled, and its object active in a scene: what gets the per-frame hooks.
bool runs(const Component* c, const Object* o) {
  return c->started() && c->enabled() && !c->destroyed() && o->active_in_hierarchy();
}

}  // namespace

template <class Fn>
void World::for_each_listed(const std::vector<Component*>& list, Fn&& fn) {
  const uint64_t end = next_component_id_;
  uint64_t version = scene_list_version_;
  size_t i = 0;
  while (i < list.size()) {
    Component* c = list[i];
    const uint64_t id = c->id_;
    if (id >= end) break;
    fn(c);
    if (version == scene_list_version_) {
      ++i;
      continue;
    }
    // The list changed under the hook (something entered the scene): go on after this one.
    version = scene_list_version_;
    i = static_cast<size_t>(
        std::upper_bound(list.begin(), list.end(), id,
                         [](uint64_t x, const Component* y) { return x < y->id_; }) -
        list.begin());
  }
}

void World::run_pending_starts() {
  if (pending_start_.empty()) return;
  // Only what was waiting when the pass began; creation order decides.
  std::vector<Component*> batch;
  batch.swap(pending_start_);
  std::sort(batch.begin(), batch.end(),
            [](const Component* a, const Component* b) { return a->id_ < b->id_; });
  batch.erase(std::unique(batch.begin(), batch.end()), batch.end());
  for (Component* c : batch) {
    if (c->started_ || c->destroyed_) continue;
    // Disabled again before it ever ran: it starts when next enabled.
    if (!c->is_live()) continue;
    c->started_ = true;
    c->on_start();
  }
}

void World::frame(float unscaled_dt) {
  in_frame_ = true;
  ++frame_counter_;
  time_.frame_count_ = frame_counter_;
  time_.unscaled_delta_time_ = unscaled_dt;
  time_.delta_time_ = std::min(unscaled_dt, time_.max_frame_step_) * time_.time_scale_;
  time_.time_ += time_.delta_time_;
  time_.unscaled_time_ += unscaled_dt;

  // Input first, so every hook of this frame sees the same pointer and keys.
  input_.begin_frame();

  // Whatever became active since the last frame starts before it can get a
  // physics step.
  run_pending_starts();

  // 1. Physics: fixed steps from accumulated scaled time. A step length or a
  //    time scale of 0 pauses physics (and must not loop).
  const float step = time_.fixed_delta_time_;
  if (step > 0.0f && time_.time_scale_ > 0.0f) {
    time_.physics_accumulator_ += time_.delta_time_;
    int steps = 0;
    while (time_.physics_accumulator_ + 1e-7 >= step && steps < kMaxPhysicsSteps) {
      time_.in_physics_step_ = true;
      for_each_listed(physics_list_, [](Component* c) {
        if (runs(c, c->object_)) c->on_physics_step();
      });
      // The world steps after the hooks and delivers this step's contacts.
      for (auto& h : hooks_.physics_world) h(step);
      time_.in_physics_step_ = false;
      time_.physics_accumulator_ -= step;
      ++steps;
    }
    if (steps == kMaxPhysicsSteps) time_.physics_accumulator_ = 0.0;
  }

  // 2. Per-frame hooks in creation order. UI input is dispatched just before,
  //    like any other input the updates react to. Objects created from here
  //    on get their start next frame.
  for (auto& h : hooks_.before_updates) h();
  run_pending_starts();
  for_each_listed(update_list_, [](Component* c) {
    if (runs(c, c->object_)) c->on_update();
  });

  // 3. Routines waiting for the next frame or for seconds: after the
  //    updates, so a wait started in an update counts from the next frame.
  scheduler_.resume_frame_waits(time_.delta_time_, time_.unscaled_delta_time_);

  // 4. Animation writes poses and keyed fields and fires its events, so late
  //    steps see this frame's pose.
  for (auto& h : hooks_.animate) h();

  // 5. Late steps: bone work and cameras after animation.
  for_each_listed(late_list_, [](Component* c) {
    if (runs(c, c->object_)) c->on_late_step();
  });

  // 6. Drawing (nothing headless).
  for (auto& h : hooks_.render) h();

  // 7. End-of-frame routines see the finished frame.
  scheduler_.resume_end_of_frame();

  // 8. Deferred destroys, then a pending scene load: both last, so nothing in
  //    this frame ever saw a half-removed object.
  flush_destroys();
  apply_pending_scene_load();
  in_frame_ = false;
}

void World::quit() {
  if (quit_done_) return;
  quit_done_ = true;
  quit_requested_ = true;
  for_each_listed(scene_components_, [](Component* c) {
    if (c->created_ && !c->destroyed_ && c->object_->active_in_hierarchy()) c->on_quit();
  });
}

}  // namespace eng
