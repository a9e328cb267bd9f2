// The animation step of the frame (step 4 in engine/core/frame.cpp): one hook per world that
// evaluates every active, enabled Animator and ClipPlayer in creation order (each advances its
// time, writes absolute values for what its clips key and fires the events its playheads pass),
// then runs the hand IK pass on the pose just written. It runs after the routines and before the
// late steps, so late steps see (and may adjust) this frame's pose, and the next frame's
// animation overwrites whatever they changed. The first animation component created in a world
// installs it.
#pragma once

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/anim/clip.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace eng {

class World;
class HandIK;

// The base of the components the animation step drives.
class AnimationDriver : public Component {
 public:
  // Runs on real (unscaled) frame time instead of scaled time, so it keeps moving at time
  // scale 0 (overlays shown while the game is paused). Authored.
  bool unscaled_time = false;

  // Advances by dt seconds, writes the pose and fires the events passed. The animation step calls
  // it once per frame with the frame time; tests may call it directly.
  virtual void evaluate(float dt) = 0;

 protected:
  // Hands the event to the components of this object in order until one handles it. Disabled
  // components are asked too: an event is a call by name, not a per-frame hook. An event nobody
  // handles is reported once per name.
  void send_event(const ClipEvent& e);
  // Calls send_event for each, stopping if a handler disables or deactivates this driver. Takes
  // copies: a handler may change the clip's events.
  void send_events(const std::vector<ClipEvent>& events);

 private:
  std::set<std::string, std::less<>> unhandled_;
};

class AnimationSystem {
 public:
  explicit AnimationSystem(World& world) : world_(&world) {}

  // The world's animation step, installed into world.hooks().animate on first use.
  static AnimationSystem& install(World& world);
  // Null when nothing installed it yet.
  static AnimationSystem* find(World& world);

  void add(AnimationDriver* driver);
  void add(HandIK* ik);

  // One animation step: drivers in creation order, then the IK pass.
  void run();

 private:
  World* world_;
  std::vector<Ref<AnimationDriver>> drivers_;
  std::vector<Ref<HandIK>> iks_;
};

}  // namespace eng
