// Small tracks built in code from the real components: straight segments
// along their local +Z, each with a "NodesParent" of two nodes (the last one
// carrying the exit marker) and an "ObstaclesParent" for zones.
#pragma once

#include <string>

#include "engine/core/world.h"
#include "engine/mesh/mesh_renderer.h"
#include "engine/spline/spline.h"
#include "engine/spline/spline_mesh.h"
#include "engine/spline/spline_node.h"
#include "engine/spline/spline_positioner.h"
#include "game/camera/CameraSetter.h"
#include "game/track/TrackParentScript.h"

namespace track_test {

constexpr float kFrame = 1.0f / 60.0f;

struct Segment {
  eng::Object* object = nullptr;
  eng::Spline* spline = nullptr;
  eng::Object* nodes = nullptr;
  eng::Object* endNode = nullptr;
  eng::Object* exit = nullptr;
  eng::Object* obstacles = nullptr;
};

// A straight segment of `length` under `track`. The exit marker sits on the
// end node and faces the segment's own forward unless turned later.
inline Segment AddSegment(eng::World& w, eng::Object* track, const std::string& name,
                          float length) {
  Segment s;
  s.object = w.create_object(name, track);
  s.object->add<eng::MeshFilter>();
  s.object->add<eng::MeshRenderer>();
  s.spline = s.object->add<eng::Spline>();
  auto* mesh = s.object->add<eng::SplineMesh>();
  mesh->spline = s.spline;
  eng::SplineMeshChannel road;
  road.profile = {{-3.0f, 0.0f}, {3.0f, 0.0f}};
  mesh->channels = {road};
  s.nodes = w.create_object("NodesParent", s.object);
  w.create_object("Node0", s.nodes)->add<eng::SplineNode>();
  s.endNode = w.create_object("Node1", s.nodes);
  s.endNode->set_local_position({0.0f, 0.0f, length});
  s.endNode->add<eng::SplineNode>();
  s.exit = w.create_object("Exit", s.endNode);
  s.obstacles = w.create_object("ObstaclesParent", s.object);
  return s;
}

// The last segment of a track: its "ObstaclesParent" starts with the finish
// marker, which the build takes away before it looks for zones.
inline Segment AddEndSegment(eng::World& w, eng::Object* track, const std::string& name,
                             float length) {
  Segment s = AddSegment(w, track, name, length);
  w.create_object("FinishMarker", s.obstacles);
  return s;
}

// A zone `into` units into the segment, placed by its own positioner.
inline CameraSetter* AddZone(eng::World& w, const Segment& s, const std::string& name, float into) {
  eng::Object* o = w.create_object(name, s.obstacles);
  auto* positioner = o->add<eng::SplinePositioner>();
  positioner->spline = s.spline;
  positioner->position = into;
  auto* zone = o->add<CameraSetter>();
  zone->splinePositioner = positioner;
  return zone;
}

}  // namespace track_test
