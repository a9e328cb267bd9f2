// The point the runners' toon shading is lit from: Distance beyond the player as seen from the
// camera, plus Offset, so the lit side always faces the viewer. Each frame it moves there and
// writes "_LightPosVector" into the materials of the body and the four limbs it is given.
#pragma once

#include "engine/core/component.h"
#include "engine/data/fields.h"
#include "engine/math/math.h"

namespace eng {
class Renderer;
}

class LightPositionSetter : public eng::Component {
  ENG_COMPONENT(LightPositionSetter)
 public:
  // The main camera's object when left empty.
  eng::Ref<eng::Object> CameraTransform;
  float Distance = 10.0f;
  eng::vec3 Offset{0.0f};
  eng::Ref<eng::Object> PlayerTransform;
  eng::Ref<eng::Renderer> Skin;
  eng::Ref<eng::Renderer> LeftHand;
  eng::Ref<eng::Renderer> RightHand;
  eng::Ref<eng::Renderer> LeftLeg;
  eng::Ref<eng::Renderer> RightLeg;
  // Take the player's runner (its root and body renderers) when the fields above are empty: the
  // roster makes the runners after the scene is built.
  bool followPlayer = false;

  void fields(eng::FieldVisitor& v) override;

 protected:
  void on_start() override;
  void on_update() override;
};
