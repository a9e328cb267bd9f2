// Gems falling on the podium after the trophy is lifted: bursts of a few gems at random
// intervals until its time is used up, spread around the generator up to the deviation marker.
// Activated by the trophy holder.
#pragma once

#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "engine/data/fields.h"

class GemRainGenerator : public eng::Component {
  ENG_COMPONENT(GemRainGenerator)
 public:
  eng::Ref<eng::Object> gemPrefab;
  float gemSize = 0.285f;
  eng::Ref<eng::Object> maxDeviationTr;
  float maxDeviationF = 0.0f;
  // Total time the rain lasts; each interval drawn is taken from it.
  float spawnTime = 3.0f;
  float thisInterSpawnTime = 0.0f;
  float minInterSpawnTime = 0.05f;
  float maxInterSpawnTime = 0.2f;
  int minGemCount = 1;
  // Exclusive: a burst has minGemCount .. maxGemCount - 1 gems.
  int maxGemCount = 4;
  // Gems spawned so far (read by tests and the trace).
  int spawnedGems = 0;

  void fields(eng::FieldVisitor& v) override;

 protected:
  void on_create() override;
  void on_start() override;

 private:
  eng::Routine Rain();
};
