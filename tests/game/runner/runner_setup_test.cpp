// The runner's set-up: the tuning read from the store, the values pulled from
// the upgrades, the bots' spread around the world speed, the opening pose,
// the bone lists, and the path from creation through StartGame to the first
// frame on the track.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/spline/spline.h"
#include "game/meta/UpgradeManager.h"
#include "tests/game/runner/runner_fixture.h"

namespace {

namespace keys = StoredKeys;
using runner_test::RunnerWorld;

using RunnerSetUp = RunnerWorld;

TEST_F(RunnerSetUp, TheStoredTuningGivesTheRunnersSpeeds) {
  // Stored as integers scaled by 10 ("Crowl Speed" by 100); the first row is
  // a fresh install's defaults.
  const struct {
    int maxSpeed, acceleration, deceleration, crawl;
    float wantMax, wantAcceleration, wantDeceleration, wantCrawl, wantRunAnimation;
  } cases[] = {{120, 50, 100, 205, 12.0f, 5.0f, 10.0f, 2.05f, 2.5f},
               {150, 80, 40, 100, 15.0f, 8.0f, 4.0f, 1.0f, 3.125f},
               {60, 5, 1, 0, 6.0f, 0.5f, 0.1f, 0.0f, 1.25f}};
  BuildTrack({50.0f});
  FinishTrack();
  for (const auto& c : cases) {
    // The store is written before each runner is made and started. Runners of earlier rows stay in
    // the world, so each row uses one of its own.
    store->set_int(keys::MaxSpeed, c.maxSpeed);
    store->set_int(keys::Acceleration, c.acceleration);
    store->set_int(keys::Deceleration, c.deceleration);
    store->set_int(keys::CrowlSpeed, c.crawl);
    PersScript* pers = AddRunner("Player" + std::to_string(c.maxSpeed), true);
    Start(pers);
    frames(1);
    const std::string row = "Max Speed " + std::to_string(c.maxSpeed);
    EXPECT_FLOAT_EQ(pers->maxSpeed, c.wantMax) << row;
    // targetSpeed equals maxSpeed without the multiplier, which is kept apart in
    // targetSpeedMultiplier.
    EXPECT_FLOAT_EQ(pers->targetSpeed, c.wantMax) << row;
    EXPECT_FLOAT_EQ(pers->accelerationSpeed, c.wantAcceleration) << row;
    EXPECT_FLOAT_EQ(pers->decelerationSpeed, c.wantDeceleration) << row;
    EXPECT_FLOAT_EQ(pers->crowlAnimationK, c.wantCrawl) << row;
    // The expected run animation speed is the maximum speed divided by 4.8: 12 gives 2.5, 15 gives
    // 3.125 and 6 gives 1.25.
    EXPECT_FLOAT_EQ(pers->animationRunSpeed, c.wantRunAnimation) << row;
  }
}

TEST_F(RunnerSetUp, AGyroboardKeepsTheAccelerationOfItsTemplate) {
  BuildTrack({50.0f});
  FinishTrack();
  PersScript* pers = AddRunner("Player", true);
  // Both fields are set before Start. The store still holds the default 50, so a runner on foot
  // would end with 5 here instead of keeping 1.5.
  pers->onGyroboard = true;
  pers->accelerationSpeed = 1.5f;
  Start(pers);
  frames(1);
  EXPECT_FLOAT_EQ(pers->accelerationSpeed, 1.5f);
}

TEST_F(RunnerSetUp, ThePlayerPullsItsSpeedAndReviveTimeFromTheUpgrades) {
  store->set_int(keys::SpeeedUpgradeLevel, 4);
  store->set_int(keys::ReviveTimeLevel, 5);
  eng::Object* o = w.create_object("UpgradeManager");
  // Order matters: the levels go into the store, the upgrade manager turns them into values, and
  // then the player's ForcedAwake pulls those values.
  o->add<UpgradeManager>()->ForcedAwake(1);
  BuildTrack({50.0f});
  FinishTrack();

  eng::LogCapture log;
  PersScript* player = AddRunner("Player", true);
  PersScript* bot = AddRunner("Left", false, 0);
  player->ForcedAwake();
  // Speed level 4 gives a multiplier of 1.1 over a world speed of 1, and revive level 5 gives 3 s,
  // which has to reach both time fields.
  EXPECT_FLOAT_EQ(player->targetSpeedMultiplier, 1.1f);
  EXPECT_FLOAT_EQ(player->thisRegenerationTime, 3.0f);
  EXPECT_FLOAT_EQ(player->reviveTime, 3.0f);
  EXPECT_TRUE(log.contains("G_EWorld Speed is: 1"));
  // The expected text is built from the runner's own field with the engine's float format, so the
  // logged number must match the value in use digit for digit.
  EXPECT_TRUE(
      log.contains("G_EPlayer 1 Speed is: " + eng::format_float(player->targetSpeedMultiplier)));
  EXPECT_TRUE(log.contains("G_EPlayer 1 Revive Time is: " +
                           eng::format_float(player->thisRegenerationTime)));

  bot->ForcedAwake();
  EXPECT_FLOAT_EQ(bot->thisRegenerationTime, 3.0f) << "bots always get up after 3 s";

  // The slow-level rule works from the world speed, not from the bot's own.
  bot->targetSpeedMultiplier = 5.0f;
  // Cleared so that the line looked for below can come just from the recalculation.
  log.clear();
  bot->RecalculateTargetSpeedMult();
  EXPECT_GE(bot->targetSpeedMultiplier, 0.9f - 1e-6f);
  EXPECT_LE(bot->targetSpeedMultiplier, 0.95f + 1e-6f);
  EXPECT_TRUE(log.contains("Recalculation G_EWorld Speed is: 1"));
}

TEST_F(RunnerSetUp, SideBotsRunFiveToTenPercentOffTheWorldSpeedAndNeverPastTheCap) {
  auto* upgrades = w.create_object("UpgradeManager")->add<UpgradeManager>();
  for (int level : {1, 20, 40}) {
    upgrades->ForcedAwake(level);
    const float world = upgrades->thisWorldSpeed;
    std::set<int> directions;
    for (int i = 0; i < 24; ++i) {
      // The clock moves on between rounds, so the bots are not all made at the same moment.
      clock.advance(0.137);
      for (int slot : {0, 1, 2}) {
        PersScript* bot = AddRunner("Bot", false, slot);
        bot->ForcedAwake();
        const float m = bot->targetSpeedMultiplier;
        const std::string row = "level " + std::to_string(level) + " slot " + std::to_string(slot);
        EXPECT_LE(m, upgrades->maxSpeedValue) << row;
        if (slot == 1) {
          EXPECT_FLOAT_EQ(m, world) << row << ": the middle slot keeps the world speed";
          continue;
        }
        // The distance from the world speed as a share of it, whatever the direction: a multiplier
        // of 0.93 in a world of 1 is off by 0.07.
        const float off = std::abs(m / world - 1.0f);
        // A bot held at the cap may be closer to the world speed than 5 percent, so the range is
        // checked just for those below the cap.
        if (m < upgrades->maxSpeedValue) {
          EXPECT_GE(off, 0.05f - 1e-5f) << row;
          EXPECT_LE(off, 0.1f + 1e-5f) << row;
        }
        directions.insert(m > world ? 1 : -1);
      }
    }
    // Both directions are asked for at level 1 alone. Where the cap holds a faster bot down to the
    // world speed, it is no longer greater and counts as slower. At level 1 there are 48 side bots
    // to draw from.
    if (level == 1) {
      EXPECT_EQ(directions.size(), 2u) << "both faster and slower bots";
    }
  }
}

TEST_F(RunnerSetUp, TheOpeningPoseDependsOnQuickStart) {
  const struct {
    int quickStart;
    bool player;
    const char* state;
  } cases[] = {
      {0, true, "Waving"}, {0, false, "Arm Stretching"}, {1, true, "Aware"}, {1, false, "Idle"}};
  for (const auto& c : cases) {
    // QuickStart is stored before ForcedAwake, which chooses the pose by itself: neither StartGame
    // nor a frame is run before the state is read.
    store->set_int(keys::QuickStart, c.quickStart);
    PersScript* pers = AddRunner("Runner", c.player, c.player ? 1 : 0);
    pers->ForcedAwake();
    EXPECT_EQ(AnimatorOf(pers)->current_state_name(), c.state)
        << "QuickStart " << c.quickStart << (c.player ? " player" : " bot");
    // The flag follows who the runner is and not QuickStart: it is set for the player in both
    // modes and for the bot in neither.
    EXPECT_EQ(pers->endGameB1, c.player);
  }
}

TEST_F(RunnerSetUp, StartGameEnablesTheRunnerAndItsFirstFramePutsItOnTheTrack) {
  BuildTrack({40.0f, 25.0f});
  FinishTrack();
  PersScript* pers = AddRunner("Player", true);
  // Given before the start, so the first frame on the track already applies it.
  pers->followerOffset = {1.5f, 0.2f, 0.0f};
  EXPECT_FALSE(pers->enabled()) << "a runner stands idle until the race starts";
  pers->ForcedAwake();
  // Frames pass after ForcedAwake to show that neither the call nor time enables the runner;
  // StartGame does.
  frames(2);
  EXPECT_FALSE(pers->enabled());
  EXPECT_FLOAT_EQ(pers->trackLength, 0.0f) << "not on the track before the start";

  race->gameStarted = true;
  pers->StartGame(true, 60.0f);
  EXPECT_TRUE(pers->enabled());
  EXPECT_TRUE(pers->moveCamera);
  EXPECT_FLOAT_EQ(pers->finishDistance, 60.0f);
  frames(1);
  // The follower sits on the root and not on the runner's own object, so moving along the track
  // moves the parent, and the body under it is free for lane shifts.
  EXPECT_EQ(pers->splineFollower.get(), RootOf(pers)->get<eng::SplineFollower>());
  EXPECT_EQ(pers->splineFollower->spline.get(), segments[0].spline);
  EXPECT_FLOAT_EQ(pers->trackLength, track->lengths[0]);
  EXPECT_TRUE(pers->stairsFinish);
  // AddRunner marks the player as the one leading the camera, and with that mark it registers
  // itself with the manager.
  EXPECT_EQ(zones->persScript.get(), pers) << "the leading player becomes the presets' runner";
  // Standing at the start, shifted into its lane and lifted.
  const eng::vec3 p = RootOf(pers)->position();
  // With no distance run, the root's position is the offset alone: 1.5 sideways, 0.2 up and 0
  // along the track.
  EXPECT_NEAR(p.x, 1.5f, 1e-4f);
  EXPECT_NEAR(p.y, 0.2f, 1e-4f);
  EXPECT_NEAR(p.z, 0.0f, 1e-4f);
}

TEST_F(RunnerSetUp, ABossLevelHasNoFinishStairs) {
  BuildTrack({40.0f});
  FinishTrack();
  // Set before the start, since the runner settles stairsFinish by its first frame. The same start
  // without the flag gives true in the test above.
  race->bossLevel = true;
  PersScript* pers = AddRunner("Player", true);
  Start(pers);
  frames(1);
  EXPECT_FALSE(pers->stairsFinish);
}

TEST_F(RunnerSetUp, ThePhysicsStepStraightensAnUninjuredRunner) {
  BuildTrack({40.0f});
  FinishTrack();
  PersScript* pers = AddRunner("Player", true);
  Start(pers);
  frames(1);
  const eng::quat tilted = eng::from_euler(10.0f, 0.0f, 0.0f);
  pers->object()->set_local_rotation(tilted);
  // A physics step need not fall within a single frame, so three frames, 0.05 s, give it time to
  // come.
  frames(3);
  EXPECT_TRUE(
      eng::nearly_equal(pers->object()->local_rotation(), eng::quat(1.0f, 0.0f, 0.0f, 0.0f)));
  pers->injuredB = true;
  pers->object()->set_local_rotation(tilted);
  frames(3);
  EXPECT_TRUE(eng::nearly_equal(pers->object()->local_rotation(), tilted))
      << "an injured body keeps its pose";
}

TEST_F(RunnerSetUp, TheBoneListsComeFromTheSkeleton) {
  PersScript* pers = AddRunner("Player", true);
  eng::Object* body = pers->object();
  auto bone = [&](const std::string& name, eng::Object* parent, float height) {
    eng::Object* b = w.create_object(name, parent);
    // The height is relative to the parent, so in this upright chain it is also the distance
    // between the two bones, which the test compares further down.
    b->set_local_position({0.0f, height, 0.0f});
    return b;
  };
  eng::Object* root = bone("metarig.067", body, 0.0f);
  eng::Object* hips = bone("spine", root, 1.0f);
  eng::Object* s1 = bone("spine.001", hips, 0.2f);
  eng::Object* s2 = bone("spine.002", s1, 0.25f);
  // The names skip numbers: spine.004 hangs directly under spine.002, and spine.006 under
  // spine.004. The list has to follow these five bones without gaps.
  eng::Object* chest = bone("spine.004", s2, 0.3f);
  eng::Object* head = bone("spine.006", chest, 0.35f);
  eng::Object* headTop = bone("head_end", head, 0.2f);
  for (const char* side : {"L", "R"}) {
    eng::Object* thigh = bone(std::string("thigh.") + side, hips, -0.1f);
    bone(std::string("shin.") + side, thigh, -0.4f);
    eng::Object* arm = bone(std::string("upper_arm.") + side, chest, 0.1f);
    eng::Object* forearm = bone(std::string("forearm.") + side, arm, 0.3f);
    bone(std::string("hand.") + side, forearm, 0.25f);
  }
  // These slots hang among the bones but must not enter the bone lists; each goes into a field of
  // its own.
  eng::Object* hitPlace = bone("HitPSPlace", s2, 0.0f);
  eng::Object* headSlot = bone("Head_Accessory", head, 0.1f);
  // The right hand was made inside the loop, so it is looked up by name through the whole tree.
  eng::Object* grip = bone("hand.R.005", pers->object()->find_deep("hand.R"), 0.05f);

  // The lists are gathered here, so the skeleton has to be complete before this call.
  pers->ForcedAwake();
  ASSERT_EQ(pers->spineBones.size(), 5u);
  const std::vector<eng::Object*> spine = {hips, s1, s2, chest, head};
  for (size_t i = 0; i < spine.size(); ++i) EXPECT_EQ(pers->spineBones[i].get(), spine[i]) << i;
  // Each entry is the distance from the spine bone of the same index to its parent. The first is
  // the hips' height of 1 over the rig's root, so there are as many distances as bones.
  EXPECT_EQ(pers->interSpineBonesDists, (std::vector<float>{1.0f, 0.2f, 0.25f, 0.3f, 0.35f}));
  ASSERT_EQ(pers->thighBones.size(), 2u);
  // Limb lists run left then right: index 0 is the L bone and index 1 the R bone, in each of the
  // lists.
  EXPECT_EQ(pers->thighBones[1]->name(), "thigh.R");
  EXPECT_EQ(pers->shinBones[0]->name(), "shin.L");
  ASSERT_EQ(pers->armBones.size(), 2u);
  EXPECT_EQ(pers->armBones[0]->name(), "upper_arm.L");
  EXPECT_EQ(pers->forearmBones[1]->name(), "forearm.R");
  EXPECT_EQ(pers->handBones[1]->name(), "hand.R");
  EXPECT_EQ(pers->dizzyBoneZToRead.get(), hips);
  EXPECT_EQ(pers->indicationPivot.get(), headTop);
  EXPECT_EQ(pers->hitPSPoint.get(), hitPlace);
  EXPECT_EQ(pers->headAccessory.get(), headSlot);
  EXPECT_EQ(pers->monkeyTargetHand.get(), grip);
  EXPECT_EQ(pers->chestAccessory.get(), nullptr) << "absent slots stay empty";
}

}  // namespace
