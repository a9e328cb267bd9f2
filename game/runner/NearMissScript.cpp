/*
 * Turns contact with a near-miss volume into a NearMiss call on the linked runner; switching it
 * off deactivates its whole object.
 */
#include "game/runner/NearMissScript.h"

#include "engine/core/object.h"
#include "engine/physics/collider.h"
#include "game/runner/PersScript.h"

void NearMissScript::SwitchOn() { object()->set_active(true); }

void NearMissScript::SwitchOff() { object()->set_active(false); }

void NearMissScript::on_trigger_enter(eng::Collider* other) {
  if (!other) return;
  const eng::Object* o = other->object();
  // A "Needle" object must also carry the volume's name, since that tag alone does not count.
  const bool warning = o->compare_tag("Near Miss Trigger") ||
                       (o->compare_tag("Needle") && o->name() == "Near Miss Trigger");
  if (!warning) return;
  if (PersScript* p = persScript.get()) p->NearMiss();
}
