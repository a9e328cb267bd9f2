// Hits and injuries: planned cuts, the uncrawl hop, the speeds of an injured
// runner and the cut trail. The per-frame work and Movements call these at
// their places; they act once the injury operations exist (until then no
// runner is injured by an obstacle, and a runner flagged injured keeps the
// speed its movement gives it). The shoe operations are here because
// injuries throw the shoes; the roster puts them on at set-up.
#include "game/runner/PersScript.h"

#include "engine/core/object.h"
#include "engine/mesh/material.h"
#include "engine/mesh/mesh_renderer.h"

namespace {

// A shoe object carries its visible model as its first child.
eng::Object* ShoeModel(eng::Object* shoe) {
  if (!shoe) return nullptr;
  return shoe->child_count() > 0 ? shoe->child(0) : shoe;
}

}  // namespace

void PersScript::CountDownPlannedCuts() {}

bool PersScript::HasPlannedCuts() const { return false; }

void PersScript::HopCurve() {}

void PersScript::InjuredSpeeds() {}

void PersScript::EndCuttedTrail() {}

void PersScript::SwitchShoesOn() {
  for (const eng::Ref<eng::Object>& shoe : shoes)
    if (eng::Object* model = ShoeModel(shoe)) model->set_active(true);
}

// Thrown copies need free rigid bodies; until then the shoes only come off.
void PersScript::SwitchShoesOff(bool) {
  for (const eng::Ref<eng::Object>& shoe : shoes)
    if (eng::Object* model = ShoeModel(shoe)) model->set_active(false);
}

void PersScript::SetShoesOnStart(const std::shared_ptr<eng::Material>& material) {
  if (!material) return;
  for (const eng::Ref<eng::Object>& shoe : shoes)
    if (eng::Object* o = shoe)
      for (eng::Renderer* r : o->get_all_in_children<eng::Renderer>(true)) r->set_shared_material(0, material);
}
