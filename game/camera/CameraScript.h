// The race camera, on the root of the camera rig (root → rotator → camera).
// The race controller sets it up (ForceStart) and starts the fly-in from the
// menu view to the race view (StartCameraMovement), whose end starts the race.
// During the race the player's runner leads it every frame (SetPosition,
// SetForward) while its own per-frame work stays off; scene events punch the
// FOV; at the finish the runner starts the scripted moves that blend the
// camera between reference poses while turning the rotator and the light, and
// the picture-in-picture view that shows the bots behind the player.
// The camera presets of the obstacle zones are CameraSetterManager's; every
// scripted move switches that manager off so the two never fight.
#pragma once

#include "engine/core/component.h"
#include "engine/data/fields.h"
#include "engine/math/curve.h"
#include "engine/math/math.h"
#include "engine/render/camera.h"

namespace eng {
class ClipPlayer;
}  // namespace eng

class GameManager;
class MiniCameraScript;

class CameraScript : public eng::Component {
  ENG_COMPONENT(CameraScript)
 public:
  static inline eng::Ref<CameraScript> cameraScript;

  // ---- Rig ------------------------------------------------------------------
  eng::Ref<eng::Camera> camera;
  // The camera's object; its local pose is what the moves set.
  eng::Ref<eng::Object> cameraTr;
  // Turned about its vertical axis by the scripted moves.
  eng::Ref<eng::Object> cameraRotator;
  eng::Ref<eng::Object> directionalLightTr;
  // Handed over by ForceStart.
  eng::Ref<GameManager> gameManager;
  eng::Ref<eng::Object> playersParentTr;

  // ---- Following ------------------------------------------------------------
  bool leadCamera = true;
  // The rig's height follows at its own rate, yLerp per second.
  bool lerpY = false;
  float yLerp = 0.0f;
  eng::vec3 lastTargetPos{0.0f};
  // A lockCameraPos component > 0 freezes that axis at lastTargetPos; the
  // camera presets switch the lock on.
  bool lockCameraPosB = false;
  eng::vec3 lockCameraPos{0.0f};
  bool rotateCamera = true;
  float rotLerp = 0.0f;

  // ---- FOV punch ------------------------------------------------------------
  // The camera's FOV at creation, what a punch eases back to.
  float normalFOV = 0.0f;
  // Seconds of unscaled time the ease-back takes.
  float fovTime = 0.0f;
  // 100 means idle.
  float fovTimer = 100.0f;
  float defaultScaledFOV = 0.0f;
  float newScaledFOV = 0.0f;
  bool onStartFov = false;
  // Authored with the punch; no code reads it.
  eng::Curve cuttedTimeScale;

  // ---- Fly-in ---------------------------------------------------------------
  bool startCameraMove = false;
  // Menu view and race view: local pose of the object, FOV of the camera.
  eng::Ref<eng::Object> startTr;
  eng::Ref<eng::Camera> startCamera;
  eng::Ref<eng::Object> startTargetTr;
  eng::Ref<eng::Camera> startTargetCamera;
  eng::Curve startCurve = eng::Curve::linear(0.0f, 0.0f, 1.0f, 1.0f);
  // Seconds.
  float startTime = 2.0f;
  // 100 means idle until StartCameraMovement.
  float startTimer = 100.0f;
  // The podium and the roster move between these world poses during the fly-in.
  eng::Ref<eng::Object> podiumTr;
  eng::Ref<eng::Object> podiumStartTr;
  eng::Ref<eng::Object> podiumTargetTr;

  // ---- Transition (the scripted moves) -------------------------------------
  bool transition = false;
  float timer = 0.0f;
  float time = 0.0f;
  float cameraRatio = 0.0f;
  // Filled with the camera's pose and FOV when a move starts; made at
  // creation when the scene has none.
  eng::Ref<eng::Object> startTransitionTr;
  eng::Ref<eng::Camera> startTransitionCamera;
  eng::Ref<eng::Object> targetTransitionTr;
  eng::Ref<eng::Camera> targetTransitionCamera;
  // Rotator angles, degrees.
  float startTransitionYEuler = 0.0f;
  float targetTransitionYEuler = 0.0f;
  eng::Curve transitionYEulerCurve = eng::Curve::linear(0.0f, 0.0f, 1.0f, 1.0f);
  // Light headings, degrees; start values are read back in [0, 360) and less 360.
  float startDirLightYEuler = 0.0f;
  float targetDirLightYEuler = 0.0f;

  // ---- Finish moves ---------------------------------------------------------
  bool finishCameraMove = false;
  bool stairCameraMove = false;
  bool endStairCameraMove = false;
  bool trophyCameraMove = false;
  // Seconds.
  float finishTime = 1.5f;
  float stairTime = 1.5f;
  float endStairTime = 1.5f;
  float trophyTime = 1.5f;
  eng::Ref<eng::Object> finishTargetTr;
  eng::Ref<eng::Camera> finishTargetCamera;
  eng::Ref<eng::Object> stairTargetTr;
  eng::Ref<eng::Camera> stairTargetCamera;
  eng::Ref<eng::Object> endStairTargetTr;
  eng::Ref<eng::Camera> endStairTargetCamera;
  eng::Ref<eng::Object> trophyTargetTr;
  eng::Ref<eng::Camera> trophyTargetCamera;
  // Recorded when the final move (and, for the positions, the stairs move) starts.
  eng::vec3 startFinishCameraPos{0.0f};
  eng::vec3 endFinishCameraPos{0.0f};
  eng::quat startFinishCameraRot{1.0f, 0.0f, 0.0f, 0.0f};
  eng::quat endFinishCameraRot{1.0f, 0.0f, 0.0f, 0.0f};
  eng::vec3 cameraStartLocalPos{0.0f};
  eng::vec3 cameraStartLocalEuler{0.0f};
  // Authored; no move reads it.
  bool backStairFinish = false;
  // Hidden late in the final move when the level has them; the level's sling
  // and finish stairs fill these in.
  eng::Ref<eng::Object> slingParentGO;
  eng::Ref<eng::Object> stairsGO;

  // ---- Finish picture-in-picture -------------------------------------------
  eng::Ref<eng::Camera> botsMiniCamera;
  eng::Ref<MiniCameraScript> playerMiniCameraScript;
  eng::Ref<eng::Object> superFinalGO;
  // Plays the mini view's clips when the mini-camera script has no player of its own.
  eng::Ref<eng::ClipPlayer> cameraAnimation;

  // ---- Other ----------------------------------------------------------------
  // "ScreenShots" = 1 at creation.
  bool screenshots = false;

  // Set-up by the race controller: remembers it and places camera, podium and
  // roster for a fly-in or a quick start. Leaves the per-frame work off.
  void ForceStart(GameManager* gameManager);
  // Starts the fly-in.
  void StartCameraMovement();

  // Called by the leading runner each frame; rates are per second.
  void SetPosition(const eng::vec3& targetPos, float posLerp);
  void SetForward(const eng::quat& targetRot);
  void SetRotation(const eng::quat& targetRot);

  // 0 punches to defaultScaledFOV.
  void StartFOVAnimation(float newFOV);
  // A punch to defaultScaledFOV unless one is running.
  void StartFOVAnimation();

  void StartFinalCameraMove();
  void StartStairsCameraMove();
  void StartEndStairsCameraMove();
  void StartTrophyCameraMove();

  void SwitchOnBotsMiniCamera();
  void SwitchOffBotsMiniCameraDelay(bool showTextAnimation);

  void fields(eng::FieldVisitor& v) override;

 protected:
  void on_create() override;
  void on_update() override;
  void on_late_step() override;

 private:
  enum class Move { None, Final, Stairs, EndStairs, Trophy };

  void FlyIn();
  void Transition();
  void StartMove(Move move, eng::Object* target, eng::Camera* targetCamera, float duration);
  float LightHeading() const;
  void SetLightHeading(float degrees);
  eng::Routine BotsMiniCameraOn();
  eng::Routine BotsMiniCameraOff(bool showTextAnimation);

  // The move whose per-frame rules apply; the flags above follow the moves'
  // own rules and may stay on after their move ended.
  Move move_ = Move::None;
};
