#include "game/track/CheckPointGenerator.h"

#include "engine/data/instantiate.h"
#include "game/track/CheckPointScript.h"
#include "game/track/TrackParentScript.h"

void CheckPointGenerator::on_create() { checkPointGenerator = this; }

void CheckPointGenerator::SetCheckPoints() {
  const TrackParentScript* track = trackParentScript;
  if (!track) return;
  splineComputers = track->splineComputers;
  lengths = track->lengths;
  checkPointsDistances = track->checkPointsDistances;

  const size_t count = checkPointsDistances.size();
  for (size_t k = 0; k < count; ++k) {
    const float distance = checkPointsDistances[k];
    // The first segment whose span holds the distance; a distance at or past
    // the end of the track finds none and stays at 0 with no spline.
    eng::Spline* segment = nullptr;
    float local = 0.0f;
    float start = 0.0f;
    for (size_t i = 0; i < lengths.size() && i < splineComputers.size(); ++i) {
      if (start <= distance && distance < start + lengths[i]) {
        segment = splineComputers[i];
        local = distance - start;
        break;
      }
      start += lengths[i];
    }

    eng::Object* instance = eng::instantiate(checkPointPrefab, object());
    if (!instance) continue;
    CheckPointScript* point = instance->get_in_children<CheckPointScript>(true);
    if (point) point->SetCheckPoint(segment, local, distance);
    checkPointScripts.emplace_back(point);
    // No marker is shown at the two ends of the track.
    if (k == 0 || k + 1 == count)
      if (eng::Object* marker = instance->child(0)) marker->set_active(false);
  }
}

void CheckPointGenerator::fields(eng::FieldVisitor& v) {
  v.field("trackParentScript", trackParentScript);
  v.field("checkPointPrefab", checkPointPrefab);
}
