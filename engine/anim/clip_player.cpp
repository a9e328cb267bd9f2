// Clip player states and their evaluation. Each frame every playing state advances (unless its
// playhead was just placed), adds its clip's pose at the clip time its wrap mode shows, and
// collects the events it passed; the blended pose is written, then the events are sent.
#include "engine/anim/clip_player.h"

#include <algorithm>

#include "engine/anim/library.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/data/fields.h"

namespace eng {

namespace {

// Plays named clips on an object tree, with one state per clip holding its time, speed, weight and
// wrap mode. States are made on first need from the clip library, and most calls find theirs by
// name. Starting or stopping only changes flags and times; the animation step then calls evaluate,
// which moves the playing states on and blends them into the shared pose buffer. Placing a state
// marks it so that its next evaluation shows that exact time instead of advancing. Extra copies of
// a state can overlap the original and are deleted once stopped.
PlayheadMode playhead_mode(WrapMode m) {
  switch (m) {
    case WrapMode::Loop: return PlayheadMode::Loop;
    case WrapMode::PingPong: return PlayheadMode::PingPong;
    case WrapMode::Once:
    case WrapMode::ClampForever: break;
  }
  // Once and ClampForever show the same clamped time. What sets them apart is the end test in
  // evaluate, which stops only a Once state.
  return PlayheadMode::Clamp;
}

// Stopped and rewound states show time 0 (and its events) when they play again.
void halt(ClipState& s) { s.set_time(0.0f); }

}  // namespace

void ClipState::set_time(float t) {
  time_ = t;
  placed_ = true;
}

void ClipPlayer::fields(FieldVisitor& v) {
  v.field("clips", clips);
  v.field("clip", clip);
  v.field("play_automatically", play_automatically);
  v.field("root", root);
  v.field("unscaled_time", unscaled_time);
}

void ClipPlayer::on_create() {
  AnimationSystem::install(world()).add(this);
  ensure_states();
}

void ClipPlayer::on_enable() {
  // The flag is used up by the first enable and set again only when the object is deactivated, so
  // switching just the component off and on does not restart the main clip.
  if (!needs_autoplay_) return;
  needs_autoplay_ = false;
  if (play_automatically && !clip.empty() && !is_playing()) play();
}

void ClipPlayer::on_disable() {
  // Switching the component off holds the pose where it is; deactivating the object ends the
  // playback, and the next activation starts the main clip again.
  if (object() && !object()->active_in_hierarchy()) {
    stop();
    needs_autoplay_ = true;
  }
}

Object* ClipPlayer::animated_root() const {
  if (root) return root.get();
  // A root that was set but whose object is gone gives null instead of falling back to this
  // object, so the clips are not applied to the wrong tree.
  return root.is_dangling() ? nullptr : object();
}

bool ClipPlayer::sync_root() {
  Object* r = animated_root();
  if (r && r != pose_.root()) pose_.set_root(r);
  return r != nullptr;
}

// Needs a non-null clip, and must read its wrap mode before the pointer is moved into the state.
// States are held by unique_ptr, so the returned pointer stays valid while the list grows, until
// the state itself is removed.
ClipState* ClipPlayer::make_state(std::string name, std::shared_ptr<AnimationClip> c) {
  auto s = std::make_unique<ClipState>();
  s->name_ = std::move(name);
  s->wrap_mode = c->wrap_mode();
  s->clip_ = std::move(c);
  sync_root();
  pose_.prepare(*s->clip_);
  states_.push_back(std::move(s));
  return states_.back().get();
}

void ClipPlayer::preload() {
  // Once the states exist, their clips have already been requested from the library.
  if (states_made_) return;
  AnimationLibrary& lib = library ? *library : AnimationLibrary::shared();
  if (!clip.empty()) lib.clip(clip);
  for (const std::string& n : clips)
    if (!n.empty()) lib.clip(n);
}

void ClipPlayer::ensure_states() {
  if (states_made_) return;
  // Set before loading, so a clip that fails to load is not tried again on every call.
  states_made_ = true;
  AnimationLibrary& lib = library ? *library : AnimationLibrary::shared();
  std::vector<std::string> names;
  // The main clip comes first and repeats are dropped: clip "run" with clips "walk", "run" and an
  // empty name gives run, then walk.
  if (!clip.empty()) names.push_back(clip);
  for (const std::string& n : clips)
    if (!n.empty() && std::find(names.begin(), names.end(), n) == names.end()) names.push_back(n);
  for (const std::string& n : names) {
    // The library has logged why a clip is missing.
    if (auto c = lib.clip(n)) make_state(n, std::move(c));
  }
}

const std::vector<std::unique_ptr<ClipState>>& ClipPlayer::states() {
  ensure_states();
  return states_;
}

ClipState* ClipPlayer::state(std::string_view name) {
  ensure_states();
  for (auto& s : states_)
    if (!s->copy_ && s->name_ == name) return s.get();
  return nullptr;
}

AnimationClip* ClipPlayer::main_clip() {
  ClipState* s = main_state();
  return s ? &s->clip() : nullptr;
}

ClipState* ClipPlayer::main_state() { return clip.empty() ? nullptr : state(clip); }

ClipState* ClipPlayer::add_clip(std::shared_ptr<AnimationClip> c, std::string name) {
  if (!c) return nullptr;
  ensure_states();
  if (name.empty()) name = c->name();
  // An existing state keeps its time, speed, weight and playing flag and only changes clip and
  // wrap mode. Copies already running hold their own pointer to the old clip and go on with it.
  if (ClipState* s = state(name)) {
    s->clip_ = std::move(c);
    s->wrap_mode = s->clip_->wrap_mode();
    pose_.prepare(*s->clip_);
    return s;
  }
  return make_state(std::move(name), std::move(c));
}

void ClipPlayer::clear_events(std::string_view name) {
  if (ClipState* s = state(name)) s->clip().clear_events();
}

void ClipPlayer::add_event(std::string_view name, ClipEvent e) {
  if (ClipState* s = state(name)) s->clip().add_event(std::move(e));
}

bool ClipPlayer::play() {
  if (clip.empty()) {
    log_warning("ClipPlayer on " + (object() ? object()->path() : std::string("?")) +
                " has no main clip to play");
    return false;
  }
  return play(clip);
}

bool ClipPlayer::play(std::string_view name) {
  ClipState* s = state(name);
  if (!s) {
    log_warning("ClipPlayer on " + (object() ? object()->path() : std::string("?")) +
                " has no clip '" + std::string(name) + "'");
    return false;
  }
  // The others are stopped and rewound, copies included. The chosen state is left alone, so
  // playing a state that is already running continues from its present time.
  for (auto& other : states_) {
    if (other.get() == s || !other->playing_) continue;
    other->playing_ = false;
    halt(*other);
  }
  remove_stopped_copies();
  s->playing_ = true;
  return true;
}

void ClipPlayer::stop() {
  ensure_states();
  for (auto& s : states_) {
    s->playing_ = false;
    halt(*s);
  }
  remove_stopped_copies();
}

// Only the original is stopped here; copies of it play on, unlike with stop() without a name.
void ClipPlayer::stop(std::string_view name) {
  if (ClipState* s = state(name)) {
    s->playing_ = false;
    halt(*s);
  }
}

void ClipPlayer::rewind() {
  ensure_states();
  for (auto& s : states_) halt(*s);
}

void ClipPlayer::rewind(std::string_view name) {
  if (ClipState* s = state(name)) halt(*s);
}

bool ClipPlayer::is_playing() const {
  // Does not create the states, so the answer is false until something else has made them.
  return std::any_of(states_.begin(), states_.end(), [](const auto& s) { return s->playing_; });
}

bool ClipPlayer::is_playing(std::string_view name) const {
  for (const auto& s : states_)
    if (!s->copy_ && s->name_ == name) return s->playing_;
  return false;
}

// The copy shares the clip but has its own time, so the same clip can overlap itself. The returned
// pointer is valid only until the copy has stopped and been removed.
ClipState* ClipPlayer::play_copy_at(std::string_view name, float time) {
  ClipState* src = state(name);
  if (!src) {
    log_warning("ClipPlayer on " + (object() ? object()->path() : std::string("?")) +
                " has no clip '" + std::string(name) + "'");
    return nullptr;
  }
  const float speed = src->speed;
  const WrapMode wrap = src->wrap_mode;
  const float weight = src->weight;
  ClipState* copy =
      make_state(std::string(name) + " (copy " + std::to_string(++copy_count_) + ")", src->clip_);
  copy->copy_ = true;
  // make_state took the wrap mode from the clip, so the source state's current settings are put
  // over it.
  copy->speed = speed;
  copy->wrap_mode = wrap;
  copy->weight = weight;
  copy->set_time(time);
  copy->playing_ = true;
  return copy;
}

void ClipPlayer::remove_stopped_copies() {
  states_.erase(std::remove_if(states_.begin(), states_.end(),
                               [](const auto& s) { return s->copy_ && !s->playing_; }),
                states_.end());
}

// Writes the pose for the present times without advancing, firing events or clearing the placed
// mark, so the next evaluate behaves as if this had not been called.
void ClipPlayer::sample() {
  ensure_states();
  if (!sync_root()) return;
  pose_.begin();
  for (auto& s : states_)
    if (s->playing_)
      pose_.add(*s->clip_, clip_time_at(s->time_, s->length(), playhead_mode(s->wrap_mode)),
                s->weight);
  pose_.apply();
}

void ClipPlayer::evaluate(float dt) {
  ensure_states();
  // Without a root the states do not advance either, so playback resumes where it stood once there
  // is one.
  if (!sync_root()) return;
  fired_.clear();
  pose_.begin();
  bool ended = false;
  for (auto& sp : states_) {
    ClipState& s = *sp;
    if (!s.playing_) continue;
    const float from = s.time_;
    const bool placed = s.placed_;
    // A state placed at 1.0 stays there for this call and fires an event at exactly 1.0. With a
    // step of 0.1 the next call covers 1.0 to 1.1 and leaves that event out.
    if (!placed) s.time_ += dt * s.speed;
    s.placed_ = false;
    const float to = s.time_;
    const float length = s.length();
    const PlayheadMode mode = playhead_mode(s.wrap_mode);
    found_.clear();
    collect_events(*s.clip_, from, to, placed, mode, found_);
    // Events are copied because found_ points into the clip's list, which a handler may change
    // while they are being sent.
    for (const ClipEvent* e : found_) fired_.push_back(*e);
    pose_.add(*s.clip_, clip_time_at(to, length, mode), s.weight);
    // A Once state shows its last pose, then stops and rewinds.
    if (s.wrap_mode == WrapMode::Once && (s.speed >= 0.0f ? to >= length : to <= 0.0f)) {
      s.playing_ = false;
      halt(s);
      ended = true;
    }
  }
  pose_.apply();
  // Erasing waits until the loop is over, since it would invalidate the iteration over states_.
  if (ended) remove_stopped_copies();
  // Sent last, when the pose is written and the state list is no longer being walked, so a handler
  // can play or stop clips.
  send_events(fired_);
}

}  // namespace eng
