// Feeds the face projector's material where the projector stands and how deep it casts, so its
// shader can fade the decal over that range. The cast range is the depth of the projector's box
// unless set by hand.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/data/fields.h"

namespace eng {
class DecalProjector;
}

class ProjectorPosSetter : public eng::Component {
  ENG_COMPONENT(ProjectorPosSetter)
 public:
  // The projector on this object when left empty.
  eng::Ref<eng::DecalProjector> FaceProjector;
  bool SetCastRangeManually = false;
  float CastRange = 0.0f;
  // The projector's material in the material library; it gets "_WorldPos" and "_CastRange".
  std::string projectorMaterial;

  void fields(eng::FieldVisitor& v) override;

 protected:
  void on_start() override;
  void on_update() override;
};
