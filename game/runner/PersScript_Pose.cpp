// The body pose layer: what the runner does to its bones after the animation
// each frame (hips pinning for the crawl, lean, squash, stretch, flip, the
// label over the head), the spine and arm wobble, and the footstep events with
// their footprints. The footsteps already give the player its step haptics;
// the bone work arrives with the injuries and modes that need it.
#include "game/runner/PersScript.h"

void PersScript::PoseLayer() {}

void PersScript::ProcessJiggle() {}

void PersScript::SetUpFootprints() {}

void PersScript::PlaceFootprint(bool) {
  // With hapticByStep the player's step pulses come from the feet rather
  // than from distance.
  if (isPlayer && hapticByStep) StepHaptic();
}

void PersScript::StopFootprints() {}
