// Small pieces of a runner's look beyond its skin, each on the object it dresses:
//  - ColorPers: a fixed colour set, for a runner that does not take its colour from the roster
//    (its body and cut materials, the wound mask's texture and the cut trail's line, by one id);
//  - Shoes: on a shoe's object, the model under it that is shown, hidden and thrown;
//  - AccessorySMRAssigner: on an accessory that bends with the body (a cape), skinned to the
//    runner's own bones by name. It takes part in the runner's wound mask, so a cut clips it
//    with the body; one that wears the body's colour also joins the runner's body renderers.
#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/data/fields.h"
#include "engine/math/math.h"

namespace eng {
class Collider;
class Renderer;
class Rigidbody;
class SkinnedMeshRenderer;
}  // namespace eng

class CuttedTrailScript;
class PersScript;

class ColorPers : public eng::Component {
  ENG_COMPONENT(ColorPers)
 public:
  // Which entry of the lists below the runner wears.
  int idMaterial = 0;
  // Body materials by id (names under content/materials); each is also the cut faces' material.
  std::vector<std::string> refMaterialsPers;
  // The cut trail's line template by id.
  std::vector<eng::Ref<eng::Object>> refMaterialsLineRender;
  // The wound mask's texture, put on maskTextureRender's material.
  std::string refMaskTexture;
  eng::Ref<eng::Renderer> maskTextureRender;
  eng::Ref<PersScript> persScript;
  eng::Ref<CuttedTrailScript> cuttedTrailScript;
  // Read from the body material's "_MidColor" at start.
  eng::Color midColor = eng::Color::white();

  void fields(eng::FieldVisitor& v) override;

 protected:
  void on_start() override;
};

class Shoes : public eng::Component {
  ENG_COMPONENT(Shoes)
 public:
  eng::Ref<eng::Rigidbody> rb;
  eng::Ref<eng::Collider> colliderShoes;
  eng::Ref<eng::Renderer> meshRenderer;
  // The shoe's model: the first child, found by ForcedAwake.
  eng::Ref<eng::Object> childGO;

  // Called by the runner's shoe operations before they touch the model.
  void ForcedAwake();

  void fields(eng::FieldVisitor& v) override;
};

class AccessorySMRAssigner : public eng::Component {
  ENG_COMPONENT(AccessorySMRAssigner)
 public:
  // The accessory's renderer; the first one on this object or under it when not named.
  eng::Ref<eng::SkinnedMeshRenderer> skinnedMeshRenderer;
  // The runner's bones the mesh is skinned to, by name, in the order of its bind poses.
  std::vector<std::string> boneNames;
  // The accessory is drawn in the body's own material (the runner recolours it with the body).
  bool wearsBodyMaterial = false;

  // Finds every bone under `body` and gives them to the renderer; false (the renderer keeps
  // what it had) when one is missing.
  bool BindTo(eng::Object& body);
  // The names BindTo cannot find under `body`, joined with ", ".
  std::string MissingBones(eng::Object& body) const;

  void fields(eng::FieldVisitor& v) override;

 protected:
  void on_start() override;

 private:
  eng::SkinnedMeshRenderer* Renderer();
};
