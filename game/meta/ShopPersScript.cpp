#include "game/meta/ShopPersScript.h"

#include "engine/anim/animator.h"
#include "engine/core/object.h"
#include "engine/mesh/material.h"
#include "engine/mesh/mesh_renderer.h"

namespace {

// The body shaders keep what lies on the side the cut plane's normal points to: a plane far
// below, facing up, clips nothing (as the skins leave it).
const eng::vec4 kPlaneNormal{0.0f, 1.0f, 0.0f, 0.0f};
const eng::vec4 kPlanePosition{0.0f, -1000.0f, 0.0f, 0.0f};

}  // namespace

void ShopPersScript::on_start() {
  if (!animator) animator = object()->get_in_children<eng::Animator>(true);
  if (eng::Animator* a = animator.get()) a->play("BestRun");
}

void ShopPersScript::on_update() {
  if (eng::Animator* a = animator.get()) a->set_float("BendRatio", bendRatio);
}

void ShopPersScript::ResetMaterialMasks() {
  for (eng::Renderer* r : object()->get_all_in_children<eng::Renderer>(true))
    for (size_t slot = 0; slot < r->material_count(); ++slot)
      if (eng::Material* m = r->shared_material(slot)) {
        m->set_vector("_PlaneNormal", kPlaneNormal);
        m->set_vector("_PlanePosition", kPlanePosition);
      }
}

void ShopPersScript::fields(eng::FieldVisitor& v) {
  v.field("animator", animator);
  v.field("bendRatio", bendRatio);
}
