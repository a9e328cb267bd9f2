// The state-machine animator (one layer): a controller's parameters, states and transitions drive
// which clips play on a skeleton. Game code sets parameters (a trigger stays set until a
// transition takes it), plays states by name, asks whether a state is current or being entered,
// and reads the current state's id and normalised time. Every frame the animation step advances
// the states, starts transitions whose conditions hold, writes the pose (absolute values for every
// bone a clip of the controller keys, so a bone pinned in a late step is put back by the next
// frame) and fires the events the playheads passed. Disabling the component holds the pose.
#pragma once

#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/controller.h"
#include "engine/anim/pose.h"
#include "engine/anim/system.h"
#include "engine/core/ref.h"

namespace eng {

class AnimationLibrary;

class Animator : public AnimationDriver {
  ENG_COMPONENT(Animator)
 public:
  // --- authored -------------------------------------------------------------------------------
  // Controller name in the library (content/anim/controllers/<name>.json).
  std::string controller;
  // The skeleton root clip paths start from; null means this animator's object.
  Ref<Object> root;

  void fields(FieldVisitor& v) override;
  // Loads the controller (and its clips) into the library; the animator itself stays unloaded.
  void preload() override;

  // Where the controller is looked up; null means the shared library. Set before creation.
  AnimationLibrary* library = nullptr;
  // Uses a controller built in code instead of the named one; the state machine restarts.
  void set_controller(std::shared_ptr<AnimatorController> c);
  const AnimatorController* controller_data();

  // --- parameters -----------------------------------------------------------------------------
  // The id of a parameter or state name (also accepted wherever a name is).
  static int parameter_id(std::string_view name) { return name_to_id(name); }

  void set_trigger(std::string_view name);
  void set_trigger(int id);
  void reset_trigger(std::string_view name);
  void reset_trigger(int id);
  void set_bool(std::string_view name, bool v);
  void set_bool(int id, bool v);
  bool get_bool(std::string_view name);
  bool get_bool(int id);
  void set_float(std::string_view name, float v);
  void set_float(int id, float v);
  float get_float(std::string_view name);
  float get_float(int id);
  void set_integer(std::string_view name, int v);
  void set_integer(int id, int v);
  int get_integer(std::string_view name);
  int get_integer(int id);

  // --- states ---------------------------------------------------------------------------------
  // Switches to the state at once (no cross-fade, any running transition dropped) at that
  // normalised time; the next evaluation shows exactly that time. A name, a name id or a full
  // path id ("Base Layer.Run"). False (with a warning) for an unknown state.
  bool play(std::string_view state, float normalized_time = 0.0f);
  bool play(int state_id, float normalized_time = 0.0f);

  // The current state, or the state the running transition leads to.
  bool is_in_or_entering(std::string_view state);
  bool is_in_state(std::string_view state);
  bool is_in_transition() const { return in_transition_; }
  // Empty / 0 without a controller.
  std::string_view current_state_name();
  int current_state_full_path_id();
  int current_state_name_id();
  // Unwrapped: 2.25 is a quarter into the third loop.
  float current_normalized_time();
  // The state the running transition leads to (empty when none) and its normalised time.
  std::string_view next_state_name();
  float next_normalized_time();

  // Animates another skeleton with the same bone names (a copy of this one), from now on. Events
  // still go to this animator's object.
  void rebind(Object* new_root);

  // One step of dt seconds; the animation step calls it with the frame time.
  void update(float dt);
  void evaluate(float dt) override { update(dt); }

 protected:
  void on_create() override;
  void on_enable() override;
  void on_disable() override;

 private:
  struct Playback {
    int state = -1;
    float time = 0.0f;      // normalised, unwrapped
    float previous = 0.0f;  // before this frame's advance
    bool placed = true;     // shows `time` exactly on its next evaluation
  };
  struct Value {
    float f = 0.0f;
    int i = 0;
    bool b = false;
  };

  bool ensure();
  void reset();
  Object* animated_root() const;
  bool sync_root();
  int param(std::string_view name, ParameterType want);
  int param(int id, ParameterType want);
  int param_index(int index, std::string_view shown, ParameterType want);
  bool state_loops(const AnimatorState& s) const;
  // Seconds one normalised unit of the state takes, with the blend weights of now.
  float state_length(const AnimatorState& s);
  void blend_weights(const AnimatorState& s, size_t& a, size_t& b, float& wb);
  void advance(Playback& p, float dt);
  bool conditions_hold(const AnimatorTransition& t) const;
  bool exit_reached(const AnimatorTransition& t, const Playback& p) const;
  void try_transitions(float dt);
  void start_transition(const AnimatorTransition& t, float dt);
  void add_pose(const Playback& p, float weight);

  std::shared_ptr<AnimatorController> ctl_;
  bool loaded_ = false;
  bool reset_pending_ = false;
  std::vector<Value> values_;
  Playback current_;
  Playback next_;
  bool in_transition_ = false;
  float transition_elapsed_ = 0.0f;
  float transition_duration_ = 0.0f;
  PoseBuffer pose_{true};
  std::vector<const ClipEvent*> found_;
  std::vector<ClipEvent> fired_;
  std::set<std::string, std::less<>> unknown_;
};

}  // namespace eng
