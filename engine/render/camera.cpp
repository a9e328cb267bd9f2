// Camera fields and the main-camera lookup.
#include "engine/render/camera.h"

#include "engine/core/world.h"
#include "engine/data/fields.h"

namespace eng {

// Exposes the camera's settings to field visitors by name and picks the world's main camera.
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
    // Remembers only the first untagged camera and keeps scanning, since a tagged one later in the
    // list still wins.
    if (!first) first = c;
  }
  return first;
}

}  // namespace eng
