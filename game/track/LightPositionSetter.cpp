/*
 * Places this object on the line from the camera through the player and hands its position to the
 * runner's materials. on_start settles the camera; on_update picks up the player's references,
 * moves the object and then writes the point to five renderers. Without a player the object stays
 * where it is, but its position is still written.
 */
#include "game/track/LightPositionSetter.h"

#include "engine/core/object.h"
#include "engine/mesh/material.h"
#include "engine/mesh/mesh_renderer.h"
#include "engine/render/camera.h"
#include "game/runner/PersScript.h"

namespace {

// The runner's body material is shared by the body and its limbs on purpose (wound masks edit it
// once for all of them), so the shared slots are written rather than per-renderer copies.
void SetLightPosition(eng::Renderer* renderer, const eng::vec4& light) {
  if (!renderer) return;
  for (size_t slot = 0; slot < renderer->material_count(); ++slot)
    if (eng::Material* m = renderer->shared_material(slot)) m->set_vector("_LightPosVector", light);
}

}  // namespace

void LightPositionSetter::on_start() {
  if (!CameraTransform)
    if (eng::Camera* camera = eng::main_camera(world())) CameraTransform = camera->object();
}

void LightPositionSetter::on_update() {
  // Tried again on each update while PlayerTransform is empty. An authored PlayerTransform
  // therefore keeps the authored renderers too.
  if (followPlayer && !PlayerTransform)
    if (PersScript* p = PersScript::playerPersScript.get()) {
      PlayerTransform = p->Root();
      Skin = p->fill_SMR;
      LeftHand = p->left_Hand_SMR;
      RightHand = p->right_Hand_SMR;
      LeftLeg = p->left_Leg_SMR;
      RightLeg = p->right_Leg_SMR;
    }
  eng::Object* player = PlayerTransform;
  eng::Object* camera = CameraTransform;
  if (player) {
    // Camera at z = 0, player at z = 20, Distance 10: the direction is (0, 0, 1) and the point
    // lands at z = 30 before Offset. Without a camera the direction is zero.
    const eng::vec3 direction =
        camera ? eng::normalize_safe(player->position() - camera->position()) : eng::vec3(0.0f);
    object()->set_position(player->position() + direction * Distance + Offset);
  }
  const eng::vec4 light(object()->position(), 1.0f);
  for (eng::Renderer* r :
       {Skin.get(), LeftHand.get(), RightHand.get(), LeftLeg.get(), RightLeg.get()})
    SetLightPosition(r, light);
}

void LightPositionSetter::fields(eng::FieldVisitor& v) {
  v.field("CameraTransform", CameraTransform);
  v.field("Distance", Distance);
  v.field("Offset", Offset);
  v.field("PlayerTransform", PlayerTransform);
  v.field("Skin", Skin);
  v.field("LeftHand", LeftHand);
  v.field("RightHand", RightHand);
  v.field("LeftLeg", LeftLeg);
  v.field("RightLeg", RightLeg);
  v.field("followPlayer", followPlayer);
}
