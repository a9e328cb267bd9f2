// The finish staircase on small templates made in code: 43 steps in bands of 7 whatever the data
// says, each at the previous one's marker; band colours, multiplier steps and their labels, the
// last step left plain, the gem wave, the elevator's colour, the trophy panel and its spin, the
// climb targets and the panel leaving the staircase, and templates that cannot build stairs.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/clip_player.h"
#include "engine/anim/library.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/mesh/material.h"
#include "engine/mesh/mesh_file.h"
#include "engine/mesh/mesh_renderer.h"
#include "engine/ui/text.h"
#include "game/obstacles/StairsScript.h"
#include "game/runner/PersScript.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr float kTolerance = 1e-4f;
// Six full bands of seven plus one step: 6 * 7 + 1 = 43, so the last step, index 42, opens a
// seventh band alone.
constexpr int kSteps = 43;
constexpr int kBand = 7;
const eng::vec3 kRise{0.0f, 0.25f, 0.6f};
const eng::vec3 kGemAt{0.0f, 1.0f, 0.3f};
// One multiplier per band. k / kBand runs from 0 to 6 over the 43 steps, so indexing by band stays
// inside these seven entries.
const std::vector<int> kMultipliers = {2, 3, 4, 5, 6, 8, 10};

void ExpectNear(const eng::vec3& a, const eng::vec3& b, const std::string& what) {
  EXPECT_NEAR(a.x, b.x, kTolerance) << what;
  EXPECT_NEAR(a.y, b.y, kTolerance) << what;
  EXPECT_NEAR(a.z, b.z, kTolerance) << what;
}

std::string Band(int i) { return "test/band" + std::to_string(i); }

struct Stairs : ::testing::Test {
  eng::World w;
  eng::Object* step = nullptr;
  eng::Object* panel = nullptr;
  eng::Object* stairs = nullptr;
  StairsScript* script = nullptr;
  // Where the staircase stands: off the origin and turned, so world and local places differ.
  const eng::vec3 origin{5.0f, 2.0f, -3.0f};
  const eng::quat turn = eng::from_euler(0.0f, 30.0f, 0.0f);

  void SetUp() override {
    // The material, mesh and clip registries are shared state outside the world, so the names must
    // be registered before a build looks them up. TearDown clears the materials and meshes again.
    for (int i = 0; i < kBand; ++i) eng::materials().add(std::make_shared<eng::Material>(Band(i)));
    eng::materials().add(std::make_shared<eng::Material>("test/plain"));
    eng::meshes().add(std::make_shared<eng::Mesh>("test/face"));
    eng::meshes().add(std::make_shared<eng::Mesh>("test/multiplier"));
    auto spin = std::make_shared<eng::AnimationClip>("test/stairs_spin");
    // The wrap mode is left at its default, so the looping seen later must have been set by the
    // build.
    spin->set_length(1.0f);
    eng::AnimationLibrary::shared().add_clip(spin);

    // The step: its own coloured face, the gem, the next step's marker, a body, a hidden label.
    step = w.create_asset("Step");
    step->add<eng::MeshFilter>()->mesh_name = "test/face";
    // Two slots, both plain, so a build that recolours just the first one is caught.
    step->add<eng::MeshRenderer>()->material_names = {"test/plain", "test/plain"};
    // Child order matters: the gem has to be child 0, which the wave moves, and the marker child
    // 1, which tells where the next step goes.
    w.create_asset("Gem", step)->set_local_position(kGemAt);
    w.create_asset("NextStep", step)->set_local_position(kRise);
    w.create_asset("Body", step);
    eng::Object* label = w.create_asset("Label", step);
    // Disabled in the template, so a label found enabled was switched on by the build.
    label->add<eng::Text>()->set_enabled(false);

    // The panel: an effect first (the child the wave moves), then the elevator and the rest.
    panel = w.create_asset("Panel");
    w.create_asset("Dust", panel);
    eng::Object* elevator = w.create_asset("Elevator", panel);
    elevator->set_local_position({0.0f, 0.0f, 2.5f});
    elevator->add<eng::MeshFilter>();
    elevator->add<eng::MeshRenderer>()->material_names = {"test/plain", "test/plain"};
    eng::Object* trophy = w.create_asset("Trophy", panel);
    trophy->add<eng::ClipPlayer>()->clip = "test/stairs_spin";
    w.create_asset("TrophyGlow", panel);
    w.create_asset("PodiumTargetPos", panel)->set_local_position({0.0f, 0.56f, 2.5f});
    MakeStairs();
  }
  // A staircase waiting to be built (inactive), with the templates and seven bands.
  void MakeStairs() {
    // May be called again inside a test: it points stairs and script at a new staircase and leaves
    // the earlier one in the world.
    stairs = w.create_object("Stairs");
    // Inactive while the fields are filled in. Activation starts the build, so whatever a test
    // changes in the script has to be set before Build().
    stairs->set_active(false);
    stairs->set_position_and_rotation(origin, turn);
    script = stairs->add<StairsScript>();
    script->stepGO = step;
    script->trophyPanel = panel;
    for (int i = 0; i < kBand; ++i) script->rainbowColors.push_back(Band(i));
    script->multiplierInts = kMultipliers;
    script->multiplierMesh = "test/multiplier";
  }
  void TearDown() override {
    // These statics outlive the fixture's world, so they are reset to keep the next test from
    // seeing pointers into a destroyed one.
    StairsScript::stairsScript = nullptr;
    PersScript::playerPersScript = nullptr;
    eng::materials().clear();
    eng::meshes().clear();
  }

  // One frame is enough for the whole staircase; the tests look at the result straight afterwards.
  void Build() {
    stairs->set_active(true);
    w.frame(kFrame);
  }
  // After a full build children 0 to 42 are the steps and child 43 is the trophy panel.
  eng::Object* Child(int k) const { return stairs->child(static_cast<size_t>(k)); }
  eng::MeshRenderer* Face(int k) const { return Child(k)->get<eng::MeshRenderer>(); }
  eng::Text* Label(int k) const { return Child(k)->find_child("Label")->get<eng::Text>(); }
  // A slot without a material gives an empty name, so the comparison fails with a readable message
  // instead of dereferencing null.
  std::string Slot(eng::Renderer* r, size_t slot) const {
    eng::Material* m = r->shared_material(slot);
    return m ? m->name : "";
  }
};

TEST_F(Stairs, FortyThreeStepsInBandsOfSevenWhateverTheDataSays) {
  // Both values are deliberately different from what the build uses, to prove that it overwrites
  // them.
  script->stepsCount = 10;
  script->stepsInGradient = 2;
  Build();

  EXPECT_EQ(StairsScript::stairsScript.get(), script);
  EXPECT_EQ(script->stepsCount, kSteps);
  // The field ends up as 6 although a band holds 7 steps, so it can't be used as the band length.
  EXPECT_EQ(script->stepsInGradient, 6);
  // Fatal on purpose: the loop below indexes children up to 42 and the panel at 43.
  ASSERT_EQ(stairs->child_count(), static_cast<size_t>(kSteps + 1)) << "43 steps and the panel";
  for (int k = 0; k < kSteps; ++k) {
    const std::string what = "step " + std::to_string(k);
    // Each step starts where the one before it marks, turned like the staircase.
    ExpectNear(Child(k)->position(), origin + turn * (kRise * static_cast<float>(k)), what);
    EXPECT_NEAR(eng::dot(Child(k)->forward(), stairs->forward()), 1.0f, kTolerance) << what;
    // Integer division picks the band: steps 0 to 6 give 0, step 7 gives 1 and step 42 gives 6.
    // Step 20 is in band 2 and is therefore named "4".
    const int band = k / kBand;
    EXPECT_EQ(Child(k)->name(), std::to_string(kMultipliers[static_cast<size_t>(band)])) << what;
    // The last step gets its multiplier name like the others but not its band's colour, so the
    // material checks skip it.
    if (k == kSteps - 1) continue;
    EXPECT_EQ(Slot(Face(k), 0), Band(band)) << what;
    EXPECT_EQ(Slot(Face(k), 1), Band(band)) << what;
  }
  EXPECT_EQ(script->thisTrophyPanel.get(), Child(kSteps));
  // 43 rises from the foot of the stairs, in local terms (0, 10.75, 25.8): the panel goes where a
  // 44th step would have started.
  ExpectNear(script->thisTrophyPanel->position(),
             origin + turn * (kRise * static_cast<float>(kSteps)),
             "the panel at the last step's marker");
  EXPECT_NEAR(eng::dot(script->thisTrophyPanel->forward(), stairs->forward()), 1.0f, kTolerance)
      << "the podium faces up the stairs";
}

TEST_F(Stairs, WithFaceLookTheHeadOfEachBandIsALabelledMultiplierStepAndTheRestAreHidden) {
  script->faceLook = true;
  script->colorRainbow = true;
  Build();

  for (int k = 0; k < kSteps; ++k) {
    const std::string what = "step " + std::to_string(k);
    // True for 0, 7, 14 and so on up to 42, which makes the last step a head as well.
    const bool head = k % kBand == 0;
    const std::string multiplier = std::to_string(kMultipliers[static_cast<size_t>(k / kBand)]);
    EXPECT_EQ(Child(k)->tag(), head ? "StepMultiplier" : "") << what;
    EXPECT_EQ(Label(k)->enabled(), head) << what;
    if (head) {
      EXPECT_EQ(Label(k)->text, "x" + multiplier) << what;
      eng::MeshFilter* filter = Child(k)->get<eng::MeshFilter>();
      EXPECT_EQ(filter->mesh_name, "test/multiplier") << what;
      // Changing mesh_name alone would not be enough; the filter must also hold the resolved mesh.
      // The null check is fatal because the next line dereferences it.
      ASSERT_NE(filter->mesh, nullptr) << what;
      EXPECT_EQ(filter->mesh->name, "test/multiplier") << what;
    } else {
      EXPECT_EQ(Child(k)->get<eng::MeshFilter>()->mesh_name, "test/face") << what;
    }
    // Shown: the multiplier faces, except the last step's, which stays plain all the same.
    EXPECT_EQ(Face(k)->enabled(), head && k != kSteps - 1) << what;
  }
  // 42 / 7 = 6 selects the multiplier 10. The label is on even though this step's face is hidden.
  EXPECT_EQ(Label(kSteps - 1)->text, "x10");
}

TEST_F(Stairs, WithoutFaceLookEveryStepShowsItsBandAndOnlyColouringHidesTheLastOne) {
  struct Case {
    bool colorRainbow;
    bool lastShown;
    std::string lastMaterial;
  };
  for (const Case& c : {Case{true, false, "test/plain"}, Case{false, true, "test/plain"}}) {
    SCOPED_TRACE(c.colorRainbow ? "colorRainbow" : "no colours");
    // Each case needs an unbuilt staircase, because the flags are set before the build starts.
    MakeStairs();
    script->faceLook = false;
    script->colorRainbow = c.colorRainbow;
    Build();
    for (int k = 0; k < kSteps - 1; ++k) {
      EXPECT_TRUE(Face(k)->enabled()) << k;
      EXPECT_EQ(Child(k)->tag(), "") << k;
      EXPECT_FALSE(Label(k)->enabled()) << k;
      EXPECT_EQ(Slot(Face(k), 0), c.colorRainbow ? Band(k / kBand) : "test/plain") << k;
    }
    // With colouring on, the last face is hidden; with it off, it shows like the rest. Its
    // material is plain either way.
    EXPECT_EQ(Face(kSteps - 1)->enabled(), c.lastShown);
    EXPECT_EQ(Slot(Face(kSteps - 1), 0), c.lastMaterial);
  }
}

TEST_F(Stairs, TheGemsRideAWaveOverTheStepsAndTheFirstStepHasNone) {
  Build();
  // The wave divides by the number of children including the panel, 44, and not by the number of
  // steps.
  const float children = kSteps + 1;
  // The gem is still there but switched off, so child indexes are the same on the first step as on
  // the others.
  EXPECT_FALSE(Child(0)->child(0)->active_self());
  for (int k = 1; k <= kSteps; ++k) {
    // The angle is in radians. For k = 11 it is 11 / 44 * 30 = 7.5, whose sine is about 0.938, so
    // that gem rises by about 0.70. The shift stays within 0.75 up or down.
    const float wave = std::sin(static_cast<float>(k) / children * 30.0f) * 0.75f;
    // The loop runs one past the steps: at k = 43 the child is the panel, whose first child, Dust,
    // was authored at the panel's own origin and rides the wave too.
    const eng::vec3 authored =
        k < kSteps ? Child(k)->transform_point(kGemAt) : script->thisTrophyPanel->position();
    ExpectNear(Child(k)->child(0)->position(), authored + eng::vec3(0.0f, wave, 0.0f),
               "first child of " + std::to_string(k));
    EXPECT_TRUE(Child(k)->child(0)->active_self()) << k;
  }
}

TEST_F(Stairs, TheElevatorTakesTheLastBandsColourWithColoursWrappingRoundTheList) {
  // Five colours for seven bands: the sixth and seventh band take the first two again, and the
  // multipliers follow the colour index.
  script->rainbowColors.resize(5);
  script->colorRainbow = true;
  Build();
  // Step 35 opens band 5, and 5 % 5 = 0 brings back the first colour.
  EXPECT_EQ(Slot(Face(5 * kBand), 0), Band(0));
  EXPECT_EQ(Slot(Face(6 * kBand - 1), 0), Band(0));
  // Step 42 is in band 6, and 6 % 5 = 1, so it is named after the second multiplier, 3, and not
  // the seventh, 10.
  EXPECT_EQ(Child(6 * kBand)->name(), std::to_string(kMultipliers[1]));
  eng::Renderer* elevator = script->elevator->get<eng::Renderer>();
  // The elevator gets the wrapped colour of band 6, index 1, in both slots, although the last step
  // itself stays plain.
  EXPECT_EQ(Slot(elevator, 0), Band(1));
  EXPECT_EQ(Slot(elevator, 1), Band(1));
}

TEST_F(Stairs, ThePanelsPropsAreFoundAndTheTrophySpinsForEver) {
  Build();
  ASSERT_TRUE(script->elevator);
  ASSERT_TRUE(script->trophyTr);
  ASSERT_TRUE(script->trophyGlow);
  EXPECT_EQ(script->elevator->name(), "Elevator");
  EXPECT_EQ(script->trophyGlow->name(), "TrophyGlow");
  // The props must come from the panel placed on the stairs, not from the template, which has
  // children of the same names.
  EXPECT_TRUE(script->elevator->is_child_of(script->thisTrophyPanel));
  eng::ClipPlayer* spin = script->trophyTr->get<eng::ClipPlayer>();
  ASSERT_NE(spin->main_state(), nullptr);
  EXPECT_EQ(spin->main_state()->wrap_mode, eng::WrapMode::Loop) << "the clip itself plays once";
  w.frame(kFrame);
  EXPECT_TRUE(spin->is_playing());
}

TEST_F(Stairs, TheClimbTargetsAreTheTopOfTheStairsAndThePodiumAndThePanelLeavesTheStaircase) {
  eng::Object* runner = w.create_object("Runner");
  // Kept inactive and registered by hand below: the test needs just an object to receive the
  // target, not a running player.
  runner->set_active(false);
  PersScript* player = runner->add<PersScript>();
  PersScript::playerPersScript = player;
  Build();

  eng::Object* thePanel = script->thisTrophyPanel;
  // Read before SetTargetPos(), which detaches the panel; the checks below compare against where
  // it stood on the stairs.
  const eng::vec3 panelAt = thePanel->position();
  const eng::quat panelTurn = thePanel->rotation();
  script->SetTargetPos();

  ExpectNear(player->stairsRunTargetPos, panelAt + eng::vec3(0.0f, 1.0f, 0.0f),
             "one above the top of the stairs");
  // The authored local offset (0, 0.56, 2.5) turned by the panel's rotation; adding it unrotated
  // would miss, as the stairs are turned 30 degrees.
  ExpectNear(script->podiumRunTargetPos, panelAt + panelTurn * eng::vec3(0.0f, 0.56f, 2.5f),
             "the panel's target");
  EXPECT_EQ(thePanel->parent(), nullptr);
  // Detaching must keep the world position. Keeping the local one instead would make the panel
  // jump, since the staircase is off the origin.
  ExpectNear(thePanel->position(), panelAt, "the panel stays where it stood");
  EXPECT_EQ(stairs->child_count(), static_cast<size_t>(kSteps));
}

TEST_F(Stairs, TemplatesThatCannotBuildStairsSayWhyAndBuildNothingMore) {
  {
    // The capture has to exist before Build(), and each case has its own scope so that one case's
    // message can't satisfy the other.
    eng::LogCapture log;
    script->stepGO = nullptr;
    Build();
    EXPECT_EQ(stairs->child_count(), 0u);
    EXPECT_TRUE(log.contains(eng::LogLevel::Error,
                             "Stairs: StairsScript has no step template (stepGO); no stairs built"))
        << (log.texts().empty() ? "" : log.texts().front());
  }
  MakeStairs();
  {
    eng::LogCapture log;
    // A template with one child: it has a gem in place 0 but nothing in place 1 to lead on to a
    // next step.
    eng::Object* slab = w.create_asset("Slab");
    w.create_asset("Gem", slab);
    script->stepGO = slab;
    Build();
    // The first step is created before the missing marker stops the build, so one child remains
    // and no panel is placed.
    EXPECT_EQ(stairs->child_count(), 1u) << "one step, then it stops";
    EXPECT_FALSE(script->thisTrophyPanel);
    EXPECT_TRUE(log.contains(
        eng::LogLevel::Error,
        "Stairs: the step template 'Slab' has no second child to mark where the next step goes"))
        << (log.texts().empty() ? "" : log.texts().front());
  }
}

}  // namespace
