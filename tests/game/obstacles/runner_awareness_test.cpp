// What a runner knows about the obstacle ahead: the cursor that moves on
// past each obstacle, the hold-back at a closed obstacle, the cut zone the
// blades read, the lean change near some obstacles, the player's handler
// list, the near-miss boost rules and the blade detector's grace frame.
#include <gtest/gtest.h>

#include "game/runner/NearMissScript.h"
#include "game/runner/ObstacleDetector.h"
#include "tests/game/obstacles/obstacle_fixture.h"

namespace {

using obstacle_test::ObstacleWorld;

// A straight course with one runner. The obstacles vector keeps the order they were added in,
// which need not be their order on the track.
struct AwarenessTest : ObstacleWorld {
  // Null until Course has run, so each test calls Course first.
  PersScript* runner = nullptr;
  std::vector<obstacle_test::Obstacle> obstacles;

  // Obstacles at these distances on one 300-long segment, then a runner.
  void Course(const std::vector<float>& at, bool player = true) {
    // The order matters: obstacles are put on an existing segment, and the runner joins once the
    // track is finished. With a single segment, a distance on it is also the runner's overall
    // distance.
    BuildTrack({300.0f});
    for (float d : at) {
      obstacles.push_back(AddObstacle(segments[0], d));
      obstacles.back().group->set_active(true);
    }
    FinishTrack();
    runner = AddRunner(player ? "Player" : "Bot", player, player ? 1 : 0);
    runner->PlayAsBot = false;
    Start(runner);
  }
  // Presses and never lets go, so the runner is still held when this returns. Running into the
  // frame limit is not reported; the caller's own checks must show whether the distance was
  // reached.
  void RunUntil(float distance, int limit = 2000) {
    runner->TouchDown();
    for (int i = 0; i < limit && runner->overallDistance < distance; ++i) frames(1);
  }
};

TEST_F(AwarenessTest, TheCursorMovesOnPastEachObstacleEnd) {
  Course({50.0f, 100.0f});
  // Set before GetNextObstacle works out the distances: the end becomes 50 + 3 = 53, while the
  // obstacle's own distance stays 50.
  obstacles[0].script->endOffset = 3.0f;
  runner->GetNextObstacle();
  EXPECT_EQ(runner->thisObstacleScript.get(), obstacles[0].script);
  EXPECT_NEAR(runner->trueObstacleDistance, 50.0f, 1e-3f);
  EXPECT_NEAR(runner->endObstacleDistance, 53.0f, 1e-3f);
  RunUntil(53.5f);
  EXPECT_EQ(runner->thisObstacleIndex, 1);
  EXPECT_EQ(runner->thisObstacleScript.get(), obstacles[1].script);
  // Past the last obstacle the index is 2, one beyond the list, and the script reference is null.
  RunUntil(101.0f);
  EXPECT_EQ(runner->thisObstacleIndex, 2);
  EXPECT_EQ(runner->thisObstacleScript.get(), nullptr) << "none after the last";

  // Jumps back to between the two obstacles, so the recalculation has to lower the index from 2 to
  // 1 and not just step it forward.
  runner->SetNewOverallDistanceImmediately(75.0f);
  runner->RecalculateNextObstacle();
  EXPECT_EQ(runner->thisObstacleIndex, 1);
}

TEST_F(AwarenessTest, AClosedObstacleHoldsTheRunnerFromItsClosePoint) {
  Course({50.0f});
  obstacles[0].script->closed = true;
  // The target of 60 cannot be reached while the obstacle is closed, so the 400 frames end this
  // run.
  RunUntil(60.0f, 400);
  // closeDistance 0 holds from 0.7 before the obstacle.
  EXPECT_GT(runner->overallDistance, 49.3f);
  EXPECT_LT(runner->overallDistance, 50.0f);
  EXPECT_TRUE(runner->obstacleIsClosed);
  obstacles[0].script->closed = false;
  // Opening the obstacle is enough: the runner passes it and obstacleIsClosed drops without a
  // reset from the test.
  RunUntil(51.0f, 200);
  EXPECT_GT(runner->overallDistance, 50.0f);
  EXPECT_FALSE(runner->obstacleIsClosed);
}

TEST_F(AwarenessTest, CutZonesFollowTheObstacleAndTheLane) {
  Course({50.0f});
  ObstacleScript* o = obstacles[0].script;
  struct Case {
    float cut, noncut, side;
    EBotType lane;
    float from, to;
  };
  // The obstacle stands at 50. While nonCutDistance is 0 the zone is the fixed 50.1 to 52.0, even
  // with a cutDistance of 0.5. Otherwise both distances are added to 50, and the side lanes shift
  // both ends by the corrector: 50 + 0.5 + 0.3 = 50.8. The middle lane ignores it.
  const std::vector<Case> cases = {
      {0.0f, 0.0f, 0.0f, EBotType::Middle, 50.1f, 52.0f},
      {0.5f, 0.0f, 0.0f, EBotType::Middle, 50.1f, 52.0f},
      {0.5f, 1.5f, 0.0f, EBotType::Middle, 50.5f, 51.5f},
      {0.5f, 1.5f, 0.3f, EBotType::Left, 50.8f, 51.8f},
      {0.5f, 1.5f, 0.3f, EBotType::Right, 50.8f, 51.8f},
      {0.5f, 1.5f, 0.3f, EBotType::Middle, 50.5f, 51.5f},
  };
  // Makes the obstacle current; the cut distances are worked out from it.
  runner->GetNextObstacle();
  for (const Case& c : cases) {
    o->cutDistance = c.cut;
    o->nonCutDistance = c.noncut;
    o->sideCutCorrector = c.side;
    runner->botType = c.lane;
    // All cases share one runner that stands still, so each call must compute the zone afresh and
    // not add to the one before.
    runner->GetCutDistances();
    EXPECT_NEAR(runner->cutObstacleDistance, c.from, 1e-4f);
    EXPECT_NEAR(runner->noncutObstacleDistance, c.to, 1e-4f);
  }
}

TEST_F(AwarenessTest, TheLeanStrengthRampsToTheObstacleAndBack) {
  // The ramp back is worked out while the next obstacle is current.
  Course({100.0f, 250.0f});
  ObstacleScript* o = obstacles[0].script;
  o->changeBendSettings = true;
  o->newBendMultiplier = 1.5f;
  runner->GetNextObstacle();
  // The runner's own strength, which the ramp must come back to. The strict checks at 112 need it
  // to be below 1.5.
  const float base = runner->bendMultiplier;
  RunUntil(87.5f);
  // The ramp runs from 20 to 5 before the obstacle, 80 to 95 here, so at 87.5 the ratio is 7.5 /
  // 15 = 0.5. The expected value uses the real distance, since a run overshoots its target by part
  // of a frame.
  EXPECT_NEAR(runner->superBendRatio, eng::inverse_lerp(80.0f, 95.0f, runner->overallDistance),
              0.02f);
  // Just past the end of the ramp at 95, the full new strength applies.
  RunUntil(96.0f);
  EXPECT_TRUE(runner->bendSettingsChanged);
  EXPECT_NEAR(runner->thisBendMultiplier, 1.5f, 1e-4f);
  // 112 is on the way back, strictly between the two strengths; by 121 the old one is restored.
  RunUntil(112.0f);
  EXPECT_GT(runner->thisBendMultiplier, base);
  EXPECT_LT(runner->thisBendMultiplier, 1.5f);
  RunUntil(121.0f);
  EXPECT_FALSE(runner->bendSettingsChanged);
  EXPECT_NEAR(runner->thisBendMultiplier, base, 1e-4f);
}

TEST_F(AwarenessTest, ThePlayersListFollowsTheHandlersInTrackOrder) {
  // Added out of order on purpose: sorted by distance they are 40, 80, 120, which are indices 1, 2
  // and 0 of the obstacles vector.
  Course({120.0f, 40.0f, 80.0f});
  frames(1);
  ASSERT_EQ(runner->Obstacles.size(), 3u);
  EXPECT_EQ(runner->Obstacles[0].get(), obstacles[1].handler);
  EXPECT_EQ(runner->Obstacles[2].get(), obstacles[0].handler);
  RunUntil(42.0f);
  frames(1);
  // With the obstacle at 40 behind, entry 1 is the one at 80.
  EXPECT_EQ(runner->currentObstacleIndex, 1);
  EXPECT_EQ(runner->activeObstacle.get(), obstacles[2].handler);
}

TEST_F(AwarenessTest, NearMissBoostOnlyForThePlayerFromLevelTwoWhenStillWhole) {
  struct Case {
    int level;
    bool player, jump, injuredSoon, boost;
  };
  // The first row meets all the conditions; each of the others breaks one: the level, being the
  // player, not jumping, staying unhurt.
  const std::vector<Case> cases = {
      {2, true, false, false, true},   {1, true, false, false, false},
      {3, false, false, false, false}, {3, true, true, false, false},
      {3, true, false, true, false},
  };
  Course({200.0f});
  // Long enough that a boost cannot run out within the eight frames of a case.
  runner->nearMissBustTime = 5.0f;
  runner->nearMissBustCurve = eng::Curve::linear(0.0f, 0.0f, 1.0f, 1.0f);
  for (const Case& c : cases) {
    // The runner is shared, so a boost left over from the case before would make the next one look
    // granted.
    runner->StopNearMiss();
    runner->levelInt = c.level;
    runner->isPlayer = c.player;
    runner->jumpGameplay = c.jump;
    runner->injuredB = false;
    runner->NearMiss(false);
    frames(2);
    // The injury comes two frames after the near miss, so this covers a runner hurt just
    // afterwards, not one already injured.
    if (c.injuredSoon) runner->injuredB = true;
    frames(6);
    EXPECT_EQ(runner->nearMissBustB, c.boost) << "level " << c.level << " player " << c.player
                                              << " jump " << c.jump << " injured " << c.injuredSoon;
  }
}

TEST_F(AwarenessTest, AReleasedRunnersNearMissBoxShrinksWithItsLeanAndGoes) {
  Course({200.0f});
  eng::Object* boxObject = w.create_object("Near Miss Box", RootOf(runner));
  auto* box = boxObject->add<NearMissScript>();
  // The box and the runner refer to each other, and both links are set by hand here.
  box->persScript = runner;
  runner->nearMiss_Box = box;
  runner->unbendBoxSize = {0.6f, 0.9f, 0.4f};
  runner->bendBoxSize = {0.6f, 0.7f, 0.6f};
  runner->unbendNearMissLerp = 6.0f;
  RunUntil(30.0f);
  ASSERT_TRUE(boxObject->active_self()) << "pressing switches it on";
  const float leaning = runner->nearMissBendRatio;
  ASSERT_GT(leaning, 0.5f);
  // The depth follows the lean between the two box sizes: a ratio of 0.75 would give 0.55.
  EXPECT_NEAR(boxObject->local_scale().z, eng::lerp(0.4f, 0.6f, leaning), 1e-4f);

  runner->TouchUp();
  float previous = leaning;
  int frame = 0;
  // Stops when the box switches itself off; the cap of 300 frames keeps a box that never does from
  // hanging the test.
  for (; frame < 300 && boxObject->active_self(); ++frame) {
    frames(1);
    // The ratio may stand still but not rise; the small margin allows for rounding.
    EXPECT_LE(runner->nearMissBendRatio, previous + 1e-6f);
    previous = runner->nearMissBendRatio;
  }
  EXPECT_FALSE(boxObject->active_self());
  // The box goes once the lean falls below a threshold, without waiting for it to reach 0.
  EXPECT_LT(runner->nearMissBendRatio, 0.15f);
  EXPECT_GT(frame, 2) << "it shrinks over several frames before it goes";
}

TEST(ObstacleDetectorGrace, AContactKeepsTheFlagForOneMoreFrame) {
  eng::World w;
  auto* d = w.create_object("Detector")->add<ObstacleDetector>();
  const auto frame = [&] { w.frame(1.0f / 60.0f); };
  frame();
  EXPECT_FALSE(d->HasObstacleInside);
  // Stands in for contacts reported during a frame. The detector turns the count into the flag and
  // sets it back to 0, so each frame counts afresh.
  d->ObstacleCount = 2;
  frame();
  EXPECT_TRUE(d->HasObstacleInside);
  EXPECT_EQ(d->ObstacleCount, 0);
  frame();
  EXPECT_TRUE(d->HasObstacleInside) << "grace frame";
  // The second frame in a row without a contact ends the grace.
  frame();
  EXPECT_FALSE(d->HasObstacleInside);
}

TEST(ObstacleDetectorShape, TheBoxReachesAsFarAsTheBodyLies) {
  eng::World w;
  auto* d = w.create_object("Detector")->add<ObstacleDetector>();
  d->normalScaleOffset = {0.2f, 0.4f, 0.1f};
  d->normalPosOffset = {0.0f, 0.0f, 0.3f};
  // Selects the normal offsets, which UpdateCollider then adds to the size and position.
  d->SwitchDetectorToNormal();
  // The box covers the distance between the points plus 1 plus the offset: 2 + 1 + 0.1 = 3.1 in z.
  // The height of 5 is ignored: y stays at 1 + 0.4 = 1.4, and the box is centred at half of that,
  // 0.7.
  d->UpdateCollider({0.0f, 0.0f, 0.0f}, {0.0f, 5.0f, 2.0f});
  EXPECT_NEAR(d->object()->local_scale().x, 1.2f, 1e-6f);
  EXPECT_NEAR(d->object()->local_scale().y, 1.4f, 1e-6f);
  EXPECT_NEAR(d->object()->local_scale().z, 2.0f + 1.0f + 0.1f, 1e-6f);
  EXPECT_NEAR(d->object()->local_position().y, 0.7f, 1e-6f);
  EXPECT_NEAR(d->object()->local_position().z, 1.5f + 0.3f, 1e-6f);
}

}  // namespace
