// What a blade's trigger decides when a runner's body meets it: pass, nudge
// or cut, and when the cut is asked for.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/physics/collider.h"
#include "tests/game/cutting_system/cutting_fixture.h"

namespace cutting_test {
namespace {

// Brings runners into contact with blades and reads the outcome from the runner: an entry in
// alreadyCuttedBy for a cut, a shift of overallDistance for a nudge, and another object in the
// slot once the cut has been built. MarkedBy searches for that entry. Tests that need only the
// decision disable the Cutter and go on using the same runner, while those that follow a cut
// through leave it enabled and step frames after the contact.
bool MarkedBy(const PersScript* p, const CutterTrigger* t) {
  for (const eng::Ref<CutterTrigger>& r : p->alreadyCuttedBy)
    if (r.get() == t) return true;
  return false;
}

// The type and safeForHorizontal belong to the blade, bend and crawling to the runner; cut is
// whether the contact must leave a mark.
struct PoseCase {
  const char* name;
  EObstacleCuttingType type;
  bool safeForHorizontal;
  float bend;
  bool crawling;
  bool cut;
};

TEST_F(CuttingWorld, LeaningAndCrawlingRunnersPassHorizontalBlades) {
  const PoseCase cases[] = {
      {"bent past the limit", EObstacleCuttingType::HorizontalBendSafe, true, 0.6f, false, false},
      {"bent back past the limit", EObstacleCuttingType::HorizontalBendSafe, true, -0.6f, false,
       false},
      {"bent less than the limit", EObstacleCuttingType::HorizontalBendSafe, true, 0.4f, false,
       true},
      {"crawling under a bend-safe blade", EObstacleCuttingType::HorizontalBendSafe, true, 0.0f,
       true, false},
      {"upright at a blade that spares nobody", EObstacleCuttingType::Undefined, false, 0.9f, false,
       true},
      {"crawling under a horizontal blade", EObstacleCuttingType::Horizontal, false, 0.0f, true,
       false},
      {"upright under a horizontal blade", EObstacleCuttingType::Horizontal, false, 0.0f, false,
       true},
  };
  PersScript* runner = RunnerInSlot(0);
  Blade b = MakeBlade(runner, 1.0f);
  // With no cut carried out, one runner can serve all the cases.
  b.object->get<Cutter>()->set_enabled(false);
  for (const PoseCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A mark left by an earlier case would make a later passing case look cut.
    runner->alreadyCuttedBy.clear();
    b.trigger->CuttingType = c.type;
    b.trigger->isSafeForHorizontal = c.safeForHorizontal;
    // The limit applies to the size of the lean, not its direction: 0.6 and -0.6 both pass, while
    // 0.4 is cut.
    b.trigger->minSafeBendRatio = 0.5f;
    runner->bendRatio = c.bend;
    runner->crowlB = c.crawling;
    Touch(b, runner);
    EXPECT_EQ(MarkedBy(runner, b.trigger), c.cut);
  }
}

TEST_F(CuttingWorld, AnUprightRunnerAtAVerticalSafeBladeIsNudgedAwayNotCut) {
  PersScript* runner = RunnerInSlot(0);
  Blade b = MakeBlade(runner, 1.0f);
  b.trigger->isSafeForVertical = true;
  b.cutter->set_enabled(false);
  // A lean of 0.19 still counts as upright here; the next test uses 0.6 for a leaning runner.
  runner->bendRatio = 0.19f;
  // The nudge leads away from this distance: 51 becomes 51.15 and 49 becomes 48.85. A runner
  // exactly at 50 is moved forward.
  runner->trueObstacleDistance = 50.0f;
  struct {
    float thisDistance;
    float moved;  // change of overallDistance
  } cases[] = {{50.0f, +0.15f}, {51.0f, +0.15f}, {49.0f, -0.15f}};
  for (const auto& c : cases) {
    runner->thisDistance = c.thisDistance;
    // Both distances start equal, so the difference measured afterwards is the nudge alone.
    runner->overallDistance = c.thisDistance;
    Touch(b, runner);
    EXPECT_NEAR(runner->overallDistance - c.thisDistance, c.moved, 1e-5f)
        << "at " << c.thisDistance;
    EXPECT_FALSE(MarkedBy(runner, b.trigger));
  }
}

TEST_F(CuttingWorld, AVerticalSafeBladeCutsALeaningRunnerOnlyInsideTheCutWindow) {
  PersScript* runner = RunnerInSlot(0);
  Blade b = MakeBlade(runner, 1.0f);
  b.trigger->isSafeForVertical = true;
  b.cutter->set_enabled(false);
  runner->bendRatio = 0.6f;
  // These two values bound the window: 51 lies inside and is cut, 49 falls short and is pushed
  // back to 48.85, and 53 is beyond it and is left alone.
  runner->cutObstacleDistance = 50.0f;
  runner->noncutObstacleDistance = 52.0f;
  struct {
    float at;
    bool closed;
    float moved;
    bool cut;
  } cases[] = {{49.0f, false, -0.15f, false},
               {49.0f, true, 0.0f, false},
               {53.0f, false, 0.0f, false},
               {51.0f, false, 0.0f, true}};
  for (const auto& c : cases) {
    runner->alreadyCuttedBy.clear();
    runner->overallDistance = runner->thisDistance = c.at;
    // Closing the blade stops the push back at 49 but does not turn it into a cut.
    b.trigger->closed = c.closed;
    Touch(b, runner);
    EXPECT_NEAR(runner->overallDistance - c.at, c.moved, 1e-5f) << "at " << c.at;
    EXPECT_EQ(MarkedBy(runner, b.trigger), c.cut) << "at " << c.at;
  }
}

TEST_F(CuttingWorld, ABladeThatMayNotCutIgnoresContacts) {
  PersScript* runner = RunnerInSlot(0);
  Blade b = MakeBlade(runner, 1.0f);
  Frames(1);
  // The handler is called directly instead of through Touch, and mayCut is the only setting that
  // changes between the two contacts.
  eng::Component* asComponent = b.trigger;
  b.trigger->mayCut = false;
  asComponent->on_trigger_enter(BodyOf(runner));
  Frames(1);
  EXPECT_TRUE(runner->alreadyCuttedBy.empty());
  EXPECT_EQ(RunnerInSlot(0), runner);

  // The same contact now has to cut, which shows that the setup was able to and that mayCut alone
  // held it back.
  b.trigger->mayCut = true;
  asComponent->on_trigger_enter(BodyOf(runner));
  Frames(1);
  EXPECT_NE(RunnerInSlot(0), runner);
}

TEST_F(CuttingWorld, ABladeThatDoesNotCutOnlyHitsAHealthyRunner) {
  PersScript* runner = RunnerInSlot(0);
  Blade b = MakeBlade(runner, 1.0f);
  // The Cutter stays enabled, so an unchanged runner in the slot means that the contact led to no
  // cut.
  b.trigger->isCutObstacle = false;
  b.trigger->HitType = EObstacleHitType::Frontal;
  Frames(1);
  Touch(b, runner);
  Frames(1);
  EXPECT_TRUE(runner->alreadyCuttedBy.empty());
  EXPECT_EQ(RunnerInSlot(0), runner);
}

TEST_F(CuttingWorld, AnInjuredRunnerIsCutOnlyByTheTriggersItsLastCutAllowed) {
  PersScript* runner = RunnerInSlot(0);
  Blade first = MakeBlade(runner, 1.0f, eng::world_up, "First");
  Blade second = MakeBlade(runner, 1.0f, eng::world_up, "Second");
  for (const Blade* b : {&first, &second}) b->cutter->set_enabled(false);
  // The cut hands this list to the runner as canBeCuttedBy, which limits what may cut it while it
  // is injured.
  first.trigger->cutterTriggerSets = {second.trigger};
  Touch(first, runner);
  ASSERT_EQ(runner->canBeCuttedBy.size(), 1u);
  EXPECT_EQ(runner->canBeCuttedBy[0].get(), second.trigger);
  // Set by hand because the disabled Cutter produces no injured runner.
  runner->injuredB = true;
  // Built like the other two, so its absence from the list is what sets it apart.
  Blade stranger = MakeBlade(runner, 1.0f, eng::world_up, "Stranger");
  stranger.cutter->set_enabled(false);
  Touch(stranger, runner);
  EXPECT_FALSE(MarkedBy(runner, stranger.trigger));
  Touch(second, runner);
  EXPECT_TRUE(MarkedBy(runner, second.trigger));
}

TEST_F(CuttingWorld, ANewBendOnCutDefersTheCutToTheEndOfTheFrame) {
  PersScript* runner = RunnerInSlot(0);
  Blade b = MakeBlade(runner, 1.0f);
  // The bend is written during the contact itself, before any frame runs. The cut takes two
  // frames, against one for a plain contact.
  b.trigger->setNewBendOnCut = true;
  b.trigger->bendRatioOnCut = 0.3f;
  Frames(1);
  Touch(b, runner);
  EXPECT_FLOAT_EQ(runner->bendRatio, 0.3f);
  Frames(1);  // asked for at the end of this frame ...
  EXPECT_EQ(RunnerInSlot(0), runner);
  Frames(1);  // ... and built at the blade's next update
  EXPECT_NE(RunnerInSlot(0), runner);
}

// The runner counts the delay of a cut planned by a second trigger down
// (its injuries); the cut lands on the clone the first cut made.
TEST_F(CuttingWorld, ASecondTriggerWithACutDelayCutsThatMuchLater) {
  PersScript* runner = RunnerInSlot(0);
  // The runner's own component counts the delay down, so it has to be enabled.
  runner->set_enabled(true);
  // The first keeps the lower body (no injury pose to move it), the second
  // cuts that again lower down (the body mesh is the torso, from 0.78 up).
  Blade first = MakeBlade(runner, 1.0f, eng::world_up, "First");
  // The height of 0.9 lies between the torso's bottom at 0.78 and the first cut at 1.0, so the
  // kept lower part still has something to slice.
  Blade second = MakeBlade(runner, 0.9f, eng::world_up, "Second");
  for (const Blade* b : {&first, &second}) {
    b->cutter->makeCrowl = false;
    b->cutter->partIndexToSafe = 0;
    b->cutter->partIndexToCut = 1;
  }
  second.trigger->cutDelay = 0.3f;
  second.cutter->multipleCutter = true;
  first.trigger->cutterTriggerSets = {second.trigger};
  Frames(1);
  // Both contacts happen before a frame runs, so the second is planned on the original runner and
  // must be carried over to the clone.
  Touch(first, runner);
  Touch(second, runner);
  Frames(1);
  PersScript* clone = RunnerInSlot(0);
  ASSERT_NE(clone, runner);
  ASSERT_EQ(clone->plannedCutsDelays.size(), 1u) << "the clone carries the planned cut";
  ASSERT_EQ(clone->plannedCutterTriggers.size(), 1u);
  EXPECT_EQ(clone->plannedCutterTriggers[0].get(), second.trigger);
  // 0.3 s: the first frame whose remaining delay is below zero is the 19th.
  int frames = 0;
  // The cap of 60 frames makes a cut that never lands fail the check below instead of looping
  // forever.
  while (RunnerInSlot(0) == clone && frames < 60) {
    Frames(1);
    ++frames;
  }
  EXPECT_NE(RunnerInSlot(0), clone);
  // Counting starts only after the frame that made the clone, so the result need not match the
  // delay exactly; the margin allows 3.5 frames either way.
  EXPECT_NEAR(frames * kFrame, 0.3f, 3.5f * kFrame);
}

}  // namespace
}  // namespace cutting_test
