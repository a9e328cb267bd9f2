// The simple clip player for obstacles and props: named clips, each with a play state of its
// own (time, speed, wrap mode), played one at a time or several at once. A state's time is never
// wrapped: it grows past the clip's length and may be set negative, and the pose shown is the clip
// at wrap_time of that time (for looping states), the same number game code gets when it wraps
// the time itself. Clips key transforms and component fields and fire named events; the
// animation step evaluates players before the late step.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/clip.h"
#include "engine/anim/pose.h"
#include "engine/anim/system.h"
#include "engine/core/ref.h"

namespace eng {

class AnimationLibrary;
class ClipPlayer;

// One clip's play state inside a ClipPlayer.
class ClipState {
 public:
  const std::string& name() const { return name_; }
  AnimationClip& clip() const { return *clip_; }
  float length() const { return clip_->length(); }

  // Seconds, unwrapped. Setting it places the playhead: the next evaluation shows exactly this
  // time (without advancing) and fires the events that sit exactly there.
  float time() const { return time_; }
  void set_time(float t);
  float normalized_time() const { return length() > 0.0f ? time_ / length() : 0.0f; }
  void set_normalized_time(float t) { set_time(t * length()); }

  bool is_playing() const { return playing_; }
  // A copy made by play_copy_at; it goes away when it stops.
  bool is_copy() const { return copy_; }

  // Multiplies the frame time; negative plays backwards.
  float speed = 1.0f;
  // Starts as the clip's mode.
  WrapMode wrap_mode = WrapMode::Once;
  // Share of the pose when several playing states key the same property.
  float weight = 1.0f;

 private:
  friend class ClipPlayer;
  std::string name_;
  std::shared_ptr<AnimationClip> clip_;
  float time_ = 0.0f;
  bool placed_ = true;
  bool playing_ = false;
  bool copy_ = false;
};

class ClipPlayer : public AnimationDriver {
  ENG_COMPONENT(ClipPlayer)
 public:
  // --- authored -------------------------------------------------------------------------------
  // Clip names in the library; each becomes a state of the same name.
  std::vector<std::string> clips;
  // The main clip, played by play() and on activation; also a state even if not in `clips`.
  std::string clip;
  // Plays the main clip whenever the object becomes active (unless another component's enable
  // hook already started something).
  bool play_automatically = true;
  // The object clip paths start from; null means this player's object.
  Ref<Object> root;

  void fields(FieldVisitor& v) override;
  // Loads the clips it names into the library; the player makes its states at creation as ever.
  void preload() override;

  // Where clips are looked up; null means the shared library. Set before the player is created.
  AnimationLibrary* library = nullptr;

  // --- playing --------------------------------------------------------------------------------
  // Plays the main clip / the named clip: every other state stops (and rewinds), this one keeps
  // its time (so stop, set the time, then play continues from the time set). Playing a state that
  // is already playing changes nothing for it. False when there is no such clip.
  bool play();
  bool play(std::string_view name);
  // Stops every state (or one) and rewinds it to 0; the pose holds.
  void stop();
  void stop(std::string_view name);
  // Time 0 for every state (or one), playing or not.
  void rewind();
  void rewind(std::string_view name);
  bool is_playing() const;
  bool is_playing(std::string_view name) const;
  // A second state of that clip, playing alongside the others from `time` (chains of teeth that
  // share one clip at offsets). Null when there is no such clip. The copy is removed when it stops.
  ClipState* play_copy_at(std::string_view name, float time);

  // --- states and clips -----------------------------------------------------------------------
  ClipState* state(std::string_view name);
  const std::vector<std::unique_ptr<ClipState>>& states();
  // The main clip (null without one) and its state.
  AnimationClip* main_clip();
  ClipState* main_state();
  // Adds a clip at run time under `name` (its own name when empty); replaces a state's clip of
  // the same name.
  ClipState* add_clip(std::shared_ptr<AnimationClip> clip, std::string name = {});
  // The named clip's events, for changing at run time (they change for every user of the clip).
  void clear_events(std::string_view name);
  void add_event(std::string_view name, ClipEvent e);

  // Writes the pose of the playing states at their current times now, without advancing or
  // firing events.
  void sample();

  // Advances every playing state by dt × its speed, writes the pose, fires the events passed.
  void evaluate(float dt) override;

 protected:
  void on_create() override;
  void on_enable() override;
  void on_disable() override;

 private:
  void ensure_states();
  Object* animated_root() const;
  bool sync_root();
  ClipState* make_state(std::string name, std::shared_ptr<AnimationClip> clip);
  void remove_stopped_copies();

  std::vector<std::unique_ptr<ClipState>> states_;
  bool states_made_ = false;
  bool needs_autoplay_ = true;
  int copy_count_ = 0;
  PoseBuffer pose_{false};
  std::vector<const ClipEvent*> found_;
  std::vector<ClipEvent> fired_;
};

}  // namespace eng
