// An obstacle's timing as the bots and the regeneration see it. It sits on
// the obstacle's group in the track. Once the track is laid out it turns the
// obstacle's markers into track distances (start, end, the safe zones of each
// bot type, intermediate areas); from then on it follows the obstacle's loop
// every frame: the loop time wrapped into one loop, whether the obstacle is
// closed and whether any of its blades can cut.
//
// Handlers are found by the bots and the player's runner among the zones the
// camera-preset manager registered (ObstacleStateHandler::Collect).
#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "engine/data/fields.h"
#include "engine/math/math.h"
#include "game/obstacles/ObstacleTypes.h"

class BotLevelSettings;
class CameraSetter;
class CameraSetterManager;
class CutterTrigger;
class ObstacleScript;

class ObstacleStateHandler : public eng::Component {
  ENG_COMPONENT(ObstacleStateHandler)
 public:
  eng::Ref<ObstacleScript> Obstacle;
  // Element 0 anchors every marker; all take part in the start and end. Left
  // empty in the data, the zone among the handler's parents is taken.
  std::vector<eng::Ref<CameraSetter>> Setters;
  std::vector<eng::Ref<CutterTrigger>> Cutters;
  bool DynamicFollowSpeed = false;
  float FollowTime = 0.0f;
  bool FinishObstacleIfInjured = false;
  bool RunIfInjured = false;
  bool RunIfNextObstacleIsOpened = false;
  bool StopNearObject = false;
  std::vector<eng::Ref<eng::Object>> StopperObjects;
  float HorizontalStopRange = 0.0f;
  float VerticalStopRange = 0.0f;
  bool FollowPlatforms = false;
  std::vector<ObstacleMovingPlatformSettings> MovingPlatforms;
  std::vector<ObstacleSettings> Settings;
  eng::Ref<eng::Object> ObstacleStartOffsetZ;
  eng::Ref<eng::Object> ObstacleEndOffsetZ;
  float DistanceStartOffset = 0.0f;
  float DistanceEndOffset = 0.0f;
  // A cut runner inside this obstacle regenerates only inside this part of
  // the loop.
  bool UseSafeRegenTimers = false;
  float SafeRegenTimeStart = 0.0f;
  float SafeRegenTImeEnd = 0.0f;
  bool RunIfClosed = false;
  bool RunIfCantCut = false;
  std::vector<OstacleIntermediateArea> IntermediateAreas;
  bool IsInitialized = true;
  // The level data clears it on every real obstacle; bots ignore the rest.
  bool NotConfigured = true;
  // Refreshed every frame.
  bool IsClosed = false;
  bool CanCut = true;
  float StartDistance = 0.0f;
  float EndDistance = 0.0f;
  float AnimationDuration = 0.0f;
  float CurrentAnimationTime = 0.0f;
  bool _debugSpheresVisible = false;
  std::vector<eng::Ref<eng::SplinePositioner>> SafeZoneStartPositioners;
  std::vector<eng::Ref<eng::SplinePositioner>> SafeZoneEndpositioners;
  std::vector<eng::Ref<eng::SplinePositioner>> ObstacleEndPositioners;

  // The record serving this bot: the hard ones first for a profile that uses
  // them, then its own type or Universal. Null when none serves it.
  ObstacleSettings* GetSettings(EBotType botType, const BotLevelSettings* settings);

  // Authoring: three positioners per settings record (at most two records)
  // the level designer drags into place.
  void GeneratePositionersForBots();
  eng::SplinePositioner* CreatePositioner(float offsetX, const std::string& name, eng::Color color);

  // The world point on the reference's forward axis at the reference-local
  // depth of pos.
  static eng::vec3 GetOffsetWorldPos(const eng::Object& referenceTransform, const eng::vec3& pos,
                                     float sign);
  // sign(depth) × distance from the anchor to that point.
  static float SignedOffset(const eng::Object& anchor, const eng::Object& marker);

  // The configured handlers among the manager's zones, in track order (by
  // StartDistance), for the runners' obstacle lists. `ready` is false while
  // any of them is not initialised yet (the caller tries again next frame).
  static std::vector<ObstacleStateHandler*> Collect(const CameraSetterManager& manager,
                                                    bool& ready);

  void fields(eng::FieldVisitor& v) override;

 protected:
  void on_create() override;
  void on_update() override;

 private:
  eng::Routine Initialize();
  void SetSplinePositions(ObstacleSettings& s);
  void CreateDebugSpheres();
};
