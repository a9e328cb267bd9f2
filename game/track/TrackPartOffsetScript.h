// Lateral offset windows of one track segment. The track build turns each
// window's segment-local distances into track distances; the runner then
// eases its lane towards endPosOffset over the window.
#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/data/fields.h"
#include "engine/math/math.h"

struct OffsetInfo {
  // A label for the authors; nothing reads it.
  std::string name;
  // Distances from the start of the segment, in world units.
  float startDistance = 0.0f;
  float endDistance = 0.0f;
  // The runner's local position offset to reach by the end of the window.
  eng::vec3 endPosOffset{0.0f};

  void fields(eng::FieldVisitor& v) {
    v.field("name", name);
    v.field("startDistance", startDistance);
    v.field("endDistance", endDistance);
    v.field("endPosOffset", endPosOffset);
  }
};

class TrackPartOffsetScript : public eng::Component {
  ENG_COMPONENT(TrackPartOffsetScript)
 public:
  std::vector<OffsetInfo> offsetInfos;

  void fields(eng::FieldVisitor& v) override { v.field("offsetInfos", offsetInfos); }
};
