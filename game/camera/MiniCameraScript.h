// The picture-in-picture view of the finish: a camera whose view hangs in the
// screen's top-right corner and the frame drawn behind it. The race camera
// enables this script when the view comes on; its clip then grows the view
// and the script keeps the frame around it until the clip's animationRatio
// reaches 1. The clip that takes the view away again switches the sizing
// back on through cameraTransition; a view shrunk to nothing leaves no frame.
#pragma once

#include "engine/core/component.h"
#include "engine/data/fields.h"

namespace eng {
class Camera;
class ClipPlayer;
class RectTransform;
}  // namespace eng

class MiniCameraScript : public eng::Component {
  ENG_COMPONENT(MiniCameraScript)
 public:
  eng::Ref<eng::Camera> camera;
  // Its main clip plays when the script starts.
  eng::Ref<eng::ClipPlayer> animation;
  // The frame, in a canvas of one unit per pixel, anchored at the top-right corner.
  eng::Ref<eng::RectTransform> botsMiniCameraBack;
  // The frame's border, pixels: a hundredth of the screen width.
  int backWidth = 0;
  // Keyed by the clips: 0 → 1 over each of them.
  float animationRatio = 0.0f;
  bool cameraTransition = false;
  // Keyed by the clips: the view's lower-left corner as a fraction of the
  // screen; the view reaches from there to the top-right corner. Clips key
  // single numbers only, so the view is written from these.
  float viewportX = 1.0f;
  float viewportY = 1.0f;

  void fields(eng::FieldVisitor& v) override;

 protected:
  void on_start() override;
  void on_late_step() override;
};
