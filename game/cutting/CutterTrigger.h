// A blade's trigger volume. When a runner's body (tag "Cucumber") enters it
// while the blade can cut (mayCut, keyed by the blade's clip), it decides:
// hit a healthy runner (a blade that does not cut), let the runner pass (a
// safe pose: leaning under a horizontal blade, crawling, or standing where a
// vertical blade cannot reach, with a small nudge), or cut it through the
// trigger's own plane (now, at the end of the frame, or cutDelay later when
// another trigger is already cutting it). alreadyCuttedBy on the runner stops
// the same trigger cutting twice; canBeCuttedBy limits who may cut an injured
// runner. Every contact is also traced as "blade" for timing checks.
#pragma once

#include <any>
#include <deque>
#include <vector>

#include "engine/core/component.h"
#include "engine/data/fields.h"
#include "game/cutting/CutterPlane.h"
#include "game/cutting/CutterTypes.h"

namespace eng {
class BoxCollider;
class Collider;
class Object;
class SplinePositioner;
}  // namespace eng
class Cutter;
class CutterTarget;
class ObstacleScript;
class PersScript;

struct PlannedCut {
  eng::Ref<PersScript> Player;
  eng::Ref<CutterTarget> Target;
};

class CutterTrigger : public eng::Component {
  ENG_COMPONENT(CutterTrigger)
 public:
  EObstacleCuttingType CuttingType = EObstacleCuttingType::Undefined;
  EObstacleHitType HitType = EObstacleHitType::Undefined;
  eng::Ref<eng::SplinePositioner> splinePositioner;
  eng::Ref<ObstacleScript> obstacleScript;
  bool isCutObstacle = true;
  float newPersHitSpeed = 0.0f;
  float thisDistance = 0.0f;
  bool isSafeForVertical = false;
  bool isSafeForHorizontal = false;
  float minSafeBendRatio = 0.0f;
  bool setNewBendOnCut = false;
  float bendRatioOnCut = 0.0f;
  eng::Ref<PersScript> persScript;
  float cutDelay = 0.0f;
  eng::Ref<Cutter> _cutter;
  eng::Ref<CutterTarget> _target;
  // Keyed by the blade's clip.
  bool closed = false;
  bool mayCut = true;
  // The triggers allowed to cut a runner this trigger has cut.
  std::vector<eng::Ref<CutterTrigger>> cutterTriggerSets;
  std::deque<PlannedCut> plannedCuts;
  eng::Ref<eng::BoxCollider> boxCollider;

  // A leaning or crawling runner passes a blade that spares leaning runners.
  bool IsSafeFor(const PersScript& runner) const;

  void ChecksForCutCucumber(eng::Collider* other, eng::Object* otherParent);
  void ProcessHorizontalCut();
  void ProcessUndefinedCut();
  void CutCucumber();
  // A delayed cut of this runner is due (the runner counts the delay down).
  void EndFrameCutM(PersScript* newPersScript);
  eng::Routine EndFrameCut();
  void CuttedHandler(bool success, const std::vector<eng::Object*>& cuttedObjects,
                     const CutterPlane& plane, const std::any& userdata);
  void OnCuttedHandler(const std::vector<eng::Object*>& cuttedObjects, const CutterPlane& plane);

  void fields(eng::FieldVisitor& v) override;

 protected:
  void on_create() override;
  void on_start() override;
  void on_trigger_enter(eng::Collider* other) override;

 private:
  // Asks the blade's Cutter to cut this runner through the trigger's plane.
  void RequestCut(CutterTarget* target, PersScript* runner);
};
