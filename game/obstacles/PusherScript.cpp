/*
 * Turns a runner's touch on the pusher's trigger into a single push. The trigger handler filters
 * the collider, has the impulse worked out at that moment and passes it to the runner it found.
 */
#include "game/obstacles/PusherScript.h"

#include "engine/core/object.h"
#include "engine/core/trace.h"
#include "engine/physics/collider.h"
#include "game/runner/PersScript.h"

eng::vec3 PusherScript::Impulse() const {
  eng::vec3 impulse = pushImpulse;
  if (directionalPushImpulse != eng::vec3(0.0f)) {
    const eng::Object* o = object();
    // Uses the pusher's axes at the moment of contact, so turning the object turns this part. With
    // a directional z of 2 and a multiplier of 3, the runner gets 6 along the pusher's forward.
    impulse += o->right() * directionalPushImpulse.x + o->up() * directionalPushImpulse.y +
               o->forward() * directionalPushImpulse.z;
  }
  return impulse * pushMultiplier;
}

void PusherScript::fields(eng::FieldVisitor& v) {
  v.field("pushImpulse", pushImpulse);
  v.field("directionalPushImpulse", directionalPushImpulse);
  v.field("pushMultiplier", pushMultiplier);
  v.field("collider", collider);
  v.field("unpushDelay", unpushDelay);
}

void PusherScript::on_trigger_enter(eng::Collider* other) {
  if (!other || !other->object()->compare_tag("Cucumber")) return;
  PersScript* runner = other->object()->get_in_parents<PersScript>(true);
  if (!runner) return;
  const eng::vec3 impulse = Impulse();
  eng::trace("push", {{"runner", runner->persScriptIndex},
                      {"pusher", object()->path()},
                      {"x", impulse.x},
                      {"y", impulse.y},
                      {"z", impulse.z}});
  runner->Pushed(impulse, collider.get(), unpushDelay, true);
}
