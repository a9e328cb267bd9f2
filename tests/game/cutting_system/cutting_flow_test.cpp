// A blade cutting a runner of the game's roster: when the halves are built,
// what they are, who holds the runner afterwards, failures and the worker's
// synchronous mode.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>

#include "engine/core/threads.h"
#include "engine/core/trace.h"
#include "engine/mesh/mesh_renderer.h"
#include "engine/mesh/skinned_mesh_renderer.h"
#include "engine/physics/rigidbody.h"
#include "game/cutting/MaskCutterController.h"
#include "game/runner/NearMissScript.h"
#include "tests/game/cutting_system/cutting_fixture.h"

namespace cutting_test {
namespace {

// Puts single blades through cuts and checks what the world holds after the next frames. A request
// splits the mesh at once, because the fixture keeps UseThreads false, but the halves are built in
// the Cutter's own update. So a test runs a frame for the blade to start, makes its request and
// runs another frame before it looks at results. Runners are fetched by slot again after a cut,
// since a clone takes the source's place there. Each CallbackLog is held by reference in the
// callback and has to outlive those frames.
constexpr int kPlayerSlot = 1;

// Calling rfind with position 0 can match only at the very start, so this is a prefix test:
// "Cutting thread0" counts, and a name with the words further in does not.
bool AnyCuttingThread() {
  for (const std::string& n : eng::running_thread_names())
    if (n.rfind("Cutting thread", 0) == 0) return true;
  return false;
}

TEST_F(CuttingWorld, SynchronousCutIsBuiltAtTheCuttersNextUpdateAndTheCloneTakesOver) {
  PersScript* player = RunnerInSlot(kPlayerSlot);
  ASSERT_NE(player, nullptr);
  ASSERT_TRUE(player->cutterTarget);
  ASSERT_EQ(PersScript::playerPersScript.get(), player);
  NearMissScript* box = player->nearMiss_Box;
  ASSERT_NE(box, nullptr);
  Blade b = MakeBlade(player, 1.0f);
  Frames(1);  // the blade starts

  // Opened only after the blade has started and closed right after the frame of the cut, so the
  // file is complete by the time it is read back below.
  const std::string tracePath = ::testing::TempDir() + "cut_trace.jsonl";
  std::string error;
  ASSERT_TRUE(eng::tracer().open(tracePath, &error)) << error;
  CallbackLog log;
  // The normal is the opposite of the blade's up axis, the same relation MakeBlade gives for a cut
  // made by touch.
  Request(b, player, b.object->position(), -eng::world_up, log);
  EXPECT_EQ(log.calls, 0) << "the halves wait for the blade's update";
  EXPECT_TRUE(player->object()->active_self());
  Frames(1);
  eng::tracer().close();
  // With UseThreads false the split ran on the calling thread; a pool started by the request would
  // show up here by its thread names.
  EXPECT_FALSE(AnyCuttingThread());

  ASSERT_EQ(log.calls, 1);
  EXPECT_EQ(log.successes, 1);
  EXPECT_EQ(log.objects, 2u);
  EXPECT_FALSE(player->object()->active_self()) << "the cut runner is switched off";

  PersScript* clone = RunnerInSlot(kPlayerSlot);
  ASSERT_NE(clone, nullptr);
  // Comparing with the old pointer is still valid: the source is only switched off at this point
  // and is destroyed about a second later.
  ASSERT_NE(clone, player);
  EXPECT_TRUE(clone->isClone);
  EXPECT_EQ(PersScript::playerPersScript.get(), clone);
  // The roster's list has to swap one for the other: the clone exactly once and the source not at
  // all.
  EXPECT_EQ(std::count(roster->persScripts.begin(), roster->persScripts.end(),
                       eng::Ref<PersScript>(clone)),
            1);
  EXPECT_EQ(std::count(roster->persScripts.begin(), roster->persScripts.end(),
                       eng::Ref<PersScript>(player)),
            0);
  EXPECT_EQ(box->persScript.get(), clone) << "the near-miss box follows the clone";
  // RunnerInSlot searches below the slot object, not in persScripts, so the clone is found there
  // only because it shares the source's parent.
  EXPECT_EQ(clone->object()->parent(), player->object()->parent());

  // The kept half: "Fill" on the clone, a skinned renderer over a fresh
  // skeleton, one material slot more than the body had (the cap).
  eng::Object* fill = clone->object()->find_child("Fill");
  ASSERT_NE(fill, nullptr);
  // The kept half's layer depends on the slot: 12 plus the slot number, so 13 for the player.
  EXPECT_EQ(fill->layer(), 12 + kPlayerSlot);
  auto* skin = fill->get<eng::SkinnedMeshRenderer>();
  ASSERT_NE(skin, nullptr);
  EXPECT_EQ(clone->fill_SMR.get(), skin);
  EXPECT_EQ(clone->cutterTarget->mesh.get(), fill);
  ASSERT_TRUE(skin->shared_mesh);
  EXPECT_EQ(skin->shared_mesh->name, "Split Mesh");
  EXPECT_EQ(skin->shared_mesh->submeshes.size(), 3u) << "the body's two sub-meshes and the cap";
  EXPECT_EQ(skin->material_count(), 3u);
  EXPECT_FALSE(skin->shared_mesh->bone_weights.empty());
  // Skinning pairs bones and bind poses by index, so the two lists must be equally long.
  EXPECT_EQ(skin->shared_mesh->bind_poses.size(), skin->bones.size());
  ASSERT_TRUE(skin->root_bone);
  // The skeleton has to belong to the clone. Bones still hanging under the source would be
  // destroyed with it and leave the half without a pose.
  EXPECT_TRUE(skin->root_bone->is_child_of(clone->object()));
  for (const eng::Ref<eng::Object>& bone : skin->bones) {
    ASSERT_TRUE(bone);
    EXPECT_TRUE(bone->is_child_of(clone->object())) << bone->name();
  }
  // Every vertex of the kept (upper) half is above the blade, in the world.
  float lowest = 1e9f;
  for (const eng::vec3& v : skin->shared_mesh->vertices)
    lowest = std::min(lowest, fill->transform_point(v).y);
  // The vertices made along the cut lie at the blade's height itself, so the bound sits 0.02 lower
  // to leave room for rounding.
  EXPECT_GT(lowest, b.object->position().y - 0.02f);
  MaskCutterController* mask = clone->maskCutter;
  ASSERT_NE(mask, nullptr);
  EXPECT_EQ(mask->currentRenderer.get(), skin);
  EXPECT_TRUE(clone->JustCutted);
  EXPECT_NEAR(mask->cutPoint.y, b.object->position().y, 0.05f);

  // The thrown half: a free body with a convex hull, on layer 10.
  eng::Object* piece = nullptr;
  // The name prefix sets the thrown half apart from other rigidbodies. The last match wins, which
  // is enough as a single cut has been made.
  for (eng::Rigidbody* body : w.find_objects_of_type<eng::Rigidbody>())
    if (body->object()->name().rfind("[Cutterd]", 0) == 0) piece = body->object();
  ASSERT_NE(piece, nullptr);
  EXPECT_FALSE(piece->get<eng::Rigidbody>()->is_kinematic);
  auto* hull = piece->get<eng::MeshCollider>();
  ASSERT_NE(hull, nullptr);
  EXPECT_TRUE(hull->convex);
  EXPECT_EQ(piece->layer(), 10);
  // The renderer sits on a child of the body, so the layer must be set on both objects, not just
  // on the one with the rigidbody.
  ASSERT_EQ(piece->child_count(), 1u);
  EXPECT_EQ(piece->child(0)->layer(), 10);
  EXPECT_EQ(piece->child(0)->get<eng::MeshRenderer>()->material_count(), 3u);

  // The trace line of the cut.
  std::ifstream in(tracePath);
  std::string line, cutLine;
  while (std::getline(in, line))
    if (line.find("\"cut\"") != std::string::npos) cutLine = line;
  ASSERT_FALSE(cutLine.empty());
  // The kept index 1 agrees with partIndexToSafe in MakeBlade. The runner value is not the slot
  // number: this runner stands in slot 1 and the line says 0.
  for (const char* key : {"\"runner\":0", "\"blade\":\"Blade\"", "\"kept\":1", "\"leftTriangles\"",
                          "\"rightTriangles\""})
    EXPECT_NE(cutLine.find(key), std::string::npos) << key << " in " << cutLine;
  // No wall-clock time in it: a trace is the same on every run.
  EXPECT_EQ(cutLine.find("\"us\""), std::string::npos) << cutLine;

  // The source goes a second later.
  Frames(70);
  EXPECT_EQ(RunnerInSlot(kPlayerSlot), clone);
  // The argument true counts inactive objects too, so three means that the source is really gone
  // and not merely switched off.
  EXPECT_EQ(w.find_objects_of_type<PersScript>(true).size(), 3u);
}

// One blade serves both requests. A drain that took a single job per update would leave the second
// log at zero after this one frame.
TEST_F(CuttingWorld, TwoCutsAskedInOneFrameAreBothBuiltAtTheNextDrain) {
  PersScript* left = RunnerInSlot(0);
  PersScript* right = RunnerInSlot(2);
  Blade b = MakeBlade(left, 1.0f);
  Frames(1);
  CallbackLog a, c;
  Request(b, left, left->object()->position() + eng::vec3(0, 1, 0), -eng::world_up, a);
  Request(b, right, right->object()->position() + eng::vec3(0, 1, 0), -eng::world_up, c);
  Frames(1);
  EXPECT_EQ(a.successes, 1);
  EXPECT_EQ(c.successes, 1);
  EXPECT_NE(RunnerInSlot(0), left);
  EXPECT_NE(RunnerInSlot(2), right);
  // Layers 12 and 14 are 12 plus slots 0 and 2.
  EXPECT_EQ(RunnerInSlot(0)->object()->find_child("Fill")->layer(), 12);
  EXPECT_EQ(RunnerInSlot(2)->object()->find_child("Fill")->layer(), 14);
}

TEST_F(CuttingWorld, APlaneThatMissesReportsFailureOnceBuildsNothingAndTheTriggerMayCutAgain) {
  PersScript* runner = RunnerInSlot(0);
  Blade b = MakeBlade(runner, 5.0f);  // far above the head
  int failedTargets = 0;
  // Runs for the touch and for the direct request alike, which makes two failures in all, while
  // the log further down sees only its own request.
  b.cutter->OnFailed = [&](eng::Object* target) {
    EXPECT_EQ(target, runner->object());
    ++failedTargets;
  };
  Frames(1);
  // Taken once the blade exists and has started, so anything a failed cut left behind would show
  // as a difference.
  const size_t objectsBefore = w.object_count();
  Touch(b, runner);
  // An entry in alreadyCuttedBy keeps a trigger from cutting the same runner again. If a miss left
  // its entry there, the lowered blade at the end of this test would do nothing.
  EXPECT_TRUE(runner->alreadyCuttedBy.empty()) << "removed at once, inside the request";
  CallbackLog log;
  Request(b, runner, b.object->position(), -eng::world_up, log);
  // Three frames, not one, so a failure reported again at a later update would push the count past
  // 1.
  Frames(3);
  EXPECT_EQ(log.calls, 1);
  EXPECT_EQ(log.successes, 0);
  EXPECT_EQ(log.objects, 0u);
  EXPECT_EQ(failedTargets, 2);
  EXPECT_EQ(RunnerInSlot(0), runner);
  EXPECT_TRUE(runner->object()->active_self());
  EXPECT_EQ(w.object_count(), objectsBefore);

  // Lowered to the waist, the same trigger cuts.
  b.object->set_position(runner->object()->position() + eng::vec3(0, 1, 0));
  Touch(b, runner);
  Frames(1);
  EXPECT_NE(RunnerInSlot(0), runner);
}

TEST_F(CuttingWorld, TheSameTriggerTouchingTheSameRunnerTwiceCutsOnce) {
  PersScript* runner = RunnerInSlot(2);
  Blade b = MakeBlade(runner, 1.0f);
  Frames(1);
  // Both touches come before the blade's update, while the source is still active and in its slot.
  // The second must therefore be refused by the bookkeeping, not by the runner having been
  // replaced.
  Touch(b, runner);
  Touch(b, runner);
  Frames(1);
  PersScript* clone = RunnerInSlot(2);
  ASSERT_NE(clone, runner);
  EXPECT_EQ(w.find_objects_of_type<PersScript>().size(), 3u)
      << "one clone, the source switched off";
  // The clone carries the bookkeeping: the trigger does not cut it again.
  ASSERT_EQ(clone->alreadyCuttedBy.size(), 1u);
  EXPECT_EQ(clone->alreadyCuttedBy[0].get(), b.trigger);
  Touch(b, clone);
  Frames(1);
  EXPECT_EQ(RunnerInSlot(2), clone);
}

TEST_F(CuttingWorld, AnInjuredRunnerIsCutAgainOnlyByAMultipleCutter) {
  PersScript* runner = RunnerInSlot(0);
  Blade b = MakeBlade(runner, 1.0f);
  Frames(1);
  runner->injuredB = true;
  CallbackLog log;
  Request(b, runner, b.object->position(), -eng::world_up, log);
  Frames(1);
  // A refusal differs from a miss: a miss calls back with ok false, a refused cut never calls
  // back. A caller cannot wait for the callback to learn of it.
  EXPECT_EQ(log.calls, 0) << "the halves are not built and nobody is called";
  EXPECT_EQ(RunnerInSlot(0), runner);

  b.cutter->multipleCutter = true;
  Request(b, runner, b.object->position(), -eng::world_up, log);
  Frames(1);
  EXPECT_EQ(log.successes, 1);
  EXPECT_NE(RunnerInSlot(0), runner);
  // The injury passes to the clone, so cutting that one again would need a multiple cutter as
  // well.
  EXPECT_TRUE(RunnerInSlot(0)->injuredB);
}

TEST_F(CuttingWorld, WithoutTheThrownPartOnlyTheKeptHalfIsBuilt) {
  PersScript* runner = RunnerInSlot(0);
  Blade b = MakeBlade(runner, 1.0f);
  b.cutter->needCuttedPart = false;
  Frames(1);
  CallbackLog log;
  Request(b, runner, b.object->position(), -eng::world_up, log);
  Frames(1);
  EXPECT_EQ(log.successes, 1);
  // A result of 0 from rfind would mean that the name starts with the prefix, so no body may give
  // it.
  for (eng::Rigidbody* body : w.find_objects_of_type<eng::Rigidbody>())
    EXPECT_NE(body->object()->name().rfind("[Cutterd]", 0), 0u);
}

// A runner whose body is a plain mesh (a box), not a skinned one.
TEST_F(CuttingWorld, AnUnskinnedVictimIsCutIntoPlainHalves) {
  // Plays the part of a roster slot: the clone is made under the source's parent, and the search
  // from this object finds it afterwards.
  eng::Object* slot = w.create_object("Plain Slot");
  eng::Object* pers = w.create_object("Plain Pers", slot);
  auto* runner = pers->add<PersScript>();
  runner->set_enabled(false);
  runner->fakePers = true;
  eng::Object* body = w.create_object("Body", pers);
  auto box = std::make_shared<eng::Mesh>("box");
  // A unit box standing on the ground, 12 triangles.
  const eng::vec3 c[8] = {{-.5f, 0, -.5f}, {.5f, 0, -.5f}, {.5f, 2, -.5f}, {-.5f, 2, -.5f},
                          {-.5f, 0, .5f},  {.5f, 0, .5f},  {.5f, 2, .5f},  {-.5f, 2, .5f}};
  // Corners 0 to 3 lie at z = -0.5 and 4 to 7 at z = 0.5 in the same order. The box reaches from y
  // = 0 to 2, so the blade at 1.0 passes through its middle.
  box->vertices.assign(c, c + 8);
  box->normals.assign(8, eng::vec3(0, 1, 0));
  box->uv.assign(8, eng::vec2(0));
  // Six indices per face: z = -0.5, z = 0.5, bottom, top, x = -0.5, x = 0.5. All are in one
  // sub-mesh, so the kept half ends with two, the cap being the last.
  box->submeshes = {{0, 2, 1, 0, 3, 2, 4, 5, 6, 4, 6, 7, 0, 1, 5, 0, 5, 4,
                     3, 7, 6, 3, 6, 2, 0, 4, 7, 0, 7, 3, 1, 2, 6, 1, 6, 5}};
  box->recalculate_bounds();
  body->add<eng::MeshFilter>()->mesh = box;
  body->add<eng::MeshRenderer>()->set_shared_material(
      0, std::make_shared<eng::Material>("plain", "runner"));
  auto* target = pers->add<CutterTarget>();
  target->persScript = runner;
  target->mesh = body;
  // The link is needed in both directions: Request passes runner->cutterTarget to the Cutter, and
  // the target names its runner and the object with the mesh.
  runner->cutterTarget = target;
  EXPECT_FALSE(target->NeedsConvertLocal());

  Blade b = MakeBlade(runner, 1.0f);
  Frames(1);
  CallbackLog log;
  Request(b, runner, b.object->position(), -eng::world_up, log);
  Frames(1);
  ASSERT_EQ(log.successes, 1);
  PersScript* clone = slot->get_in_children<PersScript>();
  ASSERT_NE(clone, runner);
  // Even a plain victim's kept half carries a skinned renderer; it merely has no weights and no
  // bones.
  auto* skin = clone->object()->find_child("Fill")->get<eng::SkinnedMeshRenderer>();
  ASSERT_TRUE(skin->shared_mesh);
  EXPECT_TRUE(skin->shared_mesh->bone_weights.empty());
  EXPECT_TRUE(skin->bones.empty());
  EXPECT_EQ(skin->shared_mesh->submeshes.size(), 2u);
  EXPECT_FALSE(skin->shared_mesh->submeshes.back().empty()) << "the cap";
}

}  // namespace
}  // namespace cutting_test
