// The level's track: the root of a chain of spline segments (its children, in
// running order, the end segment last). The race controller instantiates it
// from the level's template and gives it the camera-preset manager; the track
// then builds itself over four frames (measure, chain, finish the meshes,
// gather the zones) and reports trackIsReady, which the race controller waits
// for, and isUpdated, which the runners wait for. Runners read the segment
// splines and lengths, the lateral offset windows and the action zones.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/data/fields.h"
#include "engine/math/math.h"
#include "engine/spline/spline.h"
#include "engine/spline/spline_mesh.h"

class CameraSetter;
class CameraSetterManager;
class CheckPointGenerator;

class TrackParentScript : public eng::Component {
  ENG_COMPONENT(TrackParentScript)
 public:
  static inline eng::Ref<TrackParentScript> trackParentScript;

  // Decoration templates instantiated under the track at creation.
  std::vector<eng::Ref<eng::Object>> sets;
  // Shuffle the middle segments at start; the first and the last stay.
  bool randomChild = false;
  // The finish object, placed at the end segment's finish marker.
  eng::Ref<eng::Object> finishGO;
  // Degrees; the colour scheme overwrites it per environment.
  float trackUVRotation = 180.0f;
  // World height of the water plane.
  float thisWaterLevelY = -25.1f;

  // Which build step runs next; one step per frame.
  bool zeroUpdate = true;
  bool firstUpdate = false;
  bool secondUpdate = false;
  bool thirdUpdate = false;
  bool isUpdated = false;
  bool trackIsReady = false;

  // Where the next segment starts: the authored start pose of segment 0,
  // then the end point and direction of the segment chained last.
  eng::vec3 lastPartPos{0.0f};
  eng::quat lastPartRot{1.0f, 0.0f, 0.0f, 0.0f};

  // One entry per segment, in running order. A segment without a
  // "NodesParent" has an empty entry in nodesParents.
  std::vector<eng::Ref<eng::Spline>> splineComputers;
  std::vector<eng::Ref<eng::SplineMesh>> splineMeshes;
  std::vector<eng::Ref<eng::Object>> nodesParents;
  std::vector<float> lengths;
  // Sum of the segment lengths once built, on top of its authored value.
  float overallTrackLength = 0.0f;

  // Lateral offset windows in track distances, parallel lists.
  std::vector<float> startOffsetDistances;
  std::vector<float> endOffsetDistances;
  std::vector<eng::vec3> endPosOffsets;

  // Zones carrying an action or a colour change, in the order met, with
  // their start distances.
  std::vector<eng::Ref<CameraSetter>> actionsHolders;
  std::vector<float> actionsDistances;

  eng::Ref<CameraSetterManager> cameraSetterManager;
  // The water plane, taken from the camera-preset manager.
  eng::Ref<eng::Object> waterTr;

  // Checkpoints; the build steps leave them alone.
  std::vector<float> checkPointsDistances;
  eng::Ref<CheckPointGenerator> checkPointGenerator;
  eng::Ref<eng::Object> checkPointGeneratorPrefab;

  void fields(eng::FieldVisitor& v) override;

 protected:
  void on_create() override;
  void on_start() override;
  void on_update() override;

 private:
  void ZeroUpdate();
  void FirstUpdate();
  void SecondUpdate();
  void ThirdUpdate();
  void FourthUpdate();
  void TraceReady(int zones) const;
};
