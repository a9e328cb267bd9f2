// The race camera at the finish: the four scripted moves with their durations
// and target poses, the final move's own rules (rig turn, light switch, props
// hidden), how rotator and light angles are read back between moves, and the
// picture-in-picture that shows the bots during the stairs finish.
#include <gtest/gtest.h>

#include <functional>

#include <string>

#include "engine/anim/clip_player.h"
#include "engine/anim/library.h"
#include "engine/core/world.h"
#include "engine/math/math.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "game/camera/CameraScript.h"
#include "game/camera/MiniCameraScript.h"
#include "game/race/GameSetup.h"
#include "tests/game/camera/race_camera_fixture.h"

namespace {

using camera_test::ExpectNear;
using camera_test::ExpectSameRotation;
using camera_test::kFrame;

// Puts the camera where the start of the race leaves it, at the race view with FOV 45, and wires
// the four finish poses. Each target has its own position, tilt and FOV and each move its own
// duration, so a move that reads another one's fields misses the expected numbers. The durations
// are multiples of 1/32 s, so whole and half moves end on whole frames: 0.25 s is 8 frames, 0.75 s
// is 24.
struct FinishCamera : camera_test::RaceCameraWorld {
  eng::Object* finishView = nullptr;
  eng::Object* stairsView = nullptr;
  eng::Object* endStairsView = nullptr;
  eng::Object* trophyView = nullptr;

  void SetUp() override {
    RaceCameraWorld::SetUp();
    finishView = Pose("FinishView", {0.0f, 3.0f, -7.0f}, {12.0f, 0.0f, 0.0f}, 41.0f);
    stairsView = Pose("StairsView", {0.0f, 5.0f, -10.0f}, {18.0f, 0.0f, 0.0f}, 53.0f);
    endStairsView = Pose("EndStairsView", {0.0f, 4.0f, -8.0f}, {14.0f, 0.0f, 0.0f}, 47.0f);
    trophyView = Pose("TrophyView", {0.0f, 2.5f, -5.0f}, {8.0f, 0.0f, 0.0f}, 37.0f);
    cam->finishTargetTr = finishView;
    cam->finishTargetCamera = finishView->get<eng::Camera>();
    cam->stairTargetTr = stairsView;
    cam->stairTargetCamera = stairsView->get<eng::Camera>();
    cam->endStairTargetTr = endStairsView;
    cam->endStairTargetCamera = endStairsView->get<eng::Camera>();
    cam->trophyTargetTr = trophyView;
    cam->trophyTargetCamera = trophyView->get<eng::Camera>();
    cam->finishTime = 0.5f;
    cam->stairTime = 0.25f;
    cam->endStairTime = 0.75f;
    cam->trophyTime = 1.0f;
    // During the race the camera's own work is off and the presets run.
    race->startCameraMove = false;
    // A quick start leaves the camera at its built pose, so the race view's pose and the FOV of 45
    // are set by hand after it.
    cam->ForceStart(race);
    cameraObject->set_local_position(raceView->local_position());
    cameraObject->set_local_rotation(raceView->local_rotation());
    camera->field_of_view = 45.0f;
    frames(1);
  }
  // Angles are read back in 0 to 360, so a heading set as -179 comes out here as 181.
  float RotatorY() const { return rotator->local_euler_angles().y; }
  float LightY() const { return light->local_euler_angles().y; }
};

// The moves run on one camera with no reset between them, so the order of the table matters: each
// move starts where the one before ended, and the flags checked after the loop are the result of
// all four. The first row goes from height 6 to 3 and from FOV 45 to 41, which makes 4.5 and 43 at
// its halfway check.
TEST_F(FinishCamera, MovesRunInOrderEachOverItsDurationToItsPose) {
  struct Case {
    const char* what;
    // A callable for each row lets one loop start four differently named methods.
    std::function<void(CameraScript*)> start;
    eng::Object* target;
    float duration;
  };
  const Case moves[] = {
      {"final", [](CameraScript* c) { c->StartFinalCameraMove(); }, finishView, 0.5f},
      {"stairs", [](CameraScript* c) { c->StartStairsCameraMove(); }, stairsView, 0.25f},
      {"end of stairs", [](CameraScript* c) { c->StartEndStairsCameraMove(); }, endStairsView,
       0.75f},
      {"trophy", [](CameraScript* c) { c->StartTrophyCameraMove(); }, trophyView, 1.0f},
  };
  for (const Case& m : moves) {
    SCOPED_TRACE(m.what);
    // The move before has switched the presets off. Without turning them on again, the check after
    // the start would pass even if this move left them alone.
    presets->set_enabled(true);
    // Copies taken before the start, because the camera leaves this pose as soon as frames run.
    const eng::vec3 from = cameraObject->local_position();
    const float fromFov = camera->field_of_view;
    const float toFov = m.target->get<eng::Camera>()->field_of_view;

    m.start(cam);
    EXPECT_FALSE(presets->enabled()) << "the presets must not fight the move";
    EXPECT_TRUE(cam->enabled());
    EXPECT_TRUE(cam->transition);
    EXPECT_FLOAT_EQ(cam->time, m.duration);

    // Half a duration is 8, 4, 12 and 16 frames for the four rows, and by then the blend has
    // covered half the way.
    seconds(m.duration / 2.0f);
    ExpectNear(cameraObject->local_position(), eng::lerp(from, m.target->local_position(), 0.5f),
               "halfway");
    EXPECT_FLOAT_EQ(camera->field_of_view, eng::lerp(fromFov, toFov, 0.5f));
    EXPECT_TRUE(cam->transition);

    seconds(m.duration / 2.0f);
    ExpectNear(cameraObject->local_position(), m.target->local_position(), "at the target");
    ExpectSameRotation(cameraObject->local_rotation(), m.target->local_rotation(),
                       "target rotation");
    EXPECT_FLOAT_EQ(camera->field_of_view, toFov);
    // The transition has to end on the same frame that reaches the target pose, not one frame
    // later.
    EXPECT_FALSE(cam->transition);
    // The final move turns the rotator to -179 (read back as 181); the later
    // moves keep that target.
    EXPECT_NEAR(RotatorY(), 181.0f, 1e-3f);
  }
  // This flag outlives the later moves, and while it is set SetForward does not turn the rig.
  EXPECT_TRUE(cam->finishCameraMove);
  EXPECT_FALSE(cam->stairCameraMove) << "cleared by the end-of-stairs and trophy moves";
  EXPECT_TRUE(cam->endStairCameraMove);
  EXPECT_TRUE(cam->trophyCameraMove);
}

// The move lasts 32 frames, so a switch can be caught between neighbouring frames: the light
// changes between frames 12 and 13, the sling disappears between 22 and 23. The slot's heading of
// 90 gives the rig a turn to make and puts the light's target at -60, which reads back as 300.
TEST_F(FinishCamera, FinalMoveTurnsTheRigToTheWinnerAndSwitchesTheLightAt40Percent) {
  slot->set_rotation(eng::from_euler(0.0f, 90.0f, 0.0f));
  eng::Object* sling = w.create_object("Sling Parent");
  eng::Object* stairs = w.create_object("Stairs");
  cam->slingParentGO = sling;
  cam->stairsGO = stairs;
  cam->finishTime = 1.0f;  // 32 frames
  cam->StartFinalCameraMove();

  // The rig's turn is spread evenly over the move, so 12 of 32 frames give 33.75 degrees, while
  // the light still holds the 330 it was built with.
  frames(12);  // 0.375
  EXPECT_NEAR(LightY(), 330.0f, 1e-3f) << "not blended: unchanged up to 40 %";
  EXPECT_NEAR(rig->euler_angles().y, 90.0f * 0.375f, 1e-2f) << "the rig turns towards the runner";
  frames(1);  // 0.406
  EXPECT_NEAR(LightY(), 300.0f, 1e-3f) << "slot heading 90 - 150, in one step";

  frames(9);  // 0.6875
  EXPECT_TRUE(sling->active_self());
  // The stairs are still there when the sling goes; they are hidden later, by 29 of the 32 frames.
  frames(1);  // 0.71875
  EXPECT_FALSE(sling->active_self());
  EXPECT_TRUE(stairs->active_self());
  frames(6);  // 0.90625
  EXPECT_FALSE(stairs->active_self());

  frames(3);
  EXPECT_NEAR(rig->euler_angles().y, 90.0f, 1e-2f);
  // The runner no longer turns the rig once the final move has run.
  cam->rotLerp = 32.0f;
  // At rate 32 a single call would cover the whole way back to heading 0, so a rig still at 90
  // shows that the turn was refused and not merely slow.
  cam->SetForward(eng::quat(1.0f, 0.0f, 0.0f, 0.0f));
  EXPECT_NEAR(rig->euler_angles().y, 90.0f, 1e-2f);
}

// A start angle taken from a read-back value can differ by a full turn from the angle that was
// set, which decides which way the next blend goes. Three moves run in a row here, each 16 frames
// long, so the checks at 0.25 s are halfway.
TEST_F(FinishCamera, AnglesAreReadBackInZeroTo360BetweenMoves) {
  light->set_local_euler_angles({50.0f, 30.0f, 0.0f});
  cam->finishTime = cam->stairTime = cam->trophyTime = 0.5f;

  cam->StartFinalCameraMove();
  seconds(0.5f);
  EXPECT_NEAR(RotatorY(), 181.0f, 1e-3f) << "-179 reads back as 181";
  EXPECT_NEAR(LightY(), 210.0f, 1e-3f) << "slot heading 0 - 150";
  EXPECT_NEAR(light->local_euler_angles().x, 50.0f, 1e-3f) << "only the heading changes";

  // The stairs move starts from the read-back angles: the light from
  // 210 - 360 = -150 towards 0 - 33, the rotator from 181 towards the kept -179.
  cam->StartStairsCameraMove();
  EXPECT_FLOAT_EQ(cam->startDirLightYEuler, -150.0f);
  EXPECT_FLOAT_EQ(cam->targetDirLightYEuler, -33.0f);
  EXPECT_NEAR(cam->startTransitionYEuler, 181.0f, 1e-3f);
  // Halfway from -150 to -33 is -91.5, read back as 268.5. Halfway from 181 to -179 is 1: the
  // blend runs on plain numbers and not along the shortest arc, so the rotator turns all the way
  // round although both ends are the same heading.
  seconds(0.25f);
  EXPECT_NEAR(LightY(), 268.5f, 1e-3f);
  EXPECT_NEAR(RotatorY(), 1.0f, 1e-3f) << "a whole turn round the runner";
  seconds(0.25f);
  EXPECT_NEAR(LightY(), 327.0f, 1e-3f);

  // The trophy move blends between the headings the stairs move stored.
  cam->StartTrophyCameraMove();
  // The light stands at 327 when this move starts, yet halfway through it is at 268.5 again,
  // because the blend runs once more from -150 to -33 and not from the current heading.
  seconds(0.25f);
  EXPECT_NEAR(LightY(), 268.5f, 1e-3f);
}

// Interrupts the stairs move after 4 of its 8 frames, at (0, 5.5, -9.5) with FOV 49. The trophy
// move has to begin there, or the picture would jump.
TEST_F(FinishCamera, NewMoveRestartsFromTheCurrentPose) {
  cam->StartStairsCameraMove();
  seconds(0.125f);
  const eng::vec3 midway = cameraObject->local_position();
  const float midwayFov = camera->field_of_view;
  cam->StartTrophyCameraMove();
  // The start pose is stored apart from the camera, so the blend keeps a fixed beginning while the
  // camera itself moves.
  ExpectNear(cam->startTransitionTr->local_position(), midway, "scratch pose");
  EXPECT_FLOAT_EQ(cam->startTransitionCamera->field_of_view, midwayFov);
  // With the old timer value the new move would begin partway along its path.
  EXPECT_FLOAT_EQ(cam->timer, 0.0f);
  seconds(0.5f);
  ExpectNear(cameraObject->local_position(), eng::lerp(midway, trophyView->local_position(), 0.5f),
             "from midway");
}

// Adds the mini camera, its frame, the finish text and the gem counter. What the switch-on has to
// show starts inactive or disabled, so the checks see the call itself turn it on. The clips come
// from the game's content, so their lengths and curves take part in the expected numbers.
struct PictureInPicture : FinishCamera {
  eng::Object* mini = nullptr;
  MiniCameraScript* miniScript = nullptr;
  eng::ClipPlayer* miniClips = nullptr;
  eng::RectTransform* frame = nullptr;
  eng::Object* superFinal = nullptr;
  eng::Object* gemCounter = nullptr;

  void SetUp() override {
    FinishCamera::SetUp();
    eng::AnimationLibrary::shared().set_content_root(DefaultContentDir());
    w.input().set_screen_size(1080, 2340);

    eng::Object* canvas = w.create_object("CameraCanvas");
    auto* c = canvas->add<eng::Canvas>();
    // Unscaled, so the frame's size can be compared directly with screen pixels.
    c->scale_with_screen = false;
    eng::Object* back = w.create_object("BotsMiniCameraBack", canvas);
    frame = back->add<eng::RectTransform>();
    // Anchors and pivot all sit in the top right corner, so a growing size extends the frame to
    // the left and downwards.
    frame->anchor_min = frame->anchor_max = frame->pivot = {1.0f, 1.0f};
    frame->size_delta = {0.0f, 0.0f};

    superFinal = w.create_object("SuperFinal", canvas);
    superFinal->set_active(false);
    auto* text = superFinal->add<eng::ClipPlayer>();
    text->clips = {"camera/SuperFinalEnd"};
    text->play_automatically = false;

    mini = w.create_object("Bots Mini Camera", rig);
    mini->set_local_position({0.0f, 4.0f, 8.0f});
    mini->set_active(false);
    auto* miniCamera = mini->add<eng::Camera>();
    miniClips = mini->add<eng::ClipPlayer>();
    // The growing clip is the default one and the shrinking clip is played by name; neither starts
    // by itself.
    miniClips->clip = "camera/Player Camera_NormToMini";
    miniClips->clips = {"camera/Player Camera_MiniToNorm"};
    miniClips->play_automatically = false;
    miniScript = mini->add<MiniCameraScript>();
    miniScript->set_enabled(false);
    miniScript->camera = miniCamera;
    miniScript->animation = miniClips;
    miniScript->botsMiniCameraBack = frame;

    gemCounter = w.create_object("GemCounter");
    gemCounter->set_active(false);
    race->gemCounter = gemCounter;

    cam->botsMiniCamera = miniCamera;
    cam->playerMiniCameraScript = miniScript;
    cam->superFinalGO = superFinal;
    // The slot is turned while the rig stays at heading 0, so the direction checks can tell the
    // slot's axes from the rig's.
    slot->set_rotation(eng::from_euler(0.0f, 90.0f, 0.0f));
  }
};

// Two waits follow each other, each checked on the frame before its end and on the frame after:
// the mini camera appears between 41 and 42 frames, the stairs move starts between 9 and 10 frames
// later.
TEST_F(PictureInPicture, SwitchOnShowsTheBotsThenStartsTheStairsMove) {
  cam->SwitchOnBotsMiniCamera();
  EXPECT_TRUE(superFinal->active_self()) << "the finish text at once";

  frames(41);  // 1.28 s
  EXPECT_FALSE(mini->active_self());
  frames(1);  // 1.31 s
  EXPECT_TRUE(mini->active_self());
  EXPECT_EQ(mini->parent(), nullptr) << "detached, so it stays while the rig moves on";
  ExpectNear(mini->forward(), -slot->forward(), "looking back down the track");
  ExpectNear(mini->up(), slot->up(), "upright with the slot");
  EXPECT_TRUE(gemCounter->active_self());
  EXPECT_TRUE(miniScript->enabled());
  EXPECT_FALSE(cam->stairCameraMove);

  frames(9);
  EXPECT_FALSE(cam->stairCameraMove);
  frames(1);  // 0.3 s after the mini camera
  EXPECT_TRUE(cam->stairCameraMove);
  EXPECT_TRUE(cam->transition);
  EXPECT_FLOAT_EQ(cam->time, cam->stairTime);
}

// showText picks the length of the wait and whether the text's closing clip plays; mayStopStairRun
// picks the move that follows.
TEST_F(PictureInPicture, SwitchOffWaitsThenLeavesByTheEndOfStairsOrTheTrophy) {
  struct Case {
    const char* what;
    bool showText;
    bool mayStopStairRun;
    int waitFrames;
    // Points at the flag this row expects, so one loop can check either move.
    bool CameraScript::*move;
  };
  const Case cases[] = {
      {"with the text: 1.5 s, then the end of the stairs", true, true, 48,
       &CameraScript::endStairCameraMove},
      {"without: 0.5 s, then the trophy", false, false, 16, &CameraScript::trophyCameraMove},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The first row leaves its flag and transition set, which would satisfy checks of the second
    // row too early.
    cam->endStairCameraMove = cam->trophyCameraMove = false;
    cam->transition = false;
    // SwitchOnBotsMiniCamera is not called here, so the view and the text are shown by hand, with
    // their clips stopped.
    mini->set_active(true);
    miniClips->stop();
    superFinal->set_active(true);
    superFinal->get<eng::ClipPlayer>()->stop();
    player->mayStopStairRun = c.mayStopStairRun;

    cam->SwitchOffBotsMiniCameraDelay(c.showText);
    EXPECT_EQ(superFinal->get<eng::ClipPlayer>()->is_playing("camera/SuperFinalEnd"), c.showText);
    // Until the last frame of the wait neither the move nor the shrinking may begin; on that frame
    // both do.
    frames(c.waitFrames - 1);
    EXPECT_FALSE(cam->*c.move);
    EXPECT_FALSE(miniClips->is_playing());
    frames(1);
    EXPECT_TRUE(cam->*c.move);
    EXPECT_TRUE(cam->transition);
    EXPECT_TRUE(miniClips->is_playing("camera/Player Camera_MiniToNorm"));
  }
}

// Follows the view through growing, resting and shrinking. The frame covers the view plus a
// border: at full size 0.34 * 1179 + 11 = 411.86 pixels wide.
TEST_F(PictureInPicture, MiniViewGrowsFromTheCornerWithItsFrameAndShrinksBack) {
  // An odd width: the frame's border is a hundredth of it in whole pixels.
  w.input().set_screen_size(1179, 2556);
  mini->set_active(true);
  miniScript->set_enabled(true);
  frames(6);
  // 1179 / 100 is 11.79, cut to 11; rounding would give 12.
  EXPECT_EQ(miniScript->backWidth, 11);
  EXPECT_GT(frame->size().x, 11.0f) << "the frame follows the view as it grows";
  EXPECT_LT(frame->size().x, 0.34f * 1179.0f + 11.0f);
  frames(10);  // the 0.4 s clip and a little more
  const eng::vec4 v = miniScript->camera->viewport;
  EXPECT_FLOAT_EQ(v.x, 0.66f);
  EXPECT_FLOAT_EQ(v.y, 0.8f);
  EXPECT_NEAR(v.z, 0.34f, 1e-6f) << "a third of the width, reaching the right edge";
  EXPECT_NEAR(v.w, 0.2f, 1e-6f) << "and the top";
  EXPECT_NEAR(frame->size().x, (1.0f - 0.66f) * 1179.0f + 11.0f, 1e-2f);
  EXPECT_NEAR(frame->size().y, (1.0f - 0.8f) * 2556.0f + 11.0f, 1e-2f);
  EXPECT_FALSE(miniScript->cameraTransition) << "sizing stops once the clip's ratio reaches 1";

  // A marker size: if the script were still sizing the frame, these frames would overwrite it.
  frame->set_size({1.0f, 1.0f});
  frames(3);
  EXPECT_FLOAT_EQ(frame->size().x, 1.0f) << "left alone while not sizing";

  ASSERT_TRUE(miniClips->play("camera/Player Camera_MiniToNorm"));
  frames(6);
  EXPECT_TRUE(miniScript->cameraTransition) << "the clip switches the sizing back on";
  EXPECT_GT(frame->size().x, 10.0f);
  frames(10);
  EXPECT_FLOAT_EQ(miniScript->camera->viewport.z, 0.0f);
  // The border has to go with the view, or an 11 pixel square would stay in the corner.
  EXPECT_EQ(frame->size(), eng::vec2(0.0f)) << "no view left, and no border round it";
  EXPECT_FALSE(miniScript->cameraTransition);
}

}  // namespace
