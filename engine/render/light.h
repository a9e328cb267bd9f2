// The scene's directional light and the per-world look settings (fog and ambient colour). Colour
// schemes write both when a level's environment changes; the renderer reads them every frame.
#pragma once

#include "engine/core/component.h"
#include "engine/math/math.h"

namespace eng {

class World;

// Light shines along its object's forward (+Z). The renderer uses the first enabled one.
class Light : public Component {
  ENG_COMPONENT(Light)
 public:
  Color color = Color::white();
  float intensity = 1.0f;

  // World direction the light travels in.
  vec3 direction() const;
  void fields(FieldVisitor& v) override;
};

// Linear fog: nothing fogged before fog_start, fully fog_color at fog_end (view distance).
// Ambient lights the shadowed side of toon-lit surfaces.
class RenderSettings : public Component {
  ENG_COMPONENT(RenderSettings)
 public:
  bool fog = false;
  Color fog_color{0.75f, 0.85f, 1.0f, 1.0f};
  float fog_start = 30.0f;
  float fog_end = 120.0f;
  Color ambient_color{0.45f, 0.5f, 0.6f, 1.0f};

  void fields(FieldVisitor& v) override;
};

// The world's first enabled settings on an active object, else null (the renderer then uses the
// defaults above).
RenderSettings* find_render_settings(World& world);
// The world's settings, creating a persistent "RenderSettings" object when there is none.
RenderSettings& render_settings(World& world);
// The first enabled light on an active object, else null.
Light* find_main_light(World& world);

}  // namespace eng
