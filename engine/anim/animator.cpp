// The state machine's frame: advance the current state (and the one being faded in), finish a
// fade that has run its time, start the first transition whose conditions hold (every "Any State"
// transition before the current state's own), then sample and write the blended pose and send the
// events passed. Times are normalised per state, so a speed multiplier or a blend tree whose
// length changes with its weights keeps the playhead continuous.
#include "engine/anim/animator.h"

#include <cmath>

#include "engine/anim/library.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/data/fields.h"

namespace eng {

namespace {

// Bool and Trigger stand in for each other because both are kept in the b member of a value. Float
// and Int have members of their own, so they must match exactly.
bool type_fits(ParameterType have, ParameterType want) {
  const auto truth = [](ParameterType t) {
    return t == ParameterType::Bool || t == ParameterType::Trigger;
  };
  return have == want || (truth(have) && truth(want));
}

// Meant for states that already count as looping: any clip that isn't ping-pong repeats from its
// start, even one whose own wrap mode doesn't loop but whose state forces it to.
PlayheadMode loop_mode(const AnimationClip& c) {
  return c.wrap_mode() == WrapMode::PingPong ? PlayheadMode::PingPong : PlayheadMode::Loop;
}

// A missing or empty clip counts as length 1, so advance can divide by the result and the playhead
// of a state without a clip still moves.
float clip_length_or_one(const AnimationClip* c) {
  return c && c->length() > 0.0f ? c->length() : 1.0f;
}

}  // namespace

void Animator::fields(FieldVisitor& v) {
  v.field("controller", controller);
  v.field("root", root);
  v.field("unscaled_time", unscaled_time);
}

void Animator::on_create() {
  AnimationSystem::install(world()).add(this);
  ensure();
}

void Animator::on_enable() {
  if (!reset_pending_) return;
  reset_pending_ = false;
  if (ctl_) reset();
}

void Animator::on_disable() {
  // Switching the component off only holds the pose; an object that goes inactive starts over
  // from the default state and parameter values when it comes back.
  if (object() && !object()->active_in_hierarchy()) reset_pending_ = true;
}

// Asks the library for the controller but keeps nothing here: loaded_ and ctl_ are untouched, so
// ensure still does its own lookup and reset later.
void Animator::preload() {
  if (loaded_ || ctl_ || controller.empty()) return;
  (library ? *library : AnimationLibrary::shared()).controller(controller);
}

// Lazy setup behind nearly every public call. False means there is no controller or it has no
// states, and callers must then leave ctl_ and the states alone.
bool Animator::ensure() {
  if (!loaded_) {
    // Set before the lookup, so a controller that fails to load is asked for once and not again on
    // every frame.
    loaded_ = true;
    if (!ctl_ && !controller.empty()) {
      AnimationLibrary& lib = library ? *library : AnimationLibrary::shared();
      ctl_ = lib.controller(controller);
    }
    if (ctl_) reset();
  }
  return ctl_ && !ctl_->states.empty();
}

// Marking the animator loaded keeps ensure from replacing this controller with the named one. A
// null controller therefore leaves the animator idle.
void Animator::set_controller(std::shared_ptr<AnimatorController> c) {
  ctl_ = std::move(c);
  loaded_ = true;
  if (ctl_) reset();
}

const AnimatorController* Animator::controller_data() {
  ensure();
  return ctl_.get();
}

// Puts parameters, playheads and fade back to their defaults. ctl_ must not be null; each caller
// checks that first.
void Animator::reset() {
  values_.assign(ctl_->parameters.size(), Value{});
  for (size_t i = 0; i < values_.size(); ++i) {
    const AnimatorParameter& p = ctl_->parameters[i];
    values_[i].f = p.default_float;
    values_[i].i = p.default_int;
    values_[i].b = p.default_bool;
  }
  current_ = Playback{};
  // A default state outside the list is clamped into it, and -1 marks a controller without states,
  // which update and the state getters test for.
  current_.state = ctl_->states.empty()
                       ? -1
                       : clamp(ctl_->default_state, 0, static_cast<int>(ctl_->states.size()) - 1);
  next_ = Playback{};
  in_transition_ = false;
  transition_elapsed_ = transition_duration_ = 0.0f;
  sync_root();
  for (const AnimatorState& s : ctl_->states) {
    if (s.clip) pose_.prepare(*s.clip);
    for (const BlendChild& c : s.children)
      if (c.clip) pose_.prepare(*c.clip);
  }
}

// An unset root means the animator's own object. A root whose target is gone gives null instead,
// so the clips don't suddenly start moving the animator's own object.
Object* Animator::animated_root() const {
  if (root) return root.get();
  return root.is_dangling() ? nullptr : object();
}

// Hands the root to the pose only when it has changed, so it can be called every frame. False
// means there is nothing to animate.
bool Animator::sync_root() {
  Object* r = animated_root();
  if (r && r != pose_.root()) pose_.set_root(r);
  return r != nullptr;
}

void Animator::rebind(Object* new_root) {
  root = new_root;
  sync_root();
}

// --- parameters ---------------------------------------------------------------------------------

int Animator::param_index(int index, std::string_view shown, ParameterType want) {
  std::string problem;
  if (index < 0)
    problem = "has no parameter '" + std::string(shown) + "'";
  else if (!type_fits(ctl_->parameters[index].type, want))
    problem = "parameter '" + ctl_->parameters[index].name + "' is a " +
              parameter_type_name(ctl_->parameters[index].type) + ", not a " +
              parameter_type_name(want);
  if (problem.empty()) return index;
  // Once per name: game code sets parameters every frame.
  if (unknown_.insert(std::string(shown) + parameter_type_name(want)).second)
    log_warning("Animator on " + (object() ? object()->path() : std::string("?")) + " " + problem);
  return -1;
}

// On -1 the setters do nothing and the getters return false or zero, so a misspelt name never
// stops the caller.
int Animator::param(std::string_view name, ParameterType want) {
  if (!ensure()) return -1;
  return param_index(ctl_->find_parameter(name), name, want);
}

int Animator::param(int id, ParameterType want) {
  if (!ensure()) return -1;
  const int index = ctl_->find_parameter(id);
  // An id that isn't found has no name to show, so the warning prints it as a number, such as #42.
  const std::string shown = index >= 0 ? ctl_->parameters[index].name : "#" + std::to_string(id);
  return param_index(index, shown, want);
}

void Animator::set_trigger(std::string_view name) {
  if (int i = param(name, ParameterType::Trigger); i >= 0) values_[i].b = true;
}
void Animator::set_trigger(int id) {
  if (int i = param(id, ParameterType::Trigger); i >= 0) values_[i].b = true;
}
void Animator::reset_trigger(std::string_view name) {
  if (int i = param(name, ParameterType::Trigger); i >= 0) values_[i].b = false;
}
void Animator::reset_trigger(int id) {
  if (int i = param(id, ParameterType::Trigger); i >= 0) values_[i].b = false;
}
void Animator::set_bool(std::string_view name, bool v) {
  if (int i = param(name, ParameterType::Bool); i >= 0) values_[i].b = v;
}
void Animator::set_bool(int id, bool v) {
  if (int i = param(id, ParameterType::Bool); i >= 0) values_[i].b = v;
}
bool Animator::get_bool(std::string_view name) {
  const int i = param(name, ParameterType::Bool);
  return i >= 0 && values_[i].b;
}
bool Animator::get_bool(int id) {
  const int i = param(id, ParameterType::Bool);
  return i >= 0 && values_[i].b;
}
void Animator::set_float(std::string_view name, float v) {
  if (int i = param(name, ParameterType::Float); i >= 0) values_[i].f = v;
}
void Animator::set_float(int id, float v) {
  if (int i = param(id, ParameterType::Float); i >= 0) values_[i].f = v;
}
float Animator::get_float(std::string_view name) {
  const int i = param(name, ParameterType::Float);
  return i >= 0 ? values_[i].f : 0.0f;
}
float Animator::get_float(int id) {
  const int i = param(id, ParameterType::Float);
  return i >= 0 ? values_[i].f : 0.0f;
}
void Animator::set_integer(std::string_view name, int v) {
  if (int i = param(name, ParameterType::Int); i >= 0) values_[i].i = v;
}
void Animator::set_integer(int id, int v) {
  if (int i = param(id, ParameterType::Int); i >= 0) values_[i].i = v;
}
int Animator::get_integer(std::string_view name) {
  const int i = param(name, ParameterType::Int);
  return i >= 0 ? values_[i].i : 0;
}
int Animator::get_integer(int id) {
  const int i = param(id, ParameterType::Int);
  return i >= 0 ? values_[i].i : 0;
}

// --- states -------------------------------------------------------------------------------------

bool Animator::play(std::string_view state, float normalized_time) {
  if (!ensure()) return false;
  const int index = ctl_->find_state(state);
  if (index < 0) {
    log_warning("Animator on " + (object() ? object()->path() : std::string("?")) +
                " has no state '" + std::string(state) + "'");
    return false;
  }
  return play(ctl_->states[index].full_path_id, normalized_time);
}

// Jumps straight to the state, dropping any fade in progress, and restarts it even if it is
// already current. Parameters and triggers keep their values.
bool Animator::play(int state_id, float normalized_time) {
  if (!ensure()) return false;
  const int index = ctl_->find_state(state_id);
  if (index < 0) {
    log_warning("Animator on " + (object() ? object()->path() : std::string("?")) +
                " has no state with id " + std::to_string(state_id));
    return false;
  }
  // Time and previous time start equal and the playhead is marked as placed, so the next advance
  // shows exactly this point before dt begins to count.
  current_ = Playback{index, normalized_time, normalized_time, true};
  next_ = Playback{};
  in_transition_ = false;
  return true;
}

// During a fade the current state is still the one being left; the new one counts here only once
// the fade has finished.
bool Animator::is_in_state(std::string_view state) {
  if (!ensure()) return false;
  const int index = ctl_->find_state(state);
  return index >= 0 && current_.state == index;
}

bool Animator::is_in_or_entering(std::string_view state) {
  if (!ensure()) return false;
  const int index = ctl_->find_state(state);
  return index >= 0 && (current_.state == index || (in_transition_ && next_.state == index));
}

std::string_view Animator::current_state_name() {
  if (!ensure() || current_.state < 0) return {};
  return ctl_->states[current_.state].name;
}

int Animator::current_state_full_path_id() {
  if (!ensure() || current_.state < 0) return 0;
  return ctl_->states[current_.state].full_path_id;
}

int Animator::current_state_name_id() {
  if (!ensure() || current_.state < 0) return 0;
  return ctl_->states[current_.state].name_id;
}

// Not wrapped to 0..1: in a looping state 2.5 means halfway through the third pass.
float Animator::current_normalized_time() {
  ensure();
  return current_.time;
}

std::string_view Animator::next_state_name() {
  if (!ensure() || !in_transition_) return {};
  return ctl_->states[next_.state].name;
}

float Animator::next_normalized_time() { return in_transition_ ? next_.time : 0.0f; }

// The state's own setting wins when it is 0 or 1; a negative one defers to the clip. A blend tree
// takes the answer from its first child alone.
bool Animator::state_loops(const AnimatorState& s) const {
  if (s.loop >= 0) return s.loop == 1;
  if (s.clip) return s.clip->loops();
  return !s.children.empty() && s.children.front().clip && s.children.front().clip->loops();
}

// Picks the two neighbouring children and the weight of the second. With thresholds 0, 2 and 6 and
// a value of 3, a is 1, b is 2 and wb is (3 - 2) / (6 - 2) = 0.25. Outside the range a and b are
// the same end child. The search expects thresholds in ascending order.
void Animator::blend_weights(const AnimatorState& s, size_t& a, size_t& b, float& wb) {
  const size_t n = s.children.size();
  const float v = s.blend_parameter >= 0 ? values_[s.blend_parameter].f : 0.0f;
  a = b = 0;
  wb = 0.0f;
  // Written as a negated test so that a NaN parameter also lands on the first child.
  if (n == 0 || !(v > s.children.front().threshold)) return;
  if (v >= s.children.back().threshold) {
    a = b = n - 1;
    return;
  }
  for (size_t i = 0; i + 1 < n; ++i) {
    const float t0 = s.children[i].threshold;
    const float t1 = s.children[i + 1].threshold;
    // Two equal thresholds can't satisfy both tests, so the division below never sees a zero gap.
    if (v >= t0 && v < t1) {
      a = i;
      b = i + 1;
      wb = (v - t0) / (t1 - t0);
      return;
    }
  }
}

// Blends the lengths with the pose's weights: children of length 1.0 and 0.6 with wb at 0.25 give
// 0.9.
float Animator::state_length(const AnimatorState& s) {
  if (s.children.empty()) return clip_length_or_one(s.clip.get());
  size_t a, b;
  float wb;
  blend_weights(s, a, b, wb);
  return lerp_unclamped(clip_length_or_one(s.children[a].clip.get()),
                        clip_length_or_one(s.children[b].clip.get()), wb);
}

// Moves one playhead and gathers the events it passed into fired_. A fade calls this for both
// states, so both send events while it lasts.
void Animator::advance(Playback& p, float dt) {
  const AnimatorState& s = ctl_->states[p.state];
  // The mark lasts for one call: a playhead just placed stays where it is, and collect_events is
  // told so through the same flag.
  const bool placed = p.placed;
  p.placed = false;
  p.previous = p.time;
  if (!placed) {
    const float speed = s.speed * (s.speed_parameter >= 0 ? values_[s.speed_parameter].f : 1.0f);
    // Time is counted in passes through the state: a dt of 0.1 at speed 2 over a length of 0.5
    // adds 0.4. A negative speed runs it backwards.
    p.time += dt * speed / state_length(s);
  }
  // A blend tree's events come from its heaviest clip only: its clips are variants of one motion,
  // and each would fire the same footstep.
  const AnimationClip* clip = s.clip.get();
  if (!s.children.empty()) {
    size_t a, b;
    float wb;
    blend_weights(s, a, b, wb);
    clip = s.children[wb > 0.5f ? b : a].clip.get();
  }
  // Leaving only now means a state without a clip has still advanced, so its exit time can be
  // reached.
  if (!clip) return;
  const float length = clip->length();
  const PlayheadMode mode = state_loops(s) ? loop_mode(*clip) : PlayheadMode::Clamp;
  found_.clear();
  // The normalised span is scaled by this clip's own length, not the blended one: 0.5 to 0.6 in a
  // clip of length 2 covers 1.0 to 1.2.
  collect_events(*clip, p.previous * length, p.time * length, placed, mode, found_);
  for (const ClipEvent* e : found_) fired_.push_back(*e);
}

// All conditions must hold, so an empty list is true and such a transition depends on its exit
// time alone, if it has one. A condition without a parameter never holds.
bool Animator::conditions_hold(const AnimatorTransition& t) const {
  for (const AnimatorCondition& c : t.conditions) {
    if (c.parameter < 0) return false;
    const Value& v = values_[c.parameter];
    const bool is_int = ctl_->parameters[c.parameter].type == ParameterType::Int;
    // Int values are compared as floats, which are exact only up to 2^24 in magnitude. Equals and
    // NotEqual use no tolerance.
    const float x = is_int ? static_cast<float>(v.i) : v.f;
    bool ok = false;
    switch (c.mode) {
      case ConditionMode::If: ok = v.b; break;
      case ConditionMode::IfNot: ok = !v.b; break;
      case ConditionMode::Greater: ok = x > c.threshold; break;
      case ConditionMode::Less: ok = x < c.threshold; break;
      case ConditionMode::Equals: ok = x == c.threshold; break;
      case ConditionMode::NotEqual: ok = x != c.threshold; break;
    }
    if (!ok) return false;
  }
  return true;
}

bool Animator::exit_reached(const AnimatorTransition& t, const Playback& p) const {
  const float e = t.exit_time;
  // Below 1 in a looping state the exit point comes round once per loop; otherwise it is reached
  // once and stays reached.
  if (e < 1.0f && state_loops(ctl_->states[p.state])) {
    if (!(p.time > p.previous)) return false;
    // k is the latest pass whose exit point has been reached. With e at 0.75, a step from 1.7 to
    // 1.8 gives k = 1 and the point 1.75, which lies inside the step; the next step, 1.8 to 1.9,
    // finds the same point already behind it.
    const float k = std::floor(p.time - e);
    return k >= 0.0f && e + k > p.previous;
  }
  return p.time >= e;
}

// Starts at most one transition per call, the first match in list order within each pass. update
// calls it only outside a fade, so a running fade is not interrupted by another transition.
void Animator::try_transitions(float dt) {
  for (int pass = 0; pass < 2; ++pass) {
    for (const AnimatorTransition& t : ctl_->transitions) {
      if (pass == 0 ? t.from != -1 : t.from != current_.state) continue;
      if (t.to < 0 || t.to >= static_cast<int>(ctl_->states.size())) continue;
      // Without this an Any State transition whose condition stays true would restart its own
      // target on every frame.
      if (t.from == -1 && !t.can_transition_to_self && t.to == current_.state) continue;
      if (t.has_exit_time && !exit_reached(t, current_)) continue;
      if (!conditions_hold(t)) continue;
      start_transition(t, dt);
      return;
    }
  }
}

void Animator::start_transition(const AnimatorTransition& t, float dt) {
  // The transition takes the triggers it tested; any others stay set.
  for (const AnimatorCondition& c : t.conditions)
    if (c.parameter >= 0 && ctl_->parameters[c.parameter].type == ParameterType::Trigger)
      values_[c.parameter].b = false;
  // The destination is placed at its offset, so the advance below leaves it there this frame and
  // only collects events at that point.
  Playback dest{t.to, t.offset, t.offset, true};
  // No fade to run: the destination becomes current at once and is the pose written this frame.
  // in_transition_ is thus set only with a duration above zero, which update divides by.
  if (t.duration <= 0.0f) {
    current_ = dest;
    advance(current_, dt);
    return;
  }
  next_ = dest;
  advance(next_, dt);
  in_transition_ = true;
  transition_elapsed_ = 0.0f;
  transition_duration_ = t.duration;
}

// Adds one state's clips to the pose being built. The weights of a blend tree's two children sum
// to the weight passed in.
void Animator::add_pose(const Playback& p, float weight) {
  if (!(weight > 0.0f) || p.state < 0) return;
  const AnimatorState& s = ctl_->states[p.state];
  const bool loops = state_loops(s);
  const auto add_clip = [&](const AnimationClip* c, float w) {
    if (!c || !(w > 0.0f)) return;
    const float length = c->length();
    pose_.add(
        *c, clip_time_at(p.time * length, length, loops ? loop_mode(*c) : PlayheadMode::Clamp), w);
  };
  if (s.children.empty()) {
    add_clip(s.clip.get(), weight);
    return;
  }
  size_t a, b;
  float wb;
  blend_weights(s, a, b, wb);
  if (a == b) {
    add_clip(s.children[a].clip.get(), weight);
  } else {
    add_clip(s.children[a].clip.get(), weight * (1.0f - wb));
    add_clip(s.children[b].clip.get(), weight * wb);
  }
}

void Animator::update(float dt) {
  if (!ensure() || current_.state < 0) return;
  // With no root the frame ends before anything advances, so playheads and fades wait where they
  // are.
  if (!sync_root()) return;
  fired_.clear();
  advance(current_, dt);
  if (in_transition_) {
    advance(next_, dt);
    transition_elapsed_ += dt;
    if (transition_elapsed_ >= transition_duration_) {
      // The incoming state keeps the time it gained while fading in, so its motion carries on
      // without a jump.
      current_ = next_;
      in_transition_ = false;
    }
  }
  // Tested again rather than joined to the block above, so a fade that has just ended can lead
  // into the next transition in the same frame.
  if (!in_transition_) try_transitions(dt);

  pose_.begin();
  if (in_transition_) {
    // With a duration of 0.2 and 0.05 elapsed, w is 0.25 and the states weigh 0.75 and 0.25. On
    // the frame a fade starts w is 0, so only the old state shows.
    const float w = clamp01(transition_elapsed_ / transition_duration_);
    add_pose(current_, 1.0f - w);
    add_pose(next_, w);
  } else {
    add_pose(current_, 1.0f);
  }
  pose_.apply();
  // Sent last, once the playheads are settled and the pose is applied.
  send_events(fired_);
}

}  // namespace eng
