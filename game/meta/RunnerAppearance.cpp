/*
 * Dresses a runner by writing into components that other code then reads. The colour set is
 * applied once at start, one id picking from two separate lists. A shoe looks up its own parts on
 * demand. For an accessory, BindTo skins the mesh to the runner's bones by name, while on_start
 * enters its renderer in the lists of the PersScript above it and of that runner's mask cutter.
 */
#include "game/meta/RunnerAppearance.h"

#include "engine/core/object.h"
#include "engine/mesh/material.h"
#include "engine/mesh/mesh_renderer.h"
#include "engine/mesh/skinned_mesh_renderer.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "game/cutting/CuttedTrailScript.h"
#include "game/cutting/MaskCutterController.h"
#include "game/runner/PersScript.h"

// ---- ColorPers ---------------------------------------------------------------------------

void ColorPers::on_start() {
  // A negative id skips the whole step, the mask texture and the trail included; an id past the
  // end of a list skips only what that list supplies.
  if (idMaterial < 0) return;
  const size_t id = static_cast<size_t>(idMaterial);
  if (id < refMaterialsPers.size())
    if (std::shared_ptr<eng::Material> body = eng::materials().get(refMaterialsPers[id])) {
      midColor = body->get_color("_MidColor");
      if (PersScript* runner = persScript.get()) {
        runner->mainMaterial = body;
        runner->cuttedMaterial = body;
      }
    }
  if (eng::Renderer* mask = maskTextureRender.get())
    if (eng::Material* m = mask->material(0)) m->set_texture("_MainTex", refMaskTexture);
  if (CuttedTrailScript* trail = cuttedTrailScript.get();
      trail && id < refMaterialsLineRender.size())
    trail->cuttedTrailPrefab = refMaterialsLineRender[id];
}

void ColorPers::fields(eng::FieldVisitor& v) {
  v.field("idMaterial", idMaterial);
  v.field("refMaterialsPers", refMaterialsPers);
  v.field("refMaterialsLineRender", refMaterialsLineRender);
  v.field("refMaskTexture", refMaskTexture);
  v.field("maskTextureRender", maskTextureRender);
  v.field("persScript", persScript);
  v.field("cuttedTrailScript", cuttedTrailScript);
}

// ---- Shoes -------------------------------------------------------------------------------

void Shoes::ForcedAwake() {
  // The model is looked up again on each call, while the other references are filled only when
  // still empty, so one set in the level data stays.
  childGO = object()->child_count() > 0 ? object()->child(0) : nullptr;
  if (!rb) rb = object()->get<eng::Rigidbody>();
  if (!colliderShoes) colliderShoes = object()->get<eng::Collider>();
  if (!meshRenderer)
    if (eng::Object* model = childGO.get()) meshRenderer = model->get<eng::Renderer>();
}

void Shoes::fields(eng::FieldVisitor& v) {
  v.field("rb", rb);
  v.field("colliderShoes", colliderShoes);
  v.field("meshRenderer", meshRenderer);
}

// ---- AccessorySMRAssigner ----------------------------------------------------------------

eng::SkinnedMeshRenderer* AccessorySMRAssigner::Renderer() {
  if (!skinnedMeshRenderer)
    skinnedMeshRenderer = object()->get_in_children<eng::SkinnedMeshRenderer>(true);
  return skinnedMeshRenderer.get();
}

bool AccessorySMRAssigner::BindTo(eng::Object& body) {
  eng::SkinnedMeshRenderer* smr = Renderer();
  if (!smr) return false;
  std::vector<eng::Ref<eng::Object>> bones;
  for (const std::string& name : boneNames) {
    eng::Object* bone = body.find_deep(name);
    if (!bone) return false;
    bones.emplace_back(bone);
  }
  // Assigned only once the loop has found each name, so a missing bone leaves the renderer's old
  // list intact. The order of boneNames is kept, because skin weights refer to bones by position.
  smr->bones = std::move(bones);
  // If the body holds Hips, Hips holds Spine and the first bone is Spine, the climb stops at Hips,
  // whose parent is the body.
  if (!smr->bones.empty()) {
    // The skeleton's root: the top of the chain the first bone hangs in, below the body.
    eng::Object* root = smr->bones.front().get();
    while (root->parent() && root->parent() != &body) root = root->parent();
    smr->root_bone = root;
  }
  return true;
}

std::string AccessorySMRAssigner::MissingBones(eng::Object& body) const {
  std::string missing;
  for (const std::string& name : boneNames)
    if (!body.find_deep(name)) missing += (missing.empty() ? "'" : ", '") + name + "'";
  return missing;
}

void AccessorySMRAssigner::on_start() {
  eng::SkinnedMeshRenderer* smr = Renderer();
  // The accessory must already hang under the runner here; with no PersScript above it, neither
  // list changes.
  PersScript* runner = object()->get_in_parents<PersScript>(true);
  if (!smr || !runner) return;
  if (MaskCutterController* mask = runner->maskCutter.get()) {
    bool listed = false;
    for (const eng::Ref<eng::Renderer>& r : mask->accessories_SMRs)
      listed = listed || r.get() == smr;
    if (!listed) mask->accessories_SMRs.emplace_back(smr);
  }
  if (wearsBodyMaterial) runner->accessories_SMRs.emplace_back(smr);
}

void AccessorySMRAssigner::fields(eng::FieldVisitor& v) {
  v.field("skinnedMeshRenderer", skinnedMeshRenderer);
  v.field("boneNames", boneNames);
  v.field("wearsBodyMaterial", wearsBodyMaterial);
}
