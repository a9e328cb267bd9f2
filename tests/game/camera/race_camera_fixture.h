// A camera rig built in code the way the game scene lays it out (rig root with
// CameraScript → rotator → camera), its reference poses, a light, podium poses,
// an idle race controller whose StartGameWithoutDelay the fly-in reaches, the
// camera-preset manager the scripted moves switch off, and a player's runner in
// its slot. The frame time is a power of two so durations end on whole frames.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/world.h"
#include "engine/math/math.h"
#include "engine/platform/backends/headless/headless_ads.h"
#include "engine/platform/services.h"
#include "engine/render/camera.h"
#include "engine/store/store.h"
#include "game/camera/CameraScript.h"
#include "game/camera/CameraSetterManager.h"
#include "game/race/GameManager.h"
#include "game/race/PlayersParentScript.h"
#include "game/race/Prefs.h"
#include "game/runner/PersScript.h"

namespace camera_test {

constexpr float kFrame = 1.0f / 32.0f;

inline void ExpectNear(const eng::vec3& actual, const eng::vec3& expected, const char* what) {
  EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
  EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
  EXPECT_NEAR(actual.z, expected.z, 1e-4f) << what;
}
inline void ExpectSameRotation(const eng::quat& actual, const eng::quat& expected,
                               const char* what) {
  EXPECT_LT(eng::angle(actual, expected), 0.01f) << what;
}

struct RaceCameraWorld : ::testing::Test {
  std::unique_ptr<eng::Store> store = eng::Store::open_in_memory();
  eng::HeadlessAds ads;
  eng::ServicesScope scope{eng::Services{&ads, nullptr, nullptr, nullptr}};
  eng::World w;

  GameManager* race = nullptr;
  CameraSetterManager* presets = nullptr;
  eng::Object* rosterObject = nullptr;

  eng::Object* rig = nullptr;
  eng::Object* rotator = nullptr;
  eng::Object* cameraObject = nullptr;
  eng::Camera* camera = nullptr;
  eng::Object* light = nullptr;
  CameraScript* cam = nullptr;

  eng::Object* menuView = nullptr;
  eng::Object* raceView = nullptr;
  eng::Object* podium = nullptr;
  eng::Object* podiumStart = nullptr;
  eng::Object* podiumTarget = nullptr;

  eng::Object* slot = nullptr;
  PersScript* player = nullptr;

  void SetUp() override {
    SetPrefs(store.get());
    // Inactive, so none of its own set-up runs: it only answers the camera.
    eng::Object* controller = w.create_object("GameManager");
    controller->set_active(false);
    race = controller->add<GameManager>();
    GameManager::gameManager = race;
    rosterObject = w.create_object("PlayersParent");
    rosterObject->set_active(false);
    race->playersParentScript = rosterObject->add<PlayersParentScript>();

    presets = w.create_object("CameraSetterManager")->add<CameraSetterManager>();

    slot = w.create_object("Player");
    slot->set_position({0.0f, 0.0f, 40.0f});
    eng::Object* body = w.create_object("Pers", slot);
    body->set_active(false);
    player = body->add<PersScript>();
    player->isPlayer = true;
    body->set_active(true);
    PersScript::playerPersScript = player;

    light = w.create_object("Directional Light");
    light->set_local_euler_angles({50.0f, 330.0f, 0.0f});

    podium = w.create_object("Podium");
    podiumStart = w.create_object("PodiumStart");
    podiumStart->set_position({0.0f, 0.0f, 10.0f});
    podiumStart->set_rotation(eng::from_euler(0.0f, 180.0f, 0.0f));
    podiumTarget = w.create_object("PodiumTarget");

    rig = w.create_object("CameraRig");
    rig->set_active(false);
    rotator = w.create_object("CameraRotator", rig);
    cameraObject = w.create_object("Main Camera", rotator);
    // Where the scene put the camera; a quick start leaves it there.
    cameraObject->set_local_position({1.0f, 1.0f, 1.0f});
    camera = cameraObject->add<eng::Camera>();
    camera->field_of_view = 30.0f;
    menuView = Pose("MenuView", {4.0f, 2.0f, 6.0f}, {10.0f, 200.0f, 0.0f}, 60.0f);
    raceView = Pose("RaceView", {0.0f, 6.0f, -9.0f}, {20.0f, 0.0f, 0.0f}, 45.0f);

    cam = rig->add<CameraScript>();
    cam->camera = camera;
    cam->cameraTr = cameraObject;
    cam->cameraRotator = rotator;
    cam->directionalLightTr = light;
    cam->startTr = menuView;
    cam->startCamera = menuView->get<eng::Camera>();
    cam->startTargetTr = raceView;
    cam->startTargetCamera = raceView->get<eng::Camera>();
    cam->startTime = 0.5f;
    cam->podiumTr = podium;
    cam->podiumStartTr = podiumStart;
    cam->podiumTargetTr = podiumTarget;
    rig->set_active(true);
  }
  void TearDown() override { SetPrefs(nullptr); }

  void frames(int n) {
    for (int i = 0; i < n; ++i) w.frame(kFrame);
  }
  void seconds(float s) { frames(static_cast<int>(s / kFrame + 0.5f)); }

  // A reference pose under the rig: local pose plus a disabled camera for its FOV.
  eng::Object* Pose(const std::string& name, eng::vec3 pos, eng::vec3 euler, float fov) {
    eng::Object* o = w.create_object(name, rig);
    o->set_local_position(pos);
    o->set_local_euler_angles(euler);
    auto* c = o->add<eng::Camera>();
    c->field_of_view = fov;
    c->set_enabled(false);
    return o;
  }
};

}  // namespace camera_test
