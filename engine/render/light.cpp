// Light and render-settings fields and lookups.
#include "engine/render/light.h"

#include "engine/core/world.h"
#include "engine/data/fields.h"

namespace eng {

// Answers lookups for the scene's light and look settings by taking the first enabled component
// the world lists, and hands both types' fields to a visitor.
vec3 Light::direction() const { return object()->forward(); }

void Light::fields(FieldVisitor& v) {
  v.field("color", color);
  v.field("intensity", intensity);
}

void RenderSettings::fields(FieldVisitor& v) {
  v.field("fog", fog);
  v.field("fog_color", fog_color);
  v.field("fog_start", fog_start);
  v.field("fog_end", fog_end);
  v.field("ambient_color", ambient_color);
}

RenderSettings* find_render_settings(World& world) {
  for (RenderSettings* s : world.find_objects_of_type<RenderSettings>())
    if (s->enabled()) return s;
  return nullptr;
}

// Also makes new settings when the existing ones are all disabled, since the lookup skips those.
// The new object is kept across loads, so values written to it outlast a level change.
RenderSettings& render_settings(World& world) {
  if (RenderSettings* s = find_render_settings(world)) return *s;
  Object* o = world.create_object("RenderSettings");
  world.keep_across_loads(o);
  return *o->add<RenderSettings>();
}

Light* find_main_light(World& world) {
  for (Light* l : world.find_objects_of_type<Light>())
    if (l->enabled()) return l;
  return nullptr;
}

}  // namespace eng
