// The gem rain over the podium on a small scene made in code, with fixed seeds: bursts at the
// drawn intervals until the rain's time is used up, each burst's size within its range, every
// gem within the deviation around the generator at the rain's size, and a rain without a gem.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/world.h"
#include "engine/mesh/mesh_renderer.h"
#include "game/race/GemRainGenerator.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

struct Burst {
  float time;
  int gems;
};

struct GemRain : ::testing::Test {
  eng::World w;
  eng::Object* gem = nullptr;
  eng::Object* rainObject = nullptr;
  GemRainGenerator* rain = nullptr;
  const eng::vec3 at{2.0f, 8.0f, -1.0f};
  float time = 0.0f;

  void SetUp() override {
    eng::shared_random().seed(1234);
    // The gem: a filter marks every copy so the test can find them.
    gem = w.create_asset("Gem");
    gem->add<eng::MeshFilter>();
    rainObject = w.create_object("GemRainGenerator");
    rainObject->set_active(false);
    rainObject->set_position(at);
    eng::Object* edge = w.create_object("MaxDeviation", rainObject);
    edge->set_local_position({1.5f, 0.0f, 2.0f});
    rain = rainObject->add<GemRainGenerator>();
    rain->gemPrefab = gem;
    rain->maxDeviationTr = edge;
    rain->gemSize = 0.285f;
  }

  std::vector<eng::Object*> Gems() {
    std::vector<eng::Object*> out;
    for (eng::MeshFilter* f : w.find_objects_of_type<eng::MeshFilter>()) out.push_back(f->object());
    return out;
  }
  // Runs `seconds` and notes every frame that spawned gems.
  std::vector<Burst> Rain(float seconds) {
    rainObject->set_active(true);
    std::vector<Burst> bursts;
    int seen = 0;
    for (int i = 0; i < static_cast<int>(seconds / kFrame); ++i) {
      w.frame(kFrame);
      time += kFrame;
      if (rain->spawnedGems > seen) bursts.push_back({time, rain->spawnedGems - seen});
      seen = rain->spawnedGems;
    }
    return bursts;
  }
};

TEST_F(GemRain, FixedIntervalsGiveABurstEachUntilTheTimeIsUsedUp) {
  // Every interval is 0.25 s and every burst two gems: 1 s of rain is four bursts, the last one
  // exactly when the time runs out.
  rain->spawnTime = 1.0f;
  rain->minInterSpawnTime = rain->maxInterSpawnTime = 0.25f;
  rain->minGemCount = 2;
  rain->maxGemCount = 3;
  const std::vector<Burst> bursts = Rain(3.0f);
  ASSERT_EQ(bursts.size(), 4u);
  for (size_t i = 0; i < bursts.size(); ++i) {
    EXPECT_NEAR(bursts[i].time, 0.25f * static_cast<float>(i + 1), 1.5f * kFrame) << i;
    EXPECT_EQ(bursts[i].gems, 2) << i;
  }
  EXPECT_EQ(Gems().size(), 8u);
  EXPECT_LT(rain->spawnTime, 0.0f);
}

TEST_F(GemRain, TheFirstBurstFallsEvenWhenItsIntervalIsLongerThanTheRain) {
  rain->spawnTime = 0.01f;
  rain->minInterSpawnTime = 0.1f;
  rain->maxInterSpawnTime = 0.2f;
  const std::vector<Burst> bursts = Rain(2.0f);
  ASSERT_EQ(bursts.size(), 1u);
  EXPECT_GE(bursts[0].time, 0.1f);
  EXPECT_LE(bursts[0].time, 0.2f + kFrame);
}

TEST_F(GemRain, BurstsStayInTheirRangeAndEveryGemFallsWithinTheDeviation) {
  rain->spawnTime = 3.0f;
  rain->minInterSpawnTime = 0.05f;
  rain->maxInterSpawnTime = 0.2f;
  rain->minGemCount = 1;
  rain->maxGemCount = 4;
  const std::vector<Burst> bursts = Rain(5.0f);

  EXPECT_FLOAT_EQ(rain->maxDeviationF, 2.5f) << "the distance to the marker, 1.5 by 2";
  // 3 s at 0.05..0.2 s a burst.
  EXPECT_GE(bursts.size(), 15u);
  EXPECT_LE(bursts.size(), 61u);
  std::set<int> sizes;
  for (size_t i = 0; i < bursts.size(); ++i) {
    sizes.insert(bursts[i].gems);
    // Each wait ends on a frame, up to a frame after its interval.
    EXPECT_LE(bursts[i].time, 3.0f + kFrame * static_cast<float>(i + 1))
        << "no burst after the rain's time";
  }
  EXPECT_EQ(sizes, (std::set<int>{1, 2, 3})) << "1 to 3 gems: the maximum is never drawn";

  const std::vector<eng::Object*> gems = Gems();
  ASSERT_EQ(static_cast<int>(gems.size()), rain->spawnedGems);
  float farthest = 0.0f;
  std::set<float> headings;
  for (eng::Object* g : gems) {
    EXPECT_NEAR(g->position().y, at.y, 1e-4f) << "spread on the level of the generator";
    const float d = eng::distance(eng::flatten(g->position()), eng::flatten(at));
    EXPECT_LE(d, rain->maxDeviationF + 1e-4f);
    farthest = std::max(farthest, d);
    EXPECT_EQ(g->local_scale(), eng::vec3(0.285f));
    EXPECT_EQ(g->parent(), nullptr) << "loose in the scene, not carried by the podium";
    headings.insert(g->forward().x);
  }
  EXPECT_GT(farthest, 0.5f * rain->maxDeviationF) << "spread out, not all in the middle";
  EXPECT_GT(headings.size(), gems.size() / 2) << "each turned its own way";
}

TEST_F(GemRain, TheSameSeedRainsTheSameGems) {
  const auto run = [this] {
    std::vector<eng::vec3> places;
    for (eng::Object* g : Gems()) places.push_back(g->position());
    return places;
  };
  Rain(4.0f);
  const std::vector<eng::vec3> first = run();
  for (eng::Object* g : Gems()) w.destroy_now(g);
  eng::shared_random().seed(1234);
  eng::Object* again = w.create_object("GemRainGenerator");
  again->set_active(false);
  again->set_position(at);
  eng::Object* edge = w.create_object("MaxDeviation", again);
  edge->set_local_position({1.5f, 0.0f, 2.0f});
  rainObject = again;
  rain = again->add<GemRainGenerator>();
  rain->gemPrefab = gem;
  rain->maxDeviationTr = edge;
  Rain(4.0f);
  EXPECT_EQ(run(), first);
}

TEST_F(GemRain, ARainWithoutAGemSaysSoAndSpawnsNothing) {
  eng::LogCapture log;
  rain->gemPrefab = nullptr;
  Rain(1.0f);
  EXPECT_EQ(rain->spawnedGems, 0);
  EXPECT_TRUE(log.contains(eng::LogLevel::Error,
                           "GemRainGenerator: GemRainGenerator has no gem template (gemPrefab)"));
}

}  // namespace
