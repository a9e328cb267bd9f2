// A player that plays through the game's own input: the pointer goes down and up on the world's
// input as a finger would, at the spot where a player starts the race.
//
// The advice-following model looks, every frame, at the game's safety advice for the next
// obstacle (where a careful runner waits for it, and whether its loop lets a runner through now):
// it runs up to the wait stretch, waits there until the way is safe, and then runs through. Every
// decision reaches the screen `delay` seconds after it is taken: the player lets go that much
// ahead of the wait stretch at the runner's pace, but a start comes late after the way opened. At
// each obstacle, with the chance `err`, the player goes at a wrong moment instead: while the way is
// not safe. A hesitant player (`wait` seconds) stays in the wait stretch a random 0 to `wait`
// seconds before it goes at all, as a bot with an extra wait does.
//
// A bot-profile model leaves the runner to the game's bot driver (the game's autoplay): it only
// lifts its finger at the end of a race.
#pragma once

#include <cstdint>
#include <deque>
#include <random>

#include "apps/holdrun-sim/SimOptions.h"

namespace eng {
class World;
}

namespace sim {

class PlayerModel {
 public:
  PlayerModel(const PlayerSpec& spec, std::uint64_t seed);

  // Before each frame: what the player decides from what the game shows now, and the presses and
  // releases whose time has come. `now` is the unscaled time in seconds.
  void BeforeFrame(eng::World& world, double now);
  // The race is decided: the finger comes off the screen at once, and nothing is pending.
  void Lift(eng::World& world);
  // A new race scene: the obstacle count starts again.
  void NewRace();

 private:
  void Queue(eng::World& world, bool down);
  bool Decide(double now);

  PlayerSpec spec_;
  std::mt19937_64 rng_;
  // What the pointer does now (as queued on the input) and what the player last decided.
  bool held_ = false;
  bool wanted_ = false;
  struct Pending {
    double due;
    bool down;
  };
  std::deque<Pending> pending_;
  // The obstacle the advice is about, whether the player has set off through it, and whether it
  // is the one this player gets wrong.
  int obstacle_ = -2;
  bool committed_ = false;
  bool mistake_ = false;
  // How long the player hesitates at this obstacle before it trusts the way, and when it reached
  // the wait stretch (< 0: not yet).
  double hesitation_ = 0.0;
  double arrived_ = -1.0;
  // The runner's distance at the last look, and its pace in units a second (< 0: unknown yet).
  double lastTime_ = -1.0;
  double lastDistance_ = 0.0;
  double speed_ = -1.0;
  // Frames the start press has been held without the race starting.
  int startHeldFrames_ = 0;
};

}  // namespace sim
