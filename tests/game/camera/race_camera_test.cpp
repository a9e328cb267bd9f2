// The race camera before and during the race: the set-up for a fly-in or a
// quick start, the fly-in that ends by starting the race, following the
// leading runner, the FOV punch that keeps its pace in slow motion, and the
// small follower that keeps props under the camera.
#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "engine/math/math.h"
#include "game/camera/CameraFollow.h"
#include "game/camera/CameraScript.h"
#include "game/race/GameManager.h"
#include "game/runner/PersScript.h"
#include "tests/game/camera/race_camera_fixture.h"
#include "tests/game/runner/runner_fixture.h"

namespace {

using camera_test::ExpectNear;
using camera_test::ExpectSameRotation;
using camera_test::kFrame;

struct RaceCamera : camera_test::RaceCameraWorld {};

// ForceStart only places the camera, roster and podium; StartCameraMovement sets them going. The
// fly-in lasts 0.5 s, which is 16 frames, and is looked at after 8, 15 and 16 of them, so the
// start of the race is pinned to a single frame.
TEST_F(RaceCamera, FlyInTakesStartTimeAndStartsTheRaceOnceAtItsEnd) {
  // Copies, because the end of the fly-in overwrites the menu pose with the race view.
  const eng::vec3 menuPos = menuView->local_position();
  const eng::quat menuRot = menuView->local_rotation();
  ASSERT_TRUE(race->startCameraMove);
  cam->ForceStart(race);

  ExpectNear(cameraObject->local_position(), menuPos, "the camera starts at the menu view");
  ExpectSameRotation(cameraObject->local_rotation(), menuRot, "menu view rotation");
  EXPECT_FLOAT_EQ(camera->field_of_view, 60.0f);
  ExpectNear(rosterObject->position(), podiumStart->position(),
             "the roster waits at the podium's start");
  ExpectNear(podium->position(), podiumStart->position(), "the podium too");
  EXPECT_FALSE(cam->enabled());
  // Before the fly-in the timer is parked at 100, far beyond the startTime of 0.5.
  EXPECT_FLOAT_EQ(cam->startTimer, 100.0f);

  // Nothing moves until the race controller starts the fly-in.
  frames(5);
  ExpectNear(cameraObject->local_position(), menuPos, "idle before StartCameraMovement");

  cam->StartCameraMovement();
  frames(8);  // half of 0.5 s, along the straight default curve
  // Between (4, 2, 6) and (0, 6, -9) this is (2, 4, -1.5). The FOV is halfway from 60 to 45, and
  // the roster has come from z 10 to 5.
  ExpectNear(cameraObject->local_position(), eng::lerp(menuPos, raceView->local_position(), 0.5f),
             "halfway");
  EXPECT_FLOAT_EQ(camera->field_of_view, 52.5f);
  ExpectNear(rosterObject->position(), {0.0f, 0.0f, 5.0f}, "the roster halfway to the track");
  frames(7);
  EXPECT_EQ(ads.count("game_started"), 0) << "one frame before the end";
  EXPECT_FALSE(race->gameStarted);

  frames(1);
  ExpectNear(cameraObject->local_position(), raceView->local_position(), "the race view");
  ExpectSameRotation(cameraObject->local_rotation(), raceView->local_rotation(),
                     "race view rotation");
  EXPECT_FLOAT_EQ(camera->field_of_view, 45.0f);
  ExpectNear(rosterObject->position(), podiumTarget->position(),
             "the roster at the start of the track");
  ExpectSameRotation(rosterObject->rotation(), podiumTarget->rotation(), "facing down the track");
  EXPECT_TRUE(race->gameStarted);
  EXPECT_EQ(ads.count("game_started"), 1);
  EXPECT_FALSE(cam->enabled()) << "the runner leads the camera from here";
  // A later fly-in in this scene starts where this one ended.
  ExpectNear(menuView->local_position(), raceView->local_position(), "menu pose overwritten");
  EXPECT_FLOAT_EQ(menuView->get<eng::Camera>()->field_of_view, 45.0f);

  frames(30);
  EXPECT_EQ(ads.count("game_started"), 1) << "the race is started once";
}

// This curve ends at 0.9, so a fly-in that waited for the curve to reach 1 would never start the
// race. The elapsed time decides instead: nothing after 15 frames, the start on the 16th.
TEST_F(RaceCamera, FlyInEndsWithItsTimeEvenIfTheCurveFallsShort) {
  cam->startCurve = eng::Curve::linear(0.0f, 0.0f, 1.0f, 0.9f);
  cam->ForceStart(race);
  cam->StartCameraMovement();
  frames(15);
  EXPECT_EQ(ads.count("game_started"), 0);
  frames(1);
  EXPECT_EQ(ads.count("game_started"), 1);
  EXPECT_FALSE(cam->enabled());
}

TEST_F(RaceCamera, QuickStartPlacesTheRosterAtTheTrackAndLeavesTheCamera) {
  race->startCameraMove = false;
  cam->ForceStart(race);
  ExpectNear(rosterObject->position(), podiumTarget->position(), "roster at the track");
  ExpectNear(podium->position(), podiumTarget->position(), "podium at the track");
  EXPECT_FALSE(cam->enabled());
  // 40 frames are 1.25 s, well past the 0.5 s of a fly-in, so one running by mistake would show in
  // the pose, the FOV or the count.
  frames(40);
  ExpectNear(cameraObject->local_position(), {1.0f, 1.0f, 1.0f}, "where the scene placed it");
  EXPECT_FLOAT_EQ(camera->field_of_view, 30.0f);
  EXPECT_EQ(ads.count("game_started"), 0) << "the start gate starts a quick restart";
}

// A rig after a quick start, when its own work is off. The tests take the runner's place and call
// SetPosition and SetForward themselves; these calls scale their step by the frame time, so a
// frame must have run first.
struct Following : camera_test::RaceCameraWorld {
  void SetUp() override {
    RaceCameraWorld::SetUp();
    race->startCameraMove = false;
    cam->ForceStart(race);
    frames(1);  // so the frame time is kFrame
  }
};

// The expected values are the target times the share covered in one frame: 10 * 6/32 = 1.875, 4 *
// 6/32 = 0.75 and -5 * 6/32 = -0.9375. With its own rate the height gets 4 * 2/32 = 0.25.
TEST_F(Following, PositionLerpsTowardsTheTargetAtItsRate) {
  struct Case {
    const char* what;
    bool lerpY;
    eng::vec3 expected;
  };
  // One frame at rate 6: 6/32 of the way; with lerpY the height uses yLerp 2: 2/32.
  const Case cases[] = {
      {"all axes at the position rate", false, {1.875f, 0.75f, -0.9375f}},
      {"height at its own rate", true, {1.875f, 0.25f, -0.9375f}},
  };
  for (const Case& c : cases) {
    // Each call moves on from the rig's current position, so every row needs the same start.
    rig->set_position({0.0f, 0.0f, 0.0f});
    cam->lerpY = c.lerpY;
    // Set in both rows, so the first one shows that yLerp has no effect while lerpY is off.
    cam->yLerp = 2.0f;
    cam->SetPosition({10.0f, 4.0f, -5.0f}, 6.0f);
    ExpectNear(rig->position(), c.expected, c.what);
    ExpectNear(cam->lastTargetPos, {10.0f, 4.0f, -5.0f}, c.what);
  }
}

TEST_F(Following, LockedHeightKeepsTheLastHeightWhileFollowingXAndZ) {
  // A rate of 32 per second covers the whole way in one frame.
  cam->SetPosition({0.0f, 3.0f, 0.0f}, 32.0f);
  ExpectNear(rig->position(), {0.0f, 3.0f, 0.0f}, "before the lock");
  // The 1 on y holds the height, and the zeros leave x and z free.
  cam->lockCameraPos = {0.0f, 1.0f, 0.0f};
  cam->lockCameraPosB = true;
  // Unlocked, this call would bring the rig to height 9 at once.
  cam->SetPosition({5.0f, 9.0f, 7.0f}, 32.0f);
  ExpectNear(rig->position(), {5.0f, 3.0f, 7.0f}, "height frozen");
  ExpectNear(cam->lastTargetPos, {0.0f, 3.0f, 0.0f}, "the last target stays while locked");
}

TEST_F(Following, TurnsTowardsTheHeadingUnlessHeldBack) {
  const eng::quat east = eng::from_euler(0.0f, 90.0f, 0.0f);
  cam->rotLerp = 16.0f;  // half the way in one frame
  // Each call turns by half of what is left: from 0 to 45, then by 22.5 more to 67.5.
  cam->SetForward(east);
  EXPECT_NEAR(rig->euler_angles().y, 45.0f, 1e-3f);
  cam->SetRotation(east);
  EXPECT_NEAR(rig->euler_angles().y, 67.5f, 1e-3f) << "SetRotation is the same turn";

  struct Case {
    const char* what;
    bool leadCamera, rotateCamera, finishCameraMove;
  };
  // Each row breaks just one of the three conditions for turning, so each is shown to hold the rig
  // back by itself.
  const Case held[] = {
      {"not leading", false, true, false},
      {"rotation off", true, false, false},
      {"final move", true, true, true},
  };
  for (const Case& c : held) {
    // Every row starts again at heading 0. At rotLerp 16 a turn that got through would show as 45
    // degrees.
    rig->set_rotation(eng::quat(1.0f, 0.0f, 0.0f, 0.0f));
    cam->leadCamera = c.leadCamera;
    cam->rotateCamera = c.rotateCamera;
    cam->finishCameraMove = c.finishCameraMove;
    cam->SetForward(east);
    // Moving the rig must not turn it either.
    cam->SetPosition({10.0f, 0.0f, 0.0f}, 6.0f);
    EXPECT_NEAR(eng::angle(rig->rotation(), eng::quat(1.0f, 0.0f, 0.0f, 0.0f)), 0.0f, 1e-3f)
        << c.what;
  }
  // The calls in the loop may have moved the rig, so it goes back to the origin. A step at rate 6
  // would take it to x 1.875.
  rig->set_position({0.0f, 0.0f, 0.0f});
  cam->leadCamera = false;
  cam->SetPosition({10.0f, 0.0f, 0.0f}, 6.0f);
  ExpectNear(rig->position(), {0.0f, 0.0f, 0.0f}, "a camera that is not led stays");
}

// The punch jumps to its FOV and eases back to the camera's 30 over 8 frames. The FOV is set
// before the frame's time is added, so the fifth frame shows 4/8 of the way.
TEST_F(Following, FovPunchEasesBackInUnscaledTimeAndOnlyWhileTheCameraWorks) {
  cam->fovTime = 0.25f;  // 8 frames
  cam->defaultScaledFOV = 70.0f;
  // At scale 0 no scaled time passes, so an ease that used it would never leave its first value.
  w.time().set_time_scale(0.0f);

  cam->StartFOVAnimation(0.0f);
  EXPECT_FLOAT_EQ(camera->field_of_view, 70.0f) << "0 means the default punch, at once";
  frames(5);
  EXPECT_FLOAT_EQ(camera->field_of_view, 70.0f) << "idle while the camera's own work is off";

  // The given value replaces the 70 from before: halfway from 80 to 30 is 55, while 70 would give
  // 50.
  cam->StartFOVAnimation(80.0f);
  cam->set_enabled(true);
  frames(5);  // the fifth frame sets the FOV at 4/8 of the way
  EXPECT_FLOAT_EQ(camera->field_of_view, 55.0f) << "halfway back at time scale 0";
  EXPECT_TRUE(cam->onStartFov);

  // Called without a value during a running punch, this changes nothing: the sixth frame goes on
  // to 5/8 of the way, 48.75, where a restart would show 70.
  cam->StartFOVAnimation();
  frames(1);
  EXPECT_FLOAT_EQ(camera->field_of_view, eng::lerp(80.0f, 30.0f, 5.0f / 8.0f))
      << "no restart while running";

  // 8 frames make the 0.25 s; the last value set is 7/8 of the way back.
  frames(3);
  EXPECT_FALSE(cam->onStartFov);
  EXPECT_FLOAT_EQ(camera->field_of_view, eng::lerp(80.0f, 30.0f, 7.0f / 8.0f));
  cam->StartFOVAnimation();
  EXPECT_FLOAT_EQ(camera->field_of_view, 70.0f) << "a new punch once the last has ended";
}

// The player's runner on a track leads the rig every frame.
struct LeadingRunner : runner_test::RunnerWorld {
  eng::Object* rig = nullptr;
  CameraScript* cam = nullptr;

  void SetUp() override {
    RunnerWorld::SetUp();
    rig = w.create_object("CameraRig");
    // The rig stays inactive until the camera is assigned, so the script does not come to life
    // half wired.
    rig->set_active(false);
    eng::Object* rotator = w.create_object("CameraRotator", rig);
    eng::Object* cameraObject = w.create_object("Main Camera", rotator);
    auto* camera = cameraObject->add<eng::Camera>();
    cam = rig->add<CameraScript>();
    cam->camera = camera;
    cam->rotLerp = 6.0f;
    rig->set_active(true);
  }
};

// The rig starts beside the track and 90 degrees off its heading, and nothing but the runner moves
// it afterwards, so ending up close and aligned shows that the runner leads it.
TEST_F(LeadingRunner, RigFollowsTheRunnersPositionAndHeading) {
  BuildTrack({200.0f});
  FinishTrack();
  PersScript* pers = AddRunner("Player", true);
  race->startCameraMove = false;
  cam->ForceStart(race);
  rig->set_position({6.0f, 4.0f, -10.0f});
  rig->set_rotation(eng::from_euler(0.0f, 90.0f, 0.0f));
  Start(pers);
  pers->TouchDown();

  frames(120);
  const eng::vec3 runnerPos = pers->object()->position();
  // Guards the checks below: near a runner that had hardly moved, they would say little about
  // following.
  ASSERT_GT(pers->overallDistance, 10.0f);
  EXPECT_LT(eng::distance(rig->position(), runnerPos), 4.0f) << "close behind the running player";
  EXPECT_LT(eng::angle(rig->rotation(), RootOf(pers)->rotation()), 1.0f)
      << "turned to the track's heading";
  EXPECT_FALSE(cam->enabled()) << "led from outside; its own work stays off";
}

// The first frame runs with the followed object at the origin. It then moves, and the next frame
// has to bring the prop to its new x and z, while the followed height of 9 is ignored and the prop
// stays at -3.
TEST(CameraFollowTest, TakesTheFollowedObjectsXAndZAndKeepsItsHeight) {
  eng::World w;
  eng::Object* followed = w.create_object("CameraRig");
  eng::Object* prop = w.create_object("Fog");
  prop->set_position({0.0f, -3.0f, 0.0f});
  prop->add<CameraFollow>()->objectToFollow = followed;
  w.frame(kFrame);
  followed->set_position({4.0f, 9.0f, -2.0f});
  w.frame(kFrame);
  ExpectNear(prop->position(), {4.0f, -3.0f, -2.0f}, "over the followed object, at its own height");
}

}  // namespace
