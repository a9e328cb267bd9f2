// The bot driver: a bot presses and releases (TouchDown / TouchUp) as the
// player does, deciding each frame from the obstacle ahead, the obstacle's
// loop time, its difficulty profile and where the player is. The runner's
// per-frame work calls ProcessBotLogic (or ProcessBotJumpLogic in jump
// gameplay) for runners with PlayAsBot; the difficulty choice sets BotLevel
// before the race; regeneration calls RecalculateBotPosition after moving a
// bot back.
//
// Per obstacle the bot runs to a stopping point inside the safe zone, waits
// there for a window of the loop, runs through, counts the obstacle as passed
// and goes on to the next; after the last it runs to the finish. The profile
// makes it imperfect: extra waits, a shifted stopping point, shifted windows,
// failed and skipped obstacles, random stops; catch-up takes the errors away
// when the bot falls too far behind the player.
#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/random.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "game/camera/CameraSetter.h"
#include "game/camera/CameraSetterManager.h"
#include "game/obstacles/LevelObstacleSettings.h"
#include "game/obstacles/ObstacleScript.h"
#include "game/obstacles/ObstacleStateHandler.h"
#include "game/race/GameManager.h"
#include "game/runner/PersScript.h"

namespace {

// A jump trigger not met again for this long is forgotten.
constexpr float kJumpTriggerMemory = 0.5f;
// Without a profile a bot misses this share of its jumps.
constexpr float kDefaultJumpErrorProbability = 0.3f;

// Bots drive only while the race runs. In the game their per-frame work is
// switched on by the race start anyway; the check keeps a bot still while a
// race controller exists but has not started or is switched off (a runner
// set up in a test world without a running race).
bool BotRaceRunning() {
  const GameManager* race = GameManager::gameManager.get();
  return !race || (race->gameStarted && race->is_live());
}

// The last entry whose band holds the bot's lead over the player gives the
// value; false when none does.
bool DistanceDependentDraw(const std::vector<DistanceDependentOffset>& offsets,
                           float distanceToPlayer, float& value) {
  bool matched = false;
  for (const DistanceDependentOffset& o : offsets) {
    if (o.MinDistance <= distanceToPlayer && distanceToPlayer <= o.MaxDistance) {
      value = eng::shared_random().range_float(o.MinOffset, o.MaxOffset);
      matched = true;
    }
  }
  return matched;
}

bool AnimatedObstacleOpens(const ObstacleStateHandler* h) {
  const ObstacleScript* o = h ? h->Obstacle.get() : nullptr;
  return o && (o->opened || o->isOpening);
}

// Distance from the bot to the point on its own forward axis level with the
// marker: how far ahead (or behind) the marker is, whatever its side offset.
float DistanceAlongForward(const eng::Object& bot, const eng::Object* marker) {
  if (!marker) return 0.0f;
  const eng::vec3 p = ObstacleStateHandler::GetOffsetWorldPos(bot, marker->position(), 1.0f);
  return eng::magnitude(bot.position() - p);
}

}  // namespace

// What the first phases of a bot's frame found, for the step of its state.
struct PersScript::BotFrame {
  float dt = 0.0f;
  // The obstacle ahead and this bot's settings for it (null past the last).
  ObstacleStateHandler* obstacle = nullptr;
  const ObstacleSettings* settings = nullptr;
  const BotLevelSettings* profile = nullptr;
  bool randomStop = false;
  // Catch-up: no waits and no errors; with noWait not even the windows.
  bool chase = false;
  bool noWait = false;
  bool perfect = false;
};

bool PersScript::CheckProbability(float value) {
  return eng::shared_random().value_exclusive() < value;
}

void PersScript::ApplyBotSettings(EBotDifficultyLevel difficultyLevel) {
  BotLevel = difficultyLevel;
  if (difficultyLevel == EBotDifficultyLevel::Undefined) return;
  BotLevelSettings* found = nullptr;
  for (const eng::Ref<BotLevelSettings>& s : BotSettings) {
    if (s && s->Level == difficultyLevel) {
      found = s.get();
      break;
    }
  }
  if (!found) return;
  ActiveBotSettings = found;
  RunTimeErrorProbability = found->ObstacleTimingErrorProbability;
  RunTimeErrorMax = found->ObstacleTimingError;
  SafePositionErrorProbability = found->SafeZonePositionErrorProbability;
  SafePositionErrorMin = found->SafeZonePositioningErrorMin;
  SafePositionErrorMax = found->SafeZonePositioningErrorMax;
  EnableRandomStop = found->EnableRandomStop;
  AllowStopInsideObstacle = found->AllowStopInsideObstacle;
  RandomStopCheckTime = found->RandomStopCheckInterval;
  RandomStopProbability = found->RandomStopProbability;
  RandomStopTimeMin = found->RandomStopDurationMin;
  RandomStopTimeMax = found->RandomStopDurationMax;
  FailedObstaclesCount = found->FailRandomObstacle;
  UseVariableDifficulty = found->UseVariableDifficulty;
  ObstacleSkipCountOrdered = found->IgnoreOrderedObstacleCount;
}

void PersScript::UpdateSafePositionError() {
  CurrentSafePositionError = 0.0f;
  bool matched = false;
  if (const BotLevelSettings* p = ActiveBotSettings.get();
      p && p->UseDistanceDependentPositionErrors)
    matched = DistanceDependentDraw(p->PositionErrors, DistanceToPlayer, CurrentSafePositionError);
  // Drawn whether or not it is used, so the sequence of draws does not
  // depend on the distance bands.
  const float r = eng::shared_random().value();
  if (!matched && SafePositionErrorProbability > r)
    CurrentSafePositionError =
        eng::shared_random().range_float(SafePositionErrorMin, SafePositionErrorMax);
}

void PersScript::UpdateTimingError(float runTimeErrorProbability) {
  const BotLevelSettings* p = ActiveBotSettings.get();
  bool matched = false;
  if (p && p->UseDistanceDependentTimingErrors)
    matched = DistanceDependentDraw(p->TimingErrors, DistanceToPlayer, CurrentIntervalError);
  const float r = eng::shared_random().value();
  // Neither matched nor drawn: the error of the previous obstacle stays.
  if (!matched && runTimeErrorProbability > r) {
    const float loop = activeObstacle ? activeObstacle->AnimationDuration : 0.0f;
    CurrentIntervalError =
        eng::shared_random().range_float(-RunTimeErrorMax, RunTimeErrorMax) * loop;
  }
  if (!p) return;
  if (p->UseDistanceDependentDelays && HumanControlledPers && !p->DistanceDelays.empty() &&
      DistanceDependentDraw(p->DistanceDelays, DistanceToPlayer, NextExtraWaitTimer))
    return;
  NextExtraWaitTimer =
      eng::shared_random().range_float(p->MinExtraWaitInSafeZone, p->MaxExtraWaitInSafeZone);
}

void PersScript::CalculateObstacleFail() {
  FailNextObstacle = false;
  const int remaining = static_cast<int>(Obstacles.size()) - currentObstacleIndex - 1;
  // A count of N reaches the last N obstacles: each failed one uses one up.
  if (FailedObstaclesCount > remaining) {
    FailNextObstacle = true;
    FailedObstaclesCount -= 1;
  }
}

void PersScript::RecalculateBotPosition() {
  currentObstacleIndex = 0;
  BotState = EBotState::RunningToObstacle;
  UpdateSafePositionError();
}

bool PersScript::CollectBotObstacles() {
  std::vector<ObstacleStateHandler*> found;
  if (const CameraSetterManager* zones = Zones()) {
    bool ready = false;
    found = ObstacleStateHandler::Collect(*zones, ready);
    // Distances are known only once every handler has initialised.
    if (!ready) return false;
  }
  Obstacles.assign(found.begin(), found.end());
  botObstaclesCollected_ = true;

  currentObstacleIndex = 0;
  BotState = EBotState::RunningToObstacle;
  ApplyBotSettings(BotLevel);
  UpdateSafePositionError();

  const size_t ordered = static_cast<size_t>(std::max(ObstacleSkipCountOrdered, 0));
  Obstacles.erase(Obstacles.begin(), Obstacles.begin() + static_cast<std::ptrdiff_t>(
                                                             std::min(ordered, Obstacles.size())));
  for (int i = 0; i < ObstacleSkipCount && !Obstacles.empty(); ++i) {
    const int at = eng::shared_random().range_int(0, static_cast<int>(Obstacles.size()));
    Obstacles.erase(Obstacles.begin() + at);
  }
  TryCount.assign(Obstacles.size(), 0);
  return true;
}

// A bot's frame, phase by phase: the obstacle ahead, the random stops and a
// mistaken release, what it sees of the player, then the step of its state.
void PersScript::ProcessBotLogic() {
  if (!BotRaceRunning()) return;
  if (BotLevel == EBotDifficultyLevel::NonStop) {
    if (MistakeOnKey)
      TouchUp();
    else
      TouchDown();
    return;
  }
  if (!TrackLaidOut()) return;

  BotFrame frame;
  frame.dt = world().time().delta_time();
  if (!BotFindObstacleAhead()) return;
  frame.obstacle = activeObstacle.get();
  frame.settings = frame.obstacle ? activeObstacleSettings : nullptr;
  frame.profile = ActiveBotSettings.get();

  HumanControlledPers = playerPersScript;
  if (BotState != EBotState::RunningToFinish && frame.settings &&
      overallDistance > frame.settings->ObstacleEndDistance)
    BotState = EBotState::InEndSafeZone;
  BotCountRandomStop(frame);
  if (BotReleasesForMistake()) return;
  BotTakeReadings(frame);
  if (!BotWatchPlayer(frame)) return;
  BotRunFlawlesslyWhenDue(frame);

  switch (BotState) {
    case EBotState::RunningToObstacle: BotRunToStoppingPoint(frame); return;
    case EBotState::InStartSafeZone: BotWaitForWindow(frame); return;
    case EBotState::RunningThroughObstacle: BotRunThroughObstacle(frame); return;
    case EBotState::InEndSafeZone: BotGoToNextObstacle(); return;
    case EBotState::RunningToFinish: TouchDown(); return;
  }
}

// The obstacle ahead and this bot's record of it; the list is collected on
// the first frame the track allows. False while it cannot be collected yet.
bool PersScript::BotFindObstacleAhead() {
  if (!botObstaclesCollected_) {
    if (!CollectBotObstacles()) return false;
    if (Obstacles.empty()) {
      BotState = EBotState::RunningToFinish;
      return true;
    }
  }
  if (currentObstacleIndex >= 0 && static_cast<size_t>(currentObstacleIndex) < Obstacles.size()) {
    const size_t i = static_cast<size_t>(currentObstacleIndex);
    activeObstacle = Obstacles[i];
    ObstacleStateHandler* h = activeObstacle.get();
    activeObstacleSettings = h ? h->GetSettings(botType, ActiveBotSettings.get()) : nullptr;
    nextObstacle = i + 1 < Obstacles.size() ? Obstacles[i + 1] : nullptr;
    // Nothing here for this bot: counted as passed.
    if (!activeObstacleSettings) BotState = EBotState::InEndSafeZone;
  } else {
    BotState = EBotState::RunningToFinish;
  }
  return true;
}

// The random stop's clock: now and then a stop of random length begins; the
// check clock stands still while the bot stops.
void PersScript::BotCountRandomStop(BotFrame& frame) {
  if (!EnableRandomStop) return;
  eng::Random& random = eng::shared_random();
  if (RandomStopTimer > RandomStopCheckTime) {
    RandomStopTimer = 0.0f;
    if (random.value() > RandomStopProbability)
      NextRandomStopDuration = random.range_float(RandomStopTimeMin, RandomStopTimeMax);
  }
  if (NextRandomStopDuration > 0.0f) {
    NextRandomStopDuration -= frame.dt;
    frame.randomStop = true;
  } else {
    RandomStopTimer += frame.dt;
  }
}

// A mistaken release holds until the bot is hurt; true while it holds.
bool PersScript::BotReleasesForMistake() {
  if (!MistakeOnKey) return false;
  if (!injuredB) {
    TouchUp();
    return true;
  }
  MistakeOnKey = false;
  return false;
}

// The readings kept on the runner: the player's distance and the obstacle's.
void PersScript::BotTakeReadings(const BotFrame& frame) {
  if (const PersScript* player = HumanControlledPers.get())
    PlayerDistance = player->overallDistance;
  if (const ObstacleStateHandler* h = frame.obstacle) {
    NextObstacleStart = h->StartDistance;
    NextObstacleEnd = h->EndDistance;
    ObstacleTime = h->CurrentAnimationTime;
  }
  if (frame.settings) ObstacleTimings = &frame.settings->SafeTimings;
}

// The bot's lead over the player: catch-up when it has fallen behind, no
// more waiting once the player is past the obstacle, and a profile of its
// lead's band. False when a new profile was taken: the frame ends there.
bool PersScript::BotWatchPlayer(BotFrame& frame) {
  const PersScript* player = HumanControlledPers.get();
  if (!player) return true;
  const ObstacleStateHandler* h = frame.obstacle;
  const BotLevelSettings* profile = frame.profile;
  const bool passing =
      BotState == EBotState::RunningThroughObstacle || BotState == EBotState::RunningToFinish;
  DistanceToPlayer = overallDistance - player->overallDistance;
  if (profile && profile->ChaseByDistanceThreshold && !passing &&
      DistanceToPlayer <= profile->DistanceToStartChase) {
    frame.chase = true;
    frame.noWait = profile->ChaseIgnoringTimers;
  }
  if (profile && profile->ChasePlayerIfHeFinishedObstacle && h &&
      player->overallDistance >= h->EndDistance && !passing) {
    if (profile->ChaseIgnoringTimers)
      BotState = EBotState::InEndSafeZone;
    else
      NextExtraWaitTimer = 0.0f;
  }
  if (UseVariableDifficulty && profile) {
    for (const AlternativeBotSettings& alt : profile->AlternativeDifficulty) {
      if (alt.MinDistanceToPlayer <= DistanceToPlayer &&
          DistanceToPlayer <= alt.MaxDistanceToPlayer) {
        ApplyBotSettings(alt.DifficultyLevel);
        BotState = EBotState::RunningToObstacle;
        return false;
      }
    }
  }
  return true;
}

// After enough tries at one obstacle, and while chasing, the bot makes no
// errors.
void PersScript::BotRunFlawlesslyWhenDue(BotFrame& frame) {
  const size_t index = static_cast<size_t>(std::max(currentObstacleIndex, 0));
  if ((index < TryCount.size() && static_cast<float>(TryCount[index]) >= RetryCountUntilPerfect) ||
      frame.chase) {
    NextExtraWaitTimer = 0.0f;
    CurrentSafePositionError = 0.0f;
    CurrentIntervalError = 0.0f;
    frame.perfect = true;
  }
}

// Runs to the stopping point inside the safe zone; there the try counts and
// the errors for this obstacle are drawn.
void PersScript::BotRunToStoppingPoint(const BotFrame& frame) {
  if (frame.randomStop) {
    TouchUp();
    return;
  }
  const ObstacleSettings* s = frame.settings;
  // A fresh stopping point every frame: a bot inside the zone stops at a
  // random point, more likely near the zone's start.
  const float end = s->SafeZoneEndDistance + CurrentSafePositionError;
  const float stop =
      eng::shared_random().range_float(s->SafeZoneStartDistance + CurrentSafePositionError, end);
  if (overallDistance > end || (stop <= overallDistance && overallDistance <= end)) {
    const size_t index = static_cast<size_t>(std::max(currentObstacleIndex, 0));
    if (index < TryCount.size()) TryCount[index] += 1;
    BotState = EBotState::InStartSafeZone;
    UpdateTimingError(frame.perfect ? 0.0f : RunTimeErrorProbability);
    CalculateObstacleFail();
    return;
  }
  TouchDown();
}

// Waits in the safe zone out the extra wait, then for a window of the loop
// (or any reason the obstacle lets it go), and goes.
void PersScript::BotWaitForWindow(const BotFrame& frame) {
  if (NextExtraWaitTimer > 0.0f) {
    NextExtraWaitTimer -= frame.dt;
    TouchUp();
    return;
  }
  const ObstacleStateHandler* h = frame.obstacle;
  const ObstacleSettings* s = frame.settings;
  const BotLevelSettings* profile = frame.profile;
  bool open = true;
  if (!s->SafeTimings.empty()) {
    const float t = h->CurrentAnimationTime;
    const float loop = h->AnimationDuration;
    const float error = FailNextObstacle || frame.perfect ? 0.0f : CurrentIntervalError;
    const bool hard = profile && profile->UseHardObstacleSettings;
    bool inside = false;
    for (const ObstacleTiming& window : s->SafeTimings)
      if ((!window.RiskyTiming || hard) && window.Contains(t, loop, error)) inside = true;
    // A bot made to fail this obstacle goes exactly when it should not.
    open = FailNextObstacle ? !inside : inside;
  }
  if (s->ImmuneWithBend && std::fabs(bendRatio) > s->ImmuneBendValue) open = true;
  if (h->FollowPlatforms || h->StopNearObject) open = true;
  if (profile && profile->CanRunIfObstacleClosed && h->RunIfClosed && h->IsClosed) open = true;
  if (profile && profile->UseObstacleCutStatus && h->RunIfCantCut && !h->CanCut) open = true;
  if (frame.noWait) open = true;
  if (!open && !(h->RunIfNextObstacleIsOpened && AnimatedObstacleOpens(nextObstacle.get()))) {
    TouchUp();
    return;
  }
  DynamicObstacleTimer = 0.0f;
  BotState = EBotState::RunningThroughObstacle;
}

// Runs through the obstacle the way it asks: riding its platforms, through
// its intermediate areas in their windows, behind its moving point, or
// stopping by its stoppers; past its end the obstacle is done.
void PersScript::BotRunThroughObstacle(const BotFrame& frame) {
  if (frame.randomStop && AllowStopInsideObstacle) {
    TouchUp();
    return;
  }
  const ObstacleStateHandler* h = frame.obstacle;
  const ObstacleSettings* s = frame.settings;
  bool nearStopper = false;
  if (h->StopNearObject) {
    const eng::vec3 at = object()->position();
    for (const eng::Ref<eng::Object>& stopper : h->StopperObjects) {
      if (!stopper) continue;
      const eng::vec3 d = stopper->position() - at;
      if (std::hypot(d.x, d.z) < h->HorizontalStopRange && std::fabs(d.y) < h->VerticalStopRange)
        nearStopper = true;
    }
  }
  const bool done =
      overallDistance > s->ObstacleEndDistance || (h->FinishObstacleIfInjured && injuredB);
  if (done || frame.noWait ||
      (h->RunIfNextObstacleIsOpened && AnimatedObstacleOpens(nextObstacle.get()))) {
    BotState = EBotState::InEndSafeZone;
    return;
  }
  if (h->RunIfInjured && injuredB) TouchDown();

  if (h->FollowPlatforms) {
    BotRideObstaclePlatforms(frame);
    return;
  }
  if (!h->IntermediateAreas.empty()) {
    BotCrossIntermediateAreas(frame);
    return;
  }
  if (h->DynamicFollowSpeed) {
    BotFollowMovingPoint(frame);
    return;
  }
  if (nearStopper)
    TouchUp();
  else
    TouchDown();
}

// Waits for each moving platform in turn, rides it to its end, and goes on
// to the next.
void PersScript::BotRideObstaclePlatforms(const BotFrame& frame) {
  const ObstacleStateHandler* h = frame.obstacle;
  const eng::Object& self = *object();
  const auto stop = [this] {
    // A bot trapped on a platform has to keep going to get off it.
    if (trappedB)
      TouchDown();
    else
      TouchUp();
  };
  if (MovingPlatformIndex < 0 ||
      static_cast<size_t>(MovingPlatformIndex) >= h->MovingPlatforms.size()) {
    TouchDown();
    return;
  }
  const ObstacleMovingPlatformSettings& platform =
      h->MovingPlatforms[static_cast<size_t>(MovingPlatformIndex)];
  DistanceToPlatformStart = DistanceAlongForward(self, platform.StartRunWnenCloseTransform.get());
  DistanceToPlatformEnd = DistanceAlongForward(self, platform.StopAfterTransform.get());
  if (DistanceToPlatformStart < platform.StartRunRange) {
    ReachedPlatform = true;
  } else if (!ReachedPlatform) {
    stop();
    return;
  }
  if (DistanceToPlatformEnd >= platform.StopRunRange) {
    TouchDown();
  } else {
    ReachedPlatform = false;
    MovingPlatformIndex += 1;
    stop();
  }
}

// Inside an intermediate area the bot runs only in the area's windows;
// between areas it runs.
void PersScript::BotCrossIntermediateAreas(const BotFrame& frame) {
  const ObstacleStateHandler* h = frame.obstacle;
  int current = -1;
  for (size_t i = static_cast<size_t>(std::max(IntermediateAreaIndex, 0));
       i < h->IntermediateAreas.size(); ++i) {
    const OstacleIntermediateArea& area = h->IntermediateAreas[i];
    if (area.AreaStartDistance < overallDistance && overallDistance < area.AreaEndDistance)
      current = static_cast<int>(i);
  }
  if (current < 0) {
    InsideArea = false;
    AreaTimings = nullptr;
    TouchDown();
    return;
  }
  const OstacleIntermediateArea& area = h->IntermediateAreas[static_cast<size_t>(current)];
  InsideArea = true;
  AreaTimings = &area.RunTimings;
  bool go = area.RunTimings.empty();
  const float loop =
      area.RelativeObstacle ? area.RelativeObstacle->animationLength : h->AnimationDuration;
  for (const ObstacleTiming& window : area.RunTimings) {
    if (window.Contains(h->CurrentAnimationTime, loop, CurrentIntervalError)) {
      go = true;
      IntermediateAreaIndex = current + 1;
    }
  }
  if (go)
    TouchDown();
  else
    TouchUp();
}

// The bot follows a point moving from the zone's end to the obstacle's end
// over FollowTime.
void PersScript::BotFollowMovingPoint(const BotFrame& frame) {
  const ObstacleStateHandler* h = frame.obstacle;
  const ObstacleSettings* s = frame.settings;
  DynamicObstacleTimer += frame.dt;
  const float k = h->FollowTime > 0.0f ? DynamicObstacleTimer / h->FollowTime : 2.0f;
  const float lead = s->SafeZoneEndDistance + (s->ObstacleEndDistance - s->SafeZoneEndDistance) * k;
  if (k > 1.0f || overallDistance < lead)
    TouchDown();
  else
    TouchUp();
}

// The obstacle is passed: its record is reset and the next one is ahead.
void PersScript::BotGoToNextObstacle() {
  ReachedPlatform = false;
  IntermediateAreaIndex = 0;
  MovingPlatformIndex = 0;
  currentObstacleIndex += 1;
  UpdateSafePositionError();
  BotState = EBotState::RunningToObstacle;
}

void PersScript::ProcessBotJumpLogic() {
  if (!BotRaceRunning()) return;
  if (!BotSettingsChecked) {
    BotSettingsChecked = true;
    ApplyBotSettings(BotLevel);
    LevelObstacleSettings = world().find_first<::LevelObstacleSettings>();
    if (!LevelObstacleSettings) eng::log_error("Level Obstacle Settings not found!");
  }

  const float dt = world().time().delta_time();
  bool jump = false;
  for (size_t i = JumpObstacles.size(); i-- > 0;) {
    JumpObstacleInfo& info = JumpObstacles[i];
    info.NoTriggerTimer += dt;
    if (info.NoTriggerTimer > kJumpTriggerMemory) {
      JumpObstacles.erase(JumpObstacles.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    if (info.JustTriggered) {
      info.JustTriggered = false;
      if (info.CanJump) {
        jump = true;
        break;
      }
    }
  }

  // In the level's final part a bot jumps only once it has been hurt often
  // enough, so it cannot win by clean jumps alone.
  if (const ::LevelObstacleSettings* level = LevelObstacleSettings.get();
      level && finishDistance > 0.0f) {
    if (overallDistance / finishDistance >= level->DistanceToCheckFail) {
      const BotLevelSettings* profile = ActiveBotSettings.get();
      const int needed = profile ? profile->MinJumpFailsOnLevel : 0;
      jump = jump && JumpObstacleFailCount >= needed;
    }
  }

  if (!mouseHolded) TouchDown();
  // Held already, a second press is the jump.
  if (jump) TouchDown();
}

void PersScript::OnEnterJumpTrigger(const eng::Ref<eng::Collider>& trigger) {
  auto it = std::find_if(
      JumpObstacles.begin(), JumpObstacles.end(),
      [&trigger](const JumpObstacleInfo& info) { return info.Trigger.get() == trigger.get(); });
  if (it == JumpObstacles.end()) {
    JumpObstacleInfo info;
    info.Trigger = trigger;
    JumpObstacles.push_back(info);
    it = JumpObstacles.end() - 1;
  }
  it->NoTriggerTimer = 0.0f;
  it->JustTriggered = true;
  if (!it->JumpCalculated) {
    const BotLevelSettings* profile = ActiveBotSettings.get();
    const float p = profile ? profile->JumpErrorProbability : kDefaultJumpErrorProbability;
    it->CanJump = !(p > eng::shared_random().value());
    it->JumpCalculated = true;
  }
}

void PersScript::on_trigger_enter(eng::Collider* other) { on_trigger_stay(other); }

void PersScript::on_trigger_stay(eng::Collider* other) {
  if (!other || !PlayAsBot || !jumpGameplay || !other->object()->compare_tag("JumpTrigger")) return;
  OnEnterJumpTrigger(eng::Ref<eng::Collider>(other));
}
