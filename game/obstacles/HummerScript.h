// The hammer: a big mallet whose clip swings it down onto the lane and keys isWorking while the
// head is coming down and lying on the road. A runner's body (tag "Cucumber") touching the head's
// trigger then is flattened: PersScript::Hummered with this hammer and its collider (the box when
// set, else the mesh, else the sphere). Every touch counts, so a runner caught by several blows
// gets several marks; the runner scales its body only at the first.
#pragma once

#include "engine/core/component.h"
#include "engine/data/fields.h"

namespace eng {
class Collider;
}  // namespace eng

class HummerScript : public eng::Component {
  ENG_COMPONENT(HummerScript)
 public:
  // Keyed by the hammer's clip; never written by code.
  bool isWorking = false;
  eng::Ref<eng::Collider> boxCollider;
  eng::Ref<eng::Collider> meshCollider;
  eng::Ref<eng::Collider> sphereCollider;

  // The collider handed to the runner: the first of box, mesh and sphere that is set.
  eng::Collider* HitCollider() const;

  void fields(eng::FieldVisitor& v) override;
  void on_trigger_enter(eng::Collider* other) override;
};
