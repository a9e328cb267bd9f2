// A camera's settings as data: the race camera rig, the camera presets on "TargetCameraTr" pose
// objects (their field of view is what a preset blends to), the menu and canvas cameras. The
// renderer will draw through them; until it exists game code reads and writes these fields.
#pragma once

#include "engine/core/component.h"
#include "engine/math/math.h"

namespace eng {

class Object;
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

// The world-to-view matrix of a camera object (view space: +X right, +Y up, +Z forward).
mat4 camera_view_matrix(const Object& camera_object);
// A left-handed perspective projection matching camera_view_matrix (depth -1..1).
mat4 camera_projection(float fov_degrees, float aspect, float near_clip, float far_clip);

// How the main camera shows the world on a target of width x height pixels: its viewport in the
// target's pixels (rounded as the camera passes round it), its view and its projection.
struct CameraView {
  const Camera* camera = nullptr;
  mat4 view{1.0f}, projection{1.0f};
  int x = 0, y = 0, width = 0, height = 0;
};
// False, with no camera, when there is no main camera or its viewport is empty.
bool main_camera_view(World& world, int width, int height, CameraView* out);

// A world point as a view shows it: in target pixels (y up), with the pixels one world unit
// spans there along the camera's up and its depth along the camera's forward. False behind the
// camera or outside its clip range. World-space canvases (name labels) are drawn and laid out
// by this.
struct ScreenPoint {
  vec2 position{0.0f};
  float px_per_unit = 0.0f;
  float depth = 0.0f;
};
bool project_to_screen(const CameraView& view, const vec3& point, ScreenPoint* out);

}  // namespace eng
