// The holding modes that track actions start: the spinner and brusk grinders,
// the stretcher and the vise. The action dispatch accepts their actions
// already; until the modes are built the runner passes them untouched.
#include "game/runner/PersScript.h"

void PersScript::SpinnerGrinder(CameraSetter&) {}

void PersScript::BruskGrinder(CameraSetter&) {}

void PersScript::StartStretch() {}

void PersScript::StartSqueeze() {}
