// Hold-to-run on small real tracks: the speed ratio's rise and fall, the run
// at maxSpeed times the multiplier across every segment, segment changes that
// carry the excess over, the crawl cap, track actions one a frame, the lateral
// offset windows, delayed and real touches, and the step haptics.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/input.h"
#include "engine/core/named_event.h"
#include "engine/core/object.h"
#include "engine/math/curve.h"
#include "engine/platform/backends/headless/headless_haptics.h"
#include "engine/platform/services.h"
#include "game/camera/CameraSetter.h"
#include "game/settings/HapticManager.h"
#include "game/track/TrackPartOffsetScript.h"
#include "tests/game/runner/runner_fixture.h"

namespace {

namespace keys = StoredKeys;
using runner_test::kFrame;
using runner_test::RunnerWorld;

// World positions are compared with this tolerance. It is looser than the 1e-4 and 1e-5 used on
// the runner's own distance counters, because a position also goes through the spline follower.
constexpr float kPositionTolerance = 2e-3f;

struct Movement : RunnerWorld {
  // Frames a ratio that moves by `rate` per second needs to cover 0..1.
  static int FramesToCover(float rate, float dt = kFrame) {
    // The small amount taken off before rounding up absorbs float noise. At rate 5 and 1/60 s the
    // quotient is about 12, and a hair above it would otherwise round up to 13.
    return static_cast<int>(std::ceil(1.0f / (rate * dt) - 1e-4f));
  }
  float StartOf(int segment) const {
    // Sums the lengths the built track measured, so the track has to be finished first. With
    // segments of 20, 13.7 and 30 units, segment 2 starts at about 33.7 and segment 0 at 0.
    float s = 0.0f;
    for (int i = 0; i < segment; ++i) s += track->lengths[static_cast<size_t>(i)];
    return s;
  }
  // Runs until `done` or a frame cap; false when the cap was hit.
  template <class Fn>
  bool RunUntil(Fn done, int cap = 2000) {
    // The condition is tested before each frame, so one that already holds costs no frame and
    // callers stop on the first frame that meets it. The default cap is about 33 s of game time.
    for (int i = 0; i < cap; ++i) {
      if (done()) return true;
      frames(1);
    }
    // Tested once more, so that a condition met by the very last frame still counts.
    return done();
  }
};

TEST_F(Movement, WithTheDefaultKeysTheRatioFillsIn0_2sAndEmptiesIn0_1s) {
  BuildTrack({200.0f});
  FinishTrack();
  PersScript* pers = AddRunner("Player", true);
  Start(pers);
  pers->TouchDown();

  // "Acceleration" 50 and "Deceleration" 100 read as 5 and 10 per second.
  const int up = FramesToCover(50.0f / 10.0f);
  ASSERT_EQ(up, 12) << "0.2 s at 60 frames a second";
  // One frame short of full: 11 of 12 equal steps leave the ratio near 0.9167, which shows that it
  // rises in a straight line and does not jump.
  frames(up - 1);
  EXPECT_LT(pers->speedRatio, 1.0f);
  EXPECT_NEAR(pers->speedRatio, (up - 1.0f) / up, 1e-5f);
  frames(1);
  EXPECT_NEAR(pers->speedRatio, 1.0f, 1e-5f);
  // Twelve float additions may end a hair off 1, hence the tolerance above. One more frame has to
  // clamp the ratio to exactly 1, which later tests compare with ==.
  frames(1);
  EXPECT_EQ(pers->speedRatio, 1.0f);

  pers->TouchUp();
  const int down = FramesToCover(100.0f / 10.0f);
  ASSERT_EQ(down, 6) << "0.1 s";
  frames(down - 1);
  EXPECT_GT(pers->speedRatio, 0.0f);
  frames(1);
  EXPECT_NEAR(pers->speedRatio, 0.0f, 1e-5f);
  // The same clamp at the lower end: after the extra frame both the ratio and the speed must be
  // exactly 0, so a released runner does not creep on.
  frames(1);
  EXPECT_EQ(pers->speedRatio, 0.0f);
  EXPECT_EQ(pers->thisSpeed, 0.0f);
}

TEST_F(Movement, HeldFromTheStartItRunsAtMaxSpeedTimesItsMultiplierAcrossEverySegment) {
  BuildTrack({20.0f, 13.7f, 30.0f});
  FinishTrack();
  PersScript* pers = AddRunner("Player", true);
  pers->minSpeed = 5.0f;
  // The steps of Start are written out here so that the multiplier can be set after ForcedAwake,
  // the call that gives a runner its multiplier in the set-up tests.
  pers->ForcedAwake();
  pers->SetNewSpeed(1.1f, false);
  race->gameStarted = true;
  pers->StartGame(true, 1000.0f);
  pers->TouchDown();
  eng::Object* root = RootOf(pers);

  frames(1);
  // From rest the first step starts from 0, not from minSpeed.
  EXPECT_GT(pers->thisSpeed, 0.0f);
  EXPECT_LT(pers->thisSpeed, pers->minSpeed);
  // The first step leaves minSpeed in thisMinSpeed, so the lower bound that was 0 for this start
  // is 5 for the next press.
  EXPECT_EQ(pers->thisMinSpeed, pers->minSpeed);

  // 12 units a second times 1.1 over 1/60 s is 0.22 units a frame, far less than the shortest
  // segment.
  const float fullStep = 12.0f * 1.1f * kFrame;
  std::vector<int> indices = {pers->thisTrackIndex};
  // Takes the state before a frame, runs the frame and checks what changed. A failed ASSERT inside
  // a lambda leaves just the lambda, so callers wrap it in ASSERT_NO_FATAL_FAILURE to stop the
  // test.
  auto step = [&] {
    const float overall = pers->overallDistance;
    const float here = pers->thisDistance;
    const int index = pers->thisTrackIndex;
    // Read before the frame: a full step is expected just when the ratio was already 1 as the
    // frame began, not in the frame that fills it.
    const bool full = pers->speedRatio == 1.0f;
    frames(1);
    const float moved = pers->overallDistance - overall;
    if (full) {
      ASSERT_NEAR(moved, fullStep, 1e-4f);
    }
    if (pers->thisTrackIndex != index) {
      // A step of 0.22 cannot jump over a whole segment, so the index grows by one. From 19.9 on a
      // 20-unit segment, for example, the runner lands at 0.12 on the next.
      ASSERT_EQ(pers->thisTrackIndex, index + 1);
      indices.push_back(pers->thisTrackIndex);
      // The excess over the old segment's end is carried into the new one.
      ASSERT_NEAR(pers->thisDistance, here + moved - track->lengths[static_cast<size_t>(index)],
                  1e-4f);
      ASSERT_GE(pers->thisDistance, 0.0f);
    } else {
      ASSERT_NEAR(pers->thisDistance - here, moved, 1e-5f);
    }
    // Index 3 means past the last of the three segments, so the comparison with the track's line
    // stops there.
    if (pers->thisTrackIndex < 3) {
      ASSERT_NEAR(pers->overallDistance - StartOf(pers->thisTrackIndex), pers->thisDistance, 1e-3f);
      // The chained segments are one straight line along +Z.
      ASSERT_NEAR(root->position().z, pers->overallDistance, kPositionTolerance);
      ASSERT_NEAR(root->position().x, 0.0f, kPositionTolerance);
    }
  };

  // Stops 10 units into the last segment, near 43.7 overall, which leaves about 20 units for the
  // second run. The limit of 100 ends the loop if the index should stop advancing.
  while (pers->thisTrackIndex < 2 || pers->thisDistance < 10.0f) {
    ASSERT_NO_FATAL_FAILURE(step());
    ASSERT_LT(pers->overallDistance, 100.0f);
  }

  // Released, it stops within the deceleration time (0.1 s) and stays put.
  pers->TouchUp();
  // One frame takes a sixth off the ratio, so the runner is still moving and the speed without the
  // 1.1 can be told from the speed with it.
  frames(1);
  EXPECT_NEAR(pers->thisSpeed, pers->targetSpeed * pers->speedCurve.evaluate(pers->speedRatio),
              1e-4f)
      << "slowing down ignores the multiplier";
  // With the frame above this makes the six frames that empty the ratio. The frame after it brings
  // the clamp to 0, so the stopped distance is read once nothing moves any more.
  frames(FramesToCover(10.0f) - 1);
  EXPECT_NEAR(pers->thisSpeed, 0.0f, 1e-3f);
  frames(1);
  const float stopped = pers->overallDistance;
  frames(30);
  EXPECT_EQ(pers->overallDistance, stopped);
  EXPECT_EQ(pers->speedRatio, 0.0f);

  // Pressed again, it starts from minSpeed and runs on to the end of the track.
  pers->TouchDown();
  frames(1);
  // Unlike the first start, this one is lifted to at least 5, since thisMinSpeed now holds
  // minSpeed.
  EXPECT_GE(pers->thisSpeed, pers->minSpeed);
  const float total = track->overallTrackLength;
  while (pers->thisTrackIndex < 3) {
    const float before = pers->overallDistance;
    ASSERT_NO_FATAL_FAILURE(step());
    // The index may leave the last segment just in the frame that crosses the track's end, so the
    // distance is below the total before that frame and at or past it afterwards.
    if (pers->thisTrackIndex == 3) {
      EXPECT_LT(before, total);
      EXPECT_GE(pers->overallDistance, total - 1e-3f);
    }
    ASSERT_LT(pers->overallDistance, 100.0f);
  }
  EXPECT_EQ(indices, (std::vector<int>{0, 1, 2, 3}));
}

TEST_F(Movement, ReachingExactlyTheSegmentLengthChangesSegmentThatFrame) {
  BuildTrack({25.0f, 40.0f});
  FinishTrack();
  // The length comes from the built track and not from the 25 asked for, so the middle case sits
  // exactly on the boundary the runner compares with.
  const float length = track->lengths[0];
  // With a length of 25 the rows are 24.99, which stays on segment 0, 25, which starts segment 1
  // at 0, and 25.75, which leaves 0.75 on segment 1.
  const struct {
    float at;
    int index;
    float distance;
  } cases[] = {{length - 0.01f, 0, length - 0.01f}, {length, 1, 0.0f}, {length + 0.75f, 1, 0.75f}};
  for (const auto& c : cases) {
    PersScript* pers = AddRunner("Player", true);
    Start(pers);
    // The first frame puts the runner on segment 0. The distance is set after it, so that the next
    // frame has nothing but that distance to act on.
    frames(1);
    // A runner at rest: nothing but the segment change moves it.
    pers->SetNewThisDistanceImmediately(c.at);
    frames(1);
    const std::string row = "at " + std::to_string(c.at);
    EXPECT_EQ(pers->thisTrackIndex, c.index) << row;
    EXPECT_NEAR(pers->thisDistance, c.distance, 1e-5f) << row;
    // Setting the distance moves the overall distance too, and the segment change then takes the
    // length off thisDistance alone.
    EXPECT_FLOAT_EQ(pers->overallDistance, c.at) << row;
    EXPECT_FLOAT_EQ(pers->trackLength, track->lengths[static_cast<size_t>(c.index)]) << row;
    EXPECT_EQ(pers->splineFollower->spline.get(), segments[static_cast<size_t>(c.index)].spline)
        << row;
    EXPECT_NEAR(RootOf(pers)->position().z, c.at, kPositionTolerance) << row;
  }
}

TEST_F(Movement, TrackActionsFireAtMostOneAFrameAndRetryUntilTheirEnd) {
  BuildTrack({80.0f});
  // Two zones share the distance 10, so one frame passes both. They are added before FinishTrack,
  // because the build it runs gathers the zones into actionsHolders.
  CameraSetter* slide = track_test::AddZone(w, segments[0], "Slide", 10.0f);
  slide->action = "Slide";
  slide->regionMaxSpeed = 6.0f;
  slide->regionAccTime = 0.5f;
  slide->regionAccCurve = eng::Curve::linear(0.0f, 0.0f, 1.0f, 1.0f);
  CameraSetter* land = track_test::AddZone(w, segments[0], "Land", 10.0f);
  land->action = "Land";
  // A mode that is not built yet: accepted, retried over its stretch.
  CameraSetter* swim = track_test::AddZone(w, segments[0], "Swim", 20.0f);
  swim->action = "Swim";
  swim->endDistanceOffset = 3.0f;
  CameraSetter* block = track_test::AddZone(w, segments[0], "Block", 30.0f);
  block->action = "Block Jump";
  FinishTrack();
  ASSERT_EQ(track->actionsHolders.size(), 4u);

  PersScript* pers = AddRunner("Player", true);
  Start(pers);
  pers->TouchDown();
  pers->mayJump = true;
  eng::Animator* animator = AnimatorOf(pers);

  ASSERT_TRUE(RunUntil([&] { return pers->overallDistance >= track->actionsDistances[0]; }));
  // The frame that passed both zones dispatched only the first.
  EXPECT_EQ(pers->actionIndex, 1);
  EXPECT_TRUE(pers->slideB);
  EXPECT_FALSE(pers->landB);
  // get_bool reads whether a trigger is still set. The fixture's controller has states but no
  // transitions to use a trigger up, so it can be read after the frame.
  EXPECT_TRUE(animator->get_bool("SlideT"));
  EXPECT_FALSE(animator->get_bool("LandT"));
  EXPECT_FLOAT_EQ(pers->thisRegionMaxSpeed, 6.0f);
  frames(1);
  EXPECT_EQ(pers->actionIndex, 2);
  // The landing takes over from the slide: its dispatch clears slideB in the same frame that sets
  // landB.
  EXPECT_FALSE(pers->slideB);
  EXPECT_TRUE(pers->landB);
  EXPECT_TRUE(animator->get_bool("LandT"));
  frames(1);
  EXPECT_FLOAT_EQ(pers->thisSpeed, pers->landSpeed)
      << "landing runs at landSpeed until the Landed event";
  // The fixture's states carry no clips that could fire events, so the test hands Landed to the
  // runner itself.
  eng::NamedEvent landed;
  landed.name = "Landed";
  EXPECT_TRUE(pers->on_named_event(landed));
  EXPECT_FALSE(pers->landB);

  // The swim zone holds the index over its stretch and lets go past its end.
  while (pers->overallDistance <= swim->endDistance) {
    frames(1);
    // Asked again after the frame, because that frame may be the one that passes the end, and the
    // index is then expected to have moved on.
    if (pers->overallDistance <= swim->endDistance) {
      ASSERT_EQ(pers->actionIndex, 2) << "at " << pers->overallDistance;
    }
  }
  EXPECT_EQ(pers->actionIndex, 3);
  EXPECT_FALSE(pers->swimB);

  ASSERT_TRUE(RunUntil([&] { return pers->overallDistance >= track->actionsDistances[3]; }));
  EXPECT_EQ(pers->actionIndex, 4) << "a zone without an end fires once";
  EXPECT_FALSE(pers->mayJump);
}

struct OffsetWindows : Movement {
  // Runs a held runner over a track with the given windows and returns its
  // lane (its local x under the root) at the distances asked for.
  std::vector<float> LaneAt(const std::vector<OffsetInfo>& windows,
                            const std::vector<float>& distances) {
    BuildTrack({100.0f});
    // The windows have to be on the segment before FinishTrack builds the track and before the
    // runner arrives.
    segments[0].object->add<TrackPartOffsetScript>()->offsetInfos = windows;
    FinishTrack();
    PersScript* pers = AddRunner("Player", true);
    Start(pers);
    pers->TouchDown();
    std::vector<float> lanes;
    // The distances must rise, since the runner does not turn back. At 0.2 units a frame each lane
    // is read at most about 0.2 past the distance asked for.
    for (float d : distances) {
      EXPECT_TRUE(RunUntil([&] { return pers->overallDistance >= d; }));
      lanes.push_back(pers->object()->local_position().x);
    }
    return lanes;
  }
};

TEST_F(OffsetWindows, TheLaneEasesOverEachWindowAndHoldsBetweenThem) {
  const std::vector<float> lanes = LaneAt(
      {{"right", 10.0f, 20.0f, {1.0f, 0.0f, 0.0f}}, {"back", 30.0f, 40.0f, {-0.5f, 0.0f, 0.0f}}},
      {9.0f, 15.0f, 25.0f, 35.0f, 45.0f});
  EXPECT_EQ(lanes[0], 0.0f);
  EXPECT_GT(lanes[1], 0.0f);
  EXPECT_LT(lanes[1], 1.0f);
  EXPECT_NEAR(lanes[2], 1.0f, 1e-6f);
  EXPECT_LT(lanes[3], 1.0f);
  EXPECT_GT(lanes[3], -0.5f);
  // A window's offset is the lane to reach and not a shift added to the last one: from 1.0 the
  // second window ends at -0.5, not at 0.5.
  EXPECT_NEAR(lanes[4], -0.5f, 1e-6f);
}

TEST_F(OffsetWindows, ATrackWithASingleWindowKeepsTheLane) {
  // 15 lies inside the window, 25 just after it and 45 far past it. The lane is exactly 0 at each,
  // although the same window moves it in the test above.
  for (float lane : LaneAt({{"right", 10.0f, 20.0f, {1.0f, 0.0f, 0.0f}}}, {15.0f, 25.0f, 45.0f}))
    EXPECT_EQ(lane, 0.0f);
}

TEST_F(Movement, DelayedTouchesWaitRealTimeEvenWhenTheGameIsFrozen) {
  BuildTrack({100.0f});
  FinishTrack();
  PersScript* pers = AddRunner("Player", true);
  Start(pers);
  frames(1);
  // With the time scale at 0 game time stands still while frames keep coming, so a delay counted
  // in game time would not run out.
  w.time().set_time_scale(0.0f);
  pers->TouchDownDelayed(0.5f);
  // Half a second is 30 frames. Checking at 28 and at 32 leaves two frames on either side for
  // rounding; the quarter second below is 15 frames, checked at 13 and 17.
  frames(28);
  EXPECT_FALSE(pers->mouseHolded);
  frames(4);
  EXPECT_TRUE(pers->mouseHolded);
  pers->TouchUpDelayed(0.25f);
  frames(13);
  EXPECT_TRUE(pers->mouseHolded);
  frames(4);
  EXPECT_FALSE(pers->mouseHolded);
}

TEST_F(Movement, ThePlayersTouchesRunItOnlyOnceTheRaceHasStarted) {
  BuildTrack({100.0f});
  FinishTrack();
  PersScript* player = AddRunner("Player", true);
  PersScript* bot = AddRunner("Left", false, 0);
  Start(player);
  Start(bot);
  // Start sets the started flag, so it is taken back here to get runners that are set up in a race
  // that has not begun.
  race->gameStarted = false;
  frames(1);

  w.input().queue_pointer_down({500.0f, 500.0f});
  frames(1);
  EXPECT_FALSE(player->mouseHolded) << "not before the start";
  // The early press is let go before the start, so the hold seen later can come just from a new
  // press.
  w.input().queue_pointer_up();
  frames(1);

  race->gameStarted = true;
  w.input().queue_pointer_down({500.0f, 500.0f});
  frames(1);
  EXPECT_TRUE(player->mouseHolded);
  EXPECT_FALSE(bot->mouseHolded) << "bots do not take the player's touches";
  w.input().queue_pointer_up();
  frames(1);
  EXPECT_FALSE(player->mouseHolded);

  // The space key counts as a touch: down holds the runner and up releases it, as the pointer
  // does.
  w.input().queue_key(eng::Key::Space, true);
  frames(1);
  EXPECT_TRUE(player->mouseHolded);
  w.input().queue_key(eng::Key::Space, false);
  frames(1);
  EXPECT_FALSE(player->mouseHolded);
}

struct StepHaptics : Movement {
  eng::HeadlessHaptics haptics;
  // Declared after haptics and so destroyed before it, which means the scope does not outlive the
  // backend it points to.
  eng::ServicesScope scope{eng::Services{nullptr, &haptics, nullptr, nullptr}};

  // Vibration switched on, and the manager that counts the pulses' cooldown down.
  void SetUp() override {
    // The base set-up comes first because it writes the first-launch defaults. Vibro is set after
    // it, so those cannot replace the value.
    Movement::SetUp();
    HapticManager::ResetRun();
    store->set_int(keys::Vibro, 1);
    w.create_object("HapticManager")->add<HapticManager>();
  }

  size_t Transients() const {
    size_t n = 0;
    for (const auto& c : haptics.calls()) n += c.kind == "transient";
    return n;
  }
};

TEST_F(StepHaptics, ThePlayerFeelsAPulseEveryLineDistanceWhenNotStepping) {
  // Both settings are stored before the runners start. 100 is read as a line distance of 1 unit.
  store->set_int(keys::HapticByStep, 0);
  store->set_int(keys::HapticLineDistance, 100);
  BuildTrack({200.0f});
  FinishTrack();
  PersScript* player = AddRunner("Player", true);
  PersScript* bot = AddRunner("Left", false, 0);
  Start(player);
  Start(bot);
  player->TouchDown();
  bot->TouchDown();
  EXPECT_FLOAT_EQ(player->hapticLineDistance, 1.0f);

  std::vector<float> at;
  for (int i = 0; i < 180; ++i) {
    const size_t before = Transients();
    frames(1);
    // The bot runs as well, so a pulse of its own on another frame would show up here as a gap
    // that is too short.
    if (Transients() > before) at.push_back(player->overallDistance);
  }
  ASSERT_GE(at.size(), 20u) << "about one a unit over some 24 units";
  const float step = 12.0f * kFrame;
  for (size_t i = 1; i < at.size(); ++i) {
    // The next line is set from where the last pulse fell, so a gap is more than 1. A frame covers
    // 0.2 units, so the pulse comes at 1.2 at the latest.
    EXPECT_GT(at[i] - at[i - 1], 1.0f) << i;
    EXPECT_LE(at[i] - at[i - 1], 1.0f + step + 1e-4f) << i;
  }
  for (const auto& c : haptics.calls()) {
    if (c.kind != "transient") continue;  // the engine's start with vibration on
    EXPECT_FLOAT_EQ(c.intensity, 0.3f);
    EXPECT_FLOAT_EQ(c.sharpness, 0.2f);
  }

  // With vibration off the pulses stop but the line keeps moving on.
  store->set_int(keys::Vibro, 0);
  const size_t count = Transients();
  frames(60);
  EXPECT_EQ(Transients(), count);
  // Since the line keeps ahead of the runner, switching vibration on again does not release the
  // pulses missed meanwhile.
  EXPECT_GT(player->nextLineDistance, player->overallDistance);
}

TEST_F(StepHaptics, InStepModeTheFootstepsGiveThePulses) {
  BuildTrack({200.0f});
  FinishTrack();
  PersScript* player = AddRunner("Player", true);
  PersScript* bot = AddRunner("Left", false, 0);
  Start(player);
  Start(bot);
  ASSERT_TRUE(player->hapticByStep) << "the first-launch default";
  player->TouchDown();
  // A second of running passes many line distances without a pulse, so in step mode distance plays
  // no part.
  frames(60);
  EXPECT_EQ(Transients(), 0u);

  eng::NamedEvent step;
  step.name = "PlaceLeftFootprint";
  EXPECT_TRUE(player->on_named_event(step));
  // The bot accepts the event and returns true as the player does, but adds no pulse: three events
  // are sent and two are counted.
  EXPECT_TRUE(bot->on_named_event(step));
  // The next foot comes after the pulses' cooldown.
  frames(2);
  step.name = "PlaceRightFootprint";
  EXPECT_TRUE(player->on_named_event(step));
  EXPECT_EQ(Transients(), 2u) << "the player's feet only";
}

}  // namespace
