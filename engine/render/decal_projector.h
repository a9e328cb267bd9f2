// A decal projected along the object's forward onto whatever lies in front of it within its box:
// the face projector's mark on the track, splats under squashed runners. The box is size.x by
// size.y across and size.z deep, starting at the object. The renderer finds the nearest mesh
// bounds the projector's centre ray meets inside the box and lays the decal quad there, facing
// back along the ray. uv_rect picks the part of the texture drawn (one tile of an atlas).
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/math/math.h"

namespace eng {

class DecalProjector : public Component {
  ENG_COMPONENT(DecalProjector)
 public:
  std::string texture;
  Color color = Color::white();
  vec3 size{1.0f, 1.0f, 2.0f};
  // 0 invisible .. 1 full colour.
  float fade = 1.0f;
  // The texture rectangle across the quad: x, y its lower-left corner and z, w its size, as
  // fractions of the texture (v from its bottom row). The whole texture by default.
  vec4 uv_rect{0.0f, 0.0f, 1.0f, 1.0f};

  void fields(FieldVisitor& v) override;
};

}  // namespace eng
