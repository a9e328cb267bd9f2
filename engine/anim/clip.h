// Animation clips: keyed curves on the transforms and component fields of an object tree, plus
// named events at times. Clips are assets shared by every player that uses them (loaded once by
// the AnimationLibrary from content/anim/<name>.json, or built in code); the Animator and the
// ClipPlayer sample them. A curve names its target by a path relative to the animated root
// ("" is the root itself, "metarig.067/spine/spine.001" a bone below it) and a property:
// "position.x", "rotation.x" (Euler degrees), "quaternion.x", "scale.x" (and .y, .z, .w), or
// "ComponentType.field" for a float, bool or int field the component lists in fields().
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/curve.h"

namespace eng {

// What happens when the playhead runs past the end. The state time itself is never wrapped; the
// mode only decides which clip time it shows.
enum class WrapMode {
  Once,          // plays to the end, shows the last pose and stops (a clip player rewinds it)
  Loop,          // wrap_time of the state time
  PingPong,      // back and forth
  ClampForever,  // holds the last pose and keeps playing
};

// "Once", "Loop", "PingPong", "ClampForever"; parse gives false for any other text.
const char* wrap_mode_name(WrapMode mode);
bool parse_wrap_mode(std::string_view text, WrapMode& out);

// A call by name fired when the playhead passes `time` (seconds of clip time).
struct ClipEvent {
  float time = 0.0f;
  std::string name;
  bool has_int = false;
  int int_arg = 0;
  float float_arg = 0.0f;
  std::string string_arg;
};

// Which part of a transform a curve keys. Euler and quaternion rotation curves cannot be mixed on
// one target.
enum class TransformChannel { Position, Euler, Quaternion, Scale };

// The curves that key one object's transform. Components without a curve are null.
struct TransformTrack {
  std::string path;
  const Curve* position[3] = {nullptr, nullptr, nullptr};
  const Curve* euler[3] = {nullptr, nullptr, nullptr};
  const Curve* quaternion[4] = {nullptr, nullptr, nullptr, nullptr};  // x, y, z, w
  const Curve* scale[3] = {nullptr, nullptr, nullptr};

  bool keys_position() const { return position[0] || position[1] || position[2]; }
  bool keys_euler() const { return euler[0] || euler[1] || euler[2]; }
  bool keys_quaternion() const {
    return quaternion[0] || quaternion[1] || quaternion[2] || quaternion[3];
  }
  bool keys_rotation() const { return keys_euler() || keys_quaternion(); }
  bool keys_scale() const { return scale[0] || scale[1] || scale[2]; }
};

// The curve that keys one component field.
struct FieldTrack {
  std::string path;
  std::string component;  // type name, "ObstacleScript"
  std::string field;      // field name as fields() lists it, "isClosing"
  const Curve* curve = nullptr;
};

class AnimationClip {
 public:
  AnimationClip() = default;
  explicit AnimationClip(std::string name) : name_(std::move(name)) {}
  // Tracks point into this clip's own curves, so a copy rebuilds them.
  AnimationClip(const AnimationClip& other);
  AnimationClip& operator=(const AnimationClip& other);

  const std::string& name() const { return name_; }
  void set_name(std::string n) { name_ = std::move(n); }

  // Seconds. A clip loaded without an explicit length takes its last key or event time.
  float length() const { return length_; }
  void set_length(float seconds) { length_ = seconds < 0.0f ? 0.0f : seconds; }
  // The time of the latest key or event.
  float content_length() const;

  WrapMode wrap_mode() const { return wrap_mode_; }
  void set_wrap_mode(WrapMode m) { wrap_mode_ = m; }
  bool loops() const { return wrap_mode_ == WrapMode::Loop || wrap_mode_ == WrapMode::PingPong; }

  // Adds a curve for `property` of the object at `path` (see the top of this file). Returns false
  // and says why (unknown property, a second curve for the same property, Euler and quaternion
  // curves on one target) without changing the clip.
  bool add_curve(std::string_view path, std::string_view property, Curve curve,
                 std::string* error = nullptr);

  const std::vector<TransformTrack>& transform_tracks() const { return transforms_; }
  const std::vector<FieldTrack>& field_tracks() const { return fields_; }
  // Grows whenever a curve is added, so players know to bind the clip again.
  int revision() const { return revision_; }

  // Events stay sorted by time (equal times keep the order they were added in). Changing them at
  // run time changes them for every player of this clip.
  void add_event(ClipEvent e);
  void clear_events() { events_.clear(); }
  const std::vector<ClipEvent>& events() const { return events_; }

 private:
  struct StoredCurve {
    std::string path;
    std::string property;
    Curve curve;
  };
  void rebuild_tracks();

  std::string name_;
  float length_ = 0.0f;
  WrapMode wrap_mode_ = WrapMode::Once;
  // A list of single nodes keeps curve addresses stable while curves are added.
  std::vector<std::unique_ptr<StoredCurve>> curves_;
  std::vector<TransformTrack> transforms_;
  std::vector<FieldTrack> fields_;
  std::vector<ClipEvent> events_;
  int revision_ = 0;
};

// How a playhead's clip time is found from a state time.
enum class PlayheadMode { Clamp, Loop, PingPong };

// The clip time that state time t shows: wrap_time for Loop, ping_pong for PingPong, clamped to
// [0, length] otherwise.
float clip_time_at(float t, float length, PlayheadMode mode);

// The events a playhead passes going from state time `from` to `to` (either direction), in the
// order it meets them. The range is half-open at `from` (an event exactly there fired on the
// previous pass), unless include_from is set (a playhead that was just placed there). A looping
// playhead meets every event once per cycle; a clamped one only inside [0, length]. At most
// `limit` events are returned, so a tiny looping clip cannot flood one frame.
void collect_events(const AnimationClip& clip, float from, float to, bool include_from,
                    PlayheadMode mode, std::vector<const ClipEvent*>& out, size_t limit = 256);

}  // namespace eng
