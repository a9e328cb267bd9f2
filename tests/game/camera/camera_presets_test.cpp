// Zone registration and the camera presets: which zones add a preset, how the
// player's runner enters them, how the camera blends, and the reset after a
// checkpoint return.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/mesh/mesh_renderer.h"
#include "engine/render/camera.h"
#include "game/camera/CameraScript.h"
#include "game/camera/CameraSetter.h"
#include "game/camera/CameraSetterManager.h"
#include "game/difficulty/ABTests.h"
#include "game/obstacles/ObstacleScript.h"
#include "game/race/GameManager.h"
#include "game/race/Prefs.h"
#include "game/runner/PersScript.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// Runs the manager in a full world, with the player under a slot and the camera under a rotator
// under the rig. A test makes zones, registers them, starts the race, sets the player's
// overallDistance by hand and runs frames; the manager then enters the presets passed and blends
// the camera. In these runs thisDistanceIndex equals the number of presets entered, so it is also
// the index of the next one.
struct CameraPresets : ::testing::Test {
  std::unique_ptr<eng::Store> store = eng::Store::open_in_memory();
  eng::World w;
  GameManager* race = nullptr;
  CameraSetterManager* manager = nullptr;
  eng::Object* rig = nullptr;
  eng::Object* rotator = nullptr;
  eng::Object* cameraObject = nullptr;
  eng::Camera* camera = nullptr;
  eng::Object* slot = nullptr;
  PersScript* player = nullptr;

  void SetUp() override {
    // The prefs go in before the components below are made and come out in TearDown() while the
    // store is still alive, since the store is destroyed with the fixture and would leave a
    // dangling pointer.
    SetPrefs(store.get());
    w.create_object("ABTests")->add<ABTests>();
    race = w.create_object("GameManager")->add<GameManager>();
    manager = w.create_object("CameraSetterManager")->add<CameraSetterManager>();
    // Zones that give no time of their own blend over this, which is 30 frames here.
    manager->defaultTimeToChange = 0.5f;
    rig = w.create_object("MainCameraParent");
    rotator = w.create_object("CameraRotator", rig);
    cameraObject = w.create_object("Camera", rotator);
    camera = cameraObject->add<eng::Camera>();
    manager->mainCameraParent = rig;
    manager->cameraRotatorTr = rotator;
    manager->cameraTr = cameraObject;
    manager->camera = camera;

    slot = w.create_object("Slot");
    eng::Object* runner = w.create_object("Player", slot);
    // The object is inactive while isPlayer is set, so the flag is already in place when the
    // runner is activated.
    runner->set_active(false);
    player = runner->add<PersScript>();
    player->isPlayer = true;
    runner->set_active(true);
  }
  void TearDown() override { SetPrefs(nullptr); }

  void frames(int n) {
    for (int i = 0; i < n; ++i) w.frame(kFrame);
  }

  // A zone whose preset starts at `distance`, with a target camera pose.
  CameraSetter* Zone(const std::string& name, float distance, float fov,
                     eng::vec3 targetPos = {0.0f, 3.0f, -6.0f}) {
    eng::Object* o = w.create_object(name);
    auto* zone = o->add<CameraSetter>();
    // Both distances are written directly, so CalculateTrueDistance() and the offsets play no
    // part.
    zone->trueDistance = distance;
    zone->newDistance = distance;
    // The camera blends to this child's local position and field of view.
    eng::Object* target = w.create_object("TargetCameraTr", o);
    target->set_local_position(targetPos);
    target->add<eng::Camera>()->field_of_view = fov;
    return zone;
  }
  // The order given here is the order of the presets. The manager does not sort them by distance,
  // so a test that runs the player through them lists them in the order they are met.
  void Register(std::initializer_list<CameraSetter*> zones) {
    for (CameraSetter* z : zones) manager->AddObstacle(z);
  }
  void StartRace() {
    frames(1);
    race->gameStarted = true;
  }
};

TEST_F(CameraPresets, ZoneDistancesFollowTheirOffsets) {
  eng::Object* o = w.create_object("Zone");
  auto* positioner = o->add<eng::SplinePositioner>();
  positioner->position = 30.0f;
  auto* zone = o->add<CameraSetter>();
  zone->distanceOffset = -12.0f;
  zone->startDistanceOffset = -3.0f;
  zone->endDistanceOffset = 4.0f;
  // 100 plus the positioner's 30 gives a true distance of 130. The other three are measured from
  // that 130 and not from one another, so distanceOffset moves the preset without moving the
  // zone's start or end.
  zone->CalculateTrueDistance(100.0f);
  EXPECT_EQ(zone->splinePositioner.get(), positioner) << "its own positioner when none is given";
  EXPECT_FLOAT_EQ(zone->trueDistance, 130.0f);
  EXPECT_FLOAT_EQ(zone->newDistance, 118.0f);
  EXPECT_FLOAT_EQ(zone->startDistance, 127.0f);
  EXPECT_FLOAT_EQ(zone->endDistance, 134.0f);

  zone->DeacticateAction();
  EXPECT_FALSE(zone->actionIsActive);
  zone->ActivateAction();
  EXPECT_TRUE(zone->actionIsActive);
}

TEST_F(CameraPresets, RegistrationRecordsPresetsObstaclesAndTheFinish) {
  CameraSetter* plain = Zone("Plain", 10.0f, 50.0f);
  plain->timeToChange = 0.0f;
  plain->lockPersRotation = true;
  plain->lockPersPos = {0.0f, 1.0f, 0.0f};

  // A disabled zone keeps its obstacles but adds no preset.
  CameraSetter* disabled = Zone("Disabled", 20.0f, 70.0f);
  disabled->set_enabled(false);
  auto* guarded = w.create_object("Saw", disabled->object())->add<ObstacleScript>();

  // The camera target of an obstacle template sits one level down.
  eng::Object* nestedZone = w.create_object("Nested");
  auto* nested = nestedZone->add<CameraSetter>();
  nested->trueDistance = nested->newDistance = 30.0f;
  nested->timeToChange = 2.0f;
  eng::Object* templateRoot = w.create_object("Hammer", nestedZone);
  auto* first = templateRoot->add<ObstacleScript>();
  auto* second = w.create_object("Head", templateRoot)->add<ObstacleScript>();
  eng::Object* nestedTarget = w.create_object("TargetCameraTr", templateRoot);
  nestedTarget->add<eng::Camera>()->field_of_view = 35.0f;

  CameraSetter* finish = Zone("FinishZone", 250.0f, 45.0f);
  finish->object()->set_tag("Finish");
  // Set apart from the 250 in newDistance to tell the two uses apart: the preset list takes 250,
  // the race's finish 260.
  finish->trueDistance = 260.0f;

  Register({plain, disabled, nested, finish});

  // Four zones are kept but the preset lists hold three entries, as the disabled zone is left out.
  // Those lists run in parallel under one index, so a preset's index need not match its zone's
  // place in cameraSetters.
  ASSERT_EQ(manager->cameraSetters.size(), 4u);
  EXPECT_EQ(manager->distances, (std::vector<float>{10.0f, 30.0f, 250.0f}));
  EXPECT_EQ(manager->times, (std::vector<float>{0.5f, 2.0f, 0.5f})) << "0 takes the default";
  EXPECT_EQ(manager->targetCameraFOVs, (std::vector<float>{50.0f, 35.0f, 45.0f}));
  EXPECT_EQ(manager->lockPersRotations, (std::vector<bool>{true, false, false}));
  EXPECT_EQ(manager->lockPersPoss[0], eng::vec3(0.0f, 1.0f, 0.0f));
  EXPECT_EQ(manager->cameraTargetTrs[1].get(), nestedTarget);
  EXPECT_EQ(nestedTarget->parent(), nestedZone) << "lifted under its zone";

  // Two entries for three obstacles: a zone puts just its first obstacle on this list, though the
  // distance is written to the others as well. The disabled zone's obstacle is listed too, so
  // these indices do not follow the preset indices.
  ASSERT_EQ(manager->obstaclesScripts.size(), 2u);
  EXPECT_EQ(manager->obstaclesScripts[0].get(), guarded);
  EXPECT_EQ(manager->obstaclesScripts[1].get(), first);
  EXPECT_EQ(manager->obstaclesDistances, (std::vector<float>{20.0f, 30.0f}));
  EXPECT_FLOAT_EQ(second->overallObstacleDistance, 30.0f) << "every obstacle of the zone";
  EXPECT_FLOAT_EQ(race->finishDistance, 260.0f) << "the finish zone's true distance";
}

TEST_F(CameraPresets, NothingIsEnteredBeforeTheStartOrWhileRaked) {
  Register({Zone("A", 10.0f, 50.0f)});
  // 20 is past the preset at 10, so the distance alone would let the player in; the two flags are
  // what hold it back.
  player->overallDistance = 20.0f;
  frames(2);
  EXPECT_EQ(manager->thisDistanceIndex, 0) << "the race has not started";

  race->gameStarted = true;
  player->rakedB = true;
  frames(2);
  EXPECT_EQ(manager->thisDistanceIndex, 0);
  // The preset was held back, not lost: it is entered on the next frame without any new movement.
  player->rakedB = false;
  frames(1);
  EXPECT_EQ(manager->thisDistanceIndex, 1);
}

TEST_F(CameraPresets, AJumpPastSeveralPresetsEntersEachInOneFrame) {
  CameraSetter* a = Zone("A", 10.0f, 50.0f);
  CameraSetter* b = Zone("B", 20.0f, 60.0f);
  CameraSetter* c = Zone("C", 30.0f, 70.0f);
  a->lockPersRotation = true;
  eng::Object* plainHide = w.create_object("Sign");
  eng::Object* drawnHide = w.create_object("Wall");
  auto* wallRenderer = drawnHide->add<eng::MeshRenderer>();
  a->objectToHide = plainHide;
  b->objectToHide = drawnHide;
  Register({a, b, c});
  StartRace();

  // 25 has passed 10 and 20 but not 30, so the index ends at 2. The hiding adds up, with both
  // objects affected, while the target, field of view and rotation lock are overwritten and end as
  // B's.
  player->overallDistance = 25.0f;
  frames(1);
  EXPECT_EQ(manager->thisDistanceIndex, 2);
  EXPECT_EQ(manager->targetCameraTr.get(), manager->cameraTargetTrs[1].get())
      << "the last preset entered wins";
  EXPECT_FLOAT_EQ(manager->targetCameraFOV, 60.0f);
  // An object without a renderer is switched off whole; one with a renderer stays active and just
  // stops being drawn.
  EXPECT_FALSE(plainHide->active_self());
  EXPECT_TRUE(drawnHide->active_self());
  EXPECT_FALSE(wallRenderer->enabled());
  EXPECT_FALSE(player->lockPersRotation) << "from the last preset entered";
  // The blend's start is the runner's actual distance, not the 20 at which the preset begins.
  EXPECT_FLOAT_EQ(manager->distOnTransitStart, 25.0f);
}

TEST_F(CameraPresets, APresetsFrozenAxesReachTheRaceCameraAndStayOn) {
  auto* cam = rig->add<CameraScript>();
  manager->cameraScript = cam;
  CameraSetter* a = Zone("A", 10.0f, 50.0f);
  CameraSetter* b = Zone("B", 20.0f, 50.0f);
  a->lockPersPos = {0.0f, 1.0f, 0.0f};
  Register({a, b});
  StartRace();
  player->overallDistance = 15.0f;
  frames(1);
  EXPECT_EQ(cam->lockCameraPos, eng::vec3(0.0f, 1.0f, 0.0f));
  EXPECT_TRUE(cam->lockCameraPosB);
  player->overallDistance = 25.0f;
  frames(1);
  // B's zero vector replaces A's, so the frozen axes follow the latest preset even though the flag
  // does not.
  EXPECT_EQ(cam->lockCameraPos, eng::vec3(0.0f));
  EXPECT_TRUE(cam->lockCameraPosB) << "entering a preset never switches the lock off";
}

TEST_F(CameraPresets, LeavingALockedPresetTurnsTheRigToTheRunnersSlot) {
  CameraSetter* locked = Zone("Locked", 10.0f, 50.0f);
  locked->lockPersRotation = true;
  Register({locked, Zone("Free", 20.0f, 50.0f)});
  rotator->set_local_position({0.0f, 2.0f, 0.0f});
  // The slot is a quarter turn away from the rig, so it shows at once whether the rig has followed
  // it.
  slot->set_rotation(eng::angle_axis(90.0f, eng::world_up));
  StartRace();

  player->overallDistance = 15.0f;
  frames(1);
  EXPECT_TRUE(player->lockPersRotation);
  EXPECT_TRUE(eng::nearly_equal(rig->rotation(), eng::quat(1.0f, 0.0f, 0.0f, 0.0f)))
      << "no turn into a lock";

  // As a child, the rotator would turn 90 degrees along with the rig. Its world pose is noted
  // before the lock is left, to show that it survives the turn and that the rotator is still under
  // the rig afterwards.
  const eng::vec3 rotatorWorld = rotator->position();
  const eng::quat rotatorWorldRot = rotator->rotation();
  player->overallDistance = 25.0f;
  frames(1);
  EXPECT_FALSE(player->lockPersRotation);
  EXPECT_TRUE(eng::nearly_equal(rig->rotation(), slot->rotation()));
  EXPECT_EQ(rotator->parent(), rig);
  EXPECT_TRUE(eng::nearly_equal(rotator->position(), rotatorWorld))
      << "the rotator keeps its world pose";
  EXPECT_TRUE(eng::nearly_equal(rotator->rotation(), rotatorWorldRot));
}

TEST_F(CameraPresets, ABlendByTimeTakesTheDefaultTimeAndScalesTheFOV) {
  CameraSetter* a = Zone("A", 10.0f, 60.0f, {0.0f, 4.0f, -8.0f});
  a->timeToChange = 0.0f;
  Register({a});
  manager->cameraFOVMultiplier = 1.5f;
  // From here to the target is 0, 2, -4, so half the way ends at 0, 3, -6.
  cameraObject->set_local_position({0.0f, 2.0f, -4.0f});
  StartRace();

  player->overallDistance = 11.0f;
  frames(15);  // 0.25 s of the 0.5 s default
  EXPECT_NEAR(manager->timerCameraRatio, 0.5f, 1e-4f);
  EXPECT_TRUE(eng::nearly_equal(cameraObject->local_position(), eng::vec3(0.0f, 3.0f, -6.0f)));
  EXPECT_NEAR(manager->currentCameraFOV, 50.0f, 1e-3f) << "halfway from the starting 40";
  // The multiplier acts on the camera's own field of view, 50 * 1.5 = 75, while currentCameraFOV
  // goes on blending unscaled.
  EXPECT_NEAR(camera->field_of_view, 75.0f, 1e-3f);

  player->overallDistance = 14.0f;
  // 31 frames in all are about 0.517 seconds, one frame over the blend time, so rounding in the
  // summed frame times cannot leave the blend just short of its end.
  frames(16);
  EXPECT_TRUE(eng::nearly_equal(cameraObject->local_position(), eng::vec3(0.0f, 4.0f, -8.0f)));
  EXPECT_FLOAT_EQ(manager->currentCameraFOV, 60.0f);
  EXPECT_FLOAT_EQ(camera->field_of_view, 90.0f);
  EXPECT_FLOAT_EQ(manager->distOnTransitStart, 14.0f) << "the blend's end remembers where it ended";
}

TEST_F(CameraPresets, ABlendByDistanceMovesTowardsTheNextPreset) {
  // A's target equals the camera's starting pose and its starting 40 degrees, so entering A moves
  // nothing and the blend to B begins from known values.
  CameraSetter* a = Zone("A", 10.0f, 40.0f, {0.0f, 2.0f, -4.0f});
  CameraSetter* b = Zone("B", 30.0f, 80.0f, {0.0f, 6.0f, -12.0f});
  // The flag sits on the preset being approached, not on the one being left: entering A looks
  // ahead to B and switches the manager to blending by distance.
  b->transitCameraWithDistance = true;
  Register({a, b});
  cameraObject->set_local_position({0.0f, 2.0f, -4.0f});
  StartRace();

  player->overallDistance = 12.0f;
  frames(1);
  EXPECT_TRUE(manager->transitCameraWithDistance);
  player->overallDistance = 21.0f;  // halfway from 12 to 30
  frames(1);
  // (21 - 12) / (30 - 12) = 0.5. The blend starts where the runner was on entering A; counted from
  // A's own 10 it would be 0.55.
  EXPECT_NEAR(manager->distanceCameraRatio, 0.5f, 1e-5f);
  EXPECT_TRUE(eng::nearly_equal(cameraObject->local_position(), eng::vec3(0.0f, 4.0f, -8.0f)));
  EXPECT_NEAR(manager->currentCameraFOV, 60.0f, 1e-3f);
}

TEST_F(CameraPresets, ResetPersCameraRestartsFromThePresetBeforeTheFirstPassed) {
  struct Case {
    std::vector<float> distances;
    int indexBefore;
    float resetTo;
    int indexAfter;
    int applied;  // -1: nothing applied
  };
  // The list is searched from its front for the first preset below the reset distance. Found at i,
  // the index becomes i - 1 and preset i - 2 is applied, neither going below 0. In the second case
  // 10 is the first below 40, at i = 2, which gives index 1 and preset 0; in the third, i = 3
  // gives index 2 and preset 1.
  const Case cases[] = {
      {{10.0f, 20.0f, 30.0f}, 3, 25.0f, 0, 0},  // sorted: always back to the start
      {{50.0f, 60.0f, 10.0f, 20.0f}, 4, 40.0f, 1, 0},
      {{50.0f, 60.0f, 70.0f, 10.0f}, 4, 40.0f, 2, 1},
      {{10.0f, 20.0f}, 1, 5.0f, 1, 1},   // none passed: the index stays and is applied
      {{10.0f, 20.0f}, 2, 5.0f, 2, -1},  // ... unless it is past the last preset
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.distances) + " reset to " + std::to_string(c.resetTo));
    // A fresh world and manager for each case, as presets registered in one would otherwise still
    // be in the lists for the next.
    eng::World world;
    eng::Object* o = world.create_object("Manager");
    auto* m = o->add<CameraSetterManager>();
    eng::Object* cam = world.create_object("Camera");
    m->cameraTr = cam;
    // No preset has this position, so a camera still here afterwards means nothing was applied.
    cam->set_local_position({9.0f, 9.0f, 9.0f});
    for (size_t i = 0; i < c.distances.size(); ++i) {
      eng::Object* zoneObject = world.create_object("Zone" + std::to_string(i));
      auto* zone = zoneObject->add<CameraSetter>();
      zone->newDistance = c.distances[i];
      // The lock is on for preset 1 alone, the target's x is i and its field of view 50 + i, so
      // the checks can tell which preset was applied.
      zone->lockPersRotation = i == 1;
      eng::Object* target = world.create_object("TargetCameraTr", zoneObject);
      target->set_local_position({static_cast<float>(i), 0.0f, 0.0f});
      target->add<eng::Camera>()->field_of_view = 50.0f + static_cast<float>(i);
      m->AddObstacle(zone);
    }
    // No player or frame is involved here, so the index a run would have reached is written by
    // hand.
    m->thisDistanceIndex = c.indexBefore;
    m->ResetPersCamera(c.resetTo);
    EXPECT_EQ(m->thisDistanceIndex, c.indexAfter);
    if (c.applied < 0) {
      EXPECT_EQ(cam->local_position(), eng::vec3(9.0f, 9.0f, 9.0f));
      continue;
    }
    // No frame has run, so the reset itself puts the camera at the preset instead of blending to
    // it. It also leaves the timer at 0 and blending by distance off.
    EXPECT_EQ(cam->local_position(), eng::vec3(static_cast<float>(c.applied), 0.0f, 0.0f));
    EXPECT_FLOAT_EQ(m->currentCameraFOV, 50.0f + static_cast<float>(c.applied));
    EXPECT_EQ(m->lockPersRotation, c.applied == 1);
    EXPECT_EQ(m->targetCameraTr.get(), m->cameraTargetTrs[c.applied].get());
    EXPECT_FALSE(m->transitCameraWithDistance);
    EXPECT_FLOAT_EQ(m->timeToChange, 0.5f);
    EXPECT_FLOAT_EQ(m->timerToChange, 0.0f);
  }
}

}  // namespace
