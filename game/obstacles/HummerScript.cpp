/*
 * Marks the runner whose body enters the hammer's trigger while isWorking is set, handing it this
 * object and the collider that HitCollider picks.
 */
#include "game/obstacles/HummerScript.h"

#include "engine/core/object.h"
#include "engine/core/trace.h"
#include "engine/physics/collider.h"
#include "game/runner/PersScript.h"

eng::Collider* HummerScript::HitCollider() const {
  if (eng::Collider* c = boxCollider.get()) return c;
  if (eng::Collider* c = meshCollider.get()) return c;
  return sphereCollider.get();
}

void HummerScript::fields(eng::FieldVisitor& v) {
  v.field("isWorking", isWorking);
  v.field("boxCollider", boxCollider);
  v.field("meshCollider", meshCollider);
  v.field("sphereCollider", sphereCollider);
}

void HummerScript::on_trigger_enter(eng::Collider* other) {
  // The tag sits on the collider's own object, while the runner is looked up through the parents;
  // a tagged collider with no PersScript above it is ignored.
  if (!other || !isWorking || !other->object()->compare_tag("Cucumber")) return;
  PersScript* runner = other->object()->get_in_parents<PersScript>(true);
  if (!runner) return;
  eng::trace("hammer", {{"runner", runner->persScriptIndex}, {"hammer", object()->path()}});
  runner->Hummered(object(), HitCollider());
}
