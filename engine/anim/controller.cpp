// Lookups and code-side construction of state machines.
#include "engine/anim/controller.h"

#include <cstdint>
#include <cstring>

namespace eng {

// The state machine is held in vectors linked by index: each add function appends and returns the
// new element's index, and each find function scans from the front and returns an index or -1.
// Names are hashed once, when a parameter or state is added, so lookups by id compare plain ints.
// Duplicate names are kept, and lookups return the earliest. Transitions and conditions store
// these indices, so removing or reordering elements would redirect them.
int name_to_id(std::string_view name) {
  uint32_t h = 2166136261u;
  for (char c : name) {
    // The cast keeps bytes of 128 and above from being sign-extended where char is signed, which
    // would change the id.
    h ^= static_cast<uint8_t>(c);
    h *= 16777619u;
  }
  int out;
  // Copies the bits unchanged, so ids may be negative: an empty name gives 2166136261, which reads
  // as -2128831035.
  std::memcpy(&out, &h, sizeof out);
  return out;
}

int AnimatorController::find_parameter(std::string_view n) const {
  for (size_t i = 0; i < parameters.size(); ++i)
    if (parameters[i].name == n) return static_cast<int>(i);
  return -1;
}

int AnimatorController::find_parameter(int id) const {
  for (size_t i = 0; i < parameters.size(); ++i)
    if (parameters[i].id == id) return static_cast<int>(i);
  return -1;
}

int AnimatorController::find_state(std::string_view n) const {
  for (size_t i = 0; i < states.size(); ++i)
    if (states[i].name == n) return static_cast<int>(i);
  // A full path names the same state.
  const size_t dot = n.find('.');
  // Tried only after the whole name matched no state, so a state whose own name contains a dot is
  // still found. "Base Layer.Run" splits at index 10 and searches again for "Run".
  if (dot != std::string_view::npos && n.substr(0, dot) == kBaseLayerName)
    return find_state(n.substr(dot + 1));
  return -1;
}

int AnimatorController::find_state(int id) const {
  for (size_t i = 0; i < states.size(); ++i)
    if (states[i].full_path_id == id || states[i].name_id == id) return static_cast<int>(i);
  return -1;
}

int AnimatorController::add_parameter(std::string n, ParameterType type, float default_value) {
  AnimatorParameter p;
  p.id = name_to_id(n);
  p.name = std::move(n);
  p.type = type;
  p.default_float = default_value;
  // Truncates toward zero: a default of 2.7 is stored as 2 here and as 2.7 in default_float.
  p.default_int = static_cast<int>(default_value);
  // Stays false for a Trigger, even with a nonzero default.
  p.default_bool = default_value != 0.0f && type == ParameterType::Bool;
  parameters.push_back(std::move(p));
  return static_cast<int>(parameters.size()) - 1;
}

int AnimatorController::add_state(std::string n, std::shared_ptr<AnimationClip> clip, float speed) {
  AnimatorState s;
  s.name_id = name_to_id(n);
  s.full_path_id = name_to_id(std::string(kBaseLayerName) + "." + n);
  s.name = std::move(n);
  // Must run before the move below, which empties the pointer. A null clip leaves clip_name empty.
  if (clip) s.clip_name = clip->name();
  s.clip = std::move(clip);
  s.speed = speed;
  states.push_back(std::move(s));
  return static_cast<int>(states.size()) - 1;
}

int AnimatorController::add_transition(AnimatorTransition t) {
  transitions.push_back(std::move(t));
  return static_cast<int>(transitions.size()) - 1;
}

const char* parameter_type_name(ParameterType t) {
  switch (t) {
    case ParameterType::Float: return "Float";
    case ParameterType::Int: return "Int";
    case ParameterType::Bool: return "Bool";
    case ParameterType::Trigger: return "Trigger";
  }
  return "Float";
}

}  // namespace eng
