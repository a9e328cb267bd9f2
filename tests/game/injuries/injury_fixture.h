// A race world for the injury tests: the runner fixture's track and race
// controller, runners with a small skeleton of the runner's bone names, the
// blade detector and near-miss box as the runner template lays them out, the
// effect objects the injuries use, and the run trace read back by kind.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/anim/controller.h"
#include "engine/core/trace.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "game/runner/NearMissScript.h"
#include "game/runner/ObstacleDetector.h"
#include "tests/game/runner/runner_fixture.h"

namespace injury_test {

using runner_test::kFrame;

// The runner's movement parameters and the ones the injuries set.
inline std::shared_ptr<eng::AnimatorController> InjuryController() {
  auto c = runner_test::RunnerController();
  for (const char* t : {"FrontalHit", "KipUpT", "Lose"})
    c->add_parameter(t, eng::ParameterType::Trigger);
  for (const char* b : {"InjuredB", "DizzyB", "HalfB", "Roll"})
    c->add_parameter(b, eng::ParameterType::Bool);
  c->add_parameter("MonkeyBarSpeed", eng::ParameterType::Float);
  for (const char* s : {"Kip Up", "Idle_Laying"}) c->add_state(s, nullptr);
  return c;
}

struct InjuryWorld : runner_test::RunnerWorld {
  std::string tracePath;
  eng::Object* bladeSplash = nullptr;

  void SetUp() override {
    RunnerWorld::SetUp();
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    tracePath = (std::filesystem::temp_directory_path() /
                 ("holdrun_injury_trace_" + std::to_string(getpid()) + "_" +
                  info->test_suite_name() + "_" + info->name() + ".jsonl"))
                    .string();
    std::string error;
    ASSERT_TRUE(eng::tracer().open(tracePath, &error)) << error;
    bladeSplash = w.create_object("Blade Splash");
  }
  void TearDown() override {
    eng::tracer().close();
    std::filesystem::remove(tracePath);
    RunnerWorld::TearDown();
  }

  // The trace lines of one kind so far (the trace stays open).
  std::vector<nlohmann::json> Events(const std::string& kind) {
    std::vector<nlohmann::json> out;
    std::ifstream in(tracePath);
    for (std::string line; std::getline(in, line);) {
      nlohmann::json j = nlohmann::json::parse(line);
      if (j["event"] == kind) out.push_back(j);
    }
    return out;
  }
  std::vector<std::string> InjuryKinds(int runner) {
    std::vector<std::string> kinds;
    for (const nlohmann::json& e : Events("injury"))
      if (e["runner"] == runner) kinds.push_back(e["kind"]);
    return kinds;
  }

  // The runner's skeleton under its object, named as the model names it.
  static void AddSkeleton(eng::World& w, eng::Object* pers) {
    eng::Object* rootBone = w.create_object("metarig.067", pers);
    eng::Object* parent = rootBone;
    const char* names[] = {"spine", "spine.001", "spine.002", "spine.004", "spine.006"};
    const float heights[] = {0.8f, 0.11f, 0.12f, 0.13f, 0.15f};
    eng::Object* bones[5] = {};
    for (int i = 0; i < 5; ++i) {
      bones[i] = w.create_object(names[i], parent);
      bones[i]->set_local_position({0.0f, heights[i], 0.0f});
      parent = bones[i];
    }
    w.create_object("Indication_Pivot", bones[4])->set_local_position({0.0f, 0.34f, 0.0f});
    for (int i = 0; i < 5; ++i) w.create_object("Accessories_To_Hide", bones[i]);
    w.create_object("HitPSPlace", bones[2])->set_local_position({0.0f, 0.05f, 0.04f});
    w.create_object("Projector_Face In Use", bones[3]);
    for (const char* side : {"L", "R"}) {
      const float x = side[0] == 'L' ? -1.0f : 1.0f;
      eng::Object* thigh = w.create_object(std::string("thigh.") + side, bones[0]);
      thigh->set_local_position({0.08f * x, -0.06f, 0.0f});
      eng::Object* shin = w.create_object(std::string("shin.") + side, thigh);
      shin->set_local_position({0.0f, -0.33f, 0.0f});
      eng::Object* foot = w.create_object(std::string("foot.") + side, shin);
      foot->set_local_position({0.0f, -0.33f, 0.0f});
      w.create_object(std::string("bare_foot.") + side, foot)->set_local_scale(eng::vec3(0.0f));
      eng::Object* shoe = w.create_object(std::string("Shoe.") + side, foot);
      w.create_object("model", shoe);
      eng::Object* arm = w.create_object(std::string("upper_arm.") + side, bones[3]);
      arm->set_local_position({0.2f * x, 0.07f, 0.0f});
      eng::Object* forearm = w.create_object(std::string("forearm.") + side, arm);
      forearm->set_local_position({0.0f, -0.22f, 0.0f});
      w.create_object(std::string("hand.") + side, forearm)
          ->set_local_position({0.0f, -0.2f, 0.0f});
    }
  }

  // A runner as the template lays it out, with a skeleton, the detector and
  // the near-miss box, not yet started.
  PersScript* AddBodyRunner(const std::string& name, bool player, int slot = 1) {
    eng::Object* root = w.create_object(name);
    root->add<eng::SplineFollower>();
    auto* rootBody = root->add<eng::Rigidbody>();
    rootBody->is_kinematic = true;
    rootBody->use_gravity = false;
    eng::Object* body = w.create_object("Pers", root);
    body->set_active(false);
    body->add<eng::Animator>()->set_controller(InjuryController());
    AddSkeleton(w, body);
    auto* pers = body->add<PersScript>();
    pers->isPlayer = player;
    pers->isLeadingCamera = player;
    pers->PlayAsBot = !player;
    pers->siblingIndex = slot;
    pers->persScriptIndex = player ? 0 : (slot == 0 ? 1 : 2);
    pers->bladeSplashPS = bladeSplash;

    eng::Object* detectorObject = w.create_object("Obstacle Detector", root);
    detectorObject->set_active(false);
    detectorObject->add<eng::BoxCollider>()->is_trigger = true;
    pers->Detector = detectorObject->add<ObstacleDetector>();

    eng::Object* boxObject = w.create_object("Near Miss Box", root);
    boxObject->set_active(false);
    boxObject->add<eng::BoxCollider>()->is_trigger = true;
    auto* box = boxObject->add<NearMissScript>();
    box->persScript = pers;
    pers->nearMiss_Box = box;

    body->set_active(true);
    return pers;
  }

  // The segments as the level's track files make them: layer-9 ground with
  // a collider on the road's mesh.
  void MakeGround() {
    for (const track_test::Segment& segment : segments) {
      segment.object->set_layer(9);
      segment.object->get_or_add<eng::MeshCollider>();
    }
  }

  // A straight 200-unit track and one started runner on it.
  PersScript* StartedRunner(bool player = true, int slot = 1) {
    BuildTrack({200.0f});
    FinishTrack();
    MakeGround();
    PersScript* pers = AddBodyRunner(player ? "Player" : "Bot", player, slot);
    Start(pers);
    // Without upgrades the player would heal at once; tests that heal the
    // player set its revive time themselves.
    if (player) pers->thisRegenerationTime = 30.0f;
    frames(1);
    return pers;
  }

  // A blade volume (a "Revive Block" on the blade layer) around `where`.
  eng::Object* AddBladeVolume(const eng::vec3& where, const eng::vec3& size) {
    eng::Object* blade = w.create_object("Blade");
    blade->set_layer(8);
    blade->set_tag("Revive Block");
    blade->set_position(where);
    auto* box = blade->add<eng::BoxCollider>();
    box->is_trigger = true;
    box->size = size;
    return blade;
  }

  // Frames until `done` or `limit` seconds; the seconds it took.
  template <class Done>
  float SecondsUntil(Done done, float limit) {
    float t = 0.0f;
    while (!done() && t < limit) {
      frames(1);
      t += kFrame;
    }
    return t;
  }
};

}  // namespace injury_test
