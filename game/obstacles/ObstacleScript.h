// The animated part of an obstacle: a saw on its arm, a pendulum, a press.
// At every enabling it starts its looping clip at the phase its zone and its
// own offset ask for, with the speed scaled by the world speed, so the same
// track always shows the same phase at the same race time. It reports the
// unwrapped clip time (ObstacleStateHandler wraps it into one loop), carries
// the phase flags its clip keys (isClosing, opened, ...) and the runner-facing
// distances (cut zone, close point, scream stretch), and forwards its clip
// events to its zone (camera action) and its rake. While it runs it plays
// its loop sound, louder the nearer the player's runner is.
#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/data/fields.h"
#include "engine/platform/audio.h"
#include "game/cutting/CutterTypes.h"

namespace eng {
class ClipPlayer;
class Object;
}  // namespace eng

class CameraSetter;
class RakerScript;

class ObstacleScript : public eng::Component {
  ENG_COMPONENT(ObstacleScript)
 public:
  EObstacleCuttingType CuttingType = EObstacleCuttingType::Undefined;
  // The zone this obstacle sits in; found among the parents at enabling.
  eng::Ref<CameraSetter> cameraSetter;
  // A row of checker objects spread across the track.
  float checkerDeviation = 0.0f;
  eng::Ref<eng::Object> checkersParent;
  // The main clip player (the one on this object when not set) and players
  // that run in step with it.
  eng::Ref<eng::ClipPlayer> animation;
  std::vector<eng::Ref<eng::ClipPlayer>> animations;
  // Phase offset in seconds; thisAnimationOffset adds the zone's.
  float animationOffset = 0.0f;
  float thisAnimationOffset = 0.0f;
  // Playback speed; 0 in the data means 1. Multiplied by the world speed at
  // every enabling.
  float animationSpeed = 0.0f;
  // The runner screams from screamStartOffset before to screamEndOffset
  // after the obstacle.
  float screamStartOffset = 6.0f;
  float screamEndOffset = 12.0f;
  // The obstacle ends endOffset after its distance.
  float endOffset = 0.0f;
  // Track distance of the zone; written by the camera-preset manager.
  float overallObstacleDistance = 0.0f;
  // The runner's cut zone and close point relative to the distance (0 means
  // the standard values).
  float sideCutCorrector = 0.0f;
  float cutDistance = 0.0f;
  float nonCutDistance = 0.0f;
  float closeDistance = 0.0f;
  // Phase flags. Only `closed` is written by code (AnimationListener); the
  // clip keys the others.
  bool isClosing = false;
  bool closed = false;
  bool isOpening = false;
  bool opened = false;
  bool isCharging = false;
  bool charged = false;
  // The main clip's length and where it was started.
  float animationLength = 0.0f;
  float calculatedAnimationStartTime = 0.0f;
  // Runners change their lean strength near this obstacle.
  bool changeBendSettings = false;
  float newBendMultiplier = 0.0f;
  float squeezeRatio = 0.0f;
  // One link of a chain whose links share the loop evenly.
  bool chainSaw = false;
  eng::Ref<RakerScript> rakerScript;
  bool mayActivate = true;
  // The sound looped while the obstacle runs; none when empty.
  std::string loopSound;

  // Seconds into the main clip's state, unwrapped: past the length, or
  // negative before the first loop begins. 0 without a clip.
  float animationTime() const;

  void ForceOnEnable();
  void StartAnimation(eng::ClipPlayer* anim);
  void StopAnimation();

  // Clip events.
  void ActivateAction();
  void DeactivateAction();
  void SwitchOnActivation();
  void SwitchOffActivation();
  void StartRake();
  void EndRake();
  void ObstacleWarningStart() {}
  void ObstacleWarningStop() {}

  void fields(eng::FieldVisitor& v) override;
  bool on_named_event(const eng::NamedEvent& e) override;

 protected:
  void on_enable() override;
  void on_disable() override;
  void on_update() override;

 private:
  void StartLoopSound();
  void StopLoopSound();
  float LoopSoundVolume() const;

  eng::VoiceId loopVoice_;
};
