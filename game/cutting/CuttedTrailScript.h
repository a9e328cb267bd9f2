// The blood trail a crawling or dragged runner leaves: a line whose points
// are dropped onto the ground (layer 9) below the emitter as it moves. Over a
// gap there is no ground below, so no point is added there.
#pragma once

#include "engine/core/component.h"
#include "engine/data/fields.h"
#include "engine/math/math.h"

namespace eng {
class LineRenderer;
class Object;
}  // namespace eng

class CuttedTrailScript : public eng::Component {
  ENG_COMPONENT(CuttedTrailScript)
 public:
  // A template with a LineRenderer.
  eng::Ref<eng::Object> cuttedTrailPrefab;
  eng::Color mainColor{0.8f, 0.1f, 0.1f, 1.0f};
  eng::Ref<eng::LineRenderer> thisTrail;
  eng::vec3 previousPointPos{0.0f};
  float minInterPointDist = 0.2f;
  eng::Ref<eng::Object> thisParent;
  // The runner's root: its forward decides where ahead the ground is read.
  eng::Ref<eng::Object> persParent;

  void StartTrail(eng::Object* newParent);
  void EndTrail();
  // After 15 s the line goes away.
  eng::Routine Destroy();
  void AddPoint();

  void fields(eng::FieldVisitor& v) override {
    v.field("cuttedTrailPrefab", cuttedTrailPrefab);
    v.field("mainColor", mainColor);
    v.field("minInterPointDist", minInterPointDist);
    v.field("persParent", persParent);
  }

 protected:
  void on_late_step() override;
};
