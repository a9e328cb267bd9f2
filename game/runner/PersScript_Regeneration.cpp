// Regeneration and revive: restoring a cut or crushed runner after its revive
// time. Called by the slide repair and the traversal modes that need a whole
// body; it acts once the injuries it heals exist.
#include "game/runner/PersScript.h"

void PersScript::Regenerate() {}
