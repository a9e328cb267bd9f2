// The game's own roster (three runners from the runner template, with their
// skinned bodies, cut targets and wound masks) in a world of its own, and
// blades made in code: a trigger box with a CutterTrigger and a Cutter. Tests
// touch a runner's body with a blade the way a contact would and run frames.
#pragma once

#include <gtest/gtest.h>

#include <any>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/clock.h"
#include "engine/core/random.h"
#include "engine/core/world.h"
#include "engine/data/instantiate.h"
#include "engine/physics/collider.h"
#include "engine/store/store.h"
#include "game/cutting/CutWorker.h"
#include "game/cutting/Cutter.h"
#include "game/cutting/CutterTarget.h"
#include "game/cutting/CutterTrigger.h"
#include "game/race/GameSetup.h"
#include "game/race/PlayersParentScript.h"
#include "game/race/Prefs.h"
#include "game/runner/PersScript.h"
#include "tests/game/game_world.h"

namespace cutting_test {

constexpr float kFrame = 1.0f / 60.0f;

struct Blade {
  eng::Object* object = nullptr;
  CutterTrigger* trigger = nullptr;
  Cutter* cutter = nullptr;
};

// What a cut job's callback saw.
struct CallbackLog {
  int calls = 0;
  int successes = 0;
  size_t objects = 0;
};

struct CuttingWorld : game_test::GameWorld {
  PlayersParentScript* roster = nullptr;

  void SetUp() override {
    GameWorld::SetUp();
    CutWorker::UseThreads = false;
    ASSERT_NO_FATAL_FAILURE(LoadContent());
    eng::Object* tpl = content->templates().get("race/roster");
    ASSERT_NE(tpl, nullptr);
    roster = eng::instantiate(tpl)->get<PlayersParentScript>();
    eng::shared_random().seed(1);
    roster->ForceStart();
    Frames(2);
  }
  void TearDown() override {
    CutWorker::UseThreads = false;
    PersScript::playerPersScript = nullptr;
    GameWorld::TearDown();
  }

  // The runner in roster slot k (0 left, 1 the player, 2 right), whatever
  // object carries it now.
  PersScript* RunnerInSlot(int k) {
    eng::Object* slot = roster->object()->child(static_cast<size_t>(k));
    return slot ? slot->get_in_children<PersScript>() : nullptr;
  }
  static eng::Collider* BodyOf(PersScript* p) { return p->object()->get<eng::Collider>(); }

  // A level blade at `height` above the runner's feet, its trigger's up axis
  // `up` (the cut normal is its opposite).
  Blade MakeBlade(PersScript* at, float height, const eng::vec3& up = eng::world_up,
                  const std::string& name = "Blade") {
    Blade b;
    b.object = w.create_object(name);
    b.object->set_position(at->object()->position() + eng::vec3(0.0f, height, 0.0f));
    b.object->set_up(up);
    // The box is what the trigger hands to the runner's hit operations; it
    // stays off, so contacts come only from Touch.
    auto* box = b.object->add<eng::BoxCollider>();
    box->is_trigger = true;
    box->set_enabled(false);
    b.trigger = b.object->add<CutterTrigger>();
    b.cutter = b.object->add<Cutter>();
    b.cutter->makeCrowl = true;
    b.cutter->partIndexToSafe = 1;
    b.cutter->partIndexToCut = 0;
    return b;
  }
  // The blade's trigger meets the runner's body.
  static void Touch(const Blade& b, PersScript* runner) {
    b.trigger->ChecksForCutCucumber(BodyOf(runner), nullptr);
  }

  // A cut asked of the blade's Cutter directly, with a callback that logs.
  static void Request(const Blade& b, PersScript* runner, const eng::vec3& point,
                      const eng::vec3& normal, CallbackLog& log) {
    b.cutter->Cut(
        runner->cutterTarget, b.trigger, point, normal, runner,
        [&log](bool ok, const std::vector<eng::Object*>& objects, const CutterPlane&,
               const std::any&) {
          ++log.calls;
          log.successes += ok ? 1 : 0;
          log.objects = objects.size();
        },
        std::any(std::string("test")));
  }

  std::vector<eng::Object*> Named(const std::string& prefix) {
    std::vector<eng::Object*> out;
    for (eng::Object* r : w.roots())
      if (r->name().rfind(prefix, 0) == 0 && !r->destroy_pending()) out.push_back(r);
    return out;
  }
};

}  // namespace cutting_test
