// The race camera as the game scene wires it: the race controller sets it up
// at the menu view, the fly-in brings it to the race view and starts the race
// (the player already pressing), and from then on the player's runner leads it; at the finish
// the picture-in-picture of the bots comes and goes.
#include <gtest/gtest.h>

#include "tests/game/game_world.h"

#include <memory>
#include <string>
#include <vector>

#include "engine/anim/clip_player.h"
#include "engine/core/clock.h"
#include "engine/core/world.h"
#include "engine/math/math.h"
#include "engine/platform/backends/headless/headless_ads.h"
#include "engine/platform/localization.h"
#include "engine/platform/services.h"
#include "engine/render/camera.h"
#include "engine/store/store.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "game/camera/CameraScript.h"
#include "game/camera/MiniCameraScript.h"
#include "game/race/GameManager.h"
#include "game/race/GameSetup.h"
#include "game/race/Prefs.h"
#include "game/runner/PersScript.h"

namespace {

using game_test::kFrame;

struct CameraInTheGame : game_test::ContentWorld {};

TEST_F(CameraInTheGame, FliesInFromTheMenuViewStartsTheRaceAndFollowsThePlayer) {
  w.boot(0);
  for (int i = 0; i < 600 && w.active_scene() != 1; ++i) Frame();
  ASSERT_EQ(w.active_scene(), 1);
  Frame();

  CameraScript* cam = CameraScript::cameraScript.get();
  ASSERT_NE(cam, nullptr);
  ASSERT_NE(cam->camera.get(), nullptr);
  ASSERT_TRUE(cam->startTr && cam->startTargetTr && cam->startCamera && cam->startTargetCamera);
  EXPECT_EQ(cam->gameManager.get(), GameManager::gameManager.get());
  EXPECT_TRUE(cam->playersParentTr) << "the roster moves with the podium";
  // The finish moves and the picture-in-picture are wired to poses and clips.
  for (const eng::Ref<eng::Object>* pose :
       {&cam->finishTargetTr, &cam->stairTargetTr, &cam->endStairTargetTr, &cam->trophyTargetTr})
    EXPECT_TRUE(*pose);
  ASSERT_TRUE(cam->playerMiniCameraScript && cam->playerMiniCameraScript->animation);
  EXPECT_TRUE(cam->superFinalGO && cam->botsMiniCamera && cam->directionalLightTr);

  // Fresh store: a fly-in from the menu view.
  eng::Object* cameraObject = cam->camera->object();
  const eng::vec3 raceViewPos = cam->startTargetTr->local_position();
  const float raceViewFov = cam->startTargetCamera->field_of_view;
  EXPECT_LT(eng::distance(cameraObject->local_position(), cam->startTr->local_position()), 0.5f);
  EXPECT_NE(cam->camera->field_of_view, raceViewFov);

  // The player presses during the fly-in and keeps holding.
  w.input().queue_pointer_down({540.0f, 500.0f});
  GameManager* race = GameManager::gameManager.get();
  int flyInFrames = 0;
  while (!race->gameStarted && flyInFrames < 600) {
    Frame();
    ++flyInFrames;
  }
  ASSERT_TRUE(race->gameStarted);
  EXPECT_NEAR(static_cast<float>(flyInFrames) * kFrame, cam->startTime, 2.5f * kFrame);
  EXPECT_LT(eng::distance(cameraObject->local_position(), raceViewPos), 1e-3f);
  EXPECT_FLOAT_EQ(cam->camera->field_of_view, raceViewFov);
  EXPECT_FALSE(cam->enabled());

  for (int i = 0; i < 180; ++i) Frame();
  EXPECT_EQ(ads.count("game_started"), 1);
  PersScript* player = PersScript::playerPersScript.get();
  ASSERT_NE(player, nullptr);
  ASSERT_GT(player->overallDistance, 10.0f);
  EXPECT_LT(eng::distance(cam->object()->position(), player->object()->position()), 4.0f)
      << "the rig stays with the running player";
}

// The finish's picture-in-picture in the game scene, switched on and off as the player's stairs
// run does: the view's place and size on the screen, its frame (drawn under the mini camera, so
// it shows round the view) and the finish text, and how it all goes again.
TEST_F(CameraInTheGame, TheBotsMiniViewComesOnInTheCornerWithItsFrameAndGoesAgain) {
  w.input().set_screen_size(1179, 2556);
  w.boot(0);
  for (int i = 0; i < 600 && w.active_scene() != 1; ++i) Frame();
  ASSERT_EQ(w.active_scene(), 1);
  GameManager* race = GameManager::gameManager.get();
  ASSERT_NE(race, nullptr);
  w.input().queue_pointer_down({540.0f, 1500.0f});
  for (int i = 0; i < 600 && !race->gameStarted; ++i) Frame();
  ASSERT_TRUE(race->gameStarted);
  Frames(60);

  CameraScript* cam = CameraScript::cameraScript.get();
  PersScript* player = PersScript::playerPersScript.get();
  ASSERT_TRUE(cam && player && cam->botsMiniCamera && cam->playerMiniCameraScript &&
              cam->superFinalGO);
  eng::Camera* mini = cam->botsMiniCamera.get();
  MiniCameraScript* sizing = cam->playerMiniCameraScript.get();
  eng::RectTransform* frame = sizing->botsMiniCameraBack.get();
  ASSERT_NE(frame, nullptr);
  eng::Camera* main = eng::main_camera(w);
  ASSERT_TRUE(main && main != mini);
  // The frame's canvas lies over the race view and under the mini view.
  const eng::Canvas* overlay = frame->object()->get_in_parents<eng::Canvas>();
  ASSERT_NE(overlay, nullptr);
  EXPECT_TRUE(overlay->under_cameras);
  EXPECT_GT(overlay->under_camera_depth, main->depth);
  EXPECT_LE(overlay->under_camera_depth, mini->depth);

  cam->SwitchOnBotsMiniCamera();
  EXPECT_TRUE(cam->superFinalGO->active_self()) << "the finish text at once";
  Frames(77);  // 1.28 s
  EXPECT_FALSE(mini->object()->active_self());
  Frames(2);
  ASSERT_TRUE(mini->object()->active_self());
  EXPECT_EQ(mini->object()->parent(), nullptr) << "left where it was when the rig moves on";
  const eng::Object* slot = player->object()->parent();
  ASSERT_NE(slot, nullptr);
  // As the slot faced when the view came on (it turns a little with the track since).
  EXPECT_LT(eng::distance(mini->object()->forward(), -slot->forward()), 5e-3f)
      << "looking back down the track, at the bots";
  EXPECT_LT(eng::distance(mini->object()->up(), slot->up()), 5e-3f);

  Frames(30);  // the 0.4 s growth and the stairs move's start
  EXPECT_TRUE(cam->stairCameraMove);
  const eng::vec4 view = mini->viewport;
  EXPECT_NEAR(view.x, 0.66f, 1e-5f);
  EXPECT_NEAR(view.y, 0.8f, 1e-5f);
  EXPECT_NEAR(view.x + view.z, 1.0f, 1e-5f) << "in the top-right corner";
  EXPECT_NEAR(view.y + view.w, 1.0f, 1e-5f);
  // The border is 1179 / 100 = 11 pixels, on the view's two inner sides.
  EXPECT_EQ(sizing->backWidth, 11);
  EXPECT_NEAR(frame->size().x, 0.34f * 1179.0f + 11.0f, 0.05f);
  EXPECT_NEAR(frame->size().y, 0.2f * 2556.0f + 11.0f, 0.05f);
  const eng::Rect onScreen = frame->screen_rect();
  EXPECT_NEAR(onScreen.max.x, 1179.0f, 0.05f);
  EXPECT_NEAR(onScreen.max.y, 2556.0f, 0.05f);
  EXPECT_NEAR(onScreen.min.x, 0.66f * 1179.0f - 11.0f, 0.05f);

  player->mayStopStairRun = false;
  cam->SwitchOffBotsMiniCameraDelay(true);
  eng::ClipPlayer* text = cam->superFinalGO->get<eng::ClipPlayer>();
  ASSERT_NE(text, nullptr);
  EXPECT_TRUE(text->is_playing("camera/SuperFinalEnd"));
  Frames(91);  // 1.5 s
  EXPECT_TRUE(cam->trophyCameraMove);
  EXPECT_TRUE(sizing->animation->is_playing("camera/Player Camera_MiniToNorm"));
  EXPECT_EQ(cam->superFinalGO->local_scale(), eng::vec3(0.0f, 0.0f, 1.0f)) << "the text is gone";
  Frames(30);
  EXPECT_LE(mini->viewport.z, 0.0f) << "the view has shrunk into its corner";
  EXPECT_EQ(frame->size(), eng::vec2(0.0f)) << "and its frame with it";
}

// The finish text is a scene text; every language has it.
TEST(CameraInTheGameTexts, TheFinishTextIsInEveryLanguage) {
  eng::Localization loc;
  std::string error;
  ASSERT_TRUE(loc.load_directory(DefaultContentDir() + "/loc", &error)) << error;
  for (eng::Language l : {eng::Language::English, eng::Language::Japanese,
                          eng::Language::ChineseSimplified, eng::Language::ChineseTraditional}) {
    loc.set_language(l);
    EXPECT_TRUE(loc.has("Scene.SUPER FINAL")) << eng::language_name(l);
  }
}

}  // namespace
