// Camera fields and the main-camera lookup.
#include "engine/render/camera.h"

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/data/fields.h"

namespace eng {

// Passes the camera's settings to a visitor by name, picks the main camera and does the maths that
// puts world points on a target. main_camera_view fills a CameraView with pixel rectangle and
// matrices, and project_to_screen maps points through it, so the first must succeed before the
// second gives a result. The view borrows the camera by pointer and must not outlive it.
void Camera::fields(FieldVisitor& v) {
  v.field("field_of_view", field_of_view);
  v.field("near_clip", near_clip);
  v.field("far_clip", far_clip);
  v.field("culling_mask", culling_mask);
  v.field("viewport", viewport);
  v.field("depth", depth);
  v.field("background", background);
}

Camera* main_camera(World& world) {
  Camera* first = nullptr;
  for (Camera* c : world.find_objects_of_type<Camera>()) {
    if (!c->enabled()) continue;
    if (c->object()->compare_tag("MainCamera")) return c;
    // Only a fallback: the loop goes on because a tagged camera may still come later.
    if (!first) first = c;
  }
  return first;
}

mat4 camera_view_matrix(const Object& o) {
  const vec3 p = o.position();
  return glm::lookAtLH(p, p + o.forward(), o.up());
}

mat4 camera_projection(float fov_degrees, float aspect, float near_clip, float far_clip) {
  return glm::perspectiveLH_NO(fov_degrees * deg_to_rad, aspect > 0.0f ? aspect : 1.0f, near_clip,
                               far_clip);
}

bool main_camera_view(World& world, int width, int height, CameraView* out) {
  *out = {};
  Camera* cam = main_camera(world);
  if (!cam) return false;
  // The same viewport rounding as the camera passes, so what is placed on it lines up with them.
  const vec4 vp = cam->viewport;
  const float x0 = clamp01(vp.x), y0 = clamp01(vp.y);
  const float x1 = clamp01(vp.x + vp.z), y1 = clamp01(vp.y + vp.w);
  const auto px = [](float f, int size) {
    return static_cast<int>(std::lround(f * static_cast<float>(size)));
  };
  out->x = px(x0, width);
  out->y = px(y0, height);
  // Sizes are differences of rounded edges, so viewports that share an edge leave no gap: on 101
  // pixels two halves become 0..51 and 51..101, widths 51 and 50.
  out->width = px(x1, width) - out->x;
  out->height = px(y1, height) - out->y;
  if (out->width <= 0 || out->height <= 0) return false;
  out->camera = cam;
  out->view = camera_view_matrix(*cam->object());
  out->projection = camera_projection(
      cam->field_of_view, static_cast<float>(out->width) / static_cast<float>(out->height),
      cam->near_clip, cam->far_clip);
  return true;
}

bool project_to_screen(const CameraView& view, const vec3& point, ScreenPoint* out) {
  if (!view.camera) return false;
  const vec4 v = view.view * vec4(point, 1.0f);
  if (v.z < view.camera->near_clip || v.z > view.camera->far_clip) return false;
  const vec4 c = view.projection * v;
  // One unit up in view space keeps the same z, so the gap between the two projected heights is
  // the scale at that depth: 60 degrees on 1080 pixels at depth 10 gives 1.732 / 10 * 540, about
  // 93.5 pixels.
  const vec4 up = view.projection * (v + vec4(0.0f, 1.0f, 0.0f, 0.0f));
  const float half_w = static_cast<float>(view.width) * 0.5f;
  const float half_h = static_cast<float>(view.height) * 0.5f;
  const vec2 ndc(c.x / c.w, c.y / c.w);
  out->position = {static_cast<float>(view.x) + (ndc.x + 1.0f) * half_w,
                   static_cast<float>(view.y) + (ndc.y + 1.0f) * half_h};
  out->px_per_unit = (up.y / up.w - ndc.y) * half_h;
  out->depth = v.z;
  return true;
}

}  // namespace eng
