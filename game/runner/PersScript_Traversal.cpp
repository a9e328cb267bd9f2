// Traversal modes that track actions and obstacles start: swimming, ropes,
// monkey bars, the vacuum tube, the narrow run, moving platforms, the trap
// fall, falling forward off a ledge, gliders and the root's own physics while
// it falls. The action dispatch in Movements already calls these; the modes
// not built yet accept their call and leave the runner running.
#include "game/runner/PersScript.h"

#include "engine/spline/spline_follower.h"
#include "game/settings/HapticManager.h"

void PersScript::StartSwim() {}

void PersScript::LeaveWater() {}

void PersScript::StartRope() {}

void PersScript::EndRope() {}

void PersScript::PlayWaterSplash(CameraSetter&) {
  if (isPlayer) HapticManager::LightHapticImpact();
}

void PersScript::StartGlider(CameraSetter&) {}

void PersScript::FinishGlider() {}

void PersScript::StartTrapFall(float) {}

void PersScript::Untrap() {
  // The fall took the root's turning and height away from the follower.
  if (eng::SplineFollower* follower = splineFollower) {
    follower->apply_rotation = true;
    follower->apply_position_y = true;
  }
  trappedB = false;
}

void PersScript::FallForward() {}

void PersScript::StartPlatforms(CameraSetter&) {}

void PersScript::EndPlatforms() {}

void PersScript::StartMonkeyBars() {}

void PersScript::EndMonkeyBars() {}

void PersScript::StartVacuum(CameraSetter&) {
  if (isPlayer) HapticManager::SoftHapticImpact();
}

void PersScript::StartNarrowRun(CameraSetter&) {}

void PersScript::RestartObstacle(CameraSetter&) {}

void PersScript::TraversalSpeeds() {}

void PersScript::RideMovingPlatforms() {}

void PersScript::NarrowRun() {}

void PersScript::FallForwardLanding() {
  if (isPlayer) HapticManager::LightHapticImpact();
}

void PersScript::SwimRipples() {}

void PersScript::VacuumBend() {}

// Only the free-falling traversal modes give the root a gravity of its own; none is built, so
// there is nothing to apply.
void PersScript::ApplyIndividualGravity() {}
