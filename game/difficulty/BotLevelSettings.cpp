/*
 * Converts bot difficulty levels to and from their names by searching one shared EnumNames table,
 * and hands the members of the bot settings record to a field visitor under fixed string keys.
 */
#include "game/difficulty/BotLevelSettings.h"

// The match is exact, including case. On failure level keeps the value it came in with, so the
// caller has to check the result before relying on it.
bool BotDifficultyLevelFromName(std::string_view name, EBotDifficultyLevel& level) {
  for (const auto& [n, v] : eng::EnumNames<EBotDifficultyLevel>::get()) {
    if (name == n) {
      level = static_cast<EBotDifficultyLevel>(v);
      return true;
    }
  }
  return false;
}

// The view owns no characters; it points at the name it was made from, so it must not outlive that
// text.
std::string_view BotDifficultyLevelName(EBotDifficultyLevel level) {
  for (const auto& [n, v] : eng::EnumNames<EBotDifficultyLevel>::get())
    if (v == static_cast<int>(level)) return n;
  // A value the table doesn't list gives an empty view, not its number as text.
  return {};
}

// The visitor sees the string, not the member's name, so renaming a member is harmless to the keys
// while changing a string is not.
void BotLevelSettings::fields(eng::FieldVisitor& v) {
  v.field("Level", Level);
  v.field("UseHardObstacleSettings", UseHardObstacleSettings);
  v.field("MinExtraWaitInSafeZone", MinExtraWaitInSafeZone);
  v.field("MaxExtraWaitInSafeZone", MaxExtraWaitInSafeZone);
  v.field("ObstacleTimingErrorProbability", ObstacleTimingErrorProbability);
  v.field("ObstacleTimingError", ObstacleTimingError);
  v.field("SafeZonePositionErrorProbability", SafeZonePositionErrorProbability);
  v.field("SafeZonePositioningErrorMin", SafeZonePositioningErrorMin);
  v.field("SafeZonePositioningErrorMax", SafeZonePositioningErrorMax);
  v.field("IgnoreOrderedObstacleCount", IgnoreOrderedObstacleCount);
  v.field("IgnoreRandomObstacleCount", IgnoreRandomObstacleCount);
  v.field("FailRandomObstacle", FailRandomObstacle);
  v.field("CanRunIfObstacleClosed", CanRunIfObstacleClosed);
  v.field("UseObstacleCutStatus", UseObstacleCutStatus);
  v.field("JumpErrorProbability", JumpErrorProbability);
  v.field("MinJumpFailsOnLevel", MinJumpFailsOnLevel);
  v.field("IgnorePerfectChase", IgnorePerfectChase);
  v.field("UseVariableDifficulty", UseVariableDifficulty);
  v.field("AlternativeDifficulty", AlternativeDifficulty);
  // The switch and its list are separate fields, both visited whatever the switch holds; the two
  // pairs after it work the same way.
  v.field("UseDistanceDependentDelays", UseDistanceDependentDelays);
  v.field("DistanceDelays", DistanceDelays);
  v.field("UseDistanceDependentPositionErrors", UseDistanceDependentPositionErrors);
  v.field("PositionErrors", PositionErrors);
  v.field("UseDistanceDependentTimingErrors", UseDistanceDependentTimingErrors);
  v.field("TimingErrors", TimingErrors);
  v.field("ChaseByDistanceThreshold", ChaseByDistanceThreshold);
  v.field("DistanceToStartChase", DistanceToStartChase);
  v.field("ChasePlayerIfHeFinishedObstacle", ChasePlayerIfHeFinishedObstacle);
  v.field("ChaseIgnoringTimers", ChaseIgnoringTimers);
  v.field("EnableRandomStop", EnableRandomStop);
  v.field("AllowStopInsideObstacle", AllowStopInsideObstacle);
  v.field("RandomStopCheckInterval", RandomStopCheckInterval);
  v.field("RandomStopProbability", RandomStopProbability);
  v.field("RandomStopDurationMin", RandomStopDurationMin);
  v.field("RandomStopDurationMax", RandomStopDurationMax);
}
