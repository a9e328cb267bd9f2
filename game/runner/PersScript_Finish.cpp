// The finish: crossing the line, losing in advance, the straight run past the
// line and the stairs run to the podium. Movements runs the finish checks
// every frame and hands the whole step to the stairs run while it lasts; both
// act once the finish is built.
#include "game/runner/PersScript.h"

void PersScript::FinishChecks() {}

void PersScript::FinishStairsRun() {}
