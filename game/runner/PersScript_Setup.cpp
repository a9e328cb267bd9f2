// The runner's set-up, from creation to the start of the race, and the order
// of its work in every frame, physics step and late step. The roster calls
// ForcedAwake once it has named, coloured and placed the runner; the race
// controller calls StartGame, which enables the per-frame work; the first
// activation (just before the first frame) puts the runner on the track. The
// upgrades hand their values in through SetNewSpeed and SetNewReviveTime.
#include "game/runner/PersScript.h"

#include <cstdint>
#include <string>

#include "engine/anim/animator.h"
#include "engine/core/clock.h"
#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/core/named_event.h"
#include "engine/core/object.h"
#include "engine/core/random.h"
#include "engine/core/world.h"
#include "engine/data/fields.h"
#include "engine/mesh/material.h"
#include "engine/mesh/mesh_renderer.h"
#include "engine/spline/spline_follower.h"
#include "game/camera/CameraSetter.h"
#include "game/camera/CameraSetterManager.h"
#include "game/cutting/CutterTarget.h"
#include "game/cutting/CutterTrigger.h"
#include "game/cutting/MaskCutterController.h"
#include "game/devtools/InputSimulation.h"
#include "game/meta/UpgradeManager.h"
#include "game/obstacles/ObstacleScript.h"
// The bot's lane role is read by name (EBotType's names live with the records).
#include "game/obstacles/ObstacleTypes.h"
#include "game/race/GameManager.h"
#include "game/race/PlayersParentScript.h"
#include "game/race/Prefs.h"
#include "game/race/StoredKeys.h"
#include "game/runner/NearMissScript.h"
#include "game/runner/ObstacleDetector.h"
#include "game/settings/GameSounds.h"
#include "game/track/TrackParentScript.h"

namespace keys = StoredKeys;

namespace {

// A bot's revive time; the player's comes from the upgrades.
constexpr float kBotRegenerationTime = 3.0f;
// The run clip covers 12 track units in 2.5 clip seconds.
constexpr float kRunClipUnits = 12.0f;
// Twelve units in 2.5 seconds is 4.8 units a second at normal playback. ForcedAwake scales the run
// animation from that pace, so a clip with another stride needs both numbers changed together.
constexpr float kRunClipSeconds = 2.5f;
constexpr float kBendMultiplier = 0.7f;
// Replaces the value above when jumpGameplay is set, so a runner in a jumping level bends less
// than half as much.
constexpr float kJumpBendMultiplier = 0.3f;
// Bots in the side slots run this much off the world speed, up or down.
constexpr float kMinBotSpread = 0.05f;
constexpr float kMaxBotSpread = 0.1f;
// The slow-level rule takes this much off the world speed.
constexpr float kMinBotSlowdown = 0.05f;
constexpr float kMaxBotSlowdown = 0.1f;
constexpr float kHealEffectAhead = 2.0f;
constexpr float kCameraFollowInSeconds = 1.0f;
// Upper limit of the bone walk in SetAllBones. The lookups there go up to spine index 4, so a
// smaller count would leave the head slot null.
constexpr int kSpineBoneCount = 5;
constexpr const char* kRootBone = "metarig.067";
constexpr const char* kArmsBone = "spine.004";

// Until effects have a particle component of their own, playing one restarts
// its object.
void PlayEffect(eng::Object* effect) {
  if (!effect) return;
  // Switching off first makes the second call a real change even when the effect is still active
  // from an earlier play.
  effect->set_active(false);
  effect->set_active(true);
}

eng::Object* FirstChild(eng::Object* o) { return o ? o->child(0) : nullptr; }

// A bone or slot by name anywhere under `under`.
eng::Object* FindUnder(eng::Object* under, const char* name) {
  return under ? under->find_deep(name) : nullptr;
}

}  // namespace

PersScript::PersScript() {
  // A runner stands in its idle pose until StartGame enables it.
  set_enabled(false);
  // The parameter names count from 1 while the array counts from 0, so idles[0] holds the id of
  // "idle1". Looking the ids up here lets RandomIdle fire a trigger without building a string.
  for (size_t i = 0; i < idles.size(); ++i)
    idles[i] = eng::Animator::parameter_id("idle" + std::to_string(i + 1));

  // Defaults for the template's tuning, so a runner built in code runs as the
  // game's does. A brisk start: most of the speed comes in the first half of
  // the ratio.
  speedCurve = eng::Curve({{0.0f, 0.0f, 0.0f, 1.6f}, {1.0f, 1.0f, 0.4f, 0.0f}});
  minSpeed = 2.0f;
  bendLerp = 6.0f;
  // On release the lean rocks slightly back before it settles.
  stopBendSpeed = 4.0f;
  stopBendCurve =
      eng::Curve({{0.0f, 1.0f, 0.0f, 0.0f}, {0.45f, -0.2f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f, 0.0f}});
  closeBendSpeed = 3.0f;
  timeToSuperIdle = 6.0f;
  landSpeed = 8.0f;
  offsetCurve = eng::Curve::ease_in_out(0.0f, 0.0f, 1.0f, 1.0f);
  rotLerp = 10.0f;
  defaultCameraPosLerp = 6.0f;
  nearMissCameraPosLerp = 10.0f;
  // The working value starts from the ordinary one, so this line has to follow the assignment of
  // defaultCameraPosLerp.
  thisCameraPosLerp = defaultCameraPosLerp;
}

// Hands the listed members to the visitor under string names. The strings are separate from the
// C++ names, so renaming a member here does not change the name the visitor sees, while editing a
// string does. A member that is missing from the list is not passed on by this method.
void PersScript::fields(eng::FieldVisitor& v) {
  v.field("isPlayer", isPlayer);
  v.field("isLeadingCamera", isLeadingCamera);
  v.field("PlayAsBot", PlayAsBot);
  v.field("fakePers", fakePers);
  v.field("persName", persName);
  v.field("siblingIndex", siblingIndex);
  v.field("jumpGameplay", jumpGameplay);
  v.field("onGyroboard", onGyroboard);

  v.field("splineFollower", splineFollower);
  v.field("animator", animator);
  v.field("nearMiss_Box", nearMiss_Box);
  v.field("Detector", Detector);
  v.field("holdTutorialGO", holdTutorialGO);
  v.field("mayShowHoldTutorial", mayShowHoldTutorial);
  v.field("pathRendererScript", pathRendererScript);
  v.field("trophyHolder", trophyHolder);
  v.field("rotationLocker", rotationLocker);
  v.field("cuttedTrailScript", cuttedTrailScript);
  v.field("maskCutter", maskCutter);
  v.field("cutterTarget", cutterTarget);
  v.field("MaskObjectPrefab", MaskObjectPrefab);
  v.field("persSkinScript", persSkinScript);
  v.field("spheredGFXManager", spheredGFXManager);
  v.field("ragdollParentGO", ragdollParentGO);

  v.field("speedCurve", speedCurve);
  v.field("minSpeed", minSpeed);
  v.field("landSpeed", landSpeed);
  v.field("halfSpeed", halfSpeed);
  v.field("bendLerp", bendLerp);
  v.field("stopBendSpeed", stopBendSpeed);
  v.field("stopBendCurve", stopBendCurve);
  v.field("closeBendSpeed", closeBendSpeed);
  v.field("timeToSuperIdle", timeToSuperIdle);
  v.field("followSpline", followSpline);
  v.field("finishStairsSpeed", finishStairsSpeed);
  v.field("followerOffset", followerOffset);
  v.field("offsetCurve", offsetCurve);
  v.field("lerpRotation", lerpRotation);
  v.field("rotLerp", rotLerp);
  v.field("rotateFromPreviousPos", rotateFromPreviousPos);
  v.field("defaultCameraPosLerp", defaultCameraPosLerp);
  v.field("nearMissCameraPosLerp", nearMissCameraPosLerp);
  v.field("individualGravity", individualGravity);
  v.field("wheelsTrs", wheelsTrs);
  v.field("wheelRotSpeed", wheelRotSpeed);
  v.field("vacuumBendB", vacuumBendB);

  v.field("unbendBoxPos", unbendBoxPos);
  v.field("bendBoxPos", bendBoxPos);
  v.field("unbendBoxSize", unbendBoxSize);
  v.field("bendBoxSize", bendBoxSize);
  v.field("unbendNearMissLerp", unbendNearMissLerp);
  v.field("nearMissBustTime", nearMissBustTime);
  v.field("nearMissBustCurve", nearMissBustCurve);
  v.field("nearMissBustMaxSpeedMult", nearMissBustMaxSpeedMult);
  v.field("nearMissBustAnimationSpeedMult", nearMissBustAnimationSpeedMult);
  v.field("maxNearMissBendMult", maxNearMissBendMult);

  v.field("BotLevel", BotLevel);
  v.field("BotSettings", BotSettings);
  v.field("botType", botType);
  v.field("ObstacleSkipCount", ObstacleSkipCount);
  v.field("MistakeOnKey", MistakeOnKey);
  v.field("RetryCountUntilPerfect", RetryCountUntilPerfect);
  v.field("RunTimeErrorProbability", RunTimeErrorProbability);
  v.field("RunTimeErrorMax", RunTimeErrorMax);
  v.field("SafePositionErrorProbability", SafePositionErrorProbability);
  v.field("SafePositionErrorMin", SafePositionErrorMin);
  v.field("SafePositionErrorMax", SafePositionErrorMax);
  v.field("EnableRandomStop", EnableRandomStop);
  v.field("AllowStopInsideObstacle", AllowStopInsideObstacle);
  v.field("RandomStopCheckTime", RandomStopCheckTime);
  v.field("RandomStopProbability", RandomStopProbability);
  v.field("RandomStopTimeMin", RandomStopTimeMin);
  v.field("RandomStopTimeMax", RandomStopTimeMax);
  v.field("FailedObstaclesCount", FailedObstaclesCount);
  v.field("UseVariableDifficulty", UseVariableDifficulty);
  v.field("ObstacleSkipCountOrdered", ObstacleSkipCountOrdered);
  v.field("regenerationStartDelay", regenerationStartDelay);

  v.field("spineBones", spineBones);
  // If this arrives already filled, ForcedAwake keeps it and does not measure again, so a copy
  // made in mid-pose still has the distances of the rest pose.
  v.field("interSpineBonesDists", interSpineBonesDists);
  v.field("persSize", persSize);
  v.field("enableJiggle", enableJiggle);
  v.field("maxSpineJiggleAngle", maxSpineJiggleAngle);
  v.field("maxHandJiggleAngle", maxHandJiggleAngle);
  v.field("spineJiggleValue", spineJiggleValue);
  v.field("handJiggleValue", handJiggleValue);
  v.field("jiggleChangeSpeed", jiggleChangeSpeed);
  v.field("canJiggleSpine", canJiggleSpine);
  v.field("canJiggleHand", canJiggleHand);
  v.field("maxStretch", maxStretch);
  // StartGame replaces this with the object called "PlayerIndication" when it finds one under the
  // root, and otherwise keeps the value given here.
  v.field("playerIndication", playerIndication);
  v.field("switchIndicationOffOnPlay", switchIndicationOffOnPlay);
  v.field("indicationFollowHead", indicationFollowHead);
  v.field("minIndicationYOffset", minIndicationYOffset);
  v.field("maxIndicationYOffset", maxIndicationYOffset);

  v.field("mainColor", mainColor);
  v.field("maskColor", maskColor);
  v.field("trailColor", trailColor);
  v.field("splashColor", splashColor);
  v.field("footprintsColor", footprintsColor);
  v.field("maskShader", maskShader);
  v.field("normalShader", normalShader);
  // For a runner that is not a clone, ForcedAwake may replace this with the first active renderer
  // beside it.
  v.field("fill_SMR", fill_SMR);
  v.field("left_Hand_SMR", left_Hand_SMR);
  v.field("right_Hand_SMR", right_Hand_SMR);
  v.field("left_Leg_SMR", left_Leg_SMR);
  v.field("right_Leg_SMR", right_Leg_SMR);
  v.field("headAccessory", headAccessory);
  // SetAllBones looks these six accessory slots up again by name, so the values given here last
  // only on a runner with fakePers set, where that method returns at once.
  v.field("waistAccessory", waistAccessory);
  v.field("spineAccessory", spineAccessory);
  v.field("chestAccessory", chestAccessory);
  v.field("rightHandAccessory", rightHandAccessory);
  v.field("leftHandAccessory", leftHandAccessory);
  v.field("shoes", shoes);
  v.field("hasShoeses", hasShoeses);
  v.field("shadowsOn", shadowsOn);

  v.field("slicesPS", slicesPS);
  v.field("bladeSplashPS", bladeSplashPS);
  v.field("landPS", landPS);
  v.field("waterSplashPS", waterSplashPS);
  v.field("ripplePS", ripplePS);
  v.field("grinderPS_1", grinderPS_1);
  v.field("grinderPS_2", grinderPS_2);
  v.field("needledPS", needledPS);
  v.field("hummeredPS", hummeredPS);
  v.field("reviveUpgradePS", reviveUpgradePS);
  v.field("speedUpgradePS", speedUpgradePS);
  v.field("rollPivotEffect", rollPivotEffect);
  v.field("leftLegFire", leftLegFire);
  v.field("rightLegFire", rightLegFire);
  v.field("stunnedStars", stunnedStars);
  v.field("alwaysLeaveFootprints", alwaysLeaveFootprints);
  v.field("footPrintDistance", footPrintDistance);
  v.field("hitAS", hitAS);
  v.field("gemAS", gemAS);
  v.field("pillowJumpAS", pillowJumpAS);
  v.field("waterSplashAS", waterSplashAS);
  v.field("vacuumAS", vacuumAS);
  v.field("squashAS", squashAS);
  v.field("squeezeStart", squeezeStart);
  v.field("squeezeEnd", squeezeEnd);
  v.field("sliceASs", sliceASs);
  v.field("multFootstepsASs", multFootstepsASs);

  // Injuries: speeds, hops, the hammer's squash, needles, the ragdoll and the
  // marks they leave.
  v.field("hitTime", hitTime);
  v.field("hitCurve", hitCurve);
  v.field("dizzyBaseSpeed", dizzyBaseSpeed);
  v.field("dizzyAnimationK", dizzyAnimationK);
  v.field("dizzySwimSpeed", dizzySwimSpeed);
  v.field("halfAnimationK", halfAnimationK);
  v.field("jumpCurve", jumpCurve);
  v.field("crowlJumpHeight", crowlJumpHeight);
  v.field("crowlJumpTime", crowlJumpTime);
  v.field("uncrowlJumpHeight", uncrowlJumpHeight);
  v.field("uncrowlJumpTime", uncrowlJumpTime);
  v.field("hummeredBodyScales", hummeredBodyScales);
  v.field("legsHummeredScale", legsHummeredScale);
  v.field("needledAddBendAngles", needledAddBendAngles);
  v.field("timeToEmpty", timeToEmpty);
  v.field("parentArrow", parentArrow);
  v.field("standUpPivotBone", standUpPivotBone);
  v.field("dripHolder", dripHolder);
  v.field("dripPS", dripPS);
  v.field("hammerMarkPrefab", hammerMarkPrefab);
  v.field("splashSpritePrefab", splashSpritePrefab);
  v.field("projectorPrefab", projectorPrefab);
  v.field("ragdollBlender", ragdollBlender);
  v.field("bonesToHit", bonesToHit);

  // Run-time state a cut runner's copy carries on with (the cutting system
  // continues with a copy of the runner): what hurts it, its counts and the
  // effects stuck in it. Routines do not carry over; the copy's own injury
  // call starts its revive wait.
  v.field("injuredB", injuredB);
  v.field("crowlB", crowlB);
  v.field("dizzyB", dizzyB);
  v.field("halfB", halfB);
  v.field("hitB", hitB);
  v.field("hummeredB", hummeredB);
  v.field("needledB", needledB);
  v.field("rollB", rollB);
  v.field("mixerB", mixerB);
  v.field("ropedInjuryB", ropedInjuryB);
  v.field("JustCutted", JustCutted);
  v.field("regenerationB", regenerationB);
  v.field("injuredTimer", injuredTimer);
  v.field("hitMaxSpeed", hitMaxSpeed);
  v.field("slicesCount", slicesCount);
  v.field("kicksCount", kicksCount);
  v.field("needledPSs", needledPSs);
  v.field("workingNeedledPSs", workingNeedledPSs);
  v.field("needledPSRotations", needledPSRotations);
  v.field("thisNeedledPSIndex", thisNeedledPSIndex);
  v.field("needleEffectsPrepared", needleEffectsPrepared);
  v.field("parentedArrows", parentedArrows);
  v.field("alreadyCuttedBy", alreadyCuttedBy);
  v.field("canBeCuttedBy", canBeCuttedBy);
  v.field("grinderCutter", grinderCutter);
  v.field("leaveFootprints", leaveFootprints);
  v.field("footPrintStart", footPrintStart);
  v.field("footPrintEnd", footPrintEnd);
}

// ---- Creation and first activation ------------------------------------------

void PersScript::on_create() {
  // The player is known from creation on: bots and obstacles set up in the
  // same frame already look for it.
  if (isPlayer) playerPersScript = this;
}

void PersScript::on_start() { FirstActivation(); }

// Completes the set-up that needs the race and the track to exist. If ForcedAwake has not run yet
// it is called from here first, because the placement below relies on the components it finds,
// such as splineFollower.
void PersScript::FirstActivation() {
  if (!awakeIsDone) ForcedAwake();
  gameManager = GameManager::gameManager;
  // With no game manager the inner test is false, so a runner tested alone gets the stairs finish
  // just as in an ordinary level.
  stairsFinish = !(gameManager && gameManager->bossLevel);
  // A gyroboard keeps the acceleration of its template.
  if (!onGyroboard) accelerationSpeed = keys::GetAcceleration(Prefs());

  if (!trackParentScript) trackParentScript = TrackParentScript::trackParentScript;
  TrackParentScript* track = trackParentScript;
  // An index below 0 or past the last spline leaves the runner where it stands, with no segment
  // taken and no placement done.
  if (track && thisTrackIndex >= 0 &&
      thisTrackIndex < static_cast<int>(track->splineComputers.size())) {
    // The sideways and vertical offset goes in before the segment is taken and the runner placed,
    // so that the placement can already use it.
    if (eng::SplineFollower* follower = splineFollower)
      follower->motion_offset = {followerOffset.x, followerOffset.y};
    TakeSegment(thisTrackIndex);
    PlaceRunner();
  }
  ResetCutterTarget();
  // Repeats the assignment in on_create, which covers a runner whose isPlayer was set only after
  // its creation.
  if (isPlayer) playerPersScript = this;
  SetUpFootprints();
}

// Finds the components, reads the stored tuning and works out the runner's speed, revive time,
// materials and bones. The slot number, colours and isPlayer must be set beforehand, because the
// speed draw, the materials and the player branches read them. Calling it directly a second time
// runs all of it again; awakeIsDone holds back only the call in FirstActivation.
void PersScript::ForcedAwake() {
  // Comes first because the AnimPlay calls further down do nothing without an animator.
  ResetComponents();
  // on_update runs HopCurve while jumpTimer is below jumpTime, so a large start value means that
  // no hop is in progress.
  jumpTimer = 100.0f;
  if (!splineFollower) splineFollower = object()->get_in_parents<eng::SplineFollower>(true);
  if (!gameManager) gameManager = GameManager::gameManager;

  eng::Store& store = Prefs();
  hapticByStep = keys::GetHapticByStep(store) == 1;
  hapticLineDistance = keys::GetHapticLineDistance(store);
  maxSpeed = targetSpeed = keys::GetMaxSpeed(store);
  bendMultiplier = kBendMultiplier;

  UpgradeManager* upgrades = UpgradeManager::upgradeManager;
  if (isPlayer) {
    if (upgrades) upgrades->UpdateSpeedInfo(this, false);
  } else {
    // Without upgrades the multiplier the runner has stands for the world speed.
    const float world = upgrades ? upgrades->thisWorldSpeed : targetSpeedMultiplier;
    // Both bots are set up in the same frame, so the tick count alone would give them one coin
    // between them; each mixes its slot into the seed and draws its own.
    eng::Random& random = eng::shared_random();
    // The constant times slot plus one moves the seeds of neighbouring slots far apart, and the
    // plus one keeps slot 0 from adding nothing. The sum is unsigned, so overflow simply wraps
    // around. The generator is shared, so this reseeding also affects whoever draws from it next.
    random.seed(static_cast<uint32_t>(eng::clock().tick_count_ms()) +
                0x9e3779b9u * static_cast<uint32_t>(siblingIndex + 1));
    // The upper bound is exclusive, so this is 0 or 1, and 2 * up - 1 below turns it into a sign
    // of -1 or +1.
    const int up = random.range_int(0, 2);
    const float r = random.range_float(kMinBotSpread, kMaxBotSpread);
    // The slot picks the side: slot 1 gets a factor of 0 and runs at exactly the world speed,
    // while slots 0 and 2 get opposite signs for the same coin. With a world speed of 1.2, r =
    // 0.08 and up = 1, slot 2 gets 1.2 + 0.096 = 1.296 and slot 0 gets 1.104.
    float multiplier =
        world + world * r * static_cast<float>(siblingIndex - 1) * static_cast<float>(2 * up - 1);
    // The ceiling belongs to the upgrades, so without them the drawn value is used unclamped.
    if (upgrades) multiplier = eng::clamp(multiplier, 0.0f, upgrades->maxSpeedValue);
    targetSpeedMultiplier = multiplier;
  }
  if (isPlayer) {
    if (upgrades) upgrades->UpdateReviveTimeInfo(this, false);
  } else {
    thisRegenerationTime = reviveTime = kBotRegenerationTime;
  }
  if (upgrades) LogUpgradeValues("");

  // Must come after bendMultiplier got its ordinary value above and before the copy into
  // thisBendMultiplier below; otherwise the jumping value would be overwritten or the copy would
  // miss it.
  if (jumpGameplay) {
    mayJump = true;
    bendMultiplier = kJumpBendMultiplier;
  }
  thisBendMultiplier = bendMultiplier;

  decelerationSpeed = keys::GetDeceleration(store);
  crowlAnimationK = keys::GetCrowlSpeed(store);
  previousPos = object()->position();
  timerToSuperIdle = timeToSuperIdle;
  if (GameManager* race = gameManager) levelInt = race->level;
  if (!playersParentScript) playersParentScript = PlayersParentScript::playersParentScript;
  if (PlayersParentScript* roster = playersParentScript) roster->UpdateSortedList();

  // A clone skips the opening animation, the search for the body renderer and the new material,
  // and keeps what it was given.
  if (!isClone) {
    // With quick start stored as 0 the player waves and the bots stretch. With another value the
    // player plays "Aware" and a bot gets no state here, which leaves it to the idle trigger that
    // ResetComponents fired.
    if (isPlayer)
      AnimPlay(keys::GetQuickStart(store) == 0 ? "Waving" : "Aware");
    else if (keys::GetQuickStart(store) == 0)
      AnimPlay("Arm Stretching");
    if (isPlayer) endGameB1 = true;
    // The body is the first active renderer among its siblings (skins swap
    // which one is shown).
    if (eng::Renderer* body = fill_SMR; body && body->object()->parent()) {
      // If no active sibling carries a renderer, fill_SMR stays as it was. The search has to
      // precede UpdateMaterials, which paints whatever fill_SMR points to.
      for (eng::Object* sibling : body->object()->parent()->children()) {
        if (!sibling->active_self()) continue;
        if (eng::Renderer* r = sibling->get<eng::Renderer>()) {
          fill_SMR = r;
          break;
        }
      }
    }
    UpdateMaterials(false);
  }

  accessories_SMRs.clear();
  awakeIsDone = true;
  // Fills spineBones, which the distance measurement below reads; measuring first would store
  // distances for a stale or empty list.
  SetAllBones();
  SetUpInjuries();
  // Measured once, from the pose the skeleton has before any animation.
  if (interSpineBonesDists.empty())
    for (const eng::Ref<eng::Object>& bone : spineBones)
      interSpineBonesDists.push_back(bone ? bone->local_position().y : 0.0f);
  // Playback rate at which the feet keep up with the ground at full speed. A maxSpeed of 6 gives 6
  // / 12 * 2.5 = 1.25, so the clip plays a quarter faster than normal.
  animationRunSpeed = maxSpeed / kRunClipUnits * kRunClipSeconds;
}

// Writes the world speed, this runner's multiplier and its revive time. The prefix tells the first
// set-up, which passes none, from a later recalculation.
void PersScript::LogUpgradeValues(const std::string& prefix) const {
  const UpgradeManager* upgrades = UpgradeManager::upgradeManager;
  if (!upgrades) return;
  eng::log_info(prefix + "G_EWorld Speed is: " + eng::format_float(upgrades->thisWorldSpeed));
  eng::log_info(prefix + "G_EPlayer " + std::to_string(siblingIndex) +
                " Speed is: " + eng::format_float(targetSpeedMultiplier));
  eng::log_info(prefix + "G_EPlayer " + std::to_string(siblingIndex) +
                " Revive Time is: " + eng::format_float(thisRegenerationTime));
}

// Prepares the runner for the run and then enables it. With trueGameStart false the camera
// settings are left alone, while the obstacle index, idle, finish distance and enabled state are
// still set.
void PersScript::StartGame(bool trueGameStart, float thisFinishDistance) {
  // Goes back to 0 ahead of the GetNextObstacle call further down, so that a repeated start does
  // not carry on from an old index.
  thisObstacleIndex = 0;
  if (trueGameStart) {
    if (GameManager* race = GameManager::gameManager; race && race->bossLevel)
      start_routine(CameraFollowIn(defaultCameraPosLerp));
    moveCamera = true;
  }

  if (eng::Object* root = Root()) {
    if (eng::Object* label = root->find_deep("PlayerIndication")) {
      playerIndication = label;
      // The resting position is taken from the label just found; when there is none, the earlier
      // label and position stay in use.
      playerIndicationStartPos = label->local_position();
    }
  }
  ResetComponents();
  if (switchIndicationOffOnPlay)
    if (eng::Object* label = playerIndication) label->set_active(false);

  if (!cameraSetterManager) cameraSetterManager = CameraSetterManager::cameraSetterManager;
  if (CameraSetterManager* zones = cameraSetterManager; zones && !zones->obstaclesScripts.empty())
    GetNextObstacle();

  // A finger already down when the race starts runs at once (a replayed one too).
  GameManager* race = GameManager::gameManager;
  const eng::Input& input = world().input();
  // Without this a player who is already pressing would have to let go and press again. A runner
  // with PlayAsBot set is excluded, since its own logic decides when it runs.
  if (!PlayAsBot && race && race->gameStarted &&
      (input.pointer_held() || input.key_held(eng::Key::Space) ||
       InputSimulation::HoldsRunner(this)))
    TouchDown();

  finishDistance = thisFinishDistance;
  // Undoes the disabling in the constructor; from here on the frame, physics and late steps run.
  set_enabled(true);
  AnimBool("Stop Idle Change", false);
}

// Raises the camera lerp in a straight line from 0 to the target over one second. For a target of
// 6, a quarter of a second in gives 1.5 and half a second gives 3. The target is passed by value
// because the member it comes from is set to 0 on entry and could no longer supply it.
eng::Routine PersScript::CameraFollowIn(float targetLerp) {
  // The boss level's opening: the camera eases onto the runner.
  float t = 0.0f;
  defaultCameraPosLerp = 0.0f;
  while (t < kCameraFollowInSeconds) {
    // Waiting before adding the time means that the first step counts the delta of a later frame,
    // not of the one in which the routine was started.
    co_await eng::next_frame();
    t += world().time().delta_time();
    defaultCameraPosLerp = eng::lerp(0.0f, targetLerp, t / kCameraFollowInSeconds);
  }
}

// An object without an animator of its own keeps the animator it already refers to. The idle is
// drawn afterwards, so the trigger goes to the animator just found.
void PersScript::ResetComponents() {
  if (eng::Animator* a = object()->get<eng::Animator>()) animator = a;
  RandomIdle();
}

void PersScript::ResetCutterTarget() {}

// Rebuilds the bone lists by walking down the chain of first children from the root bone, then
// looks up the named slots that hang on those bones. The lists are cleared first so that a second
// call does not append duplicates. If the root bone is not found the walk does not start, and the
// lists stay empty.
void PersScript::SetAllBones() {
  if (fakePers) return;
  spineBones.clear();
  armBones.clear();
  forearmBones.clear();
  handBones.clear();
  thighBones.clear();
  shinBones.clear();
  spineJiggles.clear();
  handJiggles.clear();

  eng::Object* rootBone = FindUnder(object(), kRootBone);
  eng::Object* bone = rootBone;
  // spineBones[0] is the first child of the root bone, not the root bone itself. A chain with
  // fewer bones ends the walk early and leaves a shorter list.
  for (int i = 0; i < kSpineBoneCount && bone; ++i) {
    bone = FirstChild(bone);
    if (!bone) break;
    spineBones.emplace_back(bone);
    // The thighs hang on the lowest spine bone. Left is added before right, so index 0 is left and
    // 1 is right in the limb lists, and a missing limb is stored as null to keep that order.
    if (i == 0) {
      for (const char* side : {"L", "R"}) {
        eng::Object* thigh = bone->find_child(std::string("thigh.") + side);
        thighBones.emplace_back(thigh);
        shinBones.emplace_back(thigh ? thigh->find_child(std::string("shin.") + side) : nullptr);
      }
    }
    // The arms are found by the bone's name and not by its depth. If no bone in the walk has this
    // name the arm, forearm and hand lists stay empty, which is why the hand slots below check the
    // size.
    if (bone->name() == kArmsBone) {
      for (const char* side : {"L", "R"}) {
        eng::Object* arm = bone->find_child(std::string("upper_arm.") + side);
        eng::Object* forearm = arm ? arm->find_child(std::string("forearm.") + side) : nullptr;
        armBones.emplace_back(arm);
        forearmBones.emplace_back(forearm);
        handBones.emplace_back(FirstChild(forearm));
      }
    }
  }

  // Gives null for a bone the walk did not reach, which FindUnder accepts, so a short skeleton
  // ends in null slots and not in an access past the end.
  auto spine = [&](size_t i) -> eng::Object* {
    return i < spineBones.size() ? spineBones[i].get() : nullptr;
  };
  dizzyBoneZToRead = spine(0);
  // The pivot is the first child of the last bone reached, so on a full skeleton it sits one step
  // beyond spine index 4.
  if (!spineBones.empty()) indicationPivot = FirstChild(spineBones.back());
  if (eng::Renderer* body = fill_SMR) body->object()->set_local_position(eng::vec3(0.0f));
  if (eng::Object* chest = spine(2)) hitPSPoint = chest->find_child("HitPSPlace");
  placeForVacuumSucker = FindUnder(rootBone, "PlaceForVacuumSucker");
  monkeyTargetHand = FindUnder(rootBone, "hand.R.005");
  headAccessory = FindUnder(spine(4), "Head_Accessory");
  waistAccessory = FindUnder(spine(2), "Waist_Accessory");
  spineAccessory = FindUnder(spine(2), "Spine_Accessory");
  chestAccessory = FindUnder(spine(3), "Chest_Accessory");
  // Index 1 is the right hand because of the left-then-right order above, so the list needs at
  // least two entries.
  rightHandAccessory =
      handBones.size() > 1 ? FindUnder(handBones[1], "Right_Hand_Accessory") : nullptr;
  leftHandAccessory = !handBones.empty() ? FindUnder(handBones[0], "Left_Hand_Accessory") : nullptr;
}

// Gives the whole runner one fresh material in its own colours. It does nothing on a runner with
// fakePers set or without a main material.
void PersScript::UpdateMaterials(bool useMaskedMaterial) {
  if (fakePers || !mainMaterial) return;
  // The clone keeps this runner's shader and cut colour out of mainMaterial. Body, limbs and
  // accessories all share the one clone, so a later change to it shows on all of them.
  std::shared_ptr<eng::Material> body = mainMaterial->clone(mainMaterial->name);
  const std::string& shader = useMaskedMaterial ? maskShader : normalShader;
  // With no shader name set, the clone keeps the shader it was copied with.
  if (!shader.empty()) body->shader = shader;
  body->set_color("_CutColor", maskColor);
  if (eng::Renderer* r = fill_SMR) {
    r->set_shared_material(0, body);
    r->set_shared_material(1, body);
  }
  for (const eng::Ref<eng::Renderer>& limb :
       {left_Hand_SMR, right_Hand_SMR, left_Leg_SMR, right_Leg_SMR})
    if (eng::Renderer* r = limb) r->set_shared_material(0, body);
  for (const eng::Ref<eng::Renderer>& accessory : accessories_SMRs)
    if (eng::Renderer* r = accessory) r->set_shared_material(0, body);
}

// ---- Values from the upgrades ---------------------------------------------

void PersScript::SetNewSpeed(float newSpeedMultiplier, bool) {
  // Stored as given: the limit that ForcedAwake and RecalculateTargetSpeedMult apply to bots is
  // not applied here. The second argument is ignored.
  targetSpeedMultiplier = newSpeedMultiplier;
  eng::log_info("G_EPlayer " + std::to_string(siblingIndex) +
                " Speed is: " + eng::format_float(newSpeedMultiplier));
}

void PersScript::SetNewReviveTime(float newRegenerationTime, bool triggerHealPS) {
  // Both members take the same value, as they do for a bot in ForcedAwake.
  thisRegenerationTime = reviveTime = newRegenerationTime;
  if (triggerHealPS) PlayHealPS(false);
  eng::log_info("G_EPlayer " + std::to_string(siblingIndex) +
                " Revive Time is: " + eng::format_float(newRegenerationTime));
}

// Draws a pace that is 5 to 10 percent below the world speed, unlike the draw in ForcedAwake,
// which can go either way. Without upgrades there is no world speed to start from and the old
// multiplier stays.
void PersScript::RecalculateTargetSpeedMult() {
  const UpgradeManager* upgrades = UpgradeManager::upgradeManager;
  if (!upgrades) return;
  // Reseeded per runner, so two bots slowed in the same millisecond run at
  // the same pace.
  eng::Random& random = eng::shared_random();
  random.seed(static_cast<uint32_t>(eng::clock().tick_count_ms()));
  const float r = random.range_float(kMinBotSlowdown, kMaxBotSlowdown);
  // With a world speed of 1.2 and r = 0.05 this is 1.2 * 0.95 = 1.14, then held between 0 and the
  // upgrades' maximum.
  targetSpeedMultiplier =
      eng::clamp(upgrades->thisWorldSpeed * (1.0f - r), 0.0f, upgrades->maxSpeedValue);
  LogUpgradeValues("Recalculation ");
}

void PersScript::PlayHealPS(bool offsetPS) {
  eng::Object* effect = reviveUpgradePS;
  eng::Object* root = Root();
  if (!effect || !root) return;
  // Moves the effect two units in front of the root; without offsetPS it plays wherever it already
  // is. The rotation follows the root in both cases.
  if (offsetPS) effect->set_position(root->position() + root->forward() * kHealEffectAhead);
  effect->set_rotation(root->rotation());
  PlayEffect(effect);
}

void PersScript::PlaySpeedUpgradePS() { PlayEffect(speedUpgradePS); }

// ---- Idle --------------------------------------------------------------------

void PersScript::RandomIdle() {
  // An idle already marked as super idle in the animator, or a vacuum bend, must not be
  // interrupted by a new trigger. Without an animator the flag reads false, so superIdleB is still
  // set below.
  if (AnimFlag("SuperIdle") || vacuumBendB) return;
  superIdleB = true;
  // The upper bound is exclusive, so the pick is a valid index as long as idles is not empty.
  const int pick = eng::shared_random().range_int(0, static_cast<int>(idles.size()));
  if (eng::Animator* a = animator) a->set_trigger(idles[static_cast<size_t>(pick)]);
}

// ---- Frame, physics step and late step ----------------------------------------

void PersScript::on_update() {
  if (isPlayer && isLeadingCamera) {
    if (!cameraSetterManager) cameraSetterManager = CameraSetterManager::cameraSetterManager;
    // Writes only when another runner, or none, is registered, so the zones follow the player who
    // currently leads the camera.
    if (CameraSetterManager* zones = cameraSetterManager; zones && zones->persScript.get() != this)
      zones->persScript = this;
  }
  CountDownPlannedCuts();
  if (jumpTimer < jumpTime) HopCurve();
  // Input is read before Movements, so a press takes effect in the same frame. A player with
  // PlayAsBot set passes through both this call and the bot logic below.
  if (isPlayer) PlayerInput();
  if (PlayAsBot) {
    if (jumpGameplay)
      ProcessBotJumpLogic();
    else
      ProcessBotLogic();
  } else {
    UpdateObstacles();
  }
  eng::Animator* a = animator;
  // Worked out anew each frame before Movements, and false whenever the animator is missing or the
  // level has no jumping.
  inJump = jumpGameplay && a && a->is_in_or_entering("Running_Jump_2");
  Movements();
  // An injured runner sends no bend ratio and leaves its near-miss box as it was.
  if (!injuredB) {
    SendBendRatio();
    UpdateNearMissBox();
  }
  // Placed after Movements so that the camera works from this frame's state and does not trail a
  // frame behind.
  if (isLeadingCamera) LeadCamera();
  if (vacuumBendB) VacuumBend();
  if (enableJiggle) ProcessJiggle();
}

void PersScript::on_physics_step() {
  ApplyIndividualGravity();
  // This is the identity rotation: it removes any local turn the object picked up since the last
  // physics step. An injured runner is left out so that its turn survives.
  if (!injuredB) object()->set_local_rotation(eng::quat(1.0f, 0.0f, 0.0f, 0.0f));
}

void PersScript::on_late_step() {
  // The pose layer runs between the two injury passes, so the late pass has the last word on any
  // bone they both set.
  InjuryPoseEarly();
  PoseLayer();
  InjuryPoseLate();
  if (runOnFinishStairsB) ShrinkTrophyGlow();
}

// Maps an event's name to the method of the same purpose and returns true when it was handled. The
// comparison is exact, so renaming an event in a clip without changing it here makes it fall
// through to false.
bool PersScript::on_named_event(const eng::NamedEvent& e) {
  if (e.name == "Landed") {
    Landed();
  } else if (e.name == "SetSuperIdleBool") {
    SetSuperIdleBool();
  } else if (e.name == "JumpOverEnd") {
    JumpOverEnd();
  } else if (e.name == "AllowJumpInput") {
    AllowJumpInput();
  } else if (e.name == "AllowFallInJump") {
    AllowFallInJump();
  } else if (e.name == "SetJumpBendRatio") {
    SetJumpBendRatio();
  } else if (e.name == "CrowlAfterHit") {
    CrowlAfterHit();
  } else if (e.name == "EndRevive") {
    EndRevive();
  } else if (e.name == "PlaceLeftFootprint" || e.name == "PlaceRightFootprint") {
    // Bots run the same clips; only the player's own feet are heard.
    if (isPlayer) GameSounds::PlayFootstepSound();
    // Only the two footprint names reach this branch, so a name that is not the left one means the
    // right foot.
    PlaceFootprint(e.name == "PlaceLeftFootprint");
  } else {
    return false;
  }
  return true;
}

// ---- Animator calls --------------------------------------------------------

void PersScript::AnimTrigger(const char* name) {
  // Like the wrappers below, this does nothing without an animator, so callers need no check of
  // their own.
  if (eng::Animator* a = animator) a->set_trigger(name);
}

void PersScript::AnimResetTrigger(const char* name) {
  if (eng::Animator* a = animator) a->reset_trigger(name);
}

void PersScript::AnimBool(const char* name, bool value) {
  if (eng::Animator* a = animator) a->set_bool(name, value);
}

void PersScript::AnimFloat(const char* name, float value) {
  if (eng::Animator* a = animator) a->set_float(name, value);
}

bool PersScript::AnimFlag(const char* name) {
  eng::Animator* a = animator;
  // A missing animator counts as a flag that is off.
  return a && a->get_bool(name);
}

void PersScript::AnimPlay(const char* state) {
  if (eng::Animator* a = animator) a->play(state);
}
