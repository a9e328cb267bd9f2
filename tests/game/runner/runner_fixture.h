// A race world for runner tests: a store with the first-launch defaults, an
// idle race controller, the camera-preset manager, a small straight track built by
// the track's own four-frame build, and runners made in code the way the
// runner template lays them out (a root with the spline follower, the runner
// under it with an animator whose controller knows the runner's parameters).
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/anim/controller.h"
#include "engine/core/clock.h"
#include "engine/core/world.h"
#include "engine/spline/spline_follower.h"
#include "engine/store/store.h"
#include "game/camera/CameraSetterManager.h"
#include "game/race/GameManager.h"
#include "game/race/Prefs.h"
#include "game/race/StoredKeys.h"
#include "game/runner/PersScript.h"
#include "game/track/TrackParentScript.h"
#include "tests/game/track/track_fixture.h"

namespace runner_test {

constexpr float kFrame = 1.0f / 60.0f;

// Every parameter and state name the runner's movement and set-up touch.
inline std::shared_ptr<eng::AnimatorController> RunnerController() {
  auto c = std::make_shared<eng::AnimatorController>();
  c->name = "runner";
  for (const char* t : {"Run", "Idle", "JumpT", "SlideT", "LandT", "Jump Over", "HitFromBehind",
                        "idle1", "idle2", "idle3", "idle4", "idle5"})
    c->add_parameter(t, eng::ParameterType::Trigger);
  for (const char* b : {"RunB", "SuperIdle", "idle", "CrowlB", "Stop Idle Change"})
    c->add_parameter(b, eng::ParameterType::Bool);
  for (const char* f : {"BendRatio", "RunSpeed"}) c->add_parameter(f, eng::ParameterType::Float);
  for (const char* s : {"Idle", "Waving", "Arm Stretching", "Aware", "Running_Jump_2"})
    c->add_state(s, nullptr);
  return c;
}

struct RunnerWorld : ::testing::Test {
  std::unique_ptr<eng::Store> store = eng::Store::open_in_memory();
  eng::ManualClock clock;
  eng::World w;
  GameManager* race = nullptr;
  CameraSetterManager* zones = nullptr;
  eng::Object* trackObject = nullptr;
  TrackParentScript* track = nullptr;
  std::vector<track_test::Segment> segments;

  void SetUp() override {
    SetPrefs(store.get());
    eng::set_clock(&clock);
    StoredKeys::WriteFirstLaunchDefaults(*store);
    // The race controller holds the level and the started flag; kept inactive
    // so that only the runner's own code runs.
    eng::Object* controller = w.create_object("GameManager");
    controller->set_active(false);
    race = controller->add<GameManager>();
    GameManager::gameManager = race;
    zones = w.create_object("CameraSetterManager")->add<CameraSetterManager>();
    trackObject = w.create_object("Track");
    trackObject->set_active(false);
    track = trackObject->add<TrackParentScript>();
  }
  void TearDown() override {
    eng::set_clock(nullptr);
    SetPrefs(nullptr);
  }

  void frames(int n, float dt = kFrame) {
    for (int i = 0; i < n; ++i) {
      w.frame(dt);
      clock.advance(dt);
    }
  }

  // Straight segments of these lengths, chained into one line along +Z. The
  // build takes four frames; the track is ready afterwards.
  void BuildTrack(const std::vector<float>& lengths) {
    for (size_t i = 0; i < lengths.size(); ++i) {
      const std::string name = "Segment" + std::to_string(i);
      segments.push_back(i + 1 < lengths.size()
                             ? track_test::AddSegment(w, trackObject, name, lengths[i])
                             : track_test::AddEndSegment(w, trackObject, name, lengths[i]));
    }
  }
  void FinishTrack() {
    trackObject->set_active(true);
    frames(4);
    ASSERT_TRUE(track->trackIsReady);
  }

  PersScript* AddRunner(const std::string& name, bool player, int slot = 1) {
    eng::Object* root = w.create_object(name);
    root->add<eng::SplineFollower>();
    eng::Object* body = w.create_object("Pers", root);
    body->set_active(false);
    body->add<eng::Animator>()->set_controller(RunnerController());
    auto* pers = body->add<PersScript>();
    pers->isPlayer = player;
    pers->isLeadingCamera = player;
    pers->PlayAsBot = !player;
    pers->siblingIndex = slot;
    pers->persScriptIndex = player ? 0 : (slot == 0 ? 1 : 2);
    body->set_active(true);
    return pers;
  }

  // What the roster and the race controller do at the start of a race.
  void Start(PersScript* pers, float finishDistance = 1000.0f) {
    pers->ForcedAwake();
    race->gameStarted = true;
    pers->StartGame(true, finishDistance);
  }

  eng::Object* RootOf(PersScript* pers) { return pers->object()->parent(); }
  eng::Animator* AnimatorOf(PersScript* pers) { return pers->object()->get<eng::Animator>(); }
};

}  // namespace runner_test
