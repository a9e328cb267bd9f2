// The wound mask of a runner: a small carrier object (positionParent, its
// first child the visible mask plane) whose plane clips the body, the hands
// and the accessories through their materials ("_PlanePosition",
// "_PlaneNormal"). After a cut it rides on the cut bone; regeneration moves
// it along the body until the body is whole again; a vertical grinder pushes
// it down (never up) while its blade sinks into the runner, with sparks and
// haptics while it grinds. Reset, it sits far above the world and clips
// nothing.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/data/fields.h"
#include "engine/math/math.h"

namespace eng {
class Material;
class Object;
class Renderer;
}  // namespace eng
class ObstacleScript;
class ObstacleStateHandler;
class PersScript;

class MaskCutterController : public eng::Component {
  ENG_COMPONENT(MaskCutterController)
 public:
  bool isInsideObstacle = false;
  eng::Ref<ObstacleScript> CurrentGrindObstacle;
  eng::Ref<ObstacleStateHandler> stateHandler;
  eng::Ref<eng::Object> VerticalGrindBladeTransform;
  eng::Ref<PersScript> Player;
  eng::vec3 CutPlanePosition{0.0f};
  // Root outwards.
  std::vector<eng::Ref<eng::Object>> ActiveBones;
  eng::Ref<eng::Object> plane;
  eng::Ref<eng::Object> positionParent;
  eng::Color maskColor{1.0f, 0.52f, 0.45f, 1.0f};
  eng::vec3 maskPlaneNormal{0.0f, 1.0f, 0.0f};
  eng::vec3 maskPlanePosition{0.0f};
  eng::Ref<eng::Renderer> currentRenderer;
  eng::Ref<eng::Renderer> left_Hand_SMR;
  eng::Ref<eng::Renderer> right_Hand_SMR;
  std::vector<eng::Ref<eng::Renderer>> accessories_SMRs;
  int currentBoneIndex = -1;
  eng::vec3 cutPoint{0.0f};
  bool crowlB = false;
  bool deleteAllAccess = false;
  eng::Ref<eng::Object> cuttedBone;

  // Makes `carrier` the mask's carrier, its first child the mask plane.
  void TakeCarrier(eng::Object* carrier);
  // Far above the world, detached: nothing clipped.
  void ResetMask();
  // Reads the plane from the mask plane and applies it.
  void ApplyPlaneValues();
  void ApplyPlaneValues(const eng::vec3& position, const eng::vec3& normal);
  // A material that clips nothing.
  static void ResetMaterial(eng::Material* material);

  void SetBones(const std::vector<eng::Ref<eng::Object>>& newBones);
  // The first-child chain of five from previousBone's parent.
  void SetBones(eng::Object* previousBone);

  // The bone whose plane the point is above: see BoneIndexFor.
  eng::Object* FindCuttedBone(const eng::vec3& cutPos, const eng::vec3& cutNormal);
  eng::Object* FindCuttedBone();
  // Index into ActiveBones: the last bone, or bone i - 1 for the smallest i
  // whose plane (through the bone, along its up axis) the point is not above.
  int BoneIndexFor(const eng::vec3& p) const;
  void ApplyPlane(eng::Object* cuttedBone);
  void MoveMask(float speed, PersScript* persScript);
  void SetWorldPos(const eng::vec3& pos);
  bool ShouldHideObject(eng::Object* objectBone) const;

  void fields(eng::FieldVisitor& v) override;

 protected:
  void on_create() override;
  void on_update() override;

 private:
  void ApplyTo(eng::Renderer* renderer);
  void Grind();
};
