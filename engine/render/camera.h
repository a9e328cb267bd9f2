// A camera's settings as data: the race camera rig, the camera presets on "TargetCameraTr" pose
// objects (their field of view is what a preset blends to), the menu and canvas cameras. The
// renderer will draw through them; until it exists game code reads and writes these fields.
#pragma once

#include "engine/core/component.h"
#include "engine/math/math.h"

namespace eng {

class World;

class Camera : public Component {
  ENG_COMPONENT(Camera)
 public:
  // Vertical field of view, degrees.
  float field_of_view = 60.0f;
  float near_clip = 0.3f;
  float far_clip = 1000.0f;
  // Bit i set: objects on layer i are drawn. -1 draws every layer.
  int culling_mask = -1;
  // x, y the lower-left corner, z, w width and height, as fractions of the screen.
  vec4 viewport{0.0f, 0.0f, 1.0f, 1.0f};
  // Cameras draw in increasing depth; a later one draws over an earlier one.
  int depth = 0;
  Color background;

  bool draws_layer(int layer) const {
    return layer >= 0 && layer < 32 && (static_cast<unsigned>(culling_mask) >> layer & 1u) != 0;
  }

  void fields(FieldVisitor& v) override;
};

// The first enabled camera (creation order) on an active object tagged "MainCamera", else the
// first enabled camera on any active object; null when there is none.
Camera* main_camera(World& world);

}  // namespace eng
