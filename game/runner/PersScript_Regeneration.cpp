// Regeneration and revive: restoring a cut or crushed runner after its revive
// time. Called by the slide repair and the traversal modes that need a whole
// body; it acts once the injuries it heals exist.
#include "game/runner/PersScript.h"

void PersScript::Regenerate() {}
void PersScript::StartMaskRegeneration() {}
void PersScript::EndRevive() {}
void PersScript::EndReviveDelayed(float) {}
void PersScript::KipUpDelayed(float) {}
void PersScript::ReviveStopDelayed(float) {}
void PersScript::StartCheckPointRegeneration() {}
