/*
 * Drives the race camera: it eases the rig after a target, punches the field of view, flies in at
 * the start and runs the timed moves of the finish. ForceStart poses everything and disables the
 * component; StartCameraMovement enables it, and FlyIn then runs in the late step until it
 * disables the component again and starts the race. Each later move goes through StartMove, which
 * snapshots the camera, and Transition, which blends from that snapshot to the target. All moves
 * share one timer, one snapshot and one pair of light headings, so starting a move replaces the
 * one in progress. The mini camera routines chain into the stairs move, and later into the
 * end-stairs or trophy move.
 */
#include "game/camera/CameraScript.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "engine/anim/clip_player.h"
#include "engine/core/world.h"
#include "game/camera/CameraSetterManager.h"
#include "game/camera/MiniCameraScript.h"
#include "game/race/GameManager.h"
#include "game/race/PlayersParentScript.h"
#include "game/race/Prefs.h"
#include "game/race/SceneObjects.h"
#include "game/race/StoredKeys.h"
#include "game/runner/PersScript.h"

namespace keys = StoredKeys;

namespace {

// Rotator angle the final move turns to: the camera swings round to face the
// winner.
constexpr float kFinalRotatorYEuler = -179.0f;
// Light headings of the moves, relative to the player's slot heading.
constexpr float kFinalLightOffset = -150.0f;
// Used by both the stairs and the end-stairs move, so the light keeps its target between them
// while the slot's heading stays the same.
constexpr float kStairsLightOffset = -33.0f;
// Points of the final move's blend at which the light switches and the props
// that would block the view go.
constexpr float kFinalLightSwitchRatio = 0.4f;
// Compared with the linear time ratio, not with an eased one: in a 2 second move the sling goes
// after 1.4 seconds and the stairs after 1.8.
constexpr float kFinalHideSlingRatio = 0.7f;
constexpr float kFinalHideStairsRatio = 0.9f;
// Picture-in-picture timing, scaled seconds.
constexpr double kMiniCameraOnDelay = 1.3;
// Counted from the moment the mini camera comes on, so the stairs move starts 1.6 seconds after
// the routine does.
constexpr double kStairsMoveDelay = 0.3;
constexpr double kTextAnimationWait = 1.5;
constexpr double kNoTextWait = 0.5;

// A missing camera yields the caller's fallback, so an unset reference leaves the current angle as
// it was.
float FovOf(const eng::Camera* c, float fallback) { return c ? c->field_of_view : fallback; }

// The player's slot (the runner's parent): its heading is the race's heading.
eng::Object* PlayerSlot() {
  PersScript* player = PersScript::playerPersScript;
  if (!player) return nullptr;
  eng::Object* runner = player->object();
  return runner->parent() ? runner->parent() : runner;
}

// Clips are named by their path in the library ("camera/SuperFinalEnd"); the
// game asks for them by their own name.
void PlayClip(eng::ClipPlayer* player, std::string_view name) {
  // An exact name wins; otherwise the first state ending in "/" plus the name is played. The slash
  // keeps "End" from matching "camera/SuperFinalEnd". When nothing matches, nothing is played.
  if (!player) return;
  if (player->state(name)) {
    player->play(name);
    return;
  }
  const std::string suffix = "/" + std::string(name);
  for (const auto& s : player->states()) {
    const std::string& n = s->name();
    // The length test must come first, since the unsigned subtraction would wrap round for a name
    // shorter than the suffix.
    if (n.size() > suffix.size() &&
        n.compare(n.size() - suffix.size(), suffix.size(), suffix) == 0) {
      player->play(n);
      return;
    }
  }
}

}  // namespace

void CameraScript::on_create() {
  cameraScript = this;
  if (!cameraTr && camera) cameraTr = camera->object();
  // The camera's angle at creation becomes the resting value that every punch eases back to.
  normalFOV = FovOf(camera, normalFOV);
  // Starts past the end of the ease, so on_update leaves the field of view alone until a punch
  // resets the timer. This relies on fovTime being no more than 100.
  fovTimer = 100.0f;
  screenshots = Prefs().get_int(keys::ScreenShots, 0) == 1;
  // The moves need somewhere to keep the pose they start from.
  if (!startTransitionTr) startTransitionTr = world().create_object("StartTransitionTr", object());
  if (!startTransitionCamera) {
    // This camera only stores a field of view for the blend to start from, so it is kept disabled.
    startTransitionCamera = startTransitionTr->get_or_add<eng::Camera>();
    startTransitionCamera->set_enabled(false);
  }
}

// Without a fly-in the podium goes straight to its final pose and the camera is left where it is;
// with one, camera and podium both take their start poses. A null controller keeps the
// startCameraMove already set.
void CameraScript::ForceStart(GameManager* controller) {
  gameManager = controller;
  if (controller) {
    startCameraMove = controller->startCameraMove;
    if (PlayersParentScript* roster = controller->playersParentScript)
      playersParentTr = roster->object();
  }
  eng::Object* podiumPose = startCameraMove ? podiumStartTr.get() : podiumTargetTr.get();
  if (startCameraMove) {
    if (eng::Object* cam = cameraTr; cam && startTr) {
      cam->set_local_position(startTr->local_position());
      cam->set_local_rotation(startTr->local_rotation());
    }
    if (camera) camera->field_of_view = FovOf(startCamera, camera->field_of_view);
    // Marks the fly-in as not running: FlyIn returns at once until StartCameraMovement sets the
    // timer to zero.
    startTimer = 100.0f;
  }
  if (podiumPose)
    for (eng::Object* o : {podiumTr.get(), playersParentTr.get()})
      if (o) o->set_position_and_rotation(podiumPose->position(), podiumPose->rotation());
  // Turned off until StartCameraMovement or StartMove needs the per-frame steps again.
  set_enabled(false);
}

void CameraScript::StartCameraMovement() {
  startTimer = 0.0f;
  set_enabled(true);
}

// Covers a share of the remaining distance each frame, so the rig slows as it nears the target:
// with posLerp 5 and a frame of 0.02 seconds it closes a tenth of the gap.
void CameraScript::SetPosition(const eng::vec3& targetPos, float posLerp) {
  if (!leadCamera) return;
  eng::vec3 target = targetPos;
  // While the lock is on, lastTargetPos is no longer updated, so an axis with a positive
  // lockCameraPos keeps aiming at the last target seen before the lock. The other axes follow as
  // usual.
  if (lockCameraPosB) {
    for (int axis = 0; axis < 3; ++axis)
      if (lockCameraPos[axis] > 0.0f) target[axis] = lastTargetPos[axis];
  } else {
    lastTargetPos = targetPos;
  }
  const float dt = world().time().delta_time();
  eng::Object* rig = object();
  const eng::vec3 from = rig->position();
  eng::vec3 to = eng::lerp(from, target, dt * posLerp);
  // Height gets its own rate, replacing the one just computed with posLerp.
  if (lerpY) to.y = eng::lerp(from.y, target.y, yLerp * dt);
  rig->set_position(to);
}

// Ignored once the final move has begun, because Transition then sets the rig's rotation itself
// and the two would pull against each other.
void CameraScript::SetForward(const eng::quat& targetRot) {
  if (!leadCamera || !rotateCamera || finishCameraMove) return;
  eng::Object* rig = object();
  rig->set_rotation(eng::slerp(rig->rotation(), targetRot, rotLerp * world().time().delta_time()));
}

void CameraScript::SetRotation(const eng::quat& targetRot) { SetForward(targetRot); }

// Jumps to the wide or narrow angle at once and lets on_update ease it back; 0 stands for the
// default. Punching from 60 to 80 with a fovTime of 0.5, the angle is 70 again after 0.25 seconds.
void CameraScript::StartFOVAnimation(float newFOV) {
  const float fov = newFOV == 0.0f ? defaultScaledFOV : newFOV;
  if (camera) camera->field_of_view = fov;
  newScaledFOV = fov;
  fovTimer = 0.0f;
}

// Skipped while an ease is running, so repeated calls don't restart it. The overload taking an
// angle does restart it. The flag is set in on_update, not by the punch itself.
void CameraScript::StartFOVAnimation() {
  if (!onStartFov) StartFOVAnimation(defaultScaledFOV);
}

void CameraScript::on_update() {
  // Unscaled, so a punch during slow motion eases back at the usual speed.
  if (fovTimer < fovTime) {
    if (camera)
      camera->field_of_view = eng::lerp(newScaledFOV, normalFOV, eng::clamp01(fovTimer / fovTime));
    // Advanced after the blend, so the first update still shows the full punch.
    fovTimer += world().time().unscaled_delta_time();
    onStartFov = true;
  } else {
    onStartFov = false;
  }
}

void CameraScript::on_late_step() {
  // After the updates: the runner has moved and led the rig this frame.
  FlyIn();
  if (transition) Transition();
}

void CameraScript::FlyIn() {
  if (!startCameraMove || startTimer >= startTime) return;
  startTimer += world().time().delta_time();
  const float ratio = startTime > 0.0f ? eng::clamp01(startTimer / startTime) : 1.0f;
  // A curve that reaches 1 early also ends the fly-in early: with a startTime of 2 seconds and a
  // curve at 1 from ratio 0.8, the race starts after about 1.6 seconds.
  const float a = startCurve.evaluate(ratio);
  eng::Object* cam = cameraTr;
  if (cam && startTr && startTargetTr) {
    cam->set_local_position(
        eng::lerp(startTr->local_position(), startTargetTr->local_position(), a));
    cam->set_local_rotation(
        eng::slerp(startTr->local_rotation(), startTargetTr->local_rotation(), a));
  }
  if (camera && startCamera && startTargetCamera)
    camera->field_of_view =
        eng::lerp(startCamera->field_of_view, startTargetCamera->field_of_view, a);
  if (podiumStartTr && podiumTargetTr) {
    // The podium blends in world space, unlike the camera, and carries the players' parent along
    // at the same pose.
    const eng::vec3 pos = eng::lerp(podiumStartTr->position(), podiumTargetTr->position(), a);
    const eng::quat rot = eng::slerp(podiumStartTr->rotation(), podiumTargetTr->rotation(), a);
    for (eng::Object* o : {podiumTr.get(), playersParentTr.get()})
      if (o) o->set_position_and_rotation(pos, rot);
  }
  // A curve that never quite reaches 1 still ends with the time.
  if (a < 1.0f && ratio < 1.0f) return;

  // Needed when the curve finished before the time did. Otherwise the check at the top would let
  // the fly-in run again once StartMove enables the component, and start the race a second time.
  startTimer = std::max(startTimer, startTime);
  // The next fly-in in this scene starts where this one ended.
  if (startTr && startTargetTr) {
    startTr->set_local_position(startTargetTr->local_position());
    startTr->set_local_rotation(startTargetTr->local_rotation());
  }
  if (startCamera && startTargetCamera)
    startCamera->field_of_view = startTargetCamera->field_of_view;
  // Disabled before the race is told, so that anything the race start enables here stays enabled.
  set_enabled(false);
  if (GameManager* race = gameManager) race->StartGameWithoutDelay();
}

void CameraScript::StartMove(Move move, eng::Object* target, eng::Camera* targetCamera,
                             float duration) {
  // The presets would pull the camera back towards the track.
  if (CameraSetterManager* presets = CameraSetterManager::cameraSetterManager)
    presets->set_enabled(false);
  // The snapshot is the camera's current pose, so a move begun in the middle of another continues
  // from there without a jump.
  if (eng::Object* cam = cameraTr; cam && startTransitionTr) {
    startTransitionTr->set_local_position(cam->local_position());
    startTransitionTr->set_local_rotation(cam->local_rotation());
  }
  if (startTransitionCamera)
    startTransitionCamera->field_of_view = FovOf(camera, startTransitionCamera->field_of_view);
  targetTransitionTr = target;
  // A target with its own camera supplies the field of view when none is passed. If neither
  // exists, the field of view stays unchanged during the move.
  if (!targetCamera && target) targetCamera = target->get<eng::Camera>();
  targetTransitionCamera = targetCamera;
  // Only the start angle is taken here. The angle to turn to is targetTransitionYEuler, which the
  // final move sets and the other moves use as they find it.
  if (eng::Object* rotator = cameraRotator) startTransitionYEuler = rotator->local_euler_angles().y;
  time = duration;
  timer = 0.0f;
  transition = true;
  move_ = move;
  // The fly-in leaves the component disabled, and without this the late step would not advance the
  // move.
  set_enabled(true);
}

// A light at 300 degrees reads as -60, so a blend to -33 turns it 27 degrees instead of 333 the
// other way.
float CameraScript::LightHeading() const {
  // Read back in [0, 360); less a full turn, so the start sits below the
  // slot-relative targets.
  return directionalLightTr ? directionalLightTr->local_euler_angles().y - 360.0f : 0.0f;
}

void CameraScript::SetLightHeading(float degrees) {
  eng::Object* light = directionalLightTr;
  if (!light) return;
  eng::vec3 e = light->local_euler_angles();
  e.y = degrees;
  light->set_local_euler_angles(e);
}

void CameraScript::StartFinalCameraMove() {
  eng::Object* rig = object();
  eng::Object* slot = PlayerSlot();
  // Stops SetForward from turning the rig from here on; nothing in these methods clears it again.
  finishCameraMove = true;
  targetTransitionYEuler = kFinalRotatorYEuler;
  startDirLightYEuler = LightHeading();
  targetDirLightYEuler = (slot ? slot->euler_angles().y : 0.0f) + kFinalLightOffset;
  startFinishCameraPos = rig->position();
  startFinishCameraRot = rig->rotation();
  // The runner's rotation is captured once, so the rig turns to where the runner faced when the
  // move began, not to any later heading.
  if (PersScript* player = PersScript::playerPersScript) {
    endFinishCameraPos = player->object()->position();
    endFinishCameraRot = player->object()->rotation();
  } else {
    // Without a player the end equals the start, and the rig's rotation holds still through the
    // move.
    endFinishCameraPos = startFinishCameraPos;
    endFinishCameraRot = startFinishCameraRot;
  }
  if (eng::Object* cam = cameraTr) {
    cameraStartLocalPos = cam->local_position();
    cameraStartLocalEuler = cam->local_euler_angles();
  }
  StartMove(Move::Final, finishTargetTr, finishTargetCamera, finishTime);
}

void CameraScript::StartStairsCameraMove() {
  eng::Object* slot = PlayerSlot();
  stairCameraMove = true;
  // Read from the light itself, so the blend starts at its present heading whatever move came
  // before.
  startDirLightYEuler = LightHeading();
  targetDirLightYEuler = (slot ? slot->euler_angles().y : 0.0f) + kStairsLightOffset;
  startFinishCameraPos = object()->position();
  if (PersScript* player = PersScript::playerPersScript)
    endFinishCameraPos = player->object()->position();
  StartMove(Move::Stairs, stairTargetTr, stairTargetCamera, stairTime);
}

// Unlike the final move, this leaves finishCameraMove alone, so the rig can still be turned by
// SetForward while the camera blends.
void CameraScript::StartEndStairsCameraMove() {
  eng::Object* slot = PlayerSlot();
  endStairCameraMove = true;
  stairCameraMove = false;
  startDirLightYEuler = LightHeading();
  targetDirLightYEuler = (slot ? slot->euler_angles().y : 0.0f) + kStairsLightOffset;
  StartMove(Move::EndStairs, endStairTargetTr, endStairTargetCamera, endStairTime);
}

void CameraScript::StartTrophyCameraMove() {
  // The light blends once more between the headings the previous move set.
  trophyCameraMove = true;
  stairCameraMove = false;
  StartMove(Move::Trophy, trophyTargetTr, trophyTargetCamera, trophyTime);
}

void CameraScript::Transition() {
  timer += world().time().delta_time();
  // Half a second into a 2 second move gives 0.25. A duration of zero or less gives 1, which
  // completes the move in its first late step.
  cameraRatio = time > 0.0f ? eng::clamp01(timer / time) : 1.0f;
  const float r = cameraRatio;
  // The start is a stored snapshot but the target is read every frame, so a target that moves is
  // followed. Its local pose is applied to the camera as it stands, so both must be laid out in
  // the same parent space.
  if (eng::Object* cam = cameraTr; cam && startTransitionTr && targetTransitionTr) {
    cam->set_local_position(
        eng::lerp(startTransitionTr->local_position(), targetTransitionTr->local_position(), r));
    cam->set_local_rotation(
        eng::slerp(startTransitionTr->local_rotation(), targetTransitionTr->local_rotation(), r));
  }
  if (camera && startTransitionCamera && targetTransitionCamera)
    camera->field_of_view =
        eng::lerp(startTransitionCamera->field_of_view, targetTransitionCamera->field_of_view, r);
  if (eng::Object* rotator = cameraRotator) {
    eng::vec3 e = rotator->local_euler_angles();
    // The degrees are blended as plain numbers, not by the shortest way: from 0 to -179 the
    // rotator swings through -90. The curve shapes this turn alone; position, rotation and field
    // of view blend linearly.
    e.y =
        eng::lerp(startTransitionYEuler, targetTransitionYEuler, transitionYEulerCurve.evaluate(r));
    rotator->set_local_euler_angles(e);
  }
  if (move_ == Move::Final) {
    object()->set_rotation(eng::slerp(startFinishCameraRot, endFinishCameraRot, r));
    // The light jumps once the camera has turned far enough for the jump not to show.
    if (r > kFinalLightSwitchRatio) SetLightHeading(targetDirLightYEuler);
    // Tested against the ratio reached rather than the moment of crossing it, so a long frame that
    // jumps from 0.3 to 1 still hides the props and switches the light.
    if (r > kFinalHideSlingRatio) SetShown(slingParentGO, false);
    if (r > kFinalHideStairsRatio) SetShown(stairsGO, false);
  } else {
    SetLightHeading(eng::lerp(startDirLightYEuler, targetDirLightYEuler, r));
  }
  // Cleared only after a frame has been applied at ratio 1, so the move ends exactly on its
  // target. The component stays enabled, which keeps on_update running.
  transition = r < 1.0f;
}

void CameraScript::SwitchOnBotsMiniCamera() { start_routine(BotsMiniCameraOn()); }

eng::Routine CameraScript::BotsMiniCameraOn() {
  SetShown(superFinalGO, true);
  co_await eng::wait_seconds(kMiniCameraOnDelay);
  if (eng::Camera* mini = botsMiniCamera) {
    eng::Object* o = mini->object();
    o->set_active(true);
    // Detached so that it no longer moves with the object that carried it.
    o->set_parent(nullptr);
    // Looking back down the track, at the bots behind the player.
    if (eng::Object* slot = PlayerSlot())
      o->set_rotation(eng::look_rotation(-slot->forward(), slot->up()));
  }
  if (GameManager* race = gameManager) SetShown(race->gemCounter, true);
  if (MiniCameraScript* mini = playerMiniCameraScript) mini->set_enabled(true);
  co_await eng::wait_seconds(kStairsMoveDelay);
  // Started by the routine itself, so callers of SwitchOnBotsMiniCamera need not start the stairs
  // move.
  StartStairsCameraMove();
}

void CameraScript::SwitchOffBotsMiniCameraDelay(bool showTextAnimation) {
  start_routine(BotsMiniCameraOff(showTextAnimation));
}

// The closing text clip is optional, and skipping it shortens the wait from 1.5 seconds to 0.5.
eng::Routine CameraScript::BotsMiniCameraOff(bool showTextAnimation) {
  if (showTextAnimation) {
    if (eng::Object* text = superFinalGO) PlayClip(text->get<eng::ClipPlayer>(), "SuperFinalEnd");
    co_await eng::wait_seconds(kTextAnimationWait);
  } else {
    co_await eng::wait_seconds(kNoTextWait);
  }
  // Looked up after the wait, so the runner's state at that moment picks the move. With no player
  // the trophy move runs.
  PersScript* player = PersScript::playerPersScript;
  if (player && player->mayStopStairRun)
    StartEndStairsCameraMove();
  else
    StartTrophyCameraMove();
  // The mini camera's own clip player is preferred, with cameraAnimation as the fallback; PlayClip
  // accepts null if both are unset.
  eng::ClipPlayer* clips = cameraAnimation;
  if (MiniCameraScript* mini = playerMiniCameraScript; mini && mini->animation)
    clips = mini->animation;
  PlayClip(clips, "Player Camera_MiniToNorm");
}

// Covers references and tuning values. Running state such as the timers, the transition flag and
// the light headings is left out, as the methods above set it.
void CameraScript::fields(eng::FieldVisitor& v) {
  v.field("camera", camera);
  v.field("cameraTr", cameraTr);
  v.field("cameraRotator", cameraRotator);
  v.field("directionalLightTr", directionalLightTr);

  v.field("leadCamera", leadCamera);
  v.field("lerpY", lerpY);
  v.field("yLerp", yLerp);
  v.field("lockCameraPosB", lockCameraPosB);
  v.field("lockCameraPos", lockCameraPos);
  v.field("rotateCamera", rotateCamera);
  v.field("rotLerp", rotLerp);

  v.field("fovTime", fovTime);
  v.field("defaultScaledFOV", defaultScaledFOV);
  v.field("cuttedTimeScale", cuttedTimeScale);

  v.field("startTr", startTr);
  v.field("startCamera", startCamera);
  v.field("startTargetTr", startTargetTr);
  v.field("startTargetCamera", startTargetCamera);
  v.field("startCurve", startCurve);
  v.field("startTime", startTime);
  v.field("podiumTr", podiumTr);
  v.field("podiumStartTr", podiumStartTr);
  v.field("podiumTargetTr", podiumTargetTr);

  // Both may be left empty in the data, since on_create makes them when they are missing.
  v.field("startTransitionTr", startTransitionTr);
  v.field("startTransitionCamera", startTransitionCamera);
  // The value loaded here applies to moves until StartFinalCameraMove overwrites it.
  v.field("targetTransitionYEuler", targetTransitionYEuler);
  v.field("transitionYEulerCurve", transitionYEulerCurve);

  v.field("finishTime", finishTime);
  v.field("stairTime", stairTime);
  v.field("endStairTime", endStairTime);
  v.field("trophyTime", trophyTime);
  v.field("finishTargetTr", finishTargetTr);
  v.field("finishTargetCamera", finishTargetCamera);
  v.field("stairTargetTr", stairTargetTr);
  v.field("stairTargetCamera", stairTargetCamera);
  v.field("endStairTargetTr", endStairTargetTr);
  v.field("endStairTargetCamera", endStairTargetCamera);
  v.field("trophyTargetTr", trophyTargetTr);
  v.field("trophyTargetCamera", trophyTargetCamera);
  v.field("backStairFinish", backStairFinish);

  v.field("botsMiniCamera", botsMiniCamera);
  v.field("playerMiniCameraScript", playerMiniCameraScript);
  v.field("superFinalGO", superFinalGO);
  v.field("cameraAnimation", cameraAnimation);
}
