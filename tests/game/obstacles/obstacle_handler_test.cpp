// The obstacle handler: track distances from its markers once the track is
// laid out, the loop time and flags every frame, the settings a bot gets and
// the window rule the bots apply.
#include <gtest/gtest.h>

#include <cmath>

#include "game/difficulty/BotLevelSettings.h"
#include "tests/game/obstacles/obstacle_fixture.h"

namespace {

using obstacle_test::ObstacleWorld;

// Checks what the handler derives from its markers, setters, clip and blades, and how bots choose
// records and judge windows from it. The track tests share an order: build the track, add an
// obstacle whose group is still inactive, set its fields, activate the group, finish the track,
// then run a frame in which the handler measures itself. Fields set after that frame would miss
// the measuring. The last two tests call the selection and window rules directly and need no
// track.
struct HandlerTest : ObstacleWorld {};

TEST_F(HandlerTest, MarkersBecomeTrackDistancesOnceTheTrackIsLaidOut) {
  BuildTrack({30.0f, 100.0f});
  obstacle_test::Obstacle o = AddObstacle(segments[1], 40.0f);
  ObstacleSettings left;
  left.Type = EBotType::Left;
  left.SafeZoneStartOffset = -4.0f;
  left.SafeZoneEndOffset = -3.0f;
  left.ObstacleEndOffset = 1.0f;
  ObstacleSettings manual;
  manual.Type = EBotType::Right;
  manual.UseManualPositions = true;
  manual.SafeZoneStartDistance = 11.0f;
  manual.SafeZoneEndDistance = 12.0f;
  manual.ObstacleEndDistance = 13.0f;
  o.handler->Settings = {left, manual};
  o.group->set_active(true);
  // Waiting for the layout: not initialised while the track builds.
  trackObject->set_active(true);
  // Four frames take the track from activation to ready, and the handler measures itself in the
  // one after. The check halfway shows that an active group alone does not start it.
  frames(2);
  EXPECT_FALSE(track->isUpdated);
  EXPECT_FALSE(o.handler->IsInitialized);
  frames(2);
  ASSERT_TRUE(track->trackIsReady);
  frames(1);
  ASSERT_TRUE(o.handler->IsInitialized);

  // The zone is 40 into the second segment, which starts at 30. Lateral and
  // vertical marker displacement does not count.
  EXPECT_NEAR(o.zone->trueDistance, 70.0f, 1e-3f);
  // The start offset is measured from the zone, 70 - 0.5 = 69.5, but the end offset from the start
  // marker: 1.5 - (-0.5) = 2, so the end lies at 69.5 + 2 = 71.5.
  EXPECT_NEAR(o.handler->DistanceStartOffset, -0.5f, 1e-4f);
  EXPECT_NEAR(o.handler->StartDistance, 69.5f, 1e-3f);
  EXPECT_NEAR(o.handler->DistanceEndOffset, 2.0f, 1e-4f);
  EXPECT_NEAR(o.handler->EndDistance, 71.5f, 1e-3f);
  const ObstacleSettings& l = o.handler->Settings[0];
  // Safe-zone offsets count from the obstacle's start, 69.5 - 4 = 65.5 and 69.5 - 3 = 66.5, while
  // the record's end offset counts from the obstacle's end, 71.5 + 1 = 72.5.
  EXPECT_NEAR(l.SafeZoneStartDistance, 65.5f, 1e-3f);
  EXPECT_NEAR(l.SafeZoneEndDistance, 66.5f, 1e-3f);
  EXPECT_NEAR(l.ObstacleEndDistance, 72.5f, 1e-3f);
  const ObstacleSettings& m = o.handler->Settings[1];
  // Manual distances must come through untouched, hence the exact comparisons.
  EXPECT_EQ(m.SafeZoneStartDistance, 11.0f);
  EXPECT_EQ(m.SafeZoneEndDistance, 12.0f);
  EXPECT_EQ(m.ObstacleEndDistance, 13.0f);
  EXPECT_EQ(o.handler->AnimationDuration, 2.0f);
}

TEST_F(HandlerTest, AMarkerLevelWithTheAnchorIsPositiveZero) {
  BuildTrack({100.0f});
  obstacle_test::Obstacle o = AddObstacle(segments[0], 50.0f, 0.0f, 1.0f);
  o.group->set_active(true);
  FinishTrack();
  frames(1);
  ASSERT_TRUE(o.handler->IsInitialized);
  EXPECT_EQ(o.handler->DistanceStartOffset, 0.0f);
  // The comparison above cannot tell -0 from 0, as the two are equal in floating point, so the
  // sign bit is checked separately.
  EXPECT_FALSE(std::signbit(o.handler->DistanceStartOffset));
  EXPECT_NEAR(o.handler->StartDistance, 50.0f, 1e-3f);
}

TEST_F(HandlerTest, WithoutMarkersTheAuthoredOffsetsApplyToTheSetters) {
  BuildTrack({100.0f});
  obstacle_test::Obstacle o = AddObstacle(segments[0], 20.0f);
  CameraSetter* second = track_test::AddZone(w, segments[0], "Second", 30.0f);
  // Dropping the start marker is enough to switch to the authored offsets, although the end marker
  // is still set. The start is then taken from the first setter, 20 - 1 = 19, and the end from the
  // last, 30 + 2 = 32.
  o.handler->ObstacleStartOffsetZ = nullptr;
  o.handler->Setters = {o.zone, second};
  o.handler->DistanceStartOffset = -1.0f;
  o.handler->DistanceEndOffset = 2.0f;
  o.group->set_active(true);
  FinishTrack();
  frames(1);
  EXPECT_NEAR(o.handler->StartDistance, 19.0f, 1e-3f);
  EXPECT_NEAR(o.handler->EndDistance, 32.0f, 1e-3f);
}

TEST_F(HandlerTest, AnUnconfiguredHandlerSaysSoAndStaysUninitialised) {
  BuildTrack({100.0f});
  obstacle_test::Obstacle o = AddObstacle(segments[0], 50.0f);
  o.handler->NotConfigured = true;
  // The capture has to exist before the group wakes, or a warning logged on activation would be
  // missed.
  eng::LogCapture log;
  o.group->set_active(true);
  FinishTrack();
  frames(3);
  EXPECT_FALSE(o.handler->IsInitialized);
  EXPECT_TRUE(log.contains(eng::LogLevel::Warning, "Saw Obstacle NOT INITIALIZED"));
  // Starts false so that the check proves Collect set it. An unconfigured handler is left out of
  // the list and does not hold the others back.
  bool ready = false;
  EXPECT_TRUE(ObstacleStateHandler::Collect(*zones, ready).empty());
  EXPECT_TRUE(ready);
}

TEST_F(HandlerTest, CollectWaitsForEveryConfiguredHandler) {
  BuildTrack({100.0f});
  obstacle_test::Obstacle a = AddObstacle(segments[0], 30.0f);
  obstacle_test::Obstacle b = AddObstacle(segments[0], 60.0f);
  a.group->set_active(true);
  b.group->set_active(true);
  FinishTrack();
  frames(1);
  bool ready = false;
  EXPECT_EQ(ObstacleStateHandler::Collect(*zones, ready).size(), 2u);
  EXPECT_TRUE(ready);
  // One still measuring holds everyone back.
  b.handler->IsInitialized = false;
  EXPECT_EQ(ObstacleStateHandler::Collect(*zones, ready).size(), 2u);
  EXPECT_FALSE(ready);
}

TEST_F(HandlerTest, LoopTimeWrapsIntoOneLoopAndFlagsFollowTheObstacle) {
  BuildTrack({100.0f});
  obstacle_test::Obstacle o = AddObstacle(segments[0], 50.0f);
  o.group->set_active(true);
  FinishTrack();
  frames(1);
  eng::ClipState* s = o.player->main_state();
  ASSERT_NE(s, nullptr);
  // Updates run before the animation step, so the handler reads the time set.
  struct Case {
    float time, wrapped;
  };
  // With a loop of 2 s, -0.5 wraps up to 1.5, 4.5 loses two loops to give 0.5, and exactly 2
  // becomes 0, so the loop's end counts as the start of the next.
  for (const Case c : {Case{-0.5f, 1.5f}, Case{4.5f, 0.5f}, Case{2.0f, 0.0f}, Case{0.25f, 0.25f}}) {
    s->set_time(c.time);
    frames(1);
    EXPECT_NEAR(o.handler->CurrentAnimationTime, c.wrapped, 1e-5f) << "time " << c.time;
  }

  EXPECT_FALSE(o.handler->IsClosed);
  // Either flag alone must mark the handler closed, so isClosing is cleared before closed is
  // tried.
  o.script->isClosing = true;
  frames(1);
  EXPECT_TRUE(o.handler->IsClosed);
  o.script->isClosing = false;
  o.script->closed = true;
  frames(1);
  EXPECT_TRUE(o.handler->IsClosed);

  EXPECT_TRUE(o.handler->CanCut);
  o.blade->mayCut = false;
  frames(1);
  EXPECT_FALSE(o.handler->CanCut);
  o.handler->Cutters.clear();
  frames(1);
  EXPECT_TRUE(o.handler->CanCut) << "no blades: always able to cut";
}

TEST_F(HandlerTest, IntermediateAreasTakeTheirDistancesFromTheAnchor) {
  BuildTrack({100.0f});
  obstacle_test::Obstacle o = AddObstacle(segments[0], 50.0f);
  OstacleIntermediateArea area;
  area.AreaStartOffset = w.create_object("AreaStart", o.group);
  area.AreaStartOffset->set_local_position({1.0f, 0.0f, 2.0f});
  area.AreaEndOffset = w.create_object("AreaEnd", o.group);
  area.AreaEndOffset->set_local_position({0.0f, 3.0f, 5.0f});
  o.handler->IntermediateAreas = {area};
  o.group->set_active(true);
  FinishTrack();
  frames(1);
  const OstacleIntermediateArea& a = o.handler->IntermediateAreas[0];
  EXPECT_EQ(a.RelativeObstacle.get(), o.script);
  EXPECT_EQ(a.RelativeSetter.get(), o.zone);
  // Areas are measured from the zone at 50, not from the start marker at 49.5, giving 50 + 2 and
  // 50 + 5. The markers' sideways 1 and height 3 do not count.
  EXPECT_NEAR(a.AreaStartDistance, 52.0f, 1e-3f);
  EXPECT_NEAR(a.AreaEndDistance, 55.0f, 1e-3f);
}

TEST(ObstacleSettingsChoice, HardProfilesTakeHardRecordsFirst) {
  eng::World w;
  eng::Object* o = w.create_object("Obstacle");
  // Kept inactive so the handler never wakes; GetSettings needs nothing but the records.
  o->set_active(false);
  auto* h = o->add<ObstacleStateHandler>();
  const auto record = [](EBotType t) {
    ObstacleSettings s;
    s.Type = t;
    return s;
  };
  BotLevelSettings hard;
  hard.UseHardObstacleSettings = true;
  BotLevelSettings easy;

  struct Case {
    std::vector<EBotType> records;
    EBotType bot;
    const BotLevelSettings* profile;
    int expected;  // index of the record, -1 for none
  };
  // Among equally good matches the first record in the list wins. A hard profile prefers a hard
  // record even when it comes later, and falls back to ordinary ones. A null profile acts like the
  // easy one and does not take LeftHard for a Left bot. A Middle bot accepts RightHard, but passes
  // over Right for Universal.
  const std::vector<Case> cases = {
      {{EBotType::Universal, EBotType::Left}, EBotType::Left, &hard, 0},
      {{EBotType::Left, EBotType::Universal}, EBotType::Left, &hard, 0},
      {{EBotType::Universal, EBotType::Left}, EBotType::Right, &hard, 0},
      {{EBotType::LeftHard, EBotType::RightHard}, EBotType::Middle, &hard, 1},
      {{EBotType::Left, EBotType::LeftHard}, EBotType::Left, &hard, 1},
      {{EBotType::Left, EBotType::HardUniversal}, EBotType::Left, &hard, 1},
      {{EBotType::Left, EBotType::LeftHard}, EBotType::Left, &easy, 0},
      {{EBotType::Left, EBotType::LeftHard}, EBotType::Left, nullptr, 0},
      {{EBotType::LeftHard}, EBotType::Left, nullptr, -1},
      {{EBotType::Right}, EBotType::Left, nullptr, -1},
      {{EBotType::Right, EBotType::Universal}, EBotType::Middle, nullptr, 1},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    h->Settings.clear();
    for (EBotType t : cases[i].records) h->Settings.push_back(record(t));
    const ObstacleSettings* got = h->GetSettings(cases[i].bot, cases[i].profile);
    // GetSettings returns a pointer into the Settings vector, so subtracting its start gives the
    // index. The pointer is good only until the next case clears the vector.
    const int index = got ? static_cast<int>(got - h->Settings.data()) : -1;
    EXPECT_EQ(index, cases[i].expected) << "case " << i;
  }
}

TEST(ObstacleWindow, ShiftedClampedAndSqueezedWindows) {
  struct Case {
    float start, end, error, t;
    bool inside;
  };
  const float D = 2.0f;
  // The error shifts both ends, which are then clamped to 0 and D, and the end itself counts as
  // inside. A window of 0.5 to 1 with error 0.5 becomes 1 to 1.5, which holds 1.25 but not 0.6. If
  // the clamp leaves no width, a tenth of the loop is used instead: 1.5 to 1.9 with error 1 gives
  // 1.8 to 2, and 0.1 to 0.4 with error -1 gives 0 to 0.2.
  const std::vector<Case> cases = {
      {0.5f, 1.0f, 0.0f, 0.75f, true},
      {0.5f, 1.0f, 0.0f, 1.0f, true},
      {0.5f, 1.0f, 0.0f, 1.01f, false},
      {0.5f, 1.0f, 0.5f, 1.25f, true},
      {0.5f, 1.0f, 0.5f, 0.6f, false},
      {1.5f, 1.9f, 0.5f, 1.95f, true},
      // Both ends clamp to the loop's end: the last tenth.
      {1.5f, 1.9f, 1.0f, 1.85f, true},
      {1.5f, 1.9f, 1.0f, 1.75f, false},
      // Both ends clamp to 0: the first tenth.
      {0.1f, 0.4f, -1.0f, 0.15f, true},
      {0.1f, 0.4f, -1.0f, 0.25f, false},
  };
  for (const Case& c : cases) {
    ObstacleTiming w{false, c.start, c.end};
    EXPECT_EQ(w.Contains(c.t, D, c.error), c.inside)
        << "[" << c.start << ", " << c.end << "] + " << c.error << " at " << c.t;
  }
}

}  // namespace
