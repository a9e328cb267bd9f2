/*
 * Finds the projector at start, then writes the position and cast range to a named library
 * material each frame. Nothing is written while the name is empty or the lookup gives no material.
 */
#include "game/track/ProjectorPosSetter.h"

#include <memory>

#include "engine/core/object.h"
#include "engine/mesh/material.h"
#include "engine/render/decal_projector.h"

void ProjectorPosSetter::on_start() {
  if (!FaceProjector) FaceProjector = object()->get<eng::DecalProjector>();
}

// Depth changes reach the material in the same frame; without a projector CastRange keeps its
// value.
void ProjectorPosSetter::on_update() {
  // The box starts at the projector, so its near end is 0 and its far end its depth.
  if (!SetCastRangeManually)
    if (const eng::DecalProjector* projector = FaceProjector) CastRange = projector->size.z;
  if (projectorMaterial.empty()) return;
  if (std::shared_ptr<eng::Material> m = eng::materials().get(projectorMaterial)) {
    m->set_vector("_WorldPos", eng::vec4(object()->position(), 1.0f));
    m->set_float("_CastRange", CastRange);
  }
}

void ProjectorPosSetter::fields(eng::FieldVisitor& v) {
  v.field("FaceProjector", FaceProjector);
  v.field("SetCastRangeManually", SetCastRangeManually);
  v.field("CastRange", CastRange);
  v.field("projectorMaterial", projectorMaterial);
}
