// The generated obstacles as the game gets them: the generator writes the same bytes every run;
// every template loads with the game's types and carries what the bots, the runners and the
// cutting read (a configured handler with windows for every lane inside the loop, trigger blades on
// layer 8, near-miss boxes, the safe-zone quad, meshes and materials that exist); the bake sees the
// blades exactly where the engine's clip player puts them; the press closes and cuts only while it
// is down; and the runner the bake simulates is the runner the game tunes.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/anim/clip_player.h"
#include "engine/anim/library.h"
#include "engine/core/world.h"
#include "engine/data/instantiate.h"
#include "engine/data/templates.h"
#include "engine/data/type_registry.h"
#include "engine/mesh/material.h"
#include "engine/mesh/mesh_file.h"
#include "engine/mesh/mesh_renderer.h"
#include "engine/physics/collider.h"
#include "engine/store/store.h"
#include "game/cutting/CutterTrigger.h"
#include "game/obstacles/AnimationListener.h"
#include "game/obstacles/ObstacleScript.h"
#include "game/obstacles/ObstacleStateHandler.h"
#include "game/race/GameSetup.h"
#include "game/race/StoredKeys.h"
#include "tests/game/obstacle_content/obstacle_content_support.h"
#include "tools/generators/obstacle_bake.h"

namespace {

namespace fs = std::filesystem;
using eng::Object;
using eng::vec3;

// Runs the built generator once for the whole suite and holds its output against the two tables
// below, four kinds by four speeds, so 16 templates. The output folder and the success flag are
// statics shared by the fixture's tests, while each test gets a world, type registry and template
// library of its own. Suite setup must come first because it also points the process-wide
// libraries at their folders. Two of the tests go on to instantiate a template and drive its clip
// player, comparing the live object with the bake or with the press's flags. The runner test at
// the end uses no generated files.
struct KindInfo {
  std::string file;
  std::string title;
  EObstacleCuttingType cut;
};
// The file stem builds both the template name and the clip name, while the title names the
// animated child and, with " Obstacle" added, the template's root. For the saw that gives
// obstacles/saw, the clip obstacles/saw_loop, the child "Saw" and the root "Saw Obstacle".
const KindInfo kKinds[] = {{"saw", "Saw", EObstacleCuttingType::Vertical},
                           {"low_blade", "Low Blade", EObstacleCuttingType::HorizontalBendSafe},
                           {"pendulum", "Pendulum", EObstacleCuttingType::Horizontal},
                           {"press", "Press", EObstacleCuttingType::Horizontal}};
// The suffix goes on the template name but not on the clip name, so the four variants of a kind
// share one loop and differ in the script's speed: obstacles/saw_quick still plays
// obstacles/saw_loop, with animationSpeed 1.15.
const std::pair<std::string, float> kSpeeds[] = {
    {"_slow", 0.85f}, {"", 1.0f}, {"_quick", 1.15f}, {"_fast", 1.3f}};

std::vector<uint8_t> read_bytes(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(f)),
                              std::istreambuf_iterator<char>());
}

// Paths are made relative to `dir` so that listings of two different output folders can be
// compared directly, and sorted because directory iteration promises no order.
std::vector<std::string> files_under(const fs::path& dir) {
  std::vector<std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(dir))
    if (e.is_regular_file()) out.push_back(fs::relative(e.path(), dir).generic_string());
  std::sort(out.begin(), out.end());
  return out;
}

using obstacle_content::kSourceContent;

// The generator's output in a directory of its own is what the tests load (templates through a
// library of their own, meshes through the process-wide mesh library); the clips and materials come
// from the source tree.
class ObstacleContent : public ::testing::Test {
 protected:
  static fs::path root;
  static bool generated;

  // The process id keeps test processes that run at the same time out of each other's folder, and
  // the first remove_all clears what an earlier process with the same id may have left. The mesh
  // root is the parent of generated/, not generated/ itself. A failed generator run is only
  // remembered here; SetUp turns it into a failure of each test.
  static void SetUpTestSuite() {
    root = fs::temp_directory_path() / ("holdrun_obstacle_content_" + std::to_string(getpid()));
    fs::remove_all(root);
    generated = obstacle_content::RunGenerator(root / "a" / "generated");
    obstacle_content::PointLibrariesAt(root / "a");
  }
  static void TearDownTestSuite() {
    obstacle_content::ResetLibraries();
    fs::remove_all(root);
  }

  void SetUp() override {
    ASSERT_TRUE(generated) << "obstacle_gen failed";
    RegisterGameTypes(types);
    library =
        std::make_unique<eng::TemplateLibrary>(world, types, (root / "a" / "generated").string());
  }

  // Errors held by the library become non-fatal failures and the result is returned as it came, so
  // a caller still has to assert that it is not null before using it.
  Object* load(const std::string& name) {
    Object* t = library->get(name);
    for (const eng::DataError& e : library->errors()) ADD_FAILURE() << to_string(e);
    return t;
  }

  eng::World world;
  eng::TypeRegistry types;
  // Declared last so that it is destroyed first, while the world and the type registry it was
  // constructed with still exist.
  std::unique_ptr<eng::TemplateLibrary> library;
};
fs::path ObstacleContent::root;
bool ObstacleContent::generated = false;

// A second run into a sibling folder is compared with the suite's own output, first by file names
// and then byte by byte. The name check matters on its own: the loop over `a` would not notice a
// file that only the second run wrote. The 16 expected template names are looked up too, since two
// equally empty folders would also match.
TEST_F(ObstacleContent, TheGeneratorWritesTheSameBytesEveryTime) {
  ASSERT_TRUE(obstacle_content::RunGenerator(root / "b" / "generated"));
  const std::vector<std::string> a = files_under(root / "a" / "generated");
  EXPECT_EQ(a, files_under(root / "b" / "generated"));
  for (const KindInfo& k : kKinds)
    for (const auto& [suffix, speed] : kSpeeds) {
      const std::string f = "templates/obstacles/" + k.file + suffix + ".json";
      EXPECT_NE(std::find(a.begin(), a.end(), f), a.end()) << f;
    }
  for (const std::string& f : a)
    EXPECT_TRUE(read_bytes(root / "a" / "generated" / f) ==
                read_bytes(root / "b" / "generated" / f))
        << f;
}

bool is_trigger_box(const Object& o) {
  const auto* box = o.get<eng::BoxCollider>();
  return box && box->is_trigger;
}

// Loads the 16 templates in turn and inspects them without instantiating them. An ASSERT leaves
// the whole test, so a fatal failure in one template also skips those after it; the trace names
// the template it happened in.
TEST_F(ObstacleContent, EveryTemplateCarriesWhatTheGameReads) {
  for (const KindInfo& k : kKinds)
    for (const auto& [suffix, speed] : kSpeeds) {
      const std::string name = "obstacles/" + k.file + suffix;
      SCOPED_TRACE(name);
      Object* tpl = load(name);
      ASSERT_NE(tpl, nullptr);
      EXPECT_EQ(tpl->name(), k.title + " Obstacle");

      // The handler: configured, anchored on the zone it is placed in, following its obstacle.
      auto* h = tpl->get<ObstacleStateHandler>();
      ASSERT_NE(h, nullptr);
      EXPECT_FALSE(h->NotConfigured);
      EXPECT_FALSE(h->RunIfClosed);
      EXPECT_TRUE(h->Setters.empty()) << "the zone among the parents is the anchor";
      ObstacleScript* script = h->Obstacle.get();
      ASSERT_NE(script, nullptr);
      EXPECT_EQ(script->object()->name(), k.title);
      EXPECT_EQ(script->CuttingType, k.cut);
      EXPECT_FLOAT_EQ(script->animationSpeed, speed);
      auto* player = script->object()->get<eng::ClipPlayer>();
      ASSERT_NE(player, nullptr);
      EXPECT_FALSE(player->play_automatically) << "the obstacle script starts it at its phase";
      EXPECT_EQ(player->clip, "obstacles/" + k.file + "_loop");
      const auto clip = eng::AnimationLibrary::shared().clip(player->clip);
      ASSERT_NE(clip, nullptr);
      EXPECT_TRUE(clip->loops());
      // The loop length in clip seconds is also the upper limit for the safe windows checked
      // further down. They are compared with it directly, without dividing by the variant's
      // animationSpeed.
      const float L = clip->length();
      EXPECT_GE(L, 1.6f);
      EXPECT_LE(L, 3.0f);

      // Markers straight under the root, the far one beyond the near one.
      ASSERT_TRUE(h->ObstacleStartOffsetZ && h->ObstacleEndOffsetZ);
      EXPECT_EQ(h->ObstacleStartOffsetZ->parent(), tpl);
      EXPECT_EQ(h->ObstacleEndOffsetZ->parent(), tpl);
      // The start marker's z is kept because the safe-zone quad is checked against it below. Being
      // a direct child of the root, the marker has its local z in the template's own space.
      const float start = h->ObstacleStartOffsetZ->local_position().z;
      EXPECT_LT(start, h->ObstacleEndOffsetZ->local_position().z);

      // Blades: trigger boxes on layer 8 that move with the clip, cutting the kind's way.
      ASSERT_FALSE(h->Cutters.empty());
      for (const eng::Ref<CutterTrigger>& c : h->Cutters) {
        ASSERT_TRUE(c);
        EXPECT_EQ(c->CuttingType, k.cut);
        EXPECT_EQ(c->object()->layer(), 8);
        EXPECT_TRUE(is_trigger_box(*c->object())) << c->object()->path();
        EXPECT_TRUE(c->object()->is_child_of(script->object()));
      }
      EXPECT_EQ(tpl->get_all_in_children<CutterTrigger>(true).size(), h->Cutters.size())
          << "every blade is listed";
      if (k.cut == EObstacleCuttingType::HorizontalBendSafe)
        for (const eng::Ref<CutterTrigger>& c : h->Cutters) {
          EXPECT_TRUE(c->isSafeForHorizontal);
          EXPECT_FLOAT_EQ(c->minSafeBendRatio, 0.5f);
        }

      // One record per lane, each with windows inside the loop, in order and apart.
      std::multiset<EBotType> types_seen;
      for (const ObstacleSettings& s : h->Settings) {
        types_seen.insert(s.Type);
        EXPECT_LT(s.SafeZoneStartOffset, s.SafeZoneEndOffset);
        EXPECT_LT(s.SafeZoneEndOffset, 0.0f) << "bots wait before the blades";
        EXPECT_GT(s.ObstacleEndOffset, 0.0f);
        ASSERT_FALSE(s.SafeTimings.empty());
        // Starting below zero lets a first window begin at exactly 0 and still pass the strict
        // comparison. Later windows need a real gap: 0.2 to 0.4 followed by 0.4 to 0.8 fails,
        // because 0.4 is not greater than 0.4.
        float previous_end = -1.0f;
        for (const ObstacleTiming& w : s.SafeTimings) {
          EXPECT_FALSE(w.RiskyTiming);
          EXPECT_GE(w.SafeTimeStart, 0.0f);
          EXPECT_LT(w.SafeTimeStart, w.SafeTimeEnd);
          EXPECT_LE(w.SafeTimeEnd, L);
          EXPECT_GT(w.SafeTimeStart, previous_end);
          previous_end = w.SafeTimeEnd;
        }
      }
      EXPECT_EQ(types_seen,
                (std::multiset<EBotType>{EBotType::Left, EBotType::Right, EBotType::Universal}));

      // Near-miss boxes beside the blades, moving with them.
      int near_misses = 0;
      std::vector<Object*> all;
      // An explicit stack walks the whole template, root included. The flat list serves twice, for
      // the near-miss boxes here and for the mesh check at the end.
      std::vector<Object*> todo{tpl};
      while (!todo.empty()) {
        Object* o = todo.back();
        todo.pop_back();
        all.push_back(o);
        for (Object* c : o->children()) todo.push_back(c);
      }
      for (Object* o : all)
        if (o->compare_tag("Near Miss Trigger")) {
          ++near_misses;
          EXPECT_TRUE(is_trigger_box(*o)) << o->path();
          EXPECT_TRUE(o->is_child_of(script->object())) << o->path();
        }
      EXPECT_GE(near_misses, 1);

      // The quad under the safe zone, where every record's zone lies.
      Object* zone = tpl->find_child("Safe Zone");
      ASSERT_NE(zone, nullptr);
      auto* zr = zone->get<eng::MeshRenderer>();
      ASSERT_NE(zr, nullptr);
      EXPECT_EQ(zr->material_names, std::vector<std::string>{"safe_zone"});
      // The edges come from the quad's centre and half its z scale, which takes the mesh to be one
      // unit long about its origin. With the start marker at -0.5 and offsets of -4 and -3, the
      // edges must be -4.5 and -3.5, so a centre at -4 and a scale of 1. As each record is held to
      // the same two edges, the records of one template must agree on their safe zone.
      const float near = zone->local_position().z - 0.5f * zone->local_scale().z;
      const float far = zone->local_position().z + 0.5f * zone->local_scale().z;
      for (const ObstacleSettings& s : h->Settings) {
        EXPECT_NEAR(near, start + s.SafeZoneStartOffset, 1e-4f);
        EXPECT_NEAR(far, start + s.SafeZoneEndOffset, 1e-4f);
      }

      if (k.file == "press") {
        auto* listener = script->object()->get<AnimationListener>();
        ASSERT_NE(listener, nullptr)
            << "the clip's closed events need a listener on the player's object";
        EXPECT_EQ(listener->obstacleScript.get(), script);
      }

      // Everything drawn exists, with a material for every sub-mesh.
      for (Object* o : all) {
        auto* f = o->get<eng::MeshFilter>();
        if (!f) continue;
        const std::shared_ptr<eng::Mesh> m = eng::meshes().get(f->mesh_name);
        ASSERT_NE(m, nullptr) << o->path() << ": " << f->mesh_name;
        EXPECT_GT(m->triangle_count(), 0u) << f->mesh_name;
        auto* r = o->get<eng::MeshRenderer>();
        ASSERT_NE(r, nullptr) << o->path();
        EXPECT_EQ(r->material_names.size(), m->submeshes.size()) << f->mesh_name;
        for (const std::string& mat : r->material_names)
          EXPECT_NE(eng::materials().get(mat), nullptr) << mat;
      }
    }
}

// Poses the same clip twice, once through the bake's own node list and once through a live copy's
// clip player, and compares the blades at sampled times. If the two drifted apart, safe windows
// worked out from the bake would not fit the blades the runners meet.
TEST_F(ObstacleContent, TheBakeSeesTheBladesWhereTheClipPlayerPutsThem) {
  for (const KindInfo& k : kKinds) {
    SCOPED_TRACE(k.file);
    Object* tpl = load("obstacles/" + k.file);
    ASSERT_NE(tpl, nullptr);
    std::vector<obstacle_bake::ClipPose::Node> nodes;
    std::vector<std::string> paths;
    // The template's root is left out and its children get parent -1, so baked positions are
    // relative to the root. The engine side is brought into the same space further down with the
    // copy's world_to_local.
    for (Object* c : tpl->children())
      obstacle_content::CollectNodes(c, -1, nodes, paths, c->name());
    // The animated part sits directly under the root, so its path is just its title. When it is
    // not found, the index equals paths.size(), which the next assertion catches before the index
    // reaches the bake.
    const int animated =
        static_cast<int>(std::find(paths.begin(), paths.end(), k.title) - paths.begin());
    ASSERT_LT(animated, static_cast<int>(paths.size()));
    const auto clip = eng::AnimationLibrary::shared().clip("obstacles/" + k.file + "_loop");
    ASSERT_NE(clip, nullptr);
    const obstacle_bake::ClipPose pose(nodes, animated, *clip);
    ASSERT_TRUE(pose.ok()) << pose.error();

    Object* copy = eng::instantiate(tpl);
    auto* player = copy->find_child(k.title)->get<eng::ClipPlayer>();
    ASSERT_NE(player, nullptr);
    ASSERT_TRUE(player->is_playing()) << "the obstacle script starts its clip when it is enabled";
    eng::ClipState* state = player->main_state();
    ASSERT_NE(state, nullptr);
    const std::vector<CutterTrigger*> blades = copy->get_all_in_children<CutterTrigger>(true);
    ASSERT_FALSE(blades.empty());
    for (float t = 0.0f; t < clip->length(); t += 0.05f) {
      // Setting the time and sampling puts the pose at exactly t, without stepping frames that
      // could add rounding or drift. Both calls must come before the matrices and mayCut are read.
      state->set_time(t);
      player->sample();
      for (CutterTrigger* b : blades) {
        const std::string path = b->object()->path();
        // The live path begins with the root's name, which the collected paths lack, so everything
        // up to the first slash is cut: "Press Obstacle/Press/Block" becomes "Press/Block".
        const std::string rel = path.substr(path.find('/') + 1);
        const int i = static_cast<int>(std::find(paths.begin(), paths.end(), rel) - paths.begin());
        ASSERT_LT(i, static_cast<int>(paths.size())) << rel;
        const eng::mat4 engine = copy->world_to_local() * b->object()->local_to_world();
        const eng::mat4 baked = pose.to_zone(i, t);
        // Three corners that do not lie in one plane with the origin, plus the origin itself, fix
        // an affine transform completely. Agreement at these four points therefore covers
        // position, rotation and scale, not just the blade's centre.
        for (const vec3& corner :
             {vec3(1, 1, 1), vec3(-1, 1, -1), vec3(1, -1, -1), vec3(0, 0, 0)}) {
          const vec3 e = eng::multiply_point(engine, corner);
          const vec3 p = eng::multiply_point(baked, corner);
          EXPECT_LT(eng::distance(e, p), 1e-3f) << rel << " at " << t;
        }
        EXPECT_EQ(b->mayCut, pose.flag(i, "CutterTrigger.mayCut", t, true)) << rel << " at " << t;
      }
    }
  }
}

TEST_F(ObstacleContent, ThePressClosesAndCutsOnlyWhileItIsDown) {
  Object* tpl = load("obstacles/press");
  ASSERT_NE(tpl, nullptr);
  Object* copy = eng::instantiate(tpl);
  Object* press = copy->find_child("Press");
  auto* player = press->get<eng::ClipPlayer>();
  auto* script = press->get<ObstacleScript>();
  Object* block = press->find_child("Block");
  auto* blade = block->get<CutterTrigger>();
  ASSERT_TRUE(player && script && blade);

  struct Step {
    float y;
    bool closed, closing, opening, opened, may_cut;
  };
  std::vector<Step> steps;
  constexpr float dt = 1.0f / 120.0f;
  // One round is 312 steps of 1/120 s, or 2.6 s, and two rounds are played. The two extra steps
  // are there because the check below needs a neighbour on both sides: 626 recorded steps leave
  // 624 to examine.
  for (int i = 0; i < 2 * 312 + 2; ++i) {
    player->evaluate(dt);
    steps.push_back({block->local_position().y, script->closed, script->isClosing,
                     script->isOpening, script->opened, blade->mayCut});
  }
  int closings = 0, openings = 0;
  for (size_t i = 1; i + 1 < steps.size(); ++i) {
    const Step& prev = steps[i - 1];
    const Step& s = steps[i];
    const Step& next = steps[i + 1];
    SCOPED_TRACE(testing::Message() << "step " << i << " y " << s.y);
    // The small margin keeps rounding noise from counting as movement, so a resting block is
    // neither falling nor rising.
    const bool falling = s.y < prev.y - 1e-5f;
    const bool rising = s.y > prev.y + 1e-5f;
    const auto at = [](const Step& x, float y) { return std::abs(x.y - y) < 1e-4f; };
    // The step that lands the block is already closed, the one that lifts it home already open.
    if (falling) {
      EXPECT_TRUE(s.may_cut && (s.closing || s.closed));
      EXPECT_FALSE(s.opened);
    }
    if (rising) {
      EXPECT_TRUE(s.opening || s.opened);
      EXPECT_FALSE(s.may_cut || s.closed);
    }
    // Both neighbours must rest at the same height too, which leaves out the steps where the block
    // has just arrived or is about to leave and the flags may be changing. Height 0 is the road
    // and 3 the raised position.
    if (at(prev, 0) && at(s, 0) && at(next, 0)) {
      EXPECT_TRUE(s.closed && s.may_cut);
    }
    if (at(prev, 3) && at(s, 3) && at(next, 3)) {
      EXPECT_TRUE(s.opened);
      EXPECT_FALSE(s.may_cut || s.closed || s.closing);
    }
    if (s.closed) {
      EXPECT_TRUE(at(s, 0)) << "closed only while the block is on the road";
    }
    // Counts changes rather than states: a step adds one when its closed flag differs from the
    // step before. Two rounds must give two of each, so a press that never closed, or flickered,
    // would fail here even if the checks above passed.
    closings += s.closed && !prev.closed;
    openings += !s.closed && prev.closed;
  }
  EXPECT_EQ(closings, 2);
  EXPECT_EQ(openings, 2);
}

TEST(ObstacleBakeRunner, IsTheRunnerTheGameTunes) {
  const obstacle_bake::Runner r = obstacle_bake::game_runner();
  // A fresh in-memory store filled with the first-launch defaults makes the comparison independent
  // of anything saved on the machine.
  auto store = eng::Store::open_in_memory();
  StoredKeys::WriteFirstLaunchDefaults(*store);
  EXPECT_FLOAT_EQ(r.acceleration, StoredKeys::GetAcceleration(*store));
  EXPECT_FLOAT_EQ(r.deceleration, StoredKeys::GetDeceleration(*store));
  EXPECT_FLOAT_EQ(r.max_speed, StoredKeys::GetMaxSpeed(*store));

  // The runner template's own speed settings, read from the file itself.
  std::vector<eng::DataError> errors;
  eng::Json doc;
  ASSERT_TRUE(eng::read_json_file(kSourceContent + "/templates/runner/runner.json", doc, errors));
  const eng::Json* pers = nullptr;
  // Searches the object tree for the PersScript component, wherever it hangs. The stack and `pers`
  // hold pointers into `doc`, so `doc` must stay alive and unchanged until the last check below.
  std::vector<const eng::Json*> todo{&doc};
  while (!todo.empty() && !pers) {
    const eng::Json* o = todo.back();
    todo.pop_back();
    if (auto it = o->find("components"); it != o->end())
      for (const eng::Json& c : *it)
        if (c.value("type", "") == "PersScript") pers = &c;
    if (auto it = o->find("children"); it != o->end())
      for (const eng::Json& c : *it) todo.push_back(&c);
  }
  ASSERT_NE(pers, nullptr);
  EXPECT_FLOAT_EQ(r.min_speed, pers->at("minSpeed").get<float>());
  const eng::Json& curve = pers->at("speedCurve");
  // Has to be fatal, because the loop indexes the baked keys by the JSON curve's size.
  ASSERT_EQ(curve.size(), r.speed_curve.keys().size());
  for (size_t i = 0; i < curve.size(); ++i) {
    const eng::Keyframe& key = r.speed_curve.keys()[i];
    EXPECT_FLOAT_EQ(key.time, curve[i][0].get<float>());
    EXPECT_FLOAT_EQ(key.value, curve[i][1].get<float>());
    // A key is written as time, value, in tangent, out tangent, and the tangents may be left off.
    // A key of two numbers is expected to have both tangents 0, a key of three only its out
    // tangent.
    EXPECT_FLOAT_EQ(key.in_tangent, curve[i].size() > 2 ? curve[i][2].get<float>() : 0.0f);
    EXPECT_FLOAT_EQ(key.out_tangent, curve[i].size() > 3 ? curve[i][3].get<float>() : 0.0f);
  }
}

}  // namespace
