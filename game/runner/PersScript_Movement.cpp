// Hold-to-run: TouchDown and TouchUp (from the player's touches or the bot
// driver), the speed and lean that follow from being held, the advance along
// the track's chain of segments, the lateral offset windows and the track
// actions met on the way, the camera lead and the step haptics. Movements is
// called once per frame from the runner's per-frame work.
#include "game/runner/PersScript.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/anim/animator.h"
#include "engine/core/input.h"
#include "engine/core/object.h"
#include "engine/core/trace.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/spline/spline.h"
#include "engine/spline/spline_follower.h"
#include "game/camera/CameraScript.h"
#include "game/camera/CameraSetter.h"
#include "game/race/GameManager.h"
#include "game/race/PlayersParentScript.h"
#include "game/race/Prefs.h"
#include "game/race/StoredKeys.h"
#include "game/settings/HapticManager.h"
#include "game/track/ColorScheme.h"
#include "game/track/PathRendererScript.h"
#include "game/track/TrackParentScript.h"

namespace keys = StoredKeys;

namespace {

// A crawl speed is already a displacement per frame, so it is capped per
// frame rather than scaled by the frame time.
constexpr float kMaxCrawlStep = 0.3f;
// The hold hint shows only near the start.
constexpr float kHoldHintDistance = 20.0f;
// A join whose height differs by more than this is a ledge, not a seam.
constexpr float kMaxJoinStep = 0.5f;
// Added to the hips' local depth to get the reading the crawl compares.
constexpr float kHipsDepthBias = 0.9f;
// Below this movement the runner does not turn to face where it went.
constexpr float kMinTurnMove = 0.1f;
// A vacuum tube catches the runner only when its mouth is this close to the
// runner's side.
constexpr float kVacuumCatchSide = 1.5f;

void TraceTouch(int runner, bool down) {
  eng::trace("touch", {{"runner", runner}, {"down", down}});
}

}  // namespace

// ---- Touch ---------------------------------------------------------------

void PersScript::TouchDown() {
  if (jumpGameplay) {
    if (finishedB || injuredB) return;
    if (!mouseHolded) {
      AnimPlay("Idle");
      AnimTrigger("Run");
      AnimBool("RunB", true);
      AnimBool("SuperIdle", false);
      AnimBool("idle", false);
      superIdleB = false;
      mouseHolded = true;
      mayJump = true;
      TraceTouch(persScriptIndex, true);
    } else if (mayJump) {
      AnimTrigger("JumpT");
      mayJump = false;
      mayFallInJump = false;
      TraceTouch(persScriptIndex, true);
    }
    return;
  }

  if (finishedB || mouseHolded) return;
  mouseHolded = true;
  if (superIdleB) AnimPlay("Idle");
  nextLineDistance = overallDistance + hapticLineDistance;
  AnimTrigger("Run");
  AnimBool("RunB", true);
  AnimBool("SuperIdle", false);
  AnimBool("idle", false);
  superIdleB = false;
  if (!injuredB)
    SwitchNearMissOn();
  else if (!crowlB && monkeyBarsB)
    readMonkeyBarMoveB = true;
  unstretchRatio = 0.0f;
  TraceTouch(persScriptIndex, true);
}

void PersScript::TouchUp() {
  // In jump gameplay a runner stays held once started.
  if (jumpGameplay || !mouseHolded || finishedB) return;
  mouseHolded = false;
  RandomIdle();
  // A runner hanging injured from a rope keeps its rope animation.
  if (!ropedInjuryB) {
    AnimTrigger("Idle");
    AnimBool("RunB", false);
    AnimBool("idle", true);
  }
  stopBendRatio = 0.0f;
  lastBandRatio = bendRatio;
  timerToSuperIdle = timeToSuperIdle;
  superIdleB = false;
  AnimBool("SuperIdle", false);
  readMonkeyBarMoveB = false;
  if (eng::Object* hips = dizzyBoneZToRead)
    thisDizzyBoneZ = lastDizzyBoneZ = hips->local_position().z + kHipsDepthBias;
  TraceTouch(persScriptIndex, false);
}

eng::RoutineHandle PersScript::TouchDownDelayed(float delay) {
  return start_routine(TouchRoutine(delay, true));
}

eng::RoutineHandle PersScript::TouchUpDelayed(float delay) {
  return start_routine(TouchRoutine(delay, false));
}

eng::Routine PersScript::TouchRoutine(float delay, bool down) {
  // Real time: the run-or-wait prompt presses the runner while the game is
  // slowed down.
  co_await eng::wait_real_seconds(delay);
  if (down)
    TouchDown();
  else
    TouchUp();
}

void PersScript::PlayerInput() {
  GameManager* race = GameManager::gameManager;
  if (!race || !race->gameStarted) return;
  const eng::Input& input = world().input();
  if (input.pointer_pressed() || input.key_down(eng::Key::Space)) {
    if (eng::Object* hint = holdTutorialGO) hint->set_active(false);
    TouchDown();
  }
  if (mayShowHoldTutorial && !mouseHolded && overallDistance < kHoldHintDistance)
    if (eng::Object* hint = holdTutorialGO) hint->set_active(true);
  if (input.pointer_released() || input.key_up(eng::Key::Space)) TouchUp();
}

// ---- The per-frame movement ----------------------------------------------

void PersScript::Movements() {
  if (runOnFinishStairsB) {
    FinishStairsRun();
    return;
  }
  const float dt = world().time().delta_time();

  UpdateScreamFace();
  trueRun = true;

  // Past the line the runner keeps running by itself.
  if (finishedB) mouseHolded = true;
  if (mouseHolded) {
    speedRatio = eng::clamp01(speedRatio + accelerationSpeed * dt);
    bendRatio = eng::lerp(bendRatio, speedRatio, bendLerp * dt);
    ObstacleBendChange();
    MoveToNextObstacle();
  } else {
    speedRatio = eng::clamp01(speedRatio - decelerationSpeed * dt);
    stopBendRatio = eng::clamp01(stopBendRatio + stopBendSpeed * dt);
    bendRatio = stopBendCurve.evaluate(stopBendRatio) * lastBandRatio;
    SuperIdleCountdown(dt);
  }

  if (onGyroboard)
    for (const eng::Ref<eng::Object>& wheel : wheelsTrs)
      if (eng::Object* w = wheel)
        w->rotate(eng::world_right, bendRatio * wheelRotSpeed * dt, eng::Space::Self);

  const float c = speedCurve.evaluate(speedRatio);
  if (slideB) {
    if (crowlB) SlideBugFix();
  } else if (landB) {
  } else if (mouseHolded) {
    thisSpeed = std::max(0.0f, eng::lerp(thisMinSpeed, targetSpeed * targetSpeedMultiplier, c));
    if (thisSpeed > 0.0f) thisMinSpeed = minSpeed;
  } else {
    // Slowing down ignores the upgrade factor.
    thisSpeed = eng::lerp(0.0f, targetSpeed, c);
  }

  if (injuredB && !monkeyBarsB)
    InjuredSpeeds();
  else if (slideB || glideB)
    ChangeToRegionSpeed();
  else if (landB)
    thisSpeed = landSpeed;
  else if (trapFallB || fallForwardB || monkeyBarsB)
    TraversalSpeeds();

  if (rollB || pushedB || mixerB || spinnerGrinderB || bruskGrinderB || HasPlannedCuts() ||
      stretchB || rakedB || squeezedB || vacuumB || unvacuumB || reviveB)
    trueRun = false;
  if (jumpOverB && !trappedB) {
    trueRun = true;
    ChangeToRegionSpeed();
  } else if (fallForwardB) {
    trueRun = true;
  }

  HoldAtClosedObstacle();
  closeBendMultiplier =
      eng::clamp01(closeBendMultiplier + (trueRun ? closeBendSpeed : -closeBendSpeed) * dt);
  if (platformsB) RideMovingPlatforms();
  if (narrowRunB) NarrowRun();

  if (finishedB) trueRun = true;
  if (trueRun) {
    float distanceFactor = 1.0f;
    float animationFactor = 1.0f;
    float bendFactor = 1.0f;
    if (nearMissBustB)
      NearMissBust(distanceFactor, animationFactor, bendFactor);
    else
      thisCameraPosLerp = defaultCameraPosLerp;
    thisNearMissBendMult = bendFactor;

    AnimFloat("RunSpeed", animationFactor * speedRatio * animationRunSpeed * targetSpeedMultiplier);

    if (followSpline) {
      const float step = (!crowlB || jumpOverB) ? distanceFactor * thisSpeed * dt
                                                : eng::clamp(thisSpeed, 0.0f, kMaxCrawlStep);
      thisDistance += step;
      overallDistance += step;
      if (isPlayer && !hapticByStep && overallDistance > nextLineDistance) StepHaptic();
      PlaceRunner();
    } else if (eng::Object* root = Root()) {
      root->translate(root->forward() * (thisSpeed * distanceFactor * dt), eng::Space::World);
    }

    ReportPosition();
    if (leaveFootprints && overallDistance > footPrintEnd) StopFootprints();
  }

  if (fallForwardB) FallForwardLanding();
  if (swimB) SwimRipples();
  FinishChecks();
  ScreamAndCutZones();
  // A runner that has no segment yet (trackLength 0) must not count segments
  // it is not on.
  if (trackLength > 0.0f && thisDistance >= trackLength) NextTrack();
  StartOffsets();
  if (TrackActions()) return;
  RotateRoot(dt);
}

void PersScript::SuperIdleCountdown(float dt) {
  if (timerToSuperIdle > 0.0f) timerToSuperIdle -= dt;
  if (timerToSuperIdle > 0.0f || ropedB || swimB || injuredB || vacuumBendB || monkeyBarsB) return;
  RandomIdle();
  superIdleB = true;
  AnimBool("SuperIdle", true);
}

void PersScript::SlideBugFix() {
  // A runner that slides in while crawling gets up at once: the slide
  // animation has no crawling variant.
  AnimResetTrigger("HitFromBehind");
  Regenerate();
  AnimBool("CrowlB", false);
  crowlB = false;
  targetSpeed = maxSpeed;
  EndCuttedTrail();
}

void PersScript::SendBendRatio() {
  AnimFloat("BendRatio",
            bendRatio * thisBendMultiplier * closeBendMultiplier * thisNearMissBendMult);
}

void PersScript::SetBendRatio(float newBendRatio, bool) {
  bendRatio = newBendRatio;
  AnimFloat("BendRatio", closeBendMultiplier * thisBendMultiplier * newBendRatio);
}

void PersScript::Landed() {
  SetBendRatio(0.0f);
  landB = false;
}

void PersScript::SetRegionSpeeds(CameraSetter& holder) {
  if (holder.regionMaxSpeed == 0.0f) {
    // No limit in this region: the runner keeps going at its own top speed.
    // (Keeping the previous region's ramp would leave a runner that meets
    // its first such region standing still, since no ramp was ever set.)
    thisRegionAccTimer = 0.0f;
    thisRegionAccTime = 0.5f;
    thisRegionAccCurve = eng::Curve::linear(0.0f, 0.0f, 1.0f, 1.0f);
    thisRegionMinSpeed = thisSpeed;
    thisRegionMaxSpeed = maxSpeed * targetSpeedMultiplier;
    return;
  }
  thisRegionAccTimer = 0.0f;
  thisRegionAccTime = holder.regionAccTime;
  thisRegionAccCurve = holder.regionAccCurve;
  thisRegionMinSpeed = thisSpeed;
  thisRegionMaxSpeed = holder.regionMaxSpeed;
}

void PersScript::ChangeToRegionSpeed() {
  thisRegionAccTimer += world().time().delta_time();
  // A ramp of no length is at its end at once.
  const float t =
      thisRegionAccTime > 0.0f ? eng::clamp01(thisRegionAccTimer / thisRegionAccTime) : 1.0f;
  thisSpeed = eng::lerp(thisRegionMinSpeed, thisRegionMaxSpeed, thisRegionAccCurve.evaluate(t));
}

// ---- Segments and placement ------------------------------------------------

eng::Object* PersScript::Root() const {
  if (eng::SplineFollower* follower = splineFollower) return follower->object();
  eng::Object* o = object();
  return o && o->parent() ? o->parent() : o;
}

void PersScript::PlaceRunner() {
  if (eng::SplineFollower* follower = splineFollower) follower->set_distance(thisDistance);
}

void PersScript::TakeSegment(int index) {
  TrackParentScript* track = trackParentScript;
  eng::Spline* spline = track->splineComputers[static_cast<size_t>(index)];
  thisTrackPart = spline ? spline->object() : nullptr;
  if (eng::SplineFollower* follower = splineFollower) follower->spline = spline;
  const size_t i = static_cast<size_t>(index);
  trackLength = i < track->lengths.size() ? track->lengths[i] : (spline ? spline->length() : 0.0f);
}

void PersScript::NextTrack() {
  thisTrackIndex += 1;
  thisDistance -= trackLength;
  TrackParentScript* track = trackParentScript;
  const int count = track ? static_cast<int>(track->splineComputers.size()) : 0;
  // Past the last segment the runner keeps the old spline.
  if (thisTrackIndex >= count) return;

  // Where the old segment left the root, to compare with where the new one
  // takes it.
  eng::Object* root = Root();
  const eng::vec3 before = root ? root->position() : eng::vec3(0.0f);
  TakeSegment(thisTrackIndex);
  PlaceRunner();
  // Entering the last segment is never a fall: the finish sits there.
  if (!root || thisTrackIndex == count - 1) return;
  const eng::vec3 after = root->position();
  if (std::abs(after.y - before.y) > kMaxJoinStep) {
    FallForward();
    root->set_position(after + eng::vec3(before.x - after.x, before.y - after.y, 0.0f));
  }
}

void PersScript::SetNewTrack(eng::Spline* segmentSpline) {
  TrackParentScript* track = trackParentScript;
  int index = -1;
  if (track)
    for (size_t i = 0; i < track->splineComputers.size(); ++i)
      if (track->splineComputers[i].get() == segmentSpline) index = static_cast<int>(i);
  thisTrackIndex = index;
  thisDistance -= trackLength;
  if (index >= 0) TakeSegment(index);
}

void PersScript::SetNewSpline(eng::Spline* spline) {
  if (eng::SplineFollower* follower = splineFollower) follower->spline = spline;
  TrackParentScript* track = trackParentScript;
  int index = -1;
  if (track)
    for (size_t i = 0; i < track->splineComputers.size(); ++i)
      if (track->splineComputers[i].get() == spline) index = static_cast<int>(i);
  thisTrackIndex = eng::clamp(index, 0, 100);
  if (spline && !spline->built()) spline->rebuild();
  trackLength = spline ? spline->length() : 0.0f;
}

void PersScript::ChangeDistanceImmediately(float distanceDelta, bool forceInjured) {
  if (injuredB && !forceInjured) return;
  thisDistance -= distanceDelta;
  overallDistance -= distanceDelta;
  PlaceRunner();
}

void PersScript::SetNewOverallDistanceImmediately(float newOverallDistance) {
  thisDistance -= overallDistance - newOverallDistance;
  overallDistance = newOverallDistance;
  PlaceRunner();
}

void PersScript::SetNewThisDistanceImmediately(float newThisDistance) {
  overallDistance -= thisDistance - newThisDistance;
  thisDistance = newThisDistance;
  PlaceRunner();
}

void PersScript::StartOffsets() {
  TrackParentScript* track = trackParentScript;
  if (!track) return;
  const std::vector<float>& starts = track->startOffsetDistances;
  if (starts.size() <= 1) return;
  if (useOffset) {
    const float t = eng::inverse_lerp(startOffsetDistance, endOffsetDistance, overallDistance);
    object()->set_local_position(eng::lerp(startPosOffset, endPosOffset, offsetCurve.evaluate(t)));
    if (t >= 1.0f) useOffset = false;
    return;
  }
  const size_t i = static_cast<size_t>(thisOffsetIndex);
  if (thisOffsetIndex < 0 || i >= starts.size() || overallDistance < starts[i]) return;
  if (i >= track->endPosOffsets.size() || i >= track->endOffsetDistances.size()) return;
  startOffsetDistance = starts[i];
  startPosOffset = object()->local_position();
  endPosOffset = track->endPosOffsets[i];
  endOffsetDistance = track->endOffsetDistances[i];
  useOffset = true;
  thisOffsetIndex += 1;
}

void PersScript::RotateRoot(float dt) {
  eng::Object* root = Root();
  if (!root) return;
  if (rotateFromPreviousPos && !injuredB) {
    const eng::vec3 position = object()->position();
    const eng::vec3 moved = position - previousPos;
    if (eng::magnitude(moved) > kMinTurnMove) {
      root->set_rotation(eng::look_rotation(eng::flatten(moved)));
      previousPos = position;
    }
  }
  if (lerpRotation) {
    eng::SplineFollower* follower = splineFollower;
    const eng::quat target = follower ? follower->result().rotation() : root->rotation();
    previousRot = eng::slerp(previousRot, target, rotLerp * dt);
    root->set_rotation(previousRot);
  }
}

// The path line takes the runner's distance from here too once it exists.
void PersScript::ReportPosition() {
  if (PlayersParentScript* roster = playersParentScript) roster->UpdateProgressBar(this);
  // The scene's path lines, when it has them: the line of this runner's slot ends at it.
  if (!pathRendererScript && !pathLinesLooked_) {
    pathLinesLooked_ = true;
    if (PathRendererScript* lines = world().find_first<PathRendererScript>())
      pathRendererScript = lines->object();
  }
  if (eng::Object* o = pathRendererScript.get())
    if (PathRendererScript* lines = o->get<PathRendererScript>())
      if (eng::Object* root = Root())
        lines->UpdateLine(siblingIndex, overallDistance, root->position());
}

// ---- Track actions ---------------------------------------------------------

bool PersScript::TrackActions() {
  TrackParentScript* track = trackParentScript;
  if (!track) return false;
  const size_t i = static_cast<size_t>(actionIndex);
  // At most one action a frame: actions at the same distance fire on
  // consecutive frames.
  if (actionIndex < 0 || i >= track->actionsDistances.size() || i >= track->actionsHolders.size() ||
      overallDistance < track->actionsDistances[i])
    return false;
  CameraSetter* setter = track->actionsHolders[i];
  actionHolder = setter;
  if (!setter) {
    actionIndex += 1;
    return false;
  }
  if (isPlayer && setter->changeSetting)
    ChangeColorScheme(setter->targetSettingIndex, setter->changeTime);
  if (DispatchAction(*setter)) return true;
  // An action with an end distance is tried again every frame until the
  // runner has left its stretch.
  if (setter->endDistanceOffset == 0.0f || overallDistance > setter->endDistance) {
    actionHolder = nullptr;
    actionIndex += 1;
  }
  return false;
}

bool PersScript::DispatchAction(CameraSetter& setter) {
  const std::string& action = setter.action;
  if (action == "Slide") {
    AnimTrigger("SlideT");
    SetRegionSpeeds(setter);
    SlideBugFix();
    slideB = true;
  } else if (action == "Land") {
    AnimTrigger("LandT");
    SlideBugFix();
    slideB = false;
    landB = true;
  } else if (action == "Swim") {
    StartSwim();
  } else if (action == "Unswim") {
    if (swimB) LeaveWater();
  } else if (action == "StartRope") {
    StartRope();
  } else if (action == "EndRope") {
    EndRope();
  } else if (action == "WaterSplash") {
    PlayWaterSplash(setter);
  } else if (action == "StartGlider") {
    StartGlider(setter);
  } else if (action == "FinishGlider") {
    FinishGlider();
  } else if (action == "SpinnerGrinder") {
    if (overallDistance < setter.endDistance) {
      // Jumping over the grinder: the rest of this frame's movement waits.
      if (inJump) return true;
      SpinnerGrinder(setter);
    }
  } else if (action == "BruskGrinder") {
    BruskGrinder(setter);
  } else if (action == "StartStretch") {
    StartStretch();
  } else if (action == "TrapFall") {
    if (setter.actionIsActive && !trapFallB && !swimB && (!inJump || mayFallInJump)) {
      eng::Object* target = setter.actionTargetTr;
      StartTrapFall(target ? target->position().y : 0.0f);
    }
  } else if (action == "Untrap") {
    if (trappedB) Untrap();
  } else if (action == "JumpOver") {
    AnimTrigger("Jump Over");
    SetRegionSpeeds(setter);
    StopNearMiss();
    jumpOverB = true;
  } else if (action == "FallForward") {
    FallForward();
  } else if (action == "StartPlatforms") {
    StartPlatforms(setter);
  } else if (action == "EndPlatforms") {
    EndPlatforms();
  } else if (action == "StartMonkeyBars") {
    StartMonkeyBars();
  } else if (action == "EndMonkeyBars") {
    EndMonkeyBars();
  } else if (action == "Vise") {
    if (setter.actionIsActive) StartSqueeze();
  } else if (action == "Start Narrow Run") {
    StartNarrowRun(setter);
  } else if (action == "Vacuum") {
    eng::Object* target = setter.actionTargetTr;
    // Signed: a tube on the runner's far right does not reach it.
    if (setter.actionIsActive && target &&
        object()->inverse_transform_point(target->position()).x < kVacuumCatchSide)
      StartVacuum(setter);
  } else if (action == "Restart Obstacle") {
    if (isPlayer) RestartObstacle(setter);
  } else if (action == "Block Jump") {
    mayJump = false;
  } else if (action == "Unblock Jump") {
    mayJump = true;
  } else if (action == "Change Camera Near Clipping Plane") {
    if (isPlayer)
      if (eng::Camera* camera = eng::main_camera(world())) camera->near_clip = setter.actionFloat;
  }
  return false;
}

// A zone without a change time switches the water and fog plane at once.
void PersScript::ChangeColorScheme(int targetSettingIndex, float changeTime) {
  ColorScheme* scheme = settingManager ? settingManager.get() : ColorScheme::instance.get();
  // Before the race set-up has started the scheme, the scene's own one still takes the change.
  if (!scheme) scheme = world().find_first<ColorScheme>();
  if (!scheme) return;
  if (changeTime != 0.0f)
    scheme->StartSettingChange(targetSettingIndex, changeTime);
  else
    scheme->ChangeSettingImmediatly(targetSettingIndex);
}

// ---- Camera and haptics ------------------------------------------------------

void PersScript::LeadCamera() {
  const float rate = thisCameraPosLerp * targetSpeedMultiplier;
  if (!moveCamera) {
    MoveRaceCamera(lastPersPos, rate);
    return;
  }
  eng::Object* hips = spineBones.size() > 4 ? spineBones[0].get() : nullptr;
  eng::Object* head = spineBones.size() > 4 ? spineBones[4].get() : nullptr;
  // A pushed body tumbles away from its root: follow the body itself, faster.
  if (pushedB && hips && head)
    MoveRaceCamera((hips->position() + head->position()) * 0.5f, rate * 2.0f);
  else
    MoveRaceCamera(object()->position(), rate);
  if (!slideB && !swimB && !lockPersRotation)
    if (eng::Object* root = Root()) TurnRaceCamera(eng::flatten(root->forward()));
}

// The race camera's follow and turn. The roster may hand the runner its
// camera; otherwise the scene's race camera leads.
void PersScript::MoveRaceCamera(const eng::vec3& target, float rate) {
  if (CameraScript* camera = cameraScript ? cameraScript.get() : CameraScript::cameraScript.get())
    camera->SetPosition(target, rate);
}
void PersScript::TurnRaceCamera(const eng::vec3& forward) {
  if (CameraScript* camera = cameraScript ? cameraScript.get() : CameraScript::cameraScript.get())
    camera->SetForward(eng::look_rotation(forward));
}

void PersScript::StepHaptic() {
  const eng::Store& store = Prefs();
  HapticManager::HapticImpact(static_cast<float>(keys::GetHapticLineIntensity(store)) / 100.0f,
                              keys::GetHapticLineSharpness(store));
  nextLineDistance = overallDistance + hapticLineDistance;
}
