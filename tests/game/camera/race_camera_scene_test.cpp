// The race camera as the game scene wires it: the race controller sets it up
// at the menu view, the fly-in brings it to the race view and starts the race
// (the player already pressing), and from then on the player's runner leads it.
#include <gtest/gtest.h>

#include "tests/game/game_world.h"

#include <memory>
#include <string>
#include <vector>

#include "engine/core/clock.h"
#include "engine/core/world.h"
#include "engine/math/math.h"
#include "engine/platform/backends/headless/headless_ads.h"
#include "engine/platform/services.h"
#include "engine/render/camera.h"
#include "engine/store/store.h"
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

}  // namespace
