// A box over an injured runner's body that tells whether a blade (or a
// "Revive Block" volume) is inside it, so the runner does not regenerate
// inside a blade. Contacts are counted per physics step and read once a
// frame; a contact keeps the flag up for one more frame.
#pragma once

#include "engine/core/component.h"
#include "engine/data/fields.h"
#include "engine/math/math.h"

class ObstacleDetector : public eng::Component {
  ENG_COMPONENT(ObstacleDetector)
 public:
  int BladeLayer = 8;
  bool HasObstacleInside = false;
  int framesWithoutObstacle = 0;
  float BoneVerticalOffset = 1.0f;
  eng::vec3 PosOffset{0.0f};
  eng::vec3 SizeOffset{0.0f};
  eng::vec3 normalPosOffset{0.0f};
  eng::vec3 normalScaleOffset{0.0f};
  eng::vec3 rollPosOffset{0.0f};
  eng::vec3 rollScaleOffset{0.0f};
  int ObstacleCount = 0;

  // pos is the runner's position, upperBonePos its top spine bone's: the box
  // reaches as far along the track as the body lies.
  void UpdateCollider(const eng::vec3& pos, const eng::vec3& upperBonePos);
  void SwitchDetectorToNormal();
  void SwitchDetectorToRoll();

  void fields(eng::FieldVisitor& v) override {
    v.field("BladeLayer", BladeLayer);
    v.field("BoneVerticalOffset", BoneVerticalOffset);
    v.field("PosOffset", PosOffset);
    v.field("SizeOffset", SizeOffset);
    v.field("normalPosOffset", normalPosOffset);
    v.field("normalScaleOffset", normalScaleOffset);
    v.field("rollPosOffset", rollPosOffset);
    v.field("rollScaleOffset", rollScaleOffset);
  }

 protected:
  void on_late_step() override;
  void on_trigger_stay(eng::Collider* other) override;
};
