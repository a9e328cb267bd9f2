// The finish as shipped, in the game's own scene on level 1: the staircase the finish template
// builds past the line (its steps on the stairs' layer where the climbing runner's ray finds them,
// the labels of the multiplier steps, the meshes and materials the generators and content give),
// the trophy panel as the climb and the trophy holder expect it, the arch and the line, and the
// shipped rain gem coming to rest on the podium.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/anim/clip_player.h"
#include "engine/data/instantiate.h"
#include "engine/mesh/mesh_renderer.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/particle_system.h"
#include "engine/ui/text.h"
#include "game/obstacles/StairsScript.h"
#include "game/race/GemRainGenerator.h"
#include "tests/game/race/race_fixture.h"

namespace {

constexpr int kSteps = 43;
constexpr int kStairsLayer = 15;

struct ShippedStairs : race_test::RaceScene {
  StairsScript* stairs = nullptr;

  void SetUp() override {
    RaceScene::SetUp();
    StairsScript::stairsScript = nullptr;
    ASSERT_NE(Boot(), nullptr);
    Until([] { return StairsScript::stairsScript.get() != nullptr; });
    stairs = StairsScript::stairsScript.get();
    ASSERT_NE(stairs, nullptr) << "no staircase on level 1";
  }
  void TearDown() override {
    StairsScript::stairsScript = nullptr;
    RaceScene::TearDown();
  }
  eng::Object* Step(int k) const { return stairs->object()->child(static_cast<size_t>(k)); }
  // A renderer's slots all have a material and its mesh was made by the generators.
  static void ExpectDrawn(eng::Object* o) {
    SCOPED_TRACE(o->path());
    auto* filter = o->get<eng::MeshFilter>();
    ASSERT_NE(filter, nullptr);
    ASSERT_NE(filter->mesh, nullptr) << filter->mesh_name;
    EXPECT_GT(filter->mesh->triangle_count(), 0u);
    auto* renderer = o->get<eng::MeshRenderer>();
    ASSERT_NE(renderer, nullptr);
    EXPECT_GE(renderer->material_count(), filter->mesh->submeshes.size());
    for (size_t s = 0; s < filter->mesh->submeshes.size(); ++s)
      EXPECT_NE(renderer->shared_material(s), nullptr) << "slot " << s;
  }
};

TEST_F(ShippedStairs, TheFinishBuildsItsStaircaseStraightOnFromTheLine) {
  eng::Object* finish = stairs->object()->parent();
  ASSERT_NE(finish, nullptr);
  EXPECT_EQ(finish->name(), "Finish(Clone)");
  const eng::vec3 ahead = finish->inverse_transform_point(Step(0)->position());
  // Past the end of the run-out (12.5) by the step finder's look-ahead, so no step is skipped.
  EXPECT_NEAR(ahead.z, 14.0f, 1e-3f);
  EXPECT_NEAR(ahead.x, 0.0f, 1e-3f);
  EXPECT_NEAR(ahead.y, 0.0f, 1e-3f);

  ASSERT_EQ(stairs->object()->child_count(), static_cast<size_t>(kSteps + 1));
  const std::vector<std::string> multipliers = {"x2", "x3", "x4", "x5", "x6", "x8", "x10"};
  for (int k = 0; k < kSteps; ++k) {
    SCOPED_TRACE("step " + std::to_string(k));
    eng::Object* step = Step(k);
    EXPECT_EQ(step->layer(), kStairsLayer);
    auto* box = step->get<eng::BoxCollider>();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->enabled());
    EXPECT_EQ(step->child(0)->name(), "Gem");
    ExpectDrawn(step->find_child("Body"));
    ExpectDrawn(step->child(0));
    auto* label = step->get_in_children<eng::Text>(true);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->enabled(), k % 7 == 0);
    if (k % 7 == 0) {
      EXPECT_EQ(label->text, multipliers[static_cast<size_t>(k / 7)]);
      EXPECT_EQ(step->tag(), "StepMultiplier");
      EXPECT_EQ(step->get<eng::MeshFilter>()->mesh_name, "finish/step_multiplier");
      if (k < kSteps - 1) ExpectDrawn(step);
    }
  }

  // The climbing runner's ray: from above a step, down on the stairs' layer only.
  eng::RaycastHit hit;
  const eng::vec3 over = Step(20)->transform_point({0.8f, 5.0f, 0.3f});
  ASSERT_TRUE(eng::physics(w).ray_cast(over, -Step(20)->up(), 10.0f, hit, 1u << kStairsLayer));
  EXPECT_EQ(hit.object(), Step(20));
  EXPECT_NEAR(hit.point.y, Step(20)->position().y + 0.25f, 1e-3f) << "on the step's top";
}

TEST_F(ShippedStairs, ThePanelHoldsWhatTheClimbAndTheTrophyUse) {
  eng::Object* panel = stairs->thisTrophyPanel;
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel, Step(kSteps));
  ASSERT_TRUE(stairs->elevator);
  ASSERT_TRUE(stairs->trophyTr);
  ASSERT_TRUE(stairs->trophyGlow);
  ExpectDrawn(stairs->elevator);
  ExpectDrawn(stairs->trophyTr);
  ExpectDrawn(stairs->trophyGlow);
  // The elevator is coloured like the last band and waits for the trophy holder to lift it.
  auto* lift = stairs->elevator->get<eng::ClipPlayer>();
  ASSERT_NE(lift, nullptr);
  EXPECT_FALSE(lift->is_playing());
  EXPECT_NE(lift->main_clip(), nullptr);
  EXPECT_EQ(stairs->elevator->get<eng::MeshRenderer>()->shared_material(1)->name,
            stairs->rainbowColors.back());
  auto* spin = stairs->trophyTr->get<eng::ClipPlayer>();
  ASSERT_NE(spin, nullptr);
  EXPECT_TRUE(spin->is_playing());
  EXPECT_EQ(spin->main_state()->wrap_mode, eng::WrapMode::Loop);

  eng::Object* podium = panel->find_child("Podium");
  ASSERT_NE(podium, nullptr);
  ExpectDrawn(podium);
  EXPECT_FALSE(podium->get<eng::BoxCollider>()->enabled()) << "on only once the elevator starts";
  eng::Object* rain = podium->find_child("GemRainGenerator");
  ASSERT_NE(rain, nullptr);
  EXPECT_FALSE(rain->active_self());
  EXPECT_NE(rain->get<GemRainGenerator>()->gemPrefab.get(), nullptr);
  ASSERT_NE(panel->find_child("MagicDust"), nullptr);
  EXPECT_NE(panel->find_child("MagicDust")->get<eng::ParticleSystem>(), nullptr);

  // The winner stops over the elevator, 0.5 above its top (the lift the climb drops on arrival),
  // with the trophy just ahead of it at chest height; the first target is one above the landing.
  stairs->SetTargetPos();
  const eng::vec3 target = panel->inverse_transform_point(stairs->podiumRunTargetPos);
  EXPECT_NEAR(target.y, 0.56f, 1e-3f);
  const eng::vec3 trophy = panel->inverse_transform_point(stairs->trophyTr->position());
  EXPECT_GT(trophy.z, target.z);
  EXPECT_LT(trophy.z - target.z, 1.0f);
  EXPECT_EQ(panel->parent(), nullptr);
}

TEST_F(ShippedStairs, TheFinishShowsItsArchAndLineAndKeepsTheBossPlateReady) {
  eng::Object* finish = stairs->object()->parent();
  ExpectDrawn(finish->find_child("Finish Arch"));
  eng::Object* plate = finish->find_child("Finish Plate");
  ASSERT_NE(plate, nullptr);
  EXPECT_TRUE(plate->child(0)->active_in_hierarchy());
  ExpectDrawn(plate->child(0));
  EXPECT_FALSE(plate->child(1)->active_self());
  EXPECT_EQ(plate->child(1)->get<eng::MeshFilter>()->mesh_name, "finish/boss_plate");
  EXPECT_EQ(stairs->finishMR.get(), plate->child(0));
}

TEST_F(ShippedStairs, TheRainsGemsFallAndComeToRestOnThePodium) {
  eng::Object* panel = stairs->thisTrophyPanel;
  eng::Object* podium = panel->find_child("Podium");
  podium->get<eng::BoxCollider>()->set_enabled(true);
  auto* rain = podium->find_child("GemRainGenerator")->get<GemRainGenerator>();
  ASSERT_NE(rain, nullptr);
  rain->object()->set_active(true);
  Seconds(4.0);
  ASSERT_GT(rain->spawnedGems, 0);
  const float top = panel->position().y;
  int resting = 0;
  for (eng::Rigidbody* body : w.find_objects_of_type<eng::Rigidbody>()) {
    if (body->object()->name() != "Falling Gem(Clone)") continue;
    const eng::vec3 local = panel->inverse_transform_point(body->object()->position());
    EXPECT_GT(local.y, -0.05f) << "not through the podium";
    if (body->object()->position().y < top + 0.5f) ++resting;
  }
  EXPECT_EQ(resting, rain->spawnedGems) << "every gem has come down onto the podium";
}

}  // namespace
