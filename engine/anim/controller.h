// The data of an Animator's state machine (one layer): parameters, states with their clips or 1-D
// blend trees, and transitions with conditions. Loaded from content/anim/controllers/<name>.json
// by the AnimationLibrary or built in code; shared, read-only, by every Animator that uses it.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/clip.h"

namespace eng {

// The 32-bit id of a name: parameters and states are found by it as by their names. Stable across
// runs and builds (FNV-1a of the UTF-8 bytes).
int name_to_id(std::string_view name);

// The layer name in a state's full path ("Base Layer.Run").
inline constexpr std::string_view kBaseLayerName = "Base Layer";

enum class ParameterType { Float, Int, Bool, Trigger };

// "Float", "Int", "Bool" or "Trigger": the word controller files and messages use.
const char* parameter_type_name(ParameterType t);

struct AnimatorParameter {
  std::string name;
  int id = 0;
  ParameterType type = ParameterType::Float;
  float default_float = 0.0f;
  int default_int = 0;
  bool default_bool = false;
};

// If / IfNot test a bool (a trigger only with If); the others compare a float or int parameter
// with the threshold.
enum class ConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };

struct AnimatorCondition {
  int parameter = -1;  // index into the controller's parameters
  ConditionMode mode = ConditionMode::If;
  float threshold = 0.0f;
};

// One clip of a 1-D blend tree, at its place on the blend parameter's axis.
struct BlendChild {
  std::string clip_name;
  std::shared_ptr<AnimationClip> clip;
  float threshold = 0.0f;
};

struct AnimatorState {
  std::string name;
  int name_id = 0;       // name_to_id(name)
  int full_path_id = 0;  // name_to_id("Base Layer." + name)
  std::string clip_name;
  std::shared_ptr<AnimationClip> clip;  // null for a blend tree or an empty state
  // A blend tree when children is not empty: children sorted by threshold, blended by the float
  // parameter blend_parameter.
  std::vector<BlendChild> children;
  int blend_parameter = -1;
  float speed = 1.0f;
  int speed_parameter = -1;  // a float parameter the speed is multiplied by, or -1
  // -1: loop when the clip loops; 0: never; 1: always.
  int loop = -1;
};

struct AnimatorTransition {
  int from = -1;  // state index, or -1 for "Any State"
  int to = 0;
  std::vector<AnimatorCondition> conditions;
  bool has_exit_time = false;
  float exit_time = 1.0f;  // normalised time of the source state
  float duration = 0.0f;   // seconds of cross-fade
  float offset = 0.0f;     // normalised time the destination starts at
  // Only for "Any State" transitions: whether one may restart the state it leads to.
  bool can_transition_to_self = false;
};

class AnimatorController {
 public:
  std::string name;
  std::vector<AnimatorParameter> parameters;
  std::vector<AnimatorState> states;
  // In priority order: every "Any State" transition is tried before the current state's own.
  std::vector<AnimatorTransition> transitions;
  int default_state = 0;

  int find_parameter(std::string_view name) const;
  int find_parameter(int id) const;
  // By name, by name id or by full-path id.
  int find_state(std::string_view name) const;
  int find_state(int id) const;

  // Adds a parameter / state / transition built in code; returns its index.
  int add_parameter(std::string name, ParameterType type, float default_value = 0.0f);
  int add_state(std::string name, std::shared_ptr<AnimationClip> clip, float speed = 1.0f);
  int add_transition(AnimatorTransition t);
};

}  // namespace eng
