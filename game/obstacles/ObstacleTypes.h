// The small records an obstacle's timing is described with: which bots a
// record serves, the safe windows of the obstacle's loop, the stretches of a
// long obstacle with windows of their own and the platforms a bot rides.
// ObstacleStateHandler holds them; the bot driver and the content's timing
// bake read them.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/ref.h"
#include "engine/data/fields.h"
#include "engine/spline/spline_positioner.h"
#include "game/camera/CameraSetter.h"
#include "game/obstacles/ObstacleScript.h"

// A runner's lane role. Universal and the hard values only tag settings
// records.
enum class EBotType : int32_t {
  Left = 0,
  Middle = 1,
  Right = 2,
  Universal = 3,
  LeftHard = 4,
  RightHard = 5,
  HardUniversal = 6,
};

template <>
struct eng::EnumNames<EBotType> {
  static const EnumNameList& get() {
    static const EnumNameList names{{"Left", 0},         {"Middle", 1},   {"Right", 2},
                                    {"Universal", 3},    {"LeftHard", 4}, {"RightHard", 5},
                                    {"HardUniversal", 6}};
    return names;
  }
};

// One safe window of the loop, in loop seconds: a bot that starts running
// through at a loop time inside it gets past the blade while it is clear.
struct ObstacleTiming {
  // Counts only for bots whose profile uses the hard obstacle settings.
  bool RiskyTiming = false;
  float SafeTimeStart = 0.0f;
  float SafeTimeEnd = 0.0f;

  void fields(eng::FieldVisitor& v) {
    v.field("RiskyTiming", RiskyTiming);
    v.field("SafeTimeStart", SafeTimeStart);
    v.field("SafeTimeEnd", SafeTimeEnd);
  }

  // The window, shifted by a bot's timing error and clamped to [0, D]; a
  // window squeezed onto the loop's end becomes its last tenth, one squeezed
  // onto its start its first tenth. t is inside when start <= t <= end.
  bool Contains(float t, float D, float error) const;
};

// What one kind of bot does at one obstacle. Distances are track distances.
struct ObstacleSettings {
  EBotType Type = EBotType::Left;
  // The three distances are taken as authored and never computed.
  bool UseManualPositions = false;
  // From the obstacle's start distance to the ends of the safe zone (where
  // the bot stops and waits), and from its end to where it counts as passed.
  float SafeZoneStartOffset = 0.0f;
  float SafeZoneEndOffset = 0.0f;
  float ObstacleEndOffset = 0.0f;
  // When all three are set they replace the offsets.
  eng::Ref<eng::SplinePositioner> SafeZoneStartPosition;
  eng::Ref<eng::SplinePositioner> SafeZoneEndPosition;
  eng::Ref<eng::SplinePositioner> ObstacleEndPosition;
  // Filled in at initialisation.
  float SafeZoneStartDistance = 0.0f;
  float SafeZoneEndDistance = 0.0f;
  float ObstacleEndDistance = 0.0f;
  // A bot leaning further than ImmuneBendValue may go whatever the loop says.
  bool ImmuneWithBend = false;
  float ImmuneBendValue = 0.0f;
  // Empty: always safe.
  std::vector<ObstacleTiming> SafeTimings;

  void fields(eng::FieldVisitor& v) {
    v.field("Type", Type);
    v.field("UseManualPositions", UseManualPositions);
    v.field("SafeZoneStartOffset", SafeZoneStartOffset);
    v.field("SafeZoneEndOffset", SafeZoneEndOffset);
    v.field("ObstacleEndOffset", ObstacleEndOffset);
    v.field("SafeZoneStartPosition", SafeZoneStartPosition);
    v.field("SafeZoneEndPosition", SafeZoneEndPosition);
    v.field("ObstacleEndPosition", ObstacleEndPosition);
    v.field("SafeZoneStartDistance", SafeZoneStartDistance);
    v.field("SafeZoneEndDistance", SafeZoneEndDistance);
    v.field("ObstacleEndDistance", ObstacleEndDistance);
    v.field("ImmuneWithBend", ImmuneWithBend);
    v.field("ImmuneBendValue", ImmuneBendValue);
    v.field("SafeTimings", SafeTimings);
  }
};

// A stretch inside a long obstacle with windows of its own.
struct OstacleIntermediateArea {
  // Whose loop the windows refer to, and the anchor; default to the
  // handler's obstacle and first setter.
  eng::Ref<ObstacleScript> RelativeObstacle;
  eng::Ref<CameraSetter> RelativeSetter;
  std::vector<ObstacleTiming> RunTimings;
  eng::Ref<eng::Object> AreaStartOffset;
  eng::Ref<eng::Object> AreaEndOffset;
  float AreaStartDistance = 0.0f;
  float AreaEndDistance = 0.0f;

  void fields(eng::FieldVisitor& v) {
    v.field("RelativeObstacle", RelativeObstacle);
    v.field("RelativeSetter", RelativeSetter);
    v.field("RunTimings", RunTimings);
    v.field("AreaStartOffset", AreaStartOffset);
    v.field("AreaEndOffset", AreaEndOffset);
    v.field("AreaStartDistance", AreaStartDistance);
    v.field("AreaEndDistance", AreaEndDistance);
  }
};

// A platform a bot rides: it starts running once within StartRunRange of the
// first marker and stops once within StopRunRange of the second.
struct ObstacleMovingPlatformSettings {
  eng::Ref<eng::Object> StartRunWnenCloseTransform;
  eng::Ref<eng::Object> StopAfterTransform;
  float StartRunRange = 0.0f;
  float StopRunRange = 0.0f;

  void fields(eng::FieldVisitor& v) {
    v.field("StartRunWnenCloseTransform", StartRunWnenCloseTransform);
    v.field("StopAfterTransform", StopAfterTransform);
    v.field("StartRunRange", StartRunRange);
    v.field("StopRunRange", StopRunRange);
  }
};
