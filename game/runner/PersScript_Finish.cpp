// The finish: crossing the line, losing in advance, the straight run past the
// line and the hand-over to the race controller. Movements runs the finish
// checks every frame and hands the whole step to the stairs run while it
// lasts; the race controller's finish stops a stairs run. The stairs climb
// arrives with the finish stairs: until then a player who may still play the
// finish scene finishes at the line.
#include "game/runner/PersScript.h"

#include "engine/anim/animator.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/random.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/spline/spline_follower.h"
#include "game/camera/CameraScript.h"
#include "game/camera/CameraSetterManager.h"
#include "game/obstacles/ObstacleScript.h"
#include "game/race/GameManager.h"
#include "game/race/PlayersParentScript.h"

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

GameManager* Race(const eng::Ref<GameManager>& own) {
  return own ? own.get() : GameManager::gameManager.get();
}

CameraScript* RaceCamera(const eng::Ref<CameraScript>& own) {
  return own ? own.get() : CameraScript::cameraScript.get();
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

  // With the finish scene the camera would show the bots behind and follow
  // the player up the stairs; without stairs to climb it takes its final
  // move either way.
  const bool finishScene = isPlayer && endGameB1 && stairsFinish;
  if (isPlayer)
    if (CameraScript* camera = RaceCamera(cameraScript)) camera->StartFinalCameraMove();

  AnimBool("RunB", true);
  followerOffset.y += kFinishFollowerRaise;
  if (eng::SplineFollower* follower = splineFollower.get())
    follower->motion_offset = {followerOffset.x, followerOffset.y};

  if (finishScene) {
    Finish(true, true);
    lockPersRotation = false;
    finishedB = false;
  }
}

void PersScript::RunPastFinishLine() {
  if (overallDistance <= finishDistance + kRunOutDistance) return;
  Finish(true, true);
  lockPersRotation = false;
  finishedB = false;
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
  set_enabled(false);
  TouchUp();
  if (eng::Animator* a = animator.get())
    a->set_integer("DanceIndex",
                   eng::shared_random().range_int(kMinDanceIndex, kMaxDanceIndex + 1));
}

void PersScript::StopFinishStairsRun() {
  if (runOnFinishStairsB && mayStopStairRun) {
    runOnFinishStairsB = false;
    Finish(false, true);
  }
  mayStopStairRun = false;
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

  // The runner stands up where it is at once, even with a blade inside its
  // body: waiting for a safe moment first is not built for this case.
  eng::log_info("Early Stop");
  object()->set_local_position(eng::vec3(0.0f, 0.2f, 0.0f));
  if (CameraSetterManager* zones = CameraSetterManager::cameraSetterManager.get())
    zones->StopObstacles();
  Regenerate();

  losedInAdvance = true;
  if (CameraScript* camera = RaceCamera(cameraScript)) camera->StartFinalCameraMove();
  if (!injuredB) AnimTrigger("Lose");
  StopNearMiss();
  mayShowHoldTutorial = false;
  if (eng::Camera* camera = eng::main_camera(world())) camera->near_clip = kLoseNearClip;
}

void PersScript::FinishStairsRun() {}
