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

// ---- Injury operations (bodies to come) ------------------------------------
void PersScript::MakeInjured() {}
void PersScript::Crowl(float, bool, bool) {}
void PersScript::CrowlAfterHit() {}
void PersScript::Hit(float, eng::Collider*) {}
void PersScript::FrontalHit(eng::Collider*) {}
void PersScript::Dizzy(bool) {}
void PersScript::Half() {}
void PersScript::HangedInjury(const eng::vec3&) {}
void PersScript::StartDrip(const eng::vec3&) {}
void PersScript::Hummered(eng::Object*, eng::Collider*) {}
void PersScript::Pushed(const eng::vec3&, eng::Collider*, float, bool) {}
void PersScript::Roll(float) {}
void PersScript::Mixer() {}
void PersScript::StopMixer() {}
void PersScript::StopToGrind(eng::Object*) {}
void PersScript::ForceGrinderCut() {}
void PersScript::PlanCut(CutterTrigger*, float) {}
void PersScript::ShootDephtStart() {}
void PersScript::StartGrinderHaptic() {}
void PersScript::StopGrinderHaptic() {}
void PersScript::HitHaptic() {}
void PersScript::SliceHaptic() {}
void PersScript::SawHaptic() {}
void PersScript::PlaySliceSound() {}
void PersScript::PlaySquashSound() {}
void PersScript::PlayHitSound() {}
void PersScript::SetStunnedStars(const eng::vec3&, eng::Object*, const eng::vec3&) {}
void PersScript::SetCuttedTrail(const eng::vec3&, bool) {}
void PersScript::CreateSplatsOnBlade(const eng::vec3&, eng::Object*, eng::Collider*, bool, eng::Object*) {}
void PersScript::InstantiateSplatSimple(const eng::vec3&, eng::Object*, eng::Collider*) {}
void PersScript::NeedleHit(eng::Collider*, const eng::vec3&) {}
void PersScript::FootsSizeToOne() {}
void PersScript::SwitchRagdollOn() {}
void PersScript::SwitchRagdollOff() {}
void PersScript::ThrowAccessoriesEOF() {}
void PersScript::SwitchShoesOff(bool throwShoes, float) { SwitchShoesOff(throwShoes); }
void PersScript::SwitchShoesOff(bool throwShoes, const eng::vec3&) { SwitchShoesOff(throwShoes); }
void PersScript::ThrowShoesInAir() { SwitchShoesOff(true); }
