// A bot's difficulty profile: how long it waits, how wrong its timing and its
// stopping point are, which obstacles it fails or skips, when it stops at
// random and when it catches up with the player. One template per profile
// (content/templates/bots/<Level>.json); runners list the profiles they know
// in PersScript::BotSettings and the difficulty choice names one by level.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/data/fields.h"

enum class EBotDifficultyLevel : int32_t {
  Undefined = 0,
  Perfect = 1,
  AlmostPerfect = 2,
  Normal = 3,
  NotNormal = 4,
  Stupid = 5,
  Idiot = 6,
  NonStop = 7,
  Level0 = 8,
  Level1 = 9,
  Level2 = 10,
  Level3 = 11,
  Level4 = 12,
  Level5 = 13,
  Level6 = 14,
  Level7 = 15,
  Level8 = 16,
  Level9 = 17,
  Level10 = 18,
  Level11 = 19,
  NevenWin = 20,
  TutorialBot = 21,
};

template <>
struct eng::EnumNames<EBotDifficultyLevel> {
  static const EnumNameList& get() {
    static const EnumNameList names{
        {"Undefined", 0}, {"Perfect", 1},     {"AlmostPerfect", 2}, {"Normal", 3},
        {"NotNormal", 4}, {"Stupid", 5},      {"Idiot", 6},         {"NonStop", 7},
        {"Level0", 8},    {"Level1", 9},      {"Level2", 10},       {"Level3", 11},
        {"Level4", 12},   {"Level5", 13},     {"Level6", 14},       {"Level7", 15},
        {"Level8", 16},   {"Level9", 17},     {"Level10", 18},      {"Level11", 19},
        {"NevenWin", 20}, {"TutorialBot", 21}};
    return names;
  }
};

// The level of a name as written in JSON and on the command line
// ("Perfect", "TutorialBot"); false for a name that is none.
bool BotDifficultyLevelFromName(std::string_view name, EBotDifficultyLevel& level);
// The name of a level, or its number when it has none.
std::string_view BotDifficultyLevelName(EBotDifficultyLevel level);

// The bot's phase at its current obstacle.
enum class EBotState : int32_t {
  RunningToObstacle = 0,
  InStartSafeZone = 1,
  RunningThroughObstacle = 2,
  InEndSafeZone = 3,
  RunningToFinish = 4,
};

template <>
struct eng::EnumNames<EBotState> {
  static const EnumNameList& get() {
    static const EnumNameList names{{"RunningToObstacle", 0},
                                    {"InStartSafeZone", 1},
                                    {"RunningThroughObstacle", 2},
                                    {"InEndSafeZone", 3},
                                    {"RunningToFinish", 4}};
    return names;
  }
};

// Switch to another profile while the bot's lead over the player lies in
// [MinDistanceToPlayer, MaxDistanceToPlayer].
struct AlternativeBotSettings {
  float MinDistanceToPlayer = 0.0f;
  float MaxDistanceToPlayer = 0.0f;
  EBotDifficultyLevel DifficultyLevel = EBotDifficultyLevel::Undefined;
  void fields(eng::FieldVisitor& v) {
    v.field("MinDistanceToPlayer", MinDistanceToPlayer);
    v.field("MaxDistanceToPlayer", MaxDistanceToPlayer);
    v.field("DifficultyLevel", DifficultyLevel);
  }
};

// A value drawn from [MinOffset, MaxOffset] while the bot's lead over the
// player (bot minus player distance) lies in [MinDistance, MaxDistance].
struct DistanceDependentOffset {
  float MinDistance = 0.0f;
  float MaxDistance = 0.0f;
  float MinOffset = 0.0f;
  float MaxOffset = 0.0f;
  void fields(eng::FieldVisitor& v) {
    v.field("MinDistance", MinDistance);
    v.field("MaxDistance", MaxDistance);
    v.field("MinOffset", MinOffset);
    v.field("MaxOffset", MaxOffset);
  }
};

// One profile: the driver copies most of these into the runner's working
// fields when it takes the profile (PersScript::ApplyBotSettings) and reads
// the rest from the profile in use.
class BotLevelSettings : public eng::Component {
  ENG_COMPONENT(BotLevelSettings)
 public:
  // The key the runner's BotLevel is matched against.
  EBotDifficultyLevel Level = EBotDifficultyLevel::Undefined;
  // The obstacles' hard records and risky windows apply.
  bool UseHardObstacleSettings = false;
  // Seconds of extra wait, drawn on entering each safe zone.
  float MinExtraWaitInSafeZone = 0.0f;
  float MaxExtraWaitInSafeZone = 0.0f;
  // Chance per obstacle of a timing error of up to ObstacleTimingError loop
  // lengths, either way.
  float ObstacleTimingErrorProbability = 0.0f;
  float ObstacleTimingError = 0.0f;
  // Chance and range (track units) of a shift of the stopping stretch.
  float SafeZonePositionErrorProbability = 0.0f;
  float SafeZonePositioningErrorMin = 0.0f;
  float SafeZonePositioningErrorMax = 0.0f;
  // The first this many obstacles are left out: the bot just runs through.
  int IgnoreOrderedObstacleCount = 0;
  // Carried by the profile; the driver does not read it (random skips come
  // from the runner's ObstacleSkipCount).
  int IgnoreRandomObstacleCount = 0;
  // The bot fails the last this many obstacles of its list.
  int FailRandomObstacle = 0;
  // With the obstacle's RunIfClosed / RunIfCantCut, the bot may go while the
  // obstacle is closed / while no blade can cut.
  bool CanRunIfObstacleClosed = false;
  bool UseObstacleCutStatus = false;
  // Jump gameplay: the chance of not jumping at a trigger, and the injuries
  // needed before the bot may jump in the level's final part.
  float JumpErrorProbability = 0.0f;
  int MinJumpFailsOnLevel = 0;
  // Carried; not read.
  bool IgnorePerfectChase = false;
  // Switch to another profile by the bot's lead over the player.
  bool UseVariableDifficulty = false;
  std::vector<AlternativeBotSettings> AlternativeDifficulty;
  // Extra waits (seconds), stopping shifts (units) and timing errors
  // (seconds) by the bot's lead over the player, instead of the ranges above.
  bool UseDistanceDependentDelays = false;
  std::vector<DistanceDependentOffset> DistanceDelays;
  bool UseDistanceDependentPositionErrors = false;
  std::vector<DistanceDependentOffset> PositionErrors;
  bool UseDistanceDependentTimingErrors = false;
  std::vector<DistanceDependentOffset> TimingErrors;
  // Catch-up (no waits, no errors) while the bot's lead is at most
  // DistanceToStartChase (negative: the bot is behind).
  bool ChaseByDistanceThreshold = false;
  float DistanceToStartChase = 0.0f;
  // React when the player is past the bot's current obstacle.
  bool ChasePlayerIfHeFinishedObstacle = false;
  // In catch-up, go without waiting for the windows.
  bool ChaseIgnoringTimers = false;
  // Random stops: checked every RandomStopCheckInterval seconds; a check
  // stops the bot with the chance 1 - RandomStopProbability, for a drawn
  // RandomStopDurationMin..Max seconds.
  bool EnableRandomStop = false;
  bool AllowStopInsideObstacle = false;
  float RandomStopCheckInterval = 3.0f;
  float RandomStopProbability = 0.5f;
  float RandomStopDurationMin = 0.5f;
  float RandomStopDurationMax = 2.0f;

  void fields(eng::FieldVisitor& v) override;
};
