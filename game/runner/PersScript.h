// One runner of the race, the player's or a bot's: the same component drives
// both, and isPlayer / PlayAsBot tell them apart. This header is the runner's
// data model, grouped by concern; the members are defined in one file per
// concern (PersScript_Setup.cpp, PersScript_Movement.cpp, ...), so a change to
// one concern never touches another's file.
//
// The roster creates and configures the runners and calls ForcedAwake; the
// race controller calls StartGame, which enables the per-frame work (the
// component is constructed disabled: a runner stands in its idle pose until
// the race starts). Bots and the player's touch input drive TouchDown and
// TouchUp; obstacles, blades and the camera read the fields below.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "engine/math/curve.h"
#include "engine/math/math.h"
#include "game/difficulty/BotLevelSettings.h"

namespace eng {
class Animator;
class Collider;
class Material;
class Mesh;
class Object;
class Renderer;
class Spline;
class SplineFollower;
struct NamedEvent;
class Ragdoll;
}  // namespace eng

class CameraScript;
class CameraSetter;
class CameraSetterManager;
class CheckPointGenerator;
class ColorScheme;
class CutterTarget;
class CutterTrigger;
class FaceManager;
class GameManager;
class IKHandsFREE;
class LevelObstacleSettings;
class MaskCutterController;
class NearMissScript;
class ObstacleDetector;
class ObstacleScript;
class ObstacleStateHandler;
class PlayersParentScript;
class StairsScript;
class TrackParentScript;
struct ObstacleSettings;
struct ObstacleTiming;
// Defined with the obstacle records (game/obstacles/ObstacleTypes.h);
// declared here so this header does not pull them and their reference types
// in.
enum class EBotType : int32_t;

class PersScript : public eng::Component {
  ENG_COMPONENT(PersScript)
 public:
  PersScript();

  // One jump trigger a bot has met in jump gameplay.
  struct JumpObstacleInfo {
    eng::Ref<eng::Collider> Trigger;
    float NoTriggerTimer = 0.0f;
    bool JumpCalculated = false;
    bool CanJump = false;
    bool JustTriggered = false;
  };

  // ---- Identity and roles ---------------------------------------------------
  // The player's runner; bots and obstacles read it whenever they need the player.
  static inline eng::Ref<PersScript> playerPersScript;

  // The runner the player owns: its sounds, haptics and camera are live.
  bool isPlayer = false;
  // The race camera follows this runner.
  bool isLeadingCamera = false;
  // Decides by itself when to run and stop.
  bool PlayAsBot = false;
  // Display only: materials and bones are left alone.
  bool fakePers = false;
  // The copy the cutting system put in place of a cut runner.
  bool isClone = false;
  // The name on the label; set by the roster.
  std::string persName;
  // Spawn slot: 1 is the player's middle slot, bots take 0 and 2.
  int siblingIndex = 0;
  // Roster index: 0 the player, 1 the left bot, 2 the right bot.
  int persScriptIndex = 0;
  // The level number, copied from the race controller at set-up.
  int levelInt = 0;
  // The level plays the jump variant of control.
  bool jumpGameplay = false;

  // ---- Links (found at set-up or handed over by the roster) ------------------
  eng::Ref<GameManager> gameManager;
  eng::Ref<PlayersParentScript> playersParentScript;
  eng::Ref<TrackParentScript> trackParentScript;
  eng::Ref<CameraSetterManager> cameraSetterManager;
  eng::Ref<CameraScript> cameraScript;
  eng::Ref<CheckPointGenerator> checkPointGenerator;
  eng::Ref<ColorScheme> settingManager;
  eng::Ref<eng::Object> pathRendererScript;
  eng::Ref<StairsScript> stairsScript;
  eng::Ref<eng::Object> trophyHolder;
  eng::Ref<eng::Object> rotationLocker;
  eng::Ref<MaskCutterController> maskCutter;
  eng::Ref<CutterTarget> cutterTarget;
  eng::Ref<eng::Object> cuttedTrailScript;
  eng::Ref<FaceManager> faceManager;
  eng::Ref<eng::Object> persSkinScript;
  eng::Ref<eng::Object> spheredGFXManager;
  eng::Ref<::IKHandsFREE> IKHandsFREE;
  eng::Ref<ObstacleDetector> Detector;
  eng::Ref<NearMissScript> nearMiss_Box;
  // Places the runner's root on the current segment; taken from the root when
  // the template names none.
  eng::Ref<eng::SplineFollower> splineFollower;
  eng::Ref<eng::Animator> animator;
  eng::Ref<eng::Component> meshCollider;
  eng::Ref<eng::Component> ragdollBlender;
  eng::Ref<eng::Object> ragdollParentGO;
  eng::Ref<eng::Object> finishMR;
  // The marker shown in the runner's place while the developer menu hides the runners (made by
  // the menu the first time it hides them).
  eng::Ref<eng::Object> ReplacementPointGO;

  // ---- Set-up ---------------------------------------------------------------
  bool awakeIsDone = false;
  std::shared_ptr<eng::Mesh> colliderMesh;

  // ---- Control --------------------------------------------------------------
  // Held to run; set by TouchDown, cleared by TouchUp.
  bool mouseHolded = false;
  // Seconds; handed in by the run-or-wait prompt and only stored here.
  float touchDelay = 0.0f;
  // Shows the hold-to-run hint while the player stands near the start.
  bool mayShowHoldTutorial = false;
  eng::Ref<eng::Object> holdTutorialGO;

  // ---- Speed ----------------------------------------------------------------
  // 0..1: how far the runner has accelerated.
  float speedRatio = 0.0f;
  // Ratio per second while held / released ("Acceleration", "Deceleration").
  float accelerationSpeed = 0.0f;
  float decelerationSpeed = 0.0f;
  // speedRatio to the speed blend factor.
  eng::Curve speedCurve;
  // Units per second: the tuned top speed and the running target (0 while
  // crawling or hit).
  float maxSpeed = 0.0f;
  float targetSpeed = 0.0f;
  // Upgrade factor (player) or world speed (bots).
  float targetSpeedMultiplier = 1.0f;
  // Lowest running speed once the runner has started; thisMinSpeed stays 0
  // until the first positive running speed, so a runner at rest starts from 0.
  float minSpeed = 0.0f;
  float thisMinSpeed = 0.0f;
  // Track units per second this frame.
  float thisSpeed = 0.0f;
  // Run-cycle playback rate at full speed: the clip covers 12 units per 2.5
  // clip seconds.
  float animationRunSpeed = 0.0f;
  // "Crowl Speed": crawl progress per unit of hips motion.
  float crowlAnimationK = 0.0f;
  // Region speed ramp set by an action zone: from thisRegionMinSpeed to
  // thisRegionMaxSpeed over thisRegionAccTime seconds.
  float thisRegionAccTime = 0.0f;
  float thisRegionAccTimer = 0.0f;
  eng::Curve thisRegionAccCurve;
  float thisRegionMinSpeed = 0.0f;
  float thisRegionMaxSpeed = 0.0f;
  // Speed while landing after a slide.
  float landSpeed = 0.0f;

  // ---- Bend (forward lean) --------------------------------------------------
  // -1..1. Blades compare this raw value, not the one sent to the animator.
  float bendRatio = 0.0f;
  // How fast the lean follows speedRatio while held, per second.
  float bendLerp = 0.0f;
  // Release: lean = stopBendCurve(stopBendRatio) * lastBandRatio.
  float lastBandRatio = 0.0f;
  float stopBendRatio = 0.0f;
  float stopBendSpeed = 0.0f;
  eng::Curve stopBendCurve;
  // Lean strength: 0.7 (0.3 in jump gameplay), changed near some obstacles.
  float bendMultiplier = 0.0f;
  float thisBendMultiplier = 0.0f;
  float newBendMultiplier = 0.0f;
  float superBendRatio = 0.0f;
  float bendChangerDistance = 0.0f;
  bool bendSettingsChanged = false;
  // Fades the lean out while the runner is held back.
  float closeBendMultiplier = 1.0f;
  float closeBendSpeed = 0.0f;
  // Extra lean during a near-miss boost.
  float thisNearMissBendMult = 1.0f;
  // The runner advances this frame.
  bool trueRun = false;

  // ---- Track position -------------------------------------------------------
  // Distance along the level's whole chain of segments, in world units.
  float overallDistance = 0.0f;
  // Distance along the current segment, and that segment's length.
  float thisDistance = 0.0f;
  float trackLength = 0.0f;
  int thisTrackIndex = 0;
  eng::Ref<eng::Object> thisTrackPart;
  // The follower places the root; when false the root moves straight ahead.
  bool followSpline = true;
  // x: lane offset, y: height offset, applied by the follower.
  eng::vec3 followerOffset{0.0f};
  // Lateral offset windows of the track.
  bool useOffset = false;
  eng::Curve offsetCurve;
  float startOffsetDistance = 0.0f;
  float endOffsetDistance = 0.0f;
  eng::vec3 startPosOffset{0.0f};
  eng::vec3 endPosOffset{0.0f};
  int thisOffsetIndex = 0;
  // Rotation smoothing.
  bool lerpRotation = false;
  float rotLerp = 0.0f;
  eng::quat previousRot{1.0f, 0.0f, 0.0f, 0.0f};
  bool rotateFromPreviousPos = false;
  eng::vec3 previousPos{0.0f};
  // Track actions: the next one to meet and the one being dispatched.
  int actionIndex = 0;
  eng::Ref<CameraSetter> actionHolder;

  // ---- Camera ---------------------------------------------------------------
  bool moveCamera = false;
  eng::vec3 lastPersPos{0.0f};
  float thisCameraPosLerp = 0.0f;
  float defaultCameraPosLerp = 0.0f;
  float nearMissCameraPosLerp = 0.0f;
  // Copied from the camera preset the runner is in: its rotation is locked
  // and it does not turn the camera rig.
  bool lockPersRotation = false;

  // ---- Idle -----------------------------------------------------------------
  // Trigger ids of "idle1" .. "idle5".
  std::array<int, 5> idles{};
  bool superIdleB = false;
  float timeToSuperIdle = 0.0f;
  float timerToSuperIdle = 0.0f;

  // ---- Step haptics ---------------------------------------------------------
  // Steps come from the footstep events instead of every hapticLineDistance.
  bool hapticByStep = false;
  float hapticLineDistance = 0.0f;
  float nextLineDistance = 0.0f;

  // ---- Obstacle awareness ---------------------------------------------------
  int thisObstacleIndex = 0;
  eng::Ref<ObstacleScript> thisObstacleScript;
  float trueObstacleDistance = 0.0f;
  float endObstacleDistance = 0.0f;
  float cutObstacleDistance = 0.0f;
  float noncutObstacleDistance = 0.0f;
  float startScreamObstacleDistance = 0.0f;
  float endScreamObstacleDistance = 0.0f;
  float closeObstacleDistance = 0.0f;
  bool obstacleIsClosed = false;
  // Near miss: the box in front of a leaning runner and the boost it fires.
  eng::vec3 unbendBoxPos{0.0f};
  eng::vec3 bendBoxPos{0.0f};
  eng::vec3 unbendBoxSize{1.0f};
  eng::vec3 bendBoxSize{1.0f};
  float nearMissBendRatio = 0.0f;
  float unbendNearMissLerp = 0.0f;
  bool nearMissBustB = false;
  float nearMissBustTimer = 0.0f;
  float nearMissBustTime = 0.0f;
  eng::Curve nearMissBustCurve;
  float nearMissBustMaxSpeedMult = 1.0f;
  float nearMissBustAnimationSpeedMult = 1.0f;
  float maxNearMissBendMult = 1.0f;

  // ---- Bot driver -------------------------------------------------------------
  // The profile level the difficulty choice gave this bot, and the profiles
  // it knows (the first whose Level matches is taken).
  EBotDifficultyLevel BotLevel = EBotDifficultyLevel::Undefined;
  std::vector<eng::Ref<BotLevelSettings>> BotSettings;
  // Null until a profile of BotLevel was found.
  eng::Ref<BotLevelSettings> ActiveBotSettings;
  // The lane role that picks this runner's record at every obstacle: Left
  // (the value 0) unless the template says otherwise; the player's runner is
  // Middle.
  EBotType botType{};
  EBotState BotState = EBotState::RunningToObstacle;
  // The obstacle list, in track order. A bot keeps its own (with the
  // profile's skips removed); the player's runner keeps the full list
  // (UpdateObstacles). activeObstacle is the one the runner is at.
  std::vector<eng::Ref<ObstacleStateHandler>> Obstacles;
  // Arrivals in each obstacle's safe zone; from RetryCountUntilPerfect on the
  // bot plays that obstacle without errors.
  std::vector<int> TryCount;
  int currentObstacleIndex = 0;
  eng::Ref<ObstacleStateHandler> activeObstacle;
  eng::Ref<ObstacleStateHandler> nextObstacle;
  // This bot's record in activeObstacle's Settings; valid while
  // activeObstacle lives, null when no record serves this bot.
  ObstacleSettings* activeObstacleSettings = nullptr;
  // Working copies of the profile (ApplyBotSettings); without a profile they
  // keep the template's values.
  float RunTimeErrorProbability = 0.0f;
  // Loop lengths; the constructed 30 only matters for a bot without a
  // profile whose template sets a probability.
  float RunTimeErrorMax = 30.0f;
  float SafePositionErrorProbability = 0.0f;
  float SafePositionErrorMin = 0.0f;
  float SafePositionErrorMax = 0.0f;
  bool EnableRandomStop = false;
  bool AllowStopInsideObstacle = false;
  // Seconds between random-stop checks; a check stops the bot with the
  // chance 1 - RandomStopProbability, for RandomStopTimeMin..Max seconds.
  float RandomStopCheckTime = 3.0f;
  float RandomStopProbability = 0.5f;
  float RandomStopTimeMin = 0.5f;
  float RandomStopTimeMax = 2.0f;
  // The bot fails this many of the last obstacles of its list.
  int FailedObstaclesCount = 0;
  bool UseVariableDifficulty = false;
  // The first this many obstacles are dropped from the list.
  int ObstacleSkipCountOrdered = 0;
  // This many more are dropped at random.
  int ObstacleSkipCount = 0;
  // The errors drawn for the obstacle ahead: seconds of extra wait, track
  // units the stopping stretch is shifted by, seconds the windows are
  // shifted by, and whether the bot goes outside the windows instead.
  float NextExtraWaitTimer = 0.0f;
  float CurrentSafePositionError = 0.0f;
  float CurrentIntervalError = 0.0f;
  bool FailNextObstacle = false;
  float RandomStopTimer = 0.0f;
  float NextRandomStopDuration = 0.0f;
  // Catch-up: the player's runner and the bot's lead over it (negative:
  // behind).
  eng::Ref<PersScript> HumanControlledPers;
  float DistanceToPlayer = 0.0f;
  float RetryCountUntilPerfect = 3.0f;
  // Passing aids of long obstacles: follow time, areas and platforms.
  float DynamicObstacleTimer = 0.0f;
  int IntermediateAreaIndex = 0;
  int MovingPlatformIndex = 0;
  bool ReachedPlatform = false;
  float DistanceToPlatformStart = 0.0f;
  float DistanceToPlatformEnd = 0.0f;
  bool InsideArea = false;
  // The windows of the area the bot is in (null outside areas).
  const std::vector<ObstacleTiming>* AreaTimings = nullptr;
  // While set the bot stays released; an injury clears it.
  bool MistakeOnKey = false;
  // Copies for inspection only.
  float PlayerDistance = 0.0f;
  float NextObstacleStart = 0.0f;
  float NextObstacleEnd = 0.0f;
  float ObstacleTime = 0.0f;
  // The windows of this bot's record at the obstacle ahead.
  const std::vector<ObstacleTiming>* ObstacleTimings = nullptr;
  float PlayerToFinishDistance = 0.0f;
  bool EnteredObstacleInjured = false;
  bool PerfectChase = false;
  // Jump gameplay: the triggers met lately, the injuries so far (counted by
  // the injuries), and the level's rule for its final part.
  std::vector<JumpObstacleInfo> JumpObstacles;
  int JumpObstacleFailCount = 0;
  bool BotSettingsChecked = false;
  eng::Ref<::LevelObstacleSettings> LevelObstacleSettings;

  // ---- Injury and regeneration ----------------------------------------------
  bool injuredB = false;
  bool crowlB = false;
  bool dizzyB = false;
  bool halfB = false;
  bool hitB = false;
  bool hummeredB = false;
  bool needledB = false;
  bool pushedB = false;
  bool rollB = false;
  bool mixerB = false;
  // Dragged back by a rake; the camera presets wait meanwhile.
  bool rakedB = false;
  bool reviveB = false;
  bool ropedInjuryB = false;
  bool spinnerGrinderB = false;
  bool bruskGrinderB = false;
  bool JustCutted = false;
  float injuredTimer = 0.0f;
  // Seconds from an injury to the start of regeneration: the upgrade value
  // for the player, 3 for bots.
  float thisRegenerationTime = 0.0f;
  float thisRegenerationTimer = 0.0f;
  float regenerationStartDelay = 1.5f;
  // The same revive time under the name the upgrade panel was first written
  // against; SetNewReviveTime keeps the two equal.
  float reviveTime = 4.0f;
  int slicesCount = 0;
  int kicksCount = 0;
  // Hips depth readings that turn the crawl animation into progress.
  float thisDizzyBoneZ = 0.0f;
  float lastDizzyBoneZ = 0.0f;
  // The hop when a crawling runner stands up; 100 means no hop is running.
  float jumpTimer = 0.0f;
  float jumpTime = 0.0f;
  float jumpHeight = 0.0f;
  float halfSpeed = 0.0f;
  // Injured speeds and their animation factors (template values).
  float halfAnimationK = 1.0f;
  float dizzyBaseSpeed = 0.0f;
  float dizzyAnimationK = 0.0f;
  float dizzySwimSpeed = 0.0f;
  // A hit from behind: speed = hitCurve(injuredTimer / hitTime) * hitMaxSpeed.
  float hitMaxSpeed = 0.0f;
  float hitTime = 1.0f;
  eng::Curve hitCurve;
  // The small body hop (crawl start, uncrawl) along jumpCurve.
  eng::Curve jumpCurve;
  float crowlJumpHeight = 0.0f;
  float crowlJumpTime = 0.0f;
  float uncrowlJumpHeight = 0.0f;
  float uncrowlJumpTime = 0.0f;
  // Hammer: one scale per spine bone, and the thighs'.
  std::vector<eng::vec3> hummeredBodyScales;
  eng::vec3 legsHummeredScale{1.0f};
  // Needles: extra bend per spine bone, and the effects stuck in the body.
  std::vector<float> needledAddBendAngles;
  float timeToEmpty = 0.0f;
  std::vector<eng::Ref<eng::Object>> needledPSs;
  std::vector<eng::Ref<eng::Object>> workingNeedledPSs;
  std::vector<eng::quat> needledPSRotations;
  int thisNeedledPSIndex = 0;
  bool parentArrow = false;
  std::vector<eng::Ref<eng::Object>> parentedArrows;
  // Ragdoll push: checks of the root body before the runner gets up.
  int unpushAttempts = 0;
  std::vector<eng::Ref<eng::Component>> bonesToHit;
  eng::Ref<eng::Object> standUpPivotBone;
  // Cuts planned by triggers that met a runner already being cut, with
  // their remaining delays (parallel lists).
  std::vector<eng::Ref<CutterTrigger>> plannedCutterTriggers;
  std::vector<float> plannedCutsDelays;
  // Triggers that have cut (or are cutting) this runner, and the triggers
  // allowed to cut it while it is injured.
  std::vector<eng::Ref<CutterTrigger>> alreadyCuttedBy;
  std::vector<eng::Ref<CutterTrigger>> canBeCuttedBy;
  // The lane's blade that finishes a grinder.
  eng::Ref<eng::Object> grinderCutter;
  eng::RoutineHandle hapticCoroutine;
  eng::RoutineHandle injuredCoroutine;
  eng::RoutineHandle maskRegenCoroutine;
  // The last safety check allowed healing; set at every injury.
  bool canRegenerate = false;
  bool regenerationB = false;
  // Skips checkpoint logic while needled.
  bool ignoreCheckPoint = false;
  bool stopToGrindB = false;
  // The two regeneration clip players (spine bones 1 and 0).
  eng::Ref<eng::Component> upperBodyRegenerationAnim;
  eng::Ref<eng::Component> lowerBodyRegenerationAnim;
  // A forced direction for the blade splash; zero means none.
  eng::vec3 bladePSDirection{0.0f};
  // The bone nearest above the last cut.
  eng::Ref<eng::Object> cuttedBone;
  // Template of the wound mask's carrier (its first child is the plane).
  eng::Ref<eng::Object> MaskObjectPrefab;
  float monkeyBarAnimSpeed = 1.0f;
  // Effect holders and the templates of the marks injuries leave.
  eng::Ref<eng::Object> dripHolder;
  eng::Ref<eng::Object> dripPS;
  eng::Ref<eng::Object> hammerMarkPrefab;
  eng::Ref<eng::Object> splashSpritePrefab;
  eng::Ref<eng::Object> projectorPrefab;
  // Run-time bookkeeping of the injuries (PersScript_Injuries.cpp and friends).
  // Revive waits started so far: only the newest one counts the time down.
  int reviveWaitSerial = 0;
  // Needle hits so far: the effects go back to the free list only when no
  // needle hit the runner after the healing.
  int needleHitSerial = 0;
  bool needleEffectsPrepared = false;
  // The root bone's scale before a roller flattened it.
  eng::vec3 rollRootBoneScale{1.0f};
  // The upper arms' side offsets before a hammer squashed the body.
  std::array<float, 2> hummeredArmRestX{};
  eng::RoutineHandle ragdollOffCoroutine;
  eng::RoutineHandle reviveEndCoroutine;
  eng::RoutineHandle reviveEndFallbackCoroutine;
  eng::RoutineHandle rollFlattenCoroutine;
  eng::RoutineHandle needlesReturnCoroutine;
  // The grinder loop's voice (0: none).
  int grinderVoice = 0;

  // ---- Traversal and holding modes ------------------------------------------
  bool ropedB = false;
  bool monkeyBarsB = false;
  bool readMonkeyBarMoveB = false;
  bool vacuumB = false;
  bool unvacuumB = false;
  bool vacuumBendB = false;
  bool swimB = false;
  bool narrowRunB = false;
  bool platformsB = false;
  bool trappedB = false;
  bool trapFallB = false;
  bool flipB = false;
  bool squeezedB = false;
  bool stretchB = false;
  float unstretchRatio = 0.0f;
  bool jumpOverB = false;
  bool fallForwardB = false;
  bool slideB = false;
  bool landB = false;
  bool glideB = false;
  bool inJump = false;
  bool mayJump = false;
  bool mayFallInJump = false;
  // Upward acceleration while the root falls freely (negative: a harder fall).
  float individualGravity = 0.0f;
  bool onGyroboard = false;
  std::vector<eng::Ref<eng::Object>> wheelsTrs;
  // Degrees per second at full lean.
  float wheelRotSpeed = 0.0f;

  // ---- Finish ---------------------------------------------------------------
  bool finishedB = false;
  bool levelFinishedB = false;
  bool canComeFirst = true;
  bool endGameB1 = false;
  bool endGameB2 = false;
  bool runOnFinishStairsB = false;
  bool mayStopStairRun = true;
  bool stairsFinish = false;
  bool losedInAdvance = false;
  float finishDistance = 0.0f;
  // Where the straight run after the line ends (the player's finish scene).
  eng::vec3 finishTargetPos{0.0f};
  // Gems this runner hands to the race controller with its finish.
  int addedGemCount = 0;
  // The stairs climb: where the root heads (the top of the stairs, then the podium), how fast,
  // the last step hit, the gems picked up on the way (at most 40) and the gems still flying to
  // the body.
  eng::vec3 stairsRunTargetPos{0.0f};
  float finishStairsSpeed = 6.0f;
  eng::Ref<eng::Object> lastStep;
  int gemsCollectedOnStairs = 0;
  std::vector<eng::Ref<eng::Object>> gemsToSnap;
  // Steps the climb has passed over (every step, also those past the gem limit), and whether the
  // climb's end was reported.
  int stairsStepsClimbed = 0;
  bool stairsClimbEnded = false;

  // ---- Body -----------------------------------------------------------------
  // Five bones from the hips up; SetAllBones finds them under "metarig.067".
  std::vector<eng::Ref<eng::Object>> spineBones;
  // Left, then right.
  std::vector<eng::Ref<eng::Object>> armBones;
  std::vector<eng::Ref<eng::Object>> forearmBones;
  std::vector<eng::Ref<eng::Object>> handBones;
  std::vector<eng::Ref<eng::Object>> thighBones;
  std::vector<eng::Ref<eng::Object>> shinBones;
  // Rest height of each spine bone above its parent.
  std::vector<float> interSpineBonesDists;
  float persSize = 1.0f;
  eng::Ref<eng::Object> dizzyBoneZToRead;
  eng::Ref<eng::Object> indicationPivot;
  eng::Ref<eng::Object> hitPSPoint;
  eng::Ref<eng::Object> monkeyTargetHand;
  eng::Ref<eng::Object> placeForVacuumSucker;
  // Wobble of spine and arms.
  bool enableJiggle = true;
  std::vector<eng::Ref<eng::Component>> spineJiggles;
  std::vector<eng::Ref<eng::Component>> handJiggles;
  float maxSpineJiggleAngle = 25.0f;
  float maxHandJiggleAngle = 180.0f;
  float spineJiggleValue = 1.0f;
  float handJiggleValue = 1.0f;
  float jiggleChangeSpeed = 1.0f;
  bool canJiggleSpine = true;
  bool canJiggleHand = true;
  float maxStretch = 5.0f;
  // The name label over the head.
  eng::Ref<eng::Object> playerIndication;
  eng::vec3 playerIndicationStartPos{0.0f};
  bool switchIndicationOffOnPlay = false;
  bool indicationFollowHead = false;
  float minIndicationYOffset = 0.0f;
  float maxIndicationYOffset = 0.0f;

  // ---- Appearance -----------------------------------------------------------
  // Per runner, set by the roster.
  eng::Color mainColor;
  eng::Color maskColor;
  eng::Color trailColor;
  eng::Color splashColor;
  eng::Color footprintsColor;
  std::shared_ptr<eng::Material> mainMaterial;
  std::shared_ptr<eng::Material> cuttedMaterial;
  // Shader names of the body material with and without the wound mask.
  std::string maskShader;
  std::string normalShader;
  eng::Ref<eng::Renderer> fill_SMR;
  eng::Ref<eng::Renderer> left_Hand_SMR;
  eng::Ref<eng::Renderer> right_Hand_SMR;
  eng::Ref<eng::Renderer> left_Leg_SMR;
  eng::Ref<eng::Renderer> right_Leg_SMR;
  std::vector<eng::Ref<eng::Renderer>> accessories_SMRs;
  // The uncut body mesh.
  std::shared_ptr<eng::Mesh> completeMesh;
  eng::Ref<eng::Object> headAccessory;
  eng::Ref<eng::Object> waistAccessory;
  eng::Ref<eng::Object> spineAccessory;
  eng::Ref<eng::Object> chestAccessory;
  eng::Ref<eng::Object> rightHandAccessory;
  eng::Ref<eng::Object> leftHandAccessory;
  std::vector<eng::Ref<eng::Object>> accessoriesInUse;
  std::vector<eng::Ref<eng::Object>> accessoriesToThrow;
  std::vector<eng::Ref<eng::Object>> shoes;
  std::vector<eng::Ref<eng::Object>> shoesToThrow;
  bool hasShoeses = true;
  bool shadowsOn = true;
  // Lift of the body while crawling; set by the roster.
  float crowlYOffset = 0.0f;

  // ---- Effects and sounds (objects until the particle and sound-source
  // components exist) -------------------------------------------------------
  eng::Ref<eng::Object> slicesPS;
  eng::Ref<eng::Object> bladeSplashPS;
  eng::Ref<eng::Object> landPS;
  eng::Ref<eng::Object> waterSplashPS;
  eng::Ref<eng::Object> ripplePS;
  eng::Ref<eng::Object> grinderPS_1;
  eng::Ref<eng::Object> grinderPS_2;
  eng::Ref<eng::Object> needledPS;
  eng::Ref<eng::Object> hummeredPS;
  eng::Ref<eng::Object> reviveUpgradePS;
  eng::Ref<eng::Object> speedUpgradePS;
  eng::Ref<eng::Object> rollPivotEffect;
  eng::Ref<eng::Object> leftLegFire;
  eng::Ref<eng::Object> rightLegFire;
  eng::Ref<eng::Object> stunnedStars;
  bool alwaysLeaveFootprints = true;
  bool leaveFootprints = false;
  float footPrintStart = 0.0f;
  float footPrintEnd = 0.0f;
  float footPrintDistance = 0.0f;
  std::vector<eng::Ref<eng::Object>> leftFootprints;
  std::vector<eng::Ref<eng::Object>> rightFootprints;
  eng::Ref<eng::Object> hitAS;
  eng::Ref<eng::Object> gemAS;
  eng::Ref<eng::Object> pillowJumpAS;
  eng::Ref<eng::Object> waterSplashAS;
  eng::Ref<eng::Object> vacuumAS;
  eng::Ref<eng::Object> squashAS;
  eng::Ref<eng::Object> squeezeStart;
  eng::Ref<eng::Object> squeezeEnd;
  std::vector<eng::Ref<eng::Object>> sliceASs;
  std::vector<eng::Ref<eng::Object>> multFootstepsASs;

  // ---- Set-up and lifecycle (PersScript_Setup.cpp) ---------------------------
  // Called by the roster once it has configured the runner; first activation
  // calls it when the roster did not.
  void ForcedAwake();
  // Called by the race controller for every runner when the race starts.
  void StartGame(bool trueGameStart, float thisFinishDistance);
  void ResetComponents();
  void ResetCutterTarget();
  void SetAllBones();
  void UpdateMaterials(bool useMaskedMaterial);
  void SetPersIndex(int index) { persScriptIndex = index; }
  int GetPersIndex() const { return persScriptIndex; }
  void RandomIdle();
  void SetSuperIdleBool() { superIdleB = true; }

  // Values the upgrades hand over.
  void SetNewSpeed(float newSpeedMultiplier, bool triggerSpeedPS);
  void SetNewReviveTime(float newRegenerationTime, bool triggerHealPS);
  // The slow-level rule: the world speed less 5-10 %.
  void RecalculateTargetSpeedMult();
  void PlayHealPS(bool offsetPS);
  void PlaySpeedUpgradePS();

  // ---- Movement (PersScript_Movement.cpp) ----------------------------------
  void TouchDown();
  void TouchUp();
  // After `delay` seconds of real time, whatever the time scale.
  eng::RoutineHandle TouchDownDelayed(float delay);
  eng::RoutineHandle TouchUpDelayed(float delay);
  void Movements();
  void NextTrack();
  void SetNewTrack(eng::Spline* segmentSpline);
  void SetNewSpline(eng::Spline* spline);
  // Moves the runner back by distanceDelta (forward when negative).
  void ChangeDistanceImmediately(float distanceDelta, bool forceInjured);
  void SetNewOverallDistanceImmediately(float newOverallDistance);
  void SetNewThisDistanceImmediately(float newThisDistance);
  void SetRegionSpeeds(CameraSetter& holder);
  void ChangeToRegionSpeed();
  void SetBendRatio(float newBendRatio, bool injure = false);
  void LeadCamera();
  void StepHaptic();
  void Landed();
  // Sets the follower's distance to thisDistance; the root moves at once.
  void PlaceRunner();
  // The runner's root: the object its spline follower places.
  eng::Object* Root() const;

  // ---- Obstacle awareness (PersScript_Obstacles.cpp) ------------------------
  void GetNextObstacle();
  // Re-seats the cursor after a jump in distance: the first obstacle not
  // behind the runner (the current one is not reloaded).
  void RecalculateNextObstacle();
  void GetCutDistances();
  void UpdateObstacles();
  void NearMiss(bool showUI = true);
  void StopNearMiss();
  void SwitchNearMissOn();
  void SwitchNearMissOff();

  // ---- Finish (PersScript_Finish.cpp) -----------------------------------------
  // Hands the runner to the race controller's finish and stops it.
  void Finish(bool cameraFollows, bool triggerAnimation);
  // The race controller's finish handling: a stairs run that has not reached
  // its first target ends at the last step it took.
  void StopFinishStairsRun();
  // The player's runner: the race is lost now, while it is still running.
  void LoseInAdvance();
  // At the end of this frame, LoseInAdvance on the player's runner.
  void LoseInAdvanceEOF();

  // ---- Bot driver (PersScript_Bot.cpp) ---------------------------------------
  // Every frame of a bot's race: presses and releases for the obstacle ahead.
  void ProcessBotLogic();
  // The same in jump gameplay, where the bot only decides whether to jump.
  void ProcessBotJumpLogic();
  void ProcessBotRun() { TouchDown(); }
  void ProcessBotStop() { TouchUp(); }
  // Takes the first known profile of this level; an unknown level (or
  // Undefined) leaves the profile in use as it is.
  void ApplyBotSettings(EBotDifficultyLevel difficultyLevel);
  // The errors for the obstacle ahead: the stopping point's shift, the
  // windows' shift with the extra wait, and whether this obstacle is failed.
  void UpdateSafePositionError();
  void UpdateTimingError(float runTimeErrorProbability);
  void CalculateObstacleFail();
  // True when a draw in [0, 1) is below value.
  bool CheckProbability(float value);
  void ResetBotState() { BotState = EBotState::RunningToObstacle; }
  // After the runner was moved back (a checkpoint): the list is walked again
  // from its first obstacle.
  void RecalculateBotPosition();
  // Jump gameplay: the bot entered or stays in a jump trigger.
  void OnEnterJumpTrigger(const eng::Ref<eng::Collider>& trigger);

  // ---- Injuries and regeneration (PersScript_Injuries.cpp,
  // PersScript_Regeneration.cpp) ---------------------------------------------
  // Common entry to the injured state.
  void MakeInjured();
  void Crowl(bool makeJump) { Crowl(0.0f, makeJump, true); }
  void Crowl(bool makeJump, bool makeInjured) { Crowl(0.0f, makeJump, makeInjured); }
  void Crowl(float delay, bool makeJump, bool makeInjured);
  // Animation event at the end of a hit.
  void CrowlAfterHit();
  void Hit(float newTargetSpeed, eng::Collider* obstacleCollider);
  void FrontalHit(eng::Collider* obstacleCollider);
  void Dizzy(bool hideFace);
  void Half();
  void HangedInjury(const eng::vec3& injuryPoint);
  void StartDrip(const eng::vec3& dripPoint);
  void Hummered(eng::Object* hummersTr, eng::Collider* hummerCollider);
  void Pushed(const eng::vec3& pushImpulse, eng::Collider* obstacleCollider, float unpushDelay,
              bool leaveSplatOnBlade);
  void Roll(float newSmashTime);
  void Mixer();
  void StopMixer();
  void StopToGrind(eng::Object* bladeTransform);
  void ForceGrinderCut();
  void PlanCut(CutterTrigger* cutterTrigger, float delay);
  void ShootDephtStart();
  void StartGrinderHaptic();
  void StopGrinderHaptic();
  void HitHaptic();
  void SliceHaptic();
  void SawHaptic();
  void PlaySliceSound();
  void PlaySquashSound();
  void PlayHitSound();
  void SetStunnedStars(const eng::vec3& newPos, eng::Object* starsNewParent,
                       const eng::vec3& localDrag);
  void SetCuttedTrail(const eng::vec3& newPos, bool parentToBone);
  // After `delay` seconds, at the position `positionTr` has then.
  void SetCuttedTrail(float delay, eng::Object* positionTr, bool parentToBone);
  void CreateSplatsOnBlade(const eng::vec3& newPos, eng::Object* cutterTr,
                           eng::Collider* cutterCollider, bool leaveSplatOnBlade,
                           eng::Object* newProjectorParent);
  void InstantiateSplatSimple(const eng::vec3& persPos, eng::Object* cutterTr,
                              eng::Collider* cutterCollider);
  // A needle's contact (entering and leaving) at point p.
  void NeedleHit(eng::Collider* needle, const eng::vec3& p);
  // Restores the foot bones' scale before a cut snapshots the body.
  void FootsSizeToOne();
  // Set-up of the injuries: the ragdoll over the skeleton, the needle
  // effects, the whole body mesh. Called once the bones are known.
  void SetUpInjuries();
  // The ragdoll built over the skeleton; null before set-up or without one.
  eng::Ragdoll* RagdollOf() const;
  // Needles stuck in the body report their contacts here.
  void on_collision_enter(const eng::Collision& collision) override;
  void on_collision_exit(const eng::Collision& collision) override;
  void SwitchRagdollOn();
  void SwitchRagdollOff();
  void ThrowAccessoriesEOF();

  // Regeneration and revive.
  void Regenerate();
  void StartMaskRegeneration();
  void EndRevive();
  void EndReviveDelayed(float delay);
  void KipUpDelayed(float delay);
  void ReviveStopDelayed(float delay);
  void StartCheckPointRegeneration();
  void EndCuttedTrail();

  // Shoes: shown on a runner that wears them, taken off (and later thrown)
  // by injuries; the roster puts them on with the runner's colour.
  void SwitchShoesOn();
  void SwitchShoesOff(bool throwShoes = true);
  void SwitchShoesOff(bool throwShoes, float shoesVelocity);
  void SwitchShoesOff(bool throwShoes, const eng::vec3& shoesImpulse);
  void ThrowShoesInAir();
  void SetShoesOnStart(const std::shared_ptr<eng::Material>& material);

  // ---- Traversal modes (PersScript_Traversal.cpp) ----------------------------
  void StartSwim();
  void StartRope();
  void EndRope();
  void StartMonkeyBars();
  void EndMonkeyBars();
  void StartVacuum(CameraSetter& holder);
  void StartNarrowRun(CameraSetter& narrowRunSetter);
  void StartTrapFall(float newTargetTrapFallY);
  void FallForward();
  void JumpOverEnd() { jumpOverB = false; }

  // ---- Holding modes (PersScript_Holding.cpp) --------------------------------
  void StartStretch();
  void StartSqueeze();

  void fields(eng::FieldVisitor& v) override;
  bool on_named_event(const eng::NamedEvent& e) override;

 protected:
  void on_create() override;
  void on_start() override;
  void on_update() override;
  void on_physics_step() override;
  void on_late_step() override;
  // The body's contacts: jump triggers for bots in jump gameplay.
  void on_trigger_enter(eng::Collider* other) override;
  void on_trigger_stay(eng::Collider* other) override;

 private:
  // Set-up.
  void FirstActivation();
  void LogUpgradeValues(const std::string& prefix) const;
  eng::Routine CameraFollowIn(float targetLerp);
  // Animator calls that do nothing while the runner has no animator.
  void AnimTrigger(const char* name);
  void AnimResetTrigger(const char* name);
  void AnimBool(const char* name, bool value);
  void AnimFloat(const char* name, float value);
  bool AnimFlag(const char* name);
  void AnimPlay(const char* state);

  // Movement.
  void PlayerInput();
  void SuperIdleCountdown(float dt);
  void SlideBugFix();
  void TakeSegment(int index);
  void StartOffsets();
  // Returns true when the rest of the frame's movement is skipped.
  bool TrackActions();
  bool DispatchAction(CameraSetter& setter);
  void SendBendRatio();
  void RotateRoot(float dt);
  void ReportPosition();
  void ChangeColorScheme(int targetSettingIndex, float changeTime);
  void MoveRaceCamera(const eng::vec3& target, float rate);
  void TurnRaceCamera(const eng::vec3& forward);
  eng::Routine TouchRoutine(float delay, bool down);

  // Obstacle awareness.
  // The camera-preset manager, taken from its static when the runner has none yet.
  CameraSetterManager* Zones();
  // The level's track has its final layout (obstacle distances are known from then on).
  bool TrackLaidOut() const;
  void UpdateScreamFace();
  // The face (FaceManager: 0 strained, 1 normal), found under the root the first time.
  void ShowFace(int faceId);
  void ObstacleBendChange();
  void MoveToNextObstacle();
  void HoldAtClosedObstacle();
  void NearMissBust(float& distanceFactor, float& animationFactor, float& bendFactor);
  eng::Routine NearMissRoutine(bool showUI);
  // The scene was searched once for path lines.
  bool pathLinesLooked_ = false;
  void PlaceLegFires();
  void UpdateNearMissBox();
  void ScreamAndCutZones();

  // Injuries.
  void CountDownPlannedCuts();
  void HopCurve();
  void InjuredSpeeds();
  bool HasPlannedCuts() const;
  eng::Routine ReviveWait(int serial);
  eng::Routine CrowlAfterDelay(float delay);
  eng::Routine PushNextFrame(eng::vec3 velocity);
  eng::Routine UnpushCheck(float delay);
  eng::Routine RagdollBlenderOffAfter(float delay);
  eng::Routine RollFlatten();
  eng::Routine GrinderHapticRepeat(float delay);
  eng::Routine ReturnNeedleEffects(int serial);
  eng::Routine CuttedTrailAtEndOfFrame(eng::vec3 newPos, bool parentToBone);
  eng::Routine CuttedTrailAfter(float delay, eng::Ref<eng::Object> positionTr, bool parentToBone);
  eng::Routine ThrowAccessoriesAtEndOfFrame();
  eng::Routine MaskRegeneration();
  eng::Routine EndReviveAfter(float delay);
  eng::Routine KipUpAfter(float delay);
  eng::Routine ReviveStopAfter(float delay);
  eng::Routine CheckPointRegeneratioDelay();
  void SetUpRagdoll();
  void PrepareNeedleEffects();
  void MakeInjuredTrace(const char* kind);
  void TakeRaceStar();
  void ThrowShoes(const eng::vec3& velocity);
  void ShowFeet(bool shown);
  void SetShadows(bool on);
  void SetFaceProjector(bool on);
  void ResetHipsReadings();
  void StartFootprintStretch();
  eng::Object* NearestSpineBone(const eng::vec3& p) const;
  eng::Object* RootBone() const;
  // The parts of the late step the injuries own: the hips reading of the
  // crawl (before the rest of the pose layer) and the needle bend and the
  // hammer squash (after it).
  void InjuryPoseEarly();
  void InjuryPoseLate();

  // Traversal.
  void LeaveWater();
  void PlayWaterSplash(CameraSetter& setter);
  void StartGlider(CameraSetter& setter);
  void FinishGlider();
  void StartPlatforms(CameraSetter& setter);
  void EndPlatforms();
  void RestartObstacle(CameraSetter& setter);
  void Untrap();
  void TraversalSpeeds();
  void RideMovingPlatforms();
  void NarrowRun();
  void FallForwardLanding();
  void SwimRipples();
  void VacuumBend();
  void ApplyIndividualGravity();
  void AllowJumpInput() { mayJump = true; }
  void AllowFallInJump() { mayFallInJump = true; }
  void SetJumpBendRatio() { SetBendRatio(-1.0f); }

  // Holding modes.
  void SpinnerGrinder(CameraSetter& setter);
  void BruskGrinder(CameraSetter& setter);

  // Finish.
  void FinishChecks();
  void CrossFinishLine();
  void RunPastFinishLine();
  void FinishStairsRun();
  void StartStairsRun();
  void FlyGemsToBody(float dt);
  void ShrinkTrophyGlow();
  void EndStairsClimb();
  eng::Routine MiniCameraOffAfter(float delay);
  eng::Routine LoseInAdvanceAtEndOfFrame();

  // Bot driver: the obstacle list is collected once per runner (an empty
  // list stays empty rather than being collected again every frame).
  bool CollectBotObstacles();
  bool botObstaclesCollected_ = false;
  // The phases of a bot's frame (ProcessBotLogic), in their order; the
  // state steps last.
  struct BotFrame;
  bool BotFindObstacleAhead();
  void BotCountRandomStop(BotFrame& frame);
  bool BotReleasesForMistake();
  void BotTakeReadings(const BotFrame& frame);
  bool BotWatchPlayer(BotFrame& frame);
  void BotRunFlawlesslyWhenDue(BotFrame& frame);
  void BotRunToStoppingPoint(const BotFrame& frame);
  void BotWaitForWindow(const BotFrame& frame);
  void BotRunThroughObstacle(const BotFrame& frame);
  void BotRideObstaclePlatforms(const BotFrame& frame);
  void BotCrossIntermediateAreas(const BotFrame& frame);
  void BotFollowMovingPoint(const BotFrame& frame);
  void BotGoToNextObstacle();

  // Pose layer.
  void PoseLayer();
  void ProcessJiggle();
  void SetUpFootprints();
  void PlaceFootprint(bool left);
  void StopFootprints();
};
