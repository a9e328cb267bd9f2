// The obstacles that flatten and throw instead of cutting, as the generator makes them: every
// speed of the hammer and the pusher loads with the game's types and gives the bots windows for
// every lane; the hammer's clip keys its striking flag while the head is down and not while it is
// up, and the bake sees the head and the beam where the clip player puts them; and a runner's body
// touching them calls the runner's operation (flattened or thrown) only when it should.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/clip_player.h"
#include "engine/anim/library.h"
#include "engine/core/trace.h"
#include "engine/data/instantiate.h"
#include "engine/data/templates.h"
#include "engine/data/type_registry.h"
#include "engine/mesh/material.h"
#include "engine/mesh/mesh_file.h"
#include "engine/mesh/mesh_renderer.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "game/cutting/CutterTrigger.h"
#include "game/obstacles/HummerScript.h"
#include "game/obstacles/ObstacleScript.h"
#include "game/obstacles/ObstacleStateHandler.h"
#include "game/obstacles/PusherScript.h"
#include "game/race/GameSetup.h"
#include "tests/game/obstacle_content/obstacle_content_support.h"
#include "tests/game/runner/runner_fixture.h"
#include "tools/generators/obstacle_bake.h"

namespace {

namespace fs = std::filesystem;
using eng::Object;
using eng::vec3;

const char* const kSpeeds[] = {"_slow", "", "_quick", "_fast"};

// Counts the trace events of one kind while it lives.
struct TraceCount {
  explicit TraceCount(std::string kind) : kind_(std::move(kind)) {
    eng::tracer().set_listener(
        [](std::string_view event, void* self) {
          auto* me = static_cast<TraceCount*>(self);
          if (event == me->kind_) me->count_ += 1;
        },
        this);
  }
  ~TraceCount() { eng::tracer().set_listener(nullptr, nullptr); }
  uint64_t count() const { return count_; }

 private:
  std::string kind_;
  uint64_t count_ = 0;
};

// The generator's output in a folder of its own, read through a template library in a race world
// with runners made the way the runner template lays them out.
class FlattenAndThrow : public runner_test::RunnerWorld {
 protected:
  static fs::path root;
  static bool generated;

  static void SetUpTestSuite() {
    root = fs::temp_directory_path() / ("holdrun_hammer_pusher_" + std::to_string(getpid()));
    fs::remove_all(root);
    generated = obstacle_content::RunGenerator(root / "generated");
    obstacle_content::PointLibrariesAt(root);
  }
  static void TearDownTestSuite() {
    obstacle_content::ResetLibraries();
    fs::remove_all(root);
  }

  void SetUp() override {
    runner_test::RunnerWorld::SetUp();
    ASSERT_TRUE(generated) << "obstacle_gen failed";
    RegisterGameTypes(types);
    library = std::make_unique<eng::TemplateLibrary>(w, types, (root / "generated").string());
  }

  Object* load(const std::string& name) {
    Object* t = library->get(name);
    for (const eng::DataError& e : library->errors()) ADD_FAILURE() << to_string(e);
    return t;
  }

  // An obstacle at `at` with its clip held at loop time t.
  Object* Place(const std::string& name, float t, const vec3& at = vec3(0.0f)) {
    Object* tpl = load(name);
    if (!tpl) return nullptr;
    Object* o = eng::instantiate(tpl);
    o->set_position(at);
    auto* player = o->get_in_children<eng::ClipPlayer>(true);
    eng::ClipState* state = player ? player->main_state() : nullptr;
    if (!state) return o;
    state->speed = 0.0f;
    state->set_time(t);
    return o;
  }

  // A runner standing at `at`, its body a capsule as the runner template has it.
  PersScript* Body(const vec3& at, bool tagged = true) {
    PersScript* pers = AddRunner("Runner " + std::to_string(bodies++), false);
    Object* top = RootOf(pers);
    top->add<eng::Rigidbody>()->is_kinematic = true;
    top->get<eng::Rigidbody>()->use_gravity = false;
    top->set_position(at);
    Object* body = pers->object();
    if (tagged) body->set_tag("Cucumber");
    auto* capsule = body->add<eng::CapsuleCollider>();
    capsule->radius = 0.35f;
    capsule->height = 1.8f;
    capsule->center = {0.0f, 0.9f, 0.0f};
    return pers;
  }

  eng::TypeRegistry types;
  std::unique_ptr<eng::TemplateLibrary> library;
  int bodies = 0;
};
fs::path FlattenAndThrow::root;
bool FlattenAndThrow::generated = false;

TEST_F(FlattenAndThrow, EveryTemplateCarriesWhatTheGameReads) {
  for (const std::string kind : {"hammer", "pusher"})
    for (const char* speed : kSpeeds) {
      const std::string name = "obstacles/" + kind + speed;
      SCOPED_TRACE(name);
      Object* tpl = load(name);
      ASSERT_NE(tpl, nullptr);
      auto* h = tpl->get<ObstacleStateHandler>();
      ASSERT_NE(h, nullptr);
      EXPECT_FALSE(h->NotConfigured);
      EXPECT_TRUE(h->Cutters.empty()) << "nothing here cuts";
      EXPECT_TRUE(tpl->get_all_in_children<CutterTrigger>(true).empty());
      ObstacleScript* script = h->Obstacle.get();
      ASSERT_NE(script, nullptr);
      EXPECT_TRUE(script->loopSound.empty()) << "no loop sound of its own yet";
      auto* player = script->object()->get<eng::ClipPlayer>();
      ASSERT_NE(player, nullptr);
      EXPECT_FALSE(player->play_automatically);
      EXPECT_EQ(player->clip, "obstacles/" + kind + "_loop");
      const auto clip = eng::AnimationLibrary::shared().clip(player->clip);
      ASSERT_NE(clip, nullptr);
      ASSERT_TRUE(clip->loops());
      const float L = clip->length();

      ASSERT_TRUE(h->ObstacleStartOffsetZ && h->ObstacleEndOffsetZ);
      EXPECT_LT(h->ObstacleStartOffsetZ->local_position().z,
                h->ObstacleEndOffsetZ->local_position().z);
      std::vector<EBotType> types_seen;
      for (const ObstacleSettings& s : h->Settings) {
        types_seen.push_back(s.Type);
        ASSERT_FALSE(s.SafeTimings.empty());
        float covered = 0.0f;
        for (const ObstacleTiming& wdw : s.SafeTimings) {
          EXPECT_GE(wdw.SafeTimeStart, 0.0f);
          EXPECT_LT(wdw.SafeTimeStart, wdw.SafeTimeEnd);
          EXPECT_LE(wdw.SafeTimeEnd, L);
          covered += wdw.SafeTimeEnd - wdw.SafeTimeStart;
        }
        EXPECT_LT(covered, 0.8f * L) << "the obstacle blocks the lane for a good part of its loop";
      }
      EXPECT_EQ(types_seen,
                (std::vector<EBotType>{EBotType::Left, EBotType::Right, EBotType::Universal}));

      // The part that hurts: a trigger box on layer 8 that moves with the clip, its component
      // handing the runner that very box.
      if (kind == "hammer") {
        auto* hammer = tpl->get_in_children<HummerScript>(true);
        ASSERT_NE(hammer, nullptr);
        EXPECT_TRUE(hammer->object()->is_child_of(script->object()));
        auto* box = hammer->object()->get<eng::BoxCollider>();
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(box->is_trigger);
        EXPECT_EQ(hammer->object()->layer(), 8);
        EXPECT_EQ(hammer->HitCollider(), box);
      } else {
        auto* pusher = tpl->get_in_children<PusherScript>(true);
        ASSERT_NE(pusher, nullptr);
        EXPECT_TRUE(pusher->object()->is_child_of(script->object()));
        auto* box = pusher->object()->get<eng::BoxCollider>();
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(box->is_trigger);
        EXPECT_EQ(pusher->object()->layer(), 8);
        EXPECT_EQ(pusher->collider.get(), box);
        EXPECT_GT(pusher->pushImpulse.x, 0.0f) << "thrown away from the housing on the left";
        EXPECT_GT(pusher->pushImpulse.y, 0.0f);
      }

      // Everything drawn exists, with a material for every sub-mesh.
      std::vector<Object*> todo{tpl};
      while (!todo.empty()) {
        Object* o = todo.back();
        todo.pop_back();
        for (Object* c : o->children()) todo.push_back(c);
        auto* f = o->get<eng::MeshFilter>();
        if (!f) continue;
        const std::shared_ptr<eng::Mesh> m = eng::meshes().get(f->mesh_name);
        ASSERT_NE(m, nullptr) << f->mesh_name;
        auto* r = o->get<eng::MeshRenderer>();
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->material_names.size(), m->submeshes.size()) << f->mesh_name;
        for (const std::string& mat : r->material_names)
          EXPECT_NE(eng::materials().get(mat), nullptr) << mat;
      }
    }
}

TEST_F(FlattenAndThrow, TheHammerStrikesOnlyWhileItsHeadIsDownAndTheBakeSeesItThere) {
  struct Case {
    std::string kind, title, part;
  };
  for (const Case& k :
       {Case{"hammer", "Hammer", "Hammer/Pivot/Head"}, Case{"pusher", "Pusher", "Pusher/Beam"}}) {
    SCOPED_TRACE(k.kind);
    Object* tpl = load("obstacles/" + k.kind);
    ASSERT_NE(tpl, nullptr);
    std::vector<obstacle_bake::ClipPose::Node> nodes;
    std::vector<std::string> paths;
    for (Object* c : tpl->children())
      obstacle_content::CollectNodes(c, -1, nodes, paths, c->name());
    const auto index = [&](const std::string& p) {
      return static_cast<int>(std::find(paths.begin(), paths.end(), p) - paths.begin());
    };
    const auto clip = eng::AnimationLibrary::shared().clip("obstacles/" + k.kind + "_loop");
    ASSERT_NE(clip, nullptr);
    const obstacle_bake::ClipPose pose(nodes, index(k.title), *clip);
    ASSERT_TRUE(pose.ok()) << pose.error();
    const int part = index(k.part);
    ASSERT_LT(part, static_cast<int>(paths.size()));

    Object* copy = eng::instantiate(tpl);
    auto* player = copy->find_child(k.title)->get<eng::ClipPlayer>();
    ASSERT_TRUE(player && player->is_playing());
    Object* moving = copy->find_child(k.title)->find_deep(k.part.substr(k.part.rfind('/') + 1));
    ASSERT_NE(moving, nullptr);
    auto* hammer = moving->get<HummerScript>();
    bool struck = false, raised_safe = false;
    float previous_z = 1e9f;
    for (float t = 0.0f; t < clip->length(); t += 0.02f) {
      player->main_state()->set_time(t);
      player->sample();
      const eng::mat4 engine = copy->world_to_local() * moving->local_to_world();
      const eng::mat4 baked = pose.to_zone(part, t);
      for (const vec3& corner : {vec3(1, 1, 1), vec3(-1, 1, -1), vec3(0, 0, 0)})
        EXPECT_LT(
            eng::distance(eng::multiply_point(engine, corner), eng::multiply_point(baked, corner)),
            1e-3f)
            << "at " << t;
      if (!hammer) continue;
      EXPECT_EQ(hammer->isWorking, pose.flag(part, "HummerScript.isWorking", t, false))
          << "at " << t;
      // The head's drum has a radius of 0.65: on the road its centre is that high. Once it starts
      // to rise it is harmless, however low it still is.
      const float y = moving->position().y;
      const bool rising = moving->position().z > previous_z + 1e-6f;
      previous_z = moving->position().z;
      if (y < 0.7f && !rising) {
        EXPECT_TRUE(hammer->isWorking) << "the head lies on the road at " << t;
        struck = true;
      }
      if (y > 4.0f) {
        EXPECT_FALSE(hammer->isWorking) << "the head is up at " << t;
        raised_safe = true;
      }
    }
    if (hammer) {
      EXPECT_TRUE(struck);
      EXPECT_TRUE(raised_safe);
    }
  }
}

TEST_F(FlattenAndThrow, ARunnersBodyTouchingThemCallsTheRunnersOperation) {
  struct Case {
    const char* what;
    std::string obstacle;
    float loop_time;
    float x;
    bool tagged;
    bool fires;
  };
  const Case cases[] = {
      {"under the falling head", "obstacles/hammer", 1.5f, 0.0f, true, true},
      {"under the head on the far lane", "obstacles/hammer", 1.5f, 1.5f, true, true},
      {"under the raised hammer", "obstacles/hammer", 0.3f, 0.0f, true, false},
      {"an untagged body under the head", "obstacles/hammer", 1.5f, 0.0f, false, false},
      {"in front of the punching beam", "obstacles/pusher", 1.2f, 1.5f, true, true},
      {"beside the beam at home", "obstacles/pusher", 0.3f, -1.5f, true, false},
      {"an untagged body in front of the beam", "obstacles/pusher", 1.2f, 0.0f, false, false},
  };
  // Each case has a stretch of its own, so nothing of one touches another.
  float z = 0.0f;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    z += 30.0f;
    const bool hammer = c.obstacle == "obstacles/hammer";
    TraceCount calls(hammer ? "hammer" : "push");
    ASSERT_NE(Place(c.obstacle, c.loop_time, {0.0f, 0.0f, z}), nullptr);
    frames(1);  // posed by its clip before the runner arrives
    PersScript* runner = Body({c.x, 0.0f, z}, c.tagged);
    frames(3);
    EXPECT_EQ(calls.count(), c.fires ? 1u : 0u) << "one contact, one call";
    EXPECT_EQ(hammer ? runner->hummeredB : runner->pushedB, c.fires);
  }
}

TEST_F(FlattenAndThrow, ThePushGoesWhereThePusherAims) {
  Object* obstacle = Place("obstacles/pusher", 0.3f);
  ASSERT_NE(obstacle, nullptr);
  auto* pusher = obstacle->get_in_children<PusherScript>(true);
  ASSERT_NE(pusher, nullptr);
  pusher->pushImpulse = {3.0f, 3.5f, 2.0f};
  pusher->pushMultiplier = 2.0f;
  EXPECT_EQ(pusher->Impulse(), vec3(6.0f, 7.0f, 4.0f)) << "in the runner's frame, scaled";
  // A directional part is taken in the pusher's own frame: turned a quarter to the left, its
  // forward is the world's -x.
  pusher->object()->set_rotation(eng::from_euler({0.0f, -90.0f, 0.0f}));
  pusher->directionalPushImpulse = {0.0f, 0.0f, 1.0f};
  const vec3 impulse = pusher->Impulse();
  EXPECT_NEAR(impulse.x, 6.0f - 2.0f, 1e-4f);
  EXPECT_NEAR(impulse.y, 7.0f, 1e-4f);
  EXPECT_NEAR(impulse.z, 4.0f, 1e-4f);
}

}  // namespace
