/*
 * Counts blade contacts during physics steps, turns the count into HasObstacleInside in the late
 * step, and stretches the box along the lying body.
 */
#include "game/runner/ObstacleDetector.h"

#include "engine/core/object.h"
#include "engine/physics/collider.h"
#include "game/cutting/CutterTrigger.h"

void ObstacleDetector::on_trigger_stay(eng::Collider* other) {
  if (!other) return;
  const eng::Object* o = other->object();
  if (o->layer() != BladeLayer) return;
  if (o->get<CutterTrigger>() || o->compare_tag("Revive Block")) ObstacleCount += 1;
}

void ObstacleDetector::on_late_step() {
  if (ObstacleCount > 0) {
    framesWithoutObstacle = 0;
    HasObstacleInside = true;
    ObstacleCount = 0;
    return;
  }
  framesWithoutObstacle += 1;
  // The first empty frame gives 1 and keeps the flag; the second gives 2 and drops it.
  if (framesWithoutObstacle > 1) HasObstacleInside = false;
}

void ObstacleDetector::UpdateCollider(const eng::vec3& pos, const eng::vec3& upperBonePos) {
  const float L = eng::distance(eng::vec2(pos.x, pos.z), eng::vec2(upperBonePos.x, upperBonePos.z));
  object()->set_local_scale(
      eng::vec3(1.0f + SizeOffset.x, 1.0f + SizeOffset.y, L + BoneVerticalOffset + SizeOffset.z));
  // Centring at half the length keeps the near end at the origin: with L 2, BoneVerticalOffset 1
  // and zero offsets, a unit box spans z 0 to 3.
  object()->set_local_position(
      eng::vec3(0.0f, (1.0f + SizeOffset.y) / 2.0f, (L + BoneVerticalOffset) / 2.0f + PosOffset.z));
}

void ObstacleDetector::SwitchDetectorToNormal() {
  // The box itself changes at the next UpdateCollider.
  PosOffset = normalPosOffset;
  SizeOffset = normalScaleOffset;
}

void ObstacleDetector::SwitchDetectorToRoll() {
  PosOffset = rollPosOffset;
  SizeOffset = rollScaleOffset;
}
