// The animated obstacle: where its loop starts, how fast it runs, the chain
// links, its clip events, the closed flag from its listener and the phase
// offsets a wave generator hands out.
#include <gtest/gtest.h>

#include "engine/anim/clip_player.h"
#include "game/meta/UpgradeManager.h"
#include "game/obstacles/AnimationListener.h"
#include "game/obstacles/WaveGenerator.h"
#include "tests/game/obstacles/obstacle_fixture.h"

namespace {

using obstacle_test::ObstacleWorld;

// Adds nothing to the shared world; it gives these tests a suite name of their own.
struct ObstacleScriptTest : ObstacleWorld {};

TEST_F(ObstacleScriptTest, TheLoopStartsAtItsPhaseAndRunsAtWorldSpeed) {
  eng::Object* upgrades = w.create_object("Upgrades");
  // The object stays inactive for the whole test, and the static pointer is set by hand below, so
  // it has to be cleared by hand at the end as well.
  upgrades->set_active(false);
  auto* u = upgrades->add<UpgradeManager>();
  UpgradeManager::upgradeManager = u;
  u->thisWorldSpeed = 1.2f;
  obstacle_test::Obstacle o = FreeObstacle();
  // The script's and the zone's offsets add up: 0.3 + 0.2 = 0.5. The loop then starts that far
  // before its end, at 2.0 - 0.5 = 1.5 s.
  o.script->animationOffset = 0.3f;
  o.zone->setAnimationOffset = 0.2f;
  eng::LogCapture log;
  // Activation does the whole set-up at once. The checks below run before any frame is stepped, so
  // the offsets, the world speed and the log capture must be in place by now.
  o.group->set_active(true);

  EXPECT_EQ(o.script->cameraSetter.get(), o.zone);
  EXPECT_NEAR(o.script->thisAnimationOffset, 0.5f, 1e-6f);
  EXPECT_NEAR(o.script->calculatedAnimationStartTime, 1.5f, 1e-6f);
  EXPECT_EQ(o.script->animationLength, 2.0f);
  EXPECT_TRUE(o.player->is_playing("saw_loop"));
  EXPECT_NEAR(o.script->animationTime(), 1.5f, 1e-6f);
  // 0 in the data means 1, then the world speed.
  EXPECT_NEAR(o.script->animationSpeed, 1.2f, 1e-6f);
  EXPECT_NEAR(o.player->main_state()->speed, 1.2f, 1e-6f);
  EXPECT_TRUE(log.contains(eng::LogLevel::Info, "G_E Saw Speed is: 1.2"));

  // The time is not wrapped: a second later it is past the loop's end (the
  // first frame shows the start time itself).
  frames(61);
  // 61 frames are one frame at the start time and 60 that advance it: 1.5 + 1.2 = 2.7, beyond the
  // clip's 2.0.
  EXPECT_NEAR(o.script->animationTime(), 1.5f + 1.2f, 1e-3f);

  // Every enabling multiplies again and restarts at the phase.
  o.group->set_active(false);
  o.group->set_active(true);
  // 1.2 * 1.2 = 1.44: the stored speed is the input of the next enabling and is not reset in
  // between.
  EXPECT_NEAR(o.script->animationSpeed, 1.44f, 1e-5f);
  EXPECT_NEAR(o.script->animationTime(), 1.5f, 1e-6f);
  // The static outlives this test's world; left set, it would point a later test at a component
  // that is gone.
  UpgradeManager::upgradeManager = nullptr;
}

TEST_F(ObstacleScriptTest, ChainLinksShareTheLoopBySiblingIndex) {
  eng::Object* chain = w.create_object("Chain");
  // Inactive until all four links exist, because the start time divides by the number of siblings.
  chain->set_active(false);
  ObstacleScript* third = nullptr;
  for (int i = 0; i < 4; ++i) {
    eng::Object* link = w.create_object("Link" + std::to_string(i), chain);
    auto* p = link->add<eng::ClipPlayer>();
    p->play_automatically = false;
    p->add_clip(obstacle_test::LoopClip("tooth", 2.0f));
    p->clip = "tooth";
    auto* s = link->add<ObstacleScript>();
    s->chainSaw = true;
    s->animationOffset = 0.1f;
    if (i == 2) third = s;
  }
  chain->set_active(true);
  // Link 2 of 4 starts at 2 / 4 of the 2 s loop, less its own offset: 1.0 - 0.1 = 0.9. A free
  // obstacle subtracts from the full length instead.
  EXPECT_NEAR(third->calculatedAnimationStartTime, 2.0f / 4.0f * 2.0f - 0.1f, 1e-6f);
}

TEST_F(ObstacleScriptTest, StopAnimationStopsEveryPlayer) {
  obstacle_test::Obstacle o = FreeObstacle();
  eng::Object* extra = w.create_object("Teeth", o.group);
  auto* teeth = extra->add<eng::ClipPlayer>();
  teeth->play_automatically = false;
  teeth->add_clip(obstacle_test::LoopClip("teeth", 1.0f));
  teeth->clip = "teeth";
  // Added to the list before the group is activated. The player does not start by itself, so its
  // playing below shows that the script started it.
  o.script->animations.emplace_back(teeth);
  o.group->set_active(true);
  EXPECT_TRUE(teeth->is_playing());
  o.script->StopAnimation();
  EXPECT_FALSE(o.player->is_playing());
  EXPECT_FALSE(teeth->is_playing());
}

TEST_F(ObstacleScriptTest, ClipEventsReachTheZoneAndTheListenerClosesTheObstacle) {
  obstacle_test::Obstacle o = FreeObstacle();
  // The events form two overlapping spans: closed from 0.5 to 1.5, activation off from 1.0 to 1.7.
  // The action at 1.2 falls inside the second span and must be dropped; the one at 1.8 comes after
  // it and must get through.
  auto clip = obstacle_test::LoopClip("press_loop", 2.0f);
  clip->add_event({0.5f, "MakeObstacleClosed"});
  clip->add_event({1.0f, "SwitchOffActivation"});
  clip->add_event({1.2f, "ActivateAction"});
  clip->add_event({1.5f, "MakeObstacleOpen"});
  clip->add_event({1.7f, "SwitchOnActivation"});
  clip->add_event({1.8f, "ActivateAction"});
  o.player->add_clip(clip);
  o.player->clip = "press_loop";
  auto* listener = o.script->object()->add<AnimationListener>();
  listener->obstacleScript = o.script;
  // Start the loop at 0.
  o.script->animationOffset = 2.0f;
  o.group->set_active(true);
  // An offset equal to the clip length gives 2.0 - 2.0 = 0, so all the events still lie ahead.
  ASSERT_NEAR(o.script->animationTime(), 0.0f, 1e-6f);

  // Steps single frames until the clip reaches t. The cap of 600 ends the loop if the clip stands
  // still, and the assertion then reports it.
  const auto until = [&](float t) {
    for (int i = 0; i < 600 && o.script->animationTime() < t; ++i) frames(1);
    ASSERT_GE(o.script->animationTime(), t);
  };
  // Each stop lies 0.1 s past an event, several frames, so the check does not depend on the exact
  // frame the event fires in.
  until(0.6f);
  EXPECT_TRUE(o.script->closed);
  until(1.1f);
  EXPECT_FALSE(o.script->mayActivate);
  EXPECT_FALSE(o.zone->actionIsActive);
  until(1.3f);
  EXPECT_FALSE(o.zone->actionIsActive) << "no activation while switched off";
  until(1.6f);
  EXPECT_FALSE(o.script->closed);
  until(1.9f);
  EXPECT_TRUE(o.script->mayActivate);
  EXPECT_TRUE(o.zone->actionIsActive);
}

TEST_F(ObstacleScriptTest, AWaveGeneratorStaggersItsRowThenStartsIt) {
  eng::Object* row = w.create_object("Row");
  // The row stays inactive until its children exist, so the generator finds all three when it
  // wakes.
  row->set_active(false);
  auto* wave = row->add<WaveGenerator>();
  wave->animationOffset = 0.25f;
  std::vector<ObstacleScript*> scripts;
  for (int i = 0; i < 3; ++i) {
    eng::Object* child = w.create_object("Saw" + std::to_string(i), row);
    auto* p = child->add<eng::ClipPlayer>();
    p->play_automatically = false;
    p->add_clip(obstacle_test::LoopClip("saw", 2.0f));
    p->clip = "saw";
    scripts.push_back(child->add<ObstacleScript>());
  }
  row->set_active(true);
  // The test does not set the start offset; it checks the range and measures the row relative to
  // the value found.
  ASSERT_GE(wave->startOffset, 0.0f);
  ASSERT_LE(wave->startOffset, 5.0f);
  for (int i = 0; i < 3; ++i) {
    // The step grows with the child's index: the third saw gets 0.25 * 2 = 0.5 on top of the start
    // offset.
    EXPECT_NEAR(scripts[i]->animationOffset, 0.25f * i + wave->startOffset, 1e-5f);
    // Started once, by the generator: the speed was multiplied once.
    EXPECT_EQ(scripts[i]->animationSpeed, 1.0f);
    // The start time is not wrapped either: an offset of 5.5 would give 2.0 - 5.5 = -3.5.
    EXPECT_NEAR(scripts[i]->calculatedAnimationStartTime, 2.0f - scripts[i]->animationOffset,
                1e-5f);
  }
}

}  // namespace
