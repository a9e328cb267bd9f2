/*
 * Turns the child segments into one continuous track, then publishes its distances and zones.
 * FirstUpdate fills the per-segment lists that the later steps walk by index, SecondUpdate passes
 * an end pose from segment to segment, and FourthUpdate adds up lengths to place zones. Child
 * order is the running order, so the decoration sets and the shuffle must be done before the first
 * build step reads it. The ready flags go up at the very end.
 */
#include "game/track/TrackParentScript.h"

#include <string>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/trace.h"
#include "engine/core/world.h"
#include "engine/data/instantiate.h"
#include "engine/spline/spline_node.h"
#include "engine/spline/spline_positioner.h"
#include "game/camera/CameraSetter.h"
#include "game/camera/CameraSetterManager.h"
#include "game/race/GameManager.h"
#include "game/track/CheckPointGenerator.h"
#include "game/track/TrackPartOffsetScript.h"

void TrackParentScript::on_create() {
  trackParentScript = this;
  eng::Object* self = object();
  // Taken before the sets are added, while the last child is still the end segment.
  eng::Object* endSegment =
      self->child_count() > 0 ? self->child(self->child_count() - 1) : nullptr;
  for (const eng::Ref<eng::Object>& set : sets)
    if (set) eng::instantiate(set, eng::vec3(0.0f), eng::quat(1.0f, 0.0f, 0.0f, 0.0f), self);
  // The sets landed after the end segment; the end segment must stay last.
  if (endSegment) endSegment->set_as_last_sibling();
}

void TrackParentScript::on_start() {
  // Each pass moves whichever child now sits at index i, so one segment may move twice. With five
  // children the target is 1, 2 or 3; with two or fewer the loop does not run.
  if (randomChild) {
    eng::Object* self = object();
    const int count = static_cast<int>(self->child_count());
    // Sibling indices 1 .. count - 2: the first and the last child keep their
    // places (range_int excludes its maximum).
    for (int i = 1; i < count - 1; ++i)
      self->child(i)->set_sibling_index(eng::shared_random().range_int(1, count - 1));
  }
  if (CameraSetterManager::cameraSetterManager)
    cameraSetterManager = CameraSetterManager::cameraSetterManager;
}

// One flag is handed on per frame: zero, first, second, then third. FourthUpdate shares the last
// frame with ThirdUpdate and follows it, so the positioners are rebuilt after the sample up
// vectors are filled in.
void TrackParentScript::on_update() {
  // Tested last step first, so a step raised by the one before it waits for
  // the next frame: the build takes four frames.
  if (thirdUpdate) {
    thirdUpdate = false;
    ThirdUpdate();
    FourthUpdate();
  }
  if (secondUpdate) {
    secondUpdate = false;
    SecondUpdate();
    thirdUpdate = true;
  }
  if (firstUpdate) {
    firstUpdate = false;
    FirstUpdate();
    secondUpdate = true;
  }
  if (zeroUpdate) {
    zeroUpdate = false;
    ZeroUpdate();
    firstUpdate = true;
  }
}

// Expects the finish marker to be the first child of the end segment's "ObstaclesParent". The
// finish goes in beside the marker at the same pose, before chaining moves the segments. Without a
// marker the step does nothing, and the build still goes on.
void TrackParentScript::ZeroUpdate() {
  eng::Object* self = object();
  if (self->child_count() == 0) return;
  eng::Object* endSegment = self->child(self->child_count() - 1);
  eng::Object* obstaclesParent = endSegment->find_child("ObstaclesParent");
  eng::Object* marker = obstaclesParent ? obstaclesParent->child(0) : nullptr;
  if (!marker) return;

  if (finishGO) {
    eng::Object* finish =
        eng::instantiate(finishGO, marker->position(), marker->rotation(), marker->parent());
    // The finish comes from a shared template, so its positioner has to be pointed at this track's
    // end spline.
    if (auto* positioner = finish->get_in_children<eng::SplinePositioner>(true))
      positioner->spline = endSegment->get<eng::Spline>();
    const GameManager* race = GameManager::gameManager;
    // A boss level swaps the plate's first child for its second; otherwise, also when there is no
    // race controller, the stairs are shown.
    if (race && race->bossLevel) {
      if (eng::Object* plate = finish->find_child("Finish Plate")) {
        if (eng::Object* normal = plate->child(0)) normal->set_active(false);
        if (eng::Object* boss = plate->child(1)) boss->set_active(true);
      }
    } else if (eng::Object* stairs = finish->find_child("Stairs")) {
      stairs->set_active(true);
    }
  }
  // Out of "ObstaclesParent", so the zone scan does not take it for a zone.
  marker->set_parent(nullptr);
}

// Here s is the track distance at which the current segment starts. If the first segment is 50
// long, a window from 5 to 12 on the second becomes 55 to 62.
void TrackParentScript::FirstUpdate() {
  float s = 0.0f;
  for (eng::Object* segment : object()->children()) {
    // Decoration sets share the track's children; only splines are segments.
    eng::Spline* spline = segment->get<eng::Spline>();
    if (!spline) continue;
    if (const auto* offsets = segment->get<TrackPartOffsetScript>()) {
      for (const OffsetInfo& info : offsets->offsetInfos) {
        startOffsetDistances.push_back(s + info.startDistance);
        endOffsetDistances.push_back(s + info.endDistance);
        endPosOffsets.push_back(info.endPosOffset);
      }
    }
    eng::Object* nodes = segment->find_child("NodesParent");
    // Pushed even when null, as is the mesh below, so that index i means the same segment in all
    // four lists.
    nodesParents.emplace_back(nodes);
    if (nodes) nodes->set_local_position(eng::vec3(0.0f));
    splineMeshes.emplace_back(segment->get<eng::SplineMesh>());
    splineComputers.emplace_back(spline);
    // The rebuild must come before measuring, since the nodes were just moved to the local origin.
    // SecondUpdate only moves and turns them, so the lengths taken here stay in use.
    spline->rebuild();
    const float length = spline->length(0.0, 1.0);
    lengths.push_back(length);
    s += length;
  }
}

// Places each segment where the one before it ended. A segment with no nodes parent, or an empty
// one, leaves the pose unchanged, so the next segment starts at that same place.
void TrackParentScript::SecondUpdate() {
  for (size_t i = 0; i < nodesParents.size(); ++i) {
    eng::Object* nodes = nodesParents[i];
    if (!nodes) continue;
    nodes->set_position_and_rotation(lastPartPos, lastPartRot);
    eng::Spline* spline = splineComputers[i];
    // Our splines sample their nodes only when rebuilt; the runners must
    // follow the chained place, not the authored one.
    if (spline) spline->rebuild();

    if (nodes->child_count() == 0) continue;
    eng::Object* endNode = nodes->child(nodes->child_count() - 1);
    eng::vec3 endPoint = endNode->position();
    eng::vec3 direction{0.0f};
    // A last node with a SplineNode and a child takes both the end point and the heading from that
    // child. Otherwise the node's own position is used and the direction stays zero. Both are read
    // after the move above, so they are chained world values.
    if (endNode->get<eng::SplineNode>() && endNode->child_count() > 0) {
      const eng::Object* exit = endNode->child(0);
      endPoint = exit->position();
      direction = exit->forward();
    }
    // Dropping the vertical part keeps the next segment level: a heading of (0.6, -0.8, 0) becomes
    // (0.6, 0, 0).
    if (spline && spline->normalize_vertical) direction.y = 0.0f;
    lastPartPos = endPoint;
    // A zero direction gives the identity rotation.
    lastPartRot = eng::look_rotation(direction, eng::world_up);
  }
}

void TrackParentScript::ThirdUpdate() {
  for (const eng::Ref<eng::SplineMesh>& mesh : splineMeshes) {
    if (!mesh) continue;
    for (size_t c = 0; c < mesh->channels.size(); ++c) mesh->set_uv_rotation(c, trackUVRotation);
    mesh->rebuild();
  }
  for (const eng::Ref<eng::Spline>& spline : splineComputers) {
    if (!spline) continue;
    // This edits the samples themselves, so it has to follow the last spline rebuild, which
    // samples the nodes afresh.
    for (eng::SplineSample& sample : spline->samples())
      if (sample.up == eng::vec3(0.0f)) sample.up = eng::world_up;
  }
}

// During the loop overallTrackLength is the start of segment i, and only afterwards the total.
// From an authored 0, lengths of 50 and 40 start the segments at 0 and 50 and end at 90.
void TrackParentScript::FourthUpdate() {
  int zones = 0;
  for (size_t i = 0; i < splineComputers.size(); ++i) {
    eng::Spline* spline = splineComputers[i];
    eng::Object* obstaclesParent =
        spline ? spline->object()->find_child("ObstaclesParent") : nullptr;
    if (obstaclesParent && obstaclesParent->active_in_hierarchy()) {
      size_t k = 0;
      while (k < obstaclesParent->child_count()) {
        eng::Object* zoneObject = obstaclesParent->child(k);
        CameraSetter* zone = zoneObject->get<CameraSetter>();
        if (!zone) {
          ++k;
          continue;
        }
        zone->CalculateTrueDistance(overallTrackLength);
        eng::SplinePositioner* positioner = zone->splinePositioner;
        if (positioner && zoneObject->forward() == eng::vec3(0.0f, 0.0f, -1.0f))
          positioner->rotation_offset = eng::vec3(0.0f);
        if (positioner) positioner->rebuild();
        // Both lists grow together, so one index gives a zone and its start distance.
        if (!zone->action.empty() || zone->changeSetting) {
          actionsHolders.emplace_back(zone);
          actionsDistances.push_back(zone->startDistance);
        }
        if (cameraSetterManager) {
          // The zone leaves this list, so the same index holds the next one.
          zoneObject->set_parent(cameraSetterManager->object());
          cameraSetterManager->AddObstacle(zone);
          ++zones;
        } else {
          // With no manager the zone stays a child, so the index must advance or the loop would
          // never end. Such zones are not in the traced count.
          ++k;
        }
      }
    }
    // An inactive "ObstaclesParent" gives no zones, but its length counts.
    overallTrackLength += lengths[i];
  }

  if (cameraSetterManager) waterTr = cameraSetterManager->waterTr;
  if (waterTr) {
    eng::vec3 p = waterTr->position();
    p.y = thisWaterLevelY;
    waterTr->set_position(p);
  }
  trackIsReady = true;
  TraceReady(zones);
  isUpdated = true;
}

// Runs after the loop in FourthUpdate, so the total is final. Without a race controller the index
// is written as -1 and the finish distance as 0.
void TrackParentScript::TraceReady(int zones) const {
  const GameManager* race = GameManager::gameManager;
  std::string list;
  for (float length : lengths) {
    if (!list.empty()) list += ',';
    list += eng::format_float(length);
  }
  const std::string members =
      "\"index\":" + std::to_string(race ? race->trackIndex : -1) + ",\"lengths\":[" + list +
      "],\"overallTrackLength\":" + eng::format_float(overallTrackLength) +
      ",\"zones\":" + std::to_string(zones) +
      ",\"finishDistance\":" + eng::format_float(race ? race->finishDistance : 0.0f);
  eng::tracer().emit_raw("track", members);
}

// The step flags and per-segment lists are left out, being build state. overallTrackLength is
// visited, so an authored value is where the sum starts.
void TrackParentScript::fields(eng::FieldVisitor& v) {
  v.field("sets", sets);
  v.field("randomChild", randomChild);
  v.field("finishGO", finishGO);
  v.field("trackUVRotation", trackUVRotation);
  v.field("thisWaterLevelY", thisWaterLevelY);
  v.field("lastPartPos", lastPartPos);
  v.field("lastPartRot", lastPartRot);
  v.field("overallTrackLength", overallTrackLength);
  v.field("checkPointsDistances", checkPointsDistances);
  v.field("checkPointGenerator", checkPointGenerator);
  v.field("checkPointGeneratorPrefab", checkPointGeneratorPrefab);
}
