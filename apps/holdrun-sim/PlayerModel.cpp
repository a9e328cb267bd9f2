#include "apps/holdrun-sim/PlayerModel.h"

#include <algorithm>

#include "engine/core/input.h"
#include "engine/core/world.h"
#include "game/race/GameManager.h"
#include "game/race/GameSetup.h"

namespace sim {

namespace {

// Where the finger goes down: the middle of the lower half, where the race's start area is (and
// where the input scripts press by default).
constexpr float kPressX = 0.5f;
constexpr float kPressY = 0.25f;
// A start press that has not started the race after this many frames went down before the start
// area was there: lift and press again.
constexpr int kStartRetryFrames = 30;
// At an obstacle it gets wrong, the player goes at each unsafe frame with this chance: on average
// about 0.4 s into the unsafe stretch, the way an impatient player misjudges it.
constexpr double kMistakeChancePerFrame = 1.0 / 24.0;
// How much of each frame's pace goes into the player's sense of the runner's speed.
constexpr double kPaceSmoothing = 0.25;

eng::vec2 PressPoint(eng::World& world) {
  return {kPressX * static_cast<float>(world.input().screen_width()),
          kPressY * static_cast<float>(world.input().screen_height())};
}

}  // namespace

PlayerModel::PlayerModel(const PlayerSpec& spec, std::uint64_t seed) : spec_(spec), rng_(seed) {}

void PlayerModel::NewRace() {
  pending_.clear();
  wanted_ = held_;
  obstacle_ = -2;
  committed_ = false;
  mistake_ = false;
  startHeldFrames_ = 0;
  lastTime_ = -1.0;
  speed_ = -1.0;
}

void PlayerModel::Queue(eng::World& world, bool down) {
  if (down == held_) return;
  held_ = down;
  if (down)
    world.input().queue_pointer_down(PressPoint(world));
  else
    world.input().queue_pointer_up(PressPoint(world));
}

void PlayerModel::Lift(eng::World& world) {
  pending_.clear();
  wanted_ = false;
  Queue(world, false);
}

bool PlayerModel::Decide(double now) {
  const PassAdvice advice = PlayerPassAdviceRecord();
  // The runner's pace, as the player sees it on the screen: the distance it made over the last
  // frames.
  if (lastTime_ >= 0.0 && now > lastTime_) {
    const double v = (advice.playerDistance - lastDistance_) / (now - lastTime_);
    speed_ = speed_ < 0.0 ? v : speed_ + (v - speed_) * kPaceSmoothing;
  }
  lastTime_ = now;
  lastDistance_ = advice.playerDistance;
  // Past the last obstacle: run home.
  if (advice.obstacle < 0) return true;
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  if (advice.obstacle != obstacle_) {
    obstacle_ = advice.obstacle;
    committed_ = false;
    mistake_ = unit(rng_) < spec_.err;
    hesitation_ = spec_.wait * unit(rng_);
    arrived_ = -1.0;
  }
  if (committed_) return true;
  // Run up to where a careful runner waits. The player knows its own reaction time: it lets go
  // that much ahead, where the runner will be when the finger comes off at its pace.
  const double ahead = std::max(0.0, speed_) * spec_.delay;
  if (advice.playerDistance + ahead < advice.waitFrom) return true;
  if (arrived_ < 0.0) arrived_ = now;
  // A hesitant player looks a while longer before it trusts the way, while it stands where the
  // runners wait (one that came to a stop further on is under the obstacle, and goes when it can).
  if (now - arrived_ < hesitation_ && advice.playerDistance <= advice.waitTo) return false;
  // Waiting: go when the way is safe. At the obstacle this player gets wrong it goes while the way
  // is not safe instead, at a moment spread over the unsafe stretch rather than at its first frame.
  const bool go =
      mistake_ ? !advice.safeNow && unit(rng_) < kMistakeChancePerFrame : advice.safeNow;
  if (go) committed_ = true;
  return go;
}

void PlayerModel::BeforeFrame(eng::World& world, double now) {
  GameManager* race = GameManager::gameManager.get();
  if (spec_.profile || !race || race->win || race->lose) return;

  if (!race->gameStarted) {
    // The game waits for the touch that starts the race: touch the start area at once.
    if (!race->gameWantsToBeStarted) return;
    if (held_ && ++startHeldFrames_ > kStartRetryFrames) {
      startHeldFrames_ = 0;
      Queue(world, false);
    } else if (!held_) {
      Queue(world, true);
    }
    wanted_ = held_;
    return;
  }

  const bool want = Decide(now);
  if (want != wanted_) {
    wanted_ = want;
    pending_.push_back({now + spec_.delay, want});
  }
  while (!pending_.empty() && pending_.front().due <= now + 1e-9) {
    Queue(world, pending_.front().down);
    pending_.pop_front();
  }
}

}  // namespace sim
