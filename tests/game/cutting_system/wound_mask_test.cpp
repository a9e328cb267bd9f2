// The wound mask (bone search, hiding accessories, the reset plane, a
// grinder pushing it down) and the blood trail on the ground.
#include <gtest/gtest.h>

#include "engine/mesh/material.h"
#include "engine/mesh/skinned_mesh_renderer.h"
#include "engine/physics/collider.h"
#include "engine/render/line_renderer.h"
#include "game/cutting/CuttedTrailScript.h"
#include "game/cutting/MaskCutterController.h"
#include "game/obstacles/ObstacleScript.h"
#include "game/obstacles/ObstacleStateHandler.h"
#include "tests/game/cutting_system/cutting_fixture.h"

namespace cutting_test {
namespace {

// Five bones straight up, at these heights, each the first child of the last.
struct Chain {
  // Ordered from the root up, so a position here is the bone index that the tests expect from the
  // mask.
  std::vector<eng::Ref<eng::Object>> bones;
};

// Turns heights above the rig into local offsets, because each bone hangs under the one before: 0,
// 0.8 and 1.0 become local y values of 0, 0.8 and 0.2. The heights must be given from the lowest
// up for the bone search to make sense, and they are world heights only because "Rig" stays at the
// origin.
Chain MakeChain(eng::World& w, std::initializer_list<float> heights) {
  Chain c;
  eng::Object* parent = w.create_object("Rig");
  float below = 0.0f;
  for (float h : heights) {
    eng::Object* bone = w.create_object("bone" + std::to_string(c.bones.size()), parent);
    bone->set_local_position({0.0f, h - below, 0.0f});
    c.bones.emplace_back(bone);
    parent = bone;
    below = h;
  }
  return c;
}

// Builds a mask that belongs to no runner, with the chain as its bones and an empty object as its
// carrier. A test that needs a runner sets Player itself.
MaskCutterController* MakeMask(eng::World& w, const Chain& chain) {
  auto* mask = w.create_object("Mask Owner")->add<MaskCutterController>();
  mask->SetBones(chain.bones);
  mask->TakeCarrier(w.create_object("Carrier"));
  return mask;
}

TEST_F(CuttingWorld, TheBoneSearchTakesTheBoneWhosePlaneThePointIsAbove) {
  const Chain chain = MakeChain(w, {0.0f, 0.8f, 1.0f, 1.2f, 1.4f});
  MaskCutterController* mask = MakeMask(w, chain);
  // The highest bone below the point wins: 1.3 is over bone 3 at 1.2 and under bone 4 at 1.4,
  // which gives 3. A point beneath the whole chain, such as -1.0, still gets bone 0 and not a
  // failure value.
  struct {
    float y;
    int bone;
  } cases[] = {{2.0f, 4}, {1.41f, 4}, {1.3f, 3}, {1.1f, 2}, {0.9f, 1}, {0.5f, 0}, {-1.0f, 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(mask->BoneIndexFor({0.0f, c.y, 0.0f}), c.bone) << "at " << c.y;
    // The same search must name the same bone when it answers with the object instead of the
    // index.
    EXPECT_EQ(mask->FindCuttedBone({0.0f, c.y, 0.0f}, eng::world_up),
              chain.bones[static_cast<size_t>(c.bone)].get());
  }
  // SetBones from a root: the root and the first four bones below it.
  mask->SetBones(chain.bones[0].get());
  // The list starts with the bone handed in, so "Rig" above it is not part of it. Order matters as
  // much as the count, since bone indices are positions in this list.
  ASSERT_EQ(mask->ActiveBones.size(), 5u);
  EXPECT_EQ(mask->ActiveBones[0].get(), chain.bones[0].get());
  EXPECT_EQ(mask->ActiveBones[4].get(), chain.bones[4].get());
}

TEST_F(CuttingWorld, WhatTheMaskHidesFollowsTheCutBone) {
  const Chain chain = MakeChain(w, {0.0f, 0.8f, 1.0f, 1.2f, 1.4f});
  MaskCutterController* mask = MakeMask(w, chain);
  mask->cuttedBone = chain.bones[2];
  eng::Object* unknown = w.create_object("Elsewhere");
  // The cut is at bone 2. A crawl cut hides bones 1 and 2 but not 3, so what is at or below the
  // cut goes; otherwise bones 2 and 4 are hidden but not 1, so what is at or above it goes. The
  // cut bone itself is hidden in both cases.
  struct {
    bool crawl;
    bool deleteAll;
    int bone;  // -1: a bone outside the chain (counts as the first)
    bool hidden;
  } cases[] = {{true, false, 1, true},    {true, false, 2, true},  {true, false, 3, false},
               {false, false, 1, false},  {false, false, 2, true}, {false, false, 4, true},
               {false, false, -1, false}, {true, false, -1, true}};
  for (const auto& c : cases) {
    mask->crowlB = c.crawl;
    mask->deleteAllAccess = c.deleteAll;
    eng::Object* bone = c.bone < 0 ? unknown : chain.bones[static_cast<size_t>(c.bone)].get();
    EXPECT_EQ(mask->ShouldHideObject(bone), c.hidden) << "crawl " << c.crawl << " bone " << c.bone;
  }
  // This flag overrides both the direction of the cut and the bone, even for a bone outside the
  // chain.
  mask->deleteAllAccess = true;
  for (bool crawl : {false, true}) {
    mask->crowlB = crawl;
    for (const eng::Ref<eng::Object>& b : chain.bones) EXPECT_TRUE(mask->ShouldHideObject(b));
    EXPECT_TRUE(mask->ShouldHideObject(unknown));
  }
}

TEST_F(CuttingWorld, AResetMaskClipsNothingAndACrawlCutKeepsTheUpperBody) {
  PersScript* runner = RunnerInSlot(0);
  MaskCutterController* mask = runner->maskCutter;
  ASSERT_NE(mask, nullptr);
  ASSERT_TRUE(mask->positionParent) << "made from the runner's mask template";
  ASSERT_TRUE(mask->plane);
  mask->ResetMask();
  auto* skin = dynamic_cast<eng::SkinnedMeshRenderer*>(mask->currentRenderer.get());
  ASSERT_NE(skin, nullptr);
  eng::Material* m = skin->material(0);
  // The plane acts through the material's properties, so the check reads it there and not from the
  // mask's own fields.
  const eng::vec3 n(m->get_vector("_PlaneNormal"));
  const eng::vec3 p(m->get_vector("_PlanePosition"));
  // The body keeps what lies on the side the normal points to.
  eng::Mesh baked;
  // Baking gives the vertices in their current pose but in the renderer's space, so each is moved
  // to the world before it is measured against the plane. A dot product of zero or more means that
  // the vertex is kept.
  skin->bake_mesh(baked);
  for (const eng::vec3& v : baked.vertices)
    ASSERT_GE(eng::dot(skin->object()->transform_point(v) - p, n), 0.0f);

  Blade b = MakeBlade(runner, 1.0f);
  Frames(1);
  Touch(b, runner);
  // One frame builds the halves; the other two give the clone's own mask time to run before its
  // fields are read.
  Frames(3);
  PersScript* clone = RunnerInSlot(0);
  ASSERT_NE(clone, runner);
  MaskCutterController* cloneMask = clone->maskCutter;
  ASSERT_NE(cloneMask, nullptr);
  ASSERT_NE(cloneMask, mask);
  EXPECT_TRUE(cloneMask->crowlB);
  EXPECT_NE(cloneMask->currentBoneIndex, -1);
  EXPECT_GT(cloneMask->maskPlaneNormal.y, 0.9f) << "what is above the cut is kept";
  EXPECT_NEAR(cloneMask->maskPlanePosition.y, b.object->position().y, 0.05f);
  // A plane left under the source would be destroyed along with it, so it has to hang under the
  // clone.
  EXPECT_TRUE(cloneMask->positionParent->is_child_of(clone->object()));
}

TEST_F(CuttingWorld, AGrinderThatRisesAgainDoesNotLiftTheMask) {
  const Chain chain = MakeChain(w, {0.0f, 0.8f, 1.0f, 1.2f, 1.4f});
  MaskCutterController* mask = MakeMask(w, chain);
  mask->ResetMask();
  PersScript* runner = RunnerInSlot(0);
  mask->Player = runner;
  eng::Object* obstacleObject = w.create_object("Grinder");
  // Switched off before the scripts are added, so they do not run by themselves and the fields set
  // below stay as the test wrote them.
  obstacleObject->set_active(false);
  auto* obstacle = obstacleObject->add<ObstacleScript>();
  auto* handler = obstacleObject->add<ObstacleStateHandler>();
  handler->EndDistance = 100.0f;
  // At 10 the runner is well short of the grinder's end distance of 100.
  runner->overallDistance = 10.0f;
  mask->CurrentGrindObstacle = obstacle;
  mask->stateHandler = handler;
  eng::Object* blade = w.create_object("Grinder Blade");
  blade->set_position({0.0f, 1.3f, 0.0f});
  // From here the height of this object drives the mask: 1.3, then 1.1 and 0.9 on the way down,
  // and 1.35 at the end.
  mask->VerticalGrindBladeTransform = blade;
  Frames(2);
  ASSERT_NE(mask->currentBoneIndex, -1);

  blade->set_position({0.0f, 1.1f, 0.0f});
  Frames(1);
  EXPECT_NEAR(mask->positionParent->position().y, 1.1f, 1e-4f);
  obstacle->isClosing = true;
  blade->set_position({0.0f, 0.9f, 0.0f});
  Frames(1);
  EXPECT_NEAR(mask->positionParent->position().y, 0.9f, 1e-4f);
  // At 0.9 the plane is over bone 1 at 0.8 and under bone 2 at 1.0, so it moves to bone 1, as in
  // the bone search.
  EXPECT_EQ(mask->positionParent->parent(), chain.bones[1].get());
  // Higher than the blade has been at any time in this test. The mask has to stay at 0.9, the
  // lowest height it was pushed to.
  blade->set_position({0.0f, 1.35f, 0.0f});
  Frames(2);
  EXPECT_NEAR(mask->positionParent->position().y, 0.9f, 1e-4f);
  EXPECT_NEAR(mask->CutPlanePosition.y, 0.9f, 1e-4f);
}

TEST_F(CuttingWorld, ATrailOverAGapGetsNoPointThere) {
  // Ground from z = 0 to 4 and from 6 to 10, nothing between.
  for (float z : {2.0f, 8.0f}) {
    eng::Object* ground = w.create_object("Ground");
    ground->set_layer(9);
    ground->set_position({0.0f, -0.1f, z});
    // Four units long and centred on z = 2 and z = 8, the boxes leave 4 to 6 open. With a
    // thickness of 0.2 around y = -0.1 their tops are at y = 0.
    ground->add<eng::BoxCollider>()->size = {4.0f, 0.2f, 4.0f};
  }
  eng::Object* line = w.create_asset("Line");
  line->add<eng::LineRenderer>();
  eng::Object* pers = w.create_object("Runner Root");
  eng::Object* emitterObject = w.create_object("Emitter");
  auto* trail = emitterObject->add<CuttedTrailScript>();
  trail->cuttedTrailPrefab = line;
  trail->persParent = pers;
  // The moves on solid ground are at least 1.0 apart, so this spacing does not hold back a point
  // there; the missing ones are due to the gap.
  trail->minInterPointDist = 0.5f;
  Frames(2);

  emitterObject->set_position({0.0f, 0.5f, 1.0f});
  trail->StartTrail(nullptr);
  ASSERT_TRUE(trail->thisTrail);
  // Kept in a local pointer because EndTrail clears thisTrail, and the line is looked at again
  // after that.
  eng::LineRenderer* lr = trail->thisTrail;
  EXPECT_EQ(lr->object()->layer(), 10);
  ASSERT_EQ(lr->positions.size(), 1u);
  // The emitter is at 0.5, yet the point is 0.02 above the ground's top: its height comes from the
  // ground below.
  EXPECT_NEAR(lr->positions[0].y, 0.02f, 1e-4f);
  for (float z : {2.0f, 3.0f, 4.8f, 5.0f, 5.5f, 7.0f}) {
    emitterObject->set_position({0.0f, 0.5f, z});
    Frames(1);
  }
  std::vector<float> zs;
  for (const eng::vec3& p : lr->positions) zs.push_back(p.z);
  ASSERT_EQ(zs.size(), 4u) << "1.0, 2.0, 3.0 and 7.0, none over the gap";
  for (float z : zs) EXPECT_TRUE(z + 0.0f < 4.0f || z > 6.0f) << z;
  // Zero alpha at the start of the gradient makes the line begin fully transparent.
  EXPECT_EQ(lr->color_gradient.evaluate(0.0f).a, 0.0f);

  trail->EndTrail();
  EXPECT_FALSE(trail->thisTrail);
  EXPECT_TRUE(lr->object()->active_self()) << "an ended trail stays on the ground";
}

}  // namespace
}  // namespace cutting_test
