// The pusher: a block that its clip punches out across the lane and draws back. A runner's body
// (tag "Cucumber") touching the block's trigger is thrown as a ragdoll: PersScript::Pushed with
// the impulse, in the runner's frame (x to its right, y up, z ahead), plus directionalPushImpulse
// taken in the pusher's own frame when that is not zero, all times pushMultiplier. There is no
// guard here: the runner ignores a push while it is already thrown.
#pragma once

#include "engine/core/component.h"
#include "engine/data/fields.h"
#include "engine/math/math.h"

namespace eng {
class Collider;
}  // namespace eng

class PusherScript : public eng::Component {
  ENG_COMPONENT(PusherScript)
 public:
  eng::vec3 pushImpulse{0.0f};
  eng::vec3 directionalPushImpulse{0.0f};
  float pushMultiplier = 1.0f;
  eng::Ref<eng::Collider> collider;
  float unpushDelay = 0.0f;

  // The impulse a runner touching the pusher now gets.
  eng::vec3 Impulse() const;

  void fields(eng::FieldVisitor& v) override;
  void on_trigger_enter(eng::Collider* other) override;
};
