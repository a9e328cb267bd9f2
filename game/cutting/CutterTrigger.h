// A blade's trigger volume. For now it carries what the obstacle's timing
// reads (mayCut, keyed by the blade's clip while the edge is exposed) and the
// blade's cut rules as authored. What happens when a runner's body enters it
// (hit, nudge, cut) arrives with the slicing system; until then a contact
// while the blade can cut is only reported, as the trace event "blade", so
// timing can be checked and tuned.
#pragma once

#include "engine/core/component.h"
#include "engine/data/fields.h"
#include "game/cutting/CutterTypes.h"

class PersScript;

class CutterTrigger : public eng::Component {
  ENG_COMPONENT(CutterTrigger)
 public:
  EObstacleCuttingType CuttingType = EObstacleCuttingType::Undefined;
  EObstacleHitType HitType = EObstacleHitType::Undefined;
  bool isCutObstacle = true;
  float newPersHitSpeed = 0.0f;
  bool isSafeForVertical = false;
  bool isSafeForHorizontal = false;
  float minSafeBendRatio = 0.0f;
  bool setNewBendOnCut = false;
  float bendRatioOnCut = 0.0f;
  float cutDelay = 0.0f;
  // Keyed by the blade's clip.
  bool closed = false;
  bool mayCut = true;

  // A leaning or crawling runner passes a blade that spares leaning runners.
  bool IsSafeFor(const PersScript& runner) const;

  void fields(eng::FieldVisitor& v) override {
    v.field("CuttingType", CuttingType);
    v.field("HitType", HitType);
    v.field("isCutObstacle", isCutObstacle);
    v.field("newPersHitSpeed", newPersHitSpeed);
    v.field("isSafeForVertical", isSafeForVertical);
    v.field("isSafeForHorizontal", isSafeForHorizontal);
    v.field("minSafeBendRatio", minSafeBendRatio);
    v.field("setNewBendOnCut", setNewBendOnCut);
    v.field("bendRatioOnCut", bendRatioOnCut);
    v.field("cutDelay", cutDelay);
    v.field("closed", closed);
    v.field("mayCut", mayCut);
  }
 protected:
  void on_trigger_enter(eng::Collider* other) override;
};
