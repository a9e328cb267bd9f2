/*
 * Picks the object whose mesh is to be cut, and reports a finished cut to the blood effect and to
 * one optional listener.
 */
#include "game/cutting/CutterTarget.h"

#include <algorithm>

#include "engine/core/object.h"
#include "engine/mesh/skinned_mesh_renderer.h"
#include "game/runner/PersScript.h"

namespace {
// Equal to the cap, so a single cut fills the effect from zero or more: 0.2 + 0.5 is clamped to
// 0.5.
constexpr float kBloodPerCut = 0.5f;
constexpr float kMaxBlood = 0.5f;
}  // namespace

bool CutterTarget::NeedsConvertLocal() const {
  const eng::Object* m = MeshTransform();
  return m && m->get<eng::SkinnedMeshRenderer>() != nullptr;
}

eng::Object* CutterTarget::MeshTransform() const {
  if (eng::Object* m = mesh.get()) return m;
  return object();
}

const std::string& CutterTarget::Name() const { return object()->name(); }

void CutterTarget::Cutted(const std::vector<eng::Object*>& cuttedObjects) {
  if (const PersScript* runner = persScript.get();
      runner && (runner->persName == "ME" || runner->persName == "You"))
    BloodScreenEffect::amount = std::min(BloodScreenEffect::amount + kBloodPerCut, kMaxBlood);
  // Calling an empty std::function throws, so an unset listener is skipped.
  if (OnCutted) OnCutted(this, cuttedObjects);
}
