// The runner's awareness of the obstacle ahead: the obstacle cursor, the
// scream stretch, the hold-back at a closed obstacle, the cut zone the blades
// read, the lean-strength change near some obstacles and the near-miss box
// and boost. Movements and the per-frame work call these at their places in
// the frame; they take effect once obstacles carry their timing and the
// near-miss box exists, and until then leave the runner running as it is.
#include "game/runner/PersScript.h"

void PersScript::GetNextObstacle() {}

void PersScript::UpdateObstacles() {}

void PersScript::UpdateScreamFace() {}

void PersScript::ObstacleBendChange() {}

void PersScript::MoveToNextObstacle() {}

// An obstacle that is never closed never holds the runner back.
void PersScript::HoldAtClosedObstacle() { obstacleIsClosed = false; }

void PersScript::ScreamAndCutZones() {}

void PersScript::NearMiss(bool) {}

void PersScript::NearMissBust(float&, float&, float&) {}

void PersScript::StopNearMiss() { nearMissBustB = false; }

void PersScript::SwitchNearMissOn() {}

void PersScript::SwitchNearMissOff() {}

void PersScript::UpdateNearMissBox() {}
