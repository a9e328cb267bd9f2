// The finish: crossing the line, losing in advance, the run past the line
// and the hand-over to the race controller. Movements runs the finish checks
// every frame and hands the whole step to the stairs climb while it lasts.
// A player who may still play the finish scene leaves the track at the line,
// runs straight on to the stairs and climbs them, picking up a gem from each
// step, to the podium, where its trophy animation takes over (the trophy
// holder pays the trophy and finishes the race). The race controller's finish
// handling stops a climb that has not reached the top yet, at the last step
// it took.
#include "game/runner/PersScript.h"

#include "engine/anim/animator.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/random.h"
#include "engine/core/trace.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/render/camera.h"
#include "engine/render/particle_system.h"
#include "engine/spline/spline_follower.h"
#include "game/camera/CameraScript.h"
#include "game/camera/CameraSetterManager.h"
#include "game/meta/FaceManager.h"
#include "game/obstacles/ObstacleScript.h"
#include "game/obstacles/StairsScript.h"
#include "game/race/GameManager.h"
#include "game/race/PlayersParentScript.h"
#include "game/race/SceneObjects.h"
#include "game/runner/ObstacleDetector.h"
#include "game/settings/GameSounds.h"
#include "game/settings/HapticManager.h"

namespace {

// A bot this close to the line before the player crosses takes the finish
// scene away from the player.
constexpr float kFinishSceneMargin = 20.0f;
// Gems for the player who crosses first.
constexpr int kFinishLineGems = 10;
// How far past the line a runner without the finish scene runs on.
constexpr float kRunOutDistance = 8.0f;
// The body lifts off the spline a little once past the line.
constexpr float kFinishFollowerRaise = 0.4f;
constexpr float kLoseNearClip = 2.0f;
constexpr int kMinDanceIndex = 1;
constexpr int kMaxDanceIndex = 5;

// The finish scene: the straight run from the line to the foot of the stairs,
// and how far the body is lifted off the ground for the climb (and set down
// again on the podium).
constexpr float kStairsRunOut = 12.5f;
constexpr float kClimbLift = 0.5f;
// The step under the runner's next footfall: a ray from above, a little
// ahead, straight down onto the stairs' own layer.
constexpr float kStepRayHeight = 5.0f;
constexpr float kStepRayAhead = 1.5f;
constexpr float kStepRayLength = 10.0f;
constexpr int kStairsLayer = 15;
// The stairs pay one gem a step, up to this many.
constexpr int kMaxStairsGems = 40;
// Picked-up gems fly into the chest, shrinking, and vanish once there.
constexpr size_t kGemBone = 2;
constexpr float kGemFlySpeed = 25.0f;
constexpr float kGemShrinkSpeed = 5.0f;
constexpr float kGemFlyScale = 0.3f;
constexpr float kGemArrived = 1.0f;
// Near a climb target: the top of the stairs (then on to the podium), and the
// distance at which the trophy's glow starts to fade away.
constexpr float kClimbTargetReached = 4.0f;
constexpr float kGlowFadeDistance = 10.0f;
constexpr float kGlowMinFactor = 0.1f;
// A climb stopped short: the runner stands on the last step it took.
constexpr float kStopAboveStep = 0.65f;
constexpr float kStopAheadOfStep = 0.45f;
constexpr float kMiniCameraOffDelay = 1.0f;

GameManager* Race(const eng::Ref<GameManager>& own) {
  return own ? own.get() : GameManager::gameManager.get();
}

CameraScript* RaceCamera(const eng::Ref<CameraScript>& own) {
  return own ? own.get() : CameraScript::cameraScript.get();
}

eng::Object* GemOf(eng::Object* step) {
  return step && step->child_count() > 0 ? step->child(0) : nullptr;
}

}  // namespace

void PersScript::FinishChecks() {
  if (finishedB) {
    RunPastFinishLine();
    return;
  }
  // Over the line once is enough; a runner still moving after its finish
  // (its per-frame work is off by then) decides nothing again. A runner
  // given no finish line (standing ready on a track without one) has
  // nothing to cross.
  if (levelFinishedB || finishDistance <= 0.0f) return;
  if (!isPlayer && overallDistance > finishDistance - kFinishSceneMargin)
    if (PersScript* player = playerPersScript.get()) player->endGameB1 = false;
  if (overallDistance > finishDistance) CrossFinishLine();
}

void PersScript::CrossFinishLine() {
  GameManager* race = Race(gameManager);
  if (!isPlayer) {
    if (PersScript* player = playerPersScript.get()) player->canComeFirst = false;
    LoseInAdvanceEOF();
  } else if (canComeFirst && race && !race->bossLevel) {
    race->SaveGems(kFinishLineGems);
  }

  Regenerate();
  finishedB = levelFinishedB = true;
  if (PlayersParentScript* roster = playersParentScript.get())
    roster->atLeastOnePersFinished = true;
  thisObstacleScript = nullptr;
  if (!mouseHolded) TouchDown();

  if (isPlayer && endGameB1 && stairsFinish) {
    // The finish scene: off the track and straight on to the stairs, while
    // the small camera shows the bots coming in behind.
    endGameB2 = true;
    followSpline = false;
    if (eng::SplineFollower* follower = splineFollower.get()) follower->set_enabled(false);
    if (eng::Object* root = Root()) {
      root->translate(eng::world_up * kClimbLift, eng::Space::World);
      finishTargetPos = root->position() + root->forward() * kStairsRunOut;
    }
    if (CameraScript* camera = RaceCamera(cameraScript)) camera->SwitchOnBotsMiniCamera();
  } else if (isPlayer) {
    if (CameraScript* camera = RaceCamera(cameraScript)) camera->StartFinalCameraMove();
  }

  AnimBool("RunB", true);
  ShowFace(FaceManager::kNormalFace);
  followerOffset.y += kFinishFollowerRaise;
  if (eng::SplineFollower* follower = splineFollower.get())
    follower->motion_offset = {followerOffset.x, followerOffset.y};
}

void PersScript::RunPastFinishLine() {
  if (endGameB2) {
    // Straight on until the foot of the stairs is behind the root.
    eng::Object* root = Root();
    if (root && eng::dot(finishTargetPos - root->position(), root->forward()) < 0.0f)
      StartStairsRun();
    return;
  }
  if (overallDistance <= finishDistance + kRunOutDistance) return;
  Finish(true, true);
  lockPersRotation = false;
  finishedB = false;
}

void PersScript::StartStairsRun() {
  if (!stairsScript) stairsScript = StairsScript::stairsScript;
  StairsScript* stairs = stairsScript.get();
  finishedB = false;
  lockPersRotation = false;
  if (!stairs) {
    // A level whose finish has no staircase: the scene ends here, as a
    // finish at the foot of the stairs would.
    eng::log_warning("finish: no stairs to climb; the player finishes at the foot of them");
    if (CameraScript* camera = RaceCamera(cameraScript))
      camera->SwitchOffBotsMiniCameraDelay(false);
    Finish(false, true);
    return;
  }
  stairs->SetTargetPos();
  AnimTrigger("StairsRun");
  AnimBool("Stairs", true);
  if (GameManager* race = Race(gameManager)) race->StairRunStarted(this);
  SetShown(playerIndication.get(), false);
  StopNearMiss();
  if (eng::SplineFollower* follower = splineFollower.get()) follower->set_enabled(false);
  runOnFinishStairsB = mayStopStairRun = true;
}

void PersScript::FinishStairsRun() {
  eng::Object* root = Root();
  if (!root) return;
  const float dt = world().time().delta_time();

  // 1. Straight at the target.
  root->set_position(
      eng::move_towards(root->position(), stairsRunTargetPos, finishStairsSpeed * dt));

  // 2. The step under the next footfall gives its gem.
  eng::RaycastHit hit;
  const eng::vec3 from =
      root->position() + root->up() * kStepRayHeight + root->forward() * kStepRayAhead;
  if (eng::physics(world()).ray_cast(from, -root->up(), kStepRayLength, hit, 1u << kStairsLayer)) {
    eng::Object* step = hit.object();
    if (gemsCollectedOnStairs < kMaxStairsGems) {
      if (GameManager* race = Race(gameManager)) race->PickUpGem(true);
      gemsCollectedOnStairs += 1;
    }
    lastStep = step;
    hit.collider->set_enabled(false);
    if (eng::Object* gem = GemOf(step)) gemsToSnap.emplace_back(gem);
    addedGemCount += 1;
    stairsStepsClimbed += 1;
  }

  // 3. The gems on their way into the body.
  FlyGemsToBody(dt);

  // 4. The top of the stairs, then the podium.
  StairsScript* stairs = stairsScript.get();
  if (eng::distance(root->position(), stairsRunTargetPos) > kClimbTargetReached) return;
  if (mayStopStairRun) {
    if (CameraScript* camera = RaceCamera(cameraScript)) {
      camera->SwitchOffBotsMiniCameraDelay(false);
      camera->StartTrophyCameraMove();
    }
    lastPersPos = stairsRunTargetPos;
    if (stairs) {
      stairsRunTargetPos = stairs->podiumRunTargetPos;
      SetShown(stairs->trophyGlow.get(), false);
      if (eng::Object* panel = stairs->thisTrophyPanel.get())
        if (eng::Object* dust = panel->find_deep("MagicDust"))
          if (eng::ParticleSystem* ps = dust->get<eng::ParticleSystem>()) ps->stop();
    }
    mayStopStairRun = false;
  } else if (root->position() == stairsRunTargetPos) {
    // On the podium: the trophy animation takes over from here.
    EndStairsClimb();
    set_enabled(false);
    root->translate(-eng::world_up * kClimbLift, eng::Space::World);
    AnimTrigger("Pick Up Trophy");
    moveCamera = false;
  }
}

void PersScript::FlyGemsToBody(float dt) {
  eng::Object* bone = spineBones.size() > kGemBone ? spineBones[kGemBone].get() : nullptr;
  const eng::vec3 into = bone ? bone->position() : object()->position();
  for (size_t i = 0; i < gemsToSnap.size();) {
    eng::Object* gem = gemsToSnap[i].get();
    if (!gem) {
      gemsToSnap.erase(gemsToSnap.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    gem->set_position(eng::move_towards(gem->position(), into, kGemFlySpeed * dt));
    gem->set_local_scale(
        eng::move_towards(gem->local_scale(), eng::vec3(kGemFlyScale), kGemShrinkSpeed * dt));
    if (eng::distance(gem->position(), into) > kGemArrived) {
      ++i;
      continue;
    }
    gem->set_active(false);
    if (isPlayer) GameSounds::PlayGemSound();
    // The stairs' gems are felt whoever climbs (only the winner does).
    HapticManager::LightHapticImpact();
    gemsToSnap.erase(gemsToSnap.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

void PersScript::ShrinkTrophyGlow() {
  StairsScript* stairs = stairsScript.get();
  eng::Object* glow = stairs ? stairs->trophyGlow.get() : nullptr;
  eng::Object* root = Root();
  if (!glow || !root) return;
  const float d = eng::distance(root->position(), stairsRunTargetPos);
  if (d >= kGlowFadeDistance) return;
  glow->set_local_scale(glow->local_scale() *
                        eng::lerp(kGlowMinFactor, 1.0f, eng::clamp01(d / kGlowFadeDistance)));
}

void PersScript::EndStairsClimb() {
  if (stairsClimbEnded) return;
  stairsClimbEnded = true;
  eng::trace("stairs", {{"steps", stairsStepsClimbed}, {"gems", gemsCollectedOnStairs}});
}

void PersScript::Finish(bool cameraFollows, bool triggerAnimation) {
  GameManager* race = Race(gameManager);
  if (race) {
    if (isPlayer) {
      race->slicesCount = slicesCount;
      race->kicksCount = kicksCount;
    }
    race->Finish(this, cameraFollows, triggerAnimation, addedGemCount);
  }
  if (nearMissBustB) StopNearMiss();
  ShowFace(FaceManager::kNormalFace);
  set_enabled(false);
  TouchUp();
  if (eng::Animator* a = animator.get())
    a->set_integer("DanceIndex",
                   eng::shared_random().range_int(kMinDanceIndex, kMaxDanceIndex + 1));
}

void PersScript::StopFinishStairsRun() {
  if (runOnFinishStairsB && mayStopStairRun) {
    runOnFinishStairsB = false;
    // The gems still on their way would hang in the air once the runner
    // stops: they vanish with the last one.
    SetShown(GemOf(lastStep.get()), false);
    for (const eng::Ref<eng::Object>& gem : gemsToSnap) SetShown(gem.get(), false);
    gemsToSnap.clear();
    if (eng::Object* step = lastStep.get())
      if (eng::Object* root = Root())
        root->set_position(step->position() + step->up() * kStopAboveStep +
                           step->forward() * kStopAheadOfStep);
    if (object()->active_in_hierarchy()) start_routine(MiniCameraOffAfter(kMiniCameraOffDelay));
    EndStairsClimb();
    Finish(false, true);
  }
  mayStopStairRun = false;
}

eng::Routine PersScript::MiniCameraOffAfter(float delay) {
  co_await eng::wait_seconds(delay);
  if (CameraScript* camera = RaceCamera(cameraScript)) camera->SwitchOffBotsMiniCameraDelay(false);
}

void PersScript::LoseInAdvanceEOF() { start_routine(LoseInAdvanceAtEndOfFrame()); }

eng::Routine PersScript::LoseInAdvanceAtEndOfFrame() {
  // The frame's other runners have moved by then: a player who crosses in
  // the same frame has finished and is not stopped.
  co_await eng::end_of_frame();
  if (PersScript* player = playerPersScript.get()) player->LoseInAdvance();
}

void PersScript::LoseInAdvance() {
  GameManager* race = Race(gameManager);
  if ((race && race->lose) || levelFinishedB) return;
  if (race) race->Lose();
  set_enabled(false);
  // A revive wait that is running skips the rest of its time.
  thisRegenerationTimer = 100.0f;

  // A blade still inside the body: the runner is healed by its revive wait
  // at the first safe moment instead, and stands up there ("Late Stop").
  ObstacleDetector* detector = Detector.get();
  const bool bladeInside = injuredB && detector && detector->object()->active_in_hierarchy() &&
                           detector->HasObstacleInside;
  if (!bladeInside) {
    eng::log_info("Early Stop");
    object()->set_local_position(eng::vec3(0.0f, 0.2f, 0.0f));
    if (CameraSetterManager* zones = CameraSetterManager::cameraSetterManager.get())
      zones->StopObstacles();
    ShowFace(FaceManager::kNormalFace);
    Regenerate();
  } else if (!injuredCoroutine.running() && object()->active_in_hierarchy()) {
    injuredCoroutine = start_routine(ReviveWait(++reviveWaitSerial));
    thisRegenerationTimer = 100.0f;
  }

  losedInAdvance = true;
  if (CameraScript* camera = RaceCamera(cameraScript)) camera->StartFinalCameraMove();
  if (!injuredB) AnimTrigger("Lose");
  StopNearMiss();
  mayShowHoldTutorial = false;
  if (eng::Camera* camera = eng::main_camera(world())) camera->near_clip = kLoseNearClip;
}
