// What a runner does when an obstacle or a blade hurts it: the operations
// that refuse a second call, the star the player loses once per hurt spell,
// the hammer's marks, the needles and their effects, the push's length, the
// crawl's progress from the hips, and the trace's injury events and state
// flags.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "engine/physics/physics_world.h"
#include "engine/physics/ragdoll.h"
#include "engine/render/sprite_renderer.h"
#include "game/race/GameSetup.h"
#include "tests/game/injuries/injury_fixture.h"

namespace {

using injury_test::InjuryWorld;
using injury_test::kFrame;

// Calls the injury operations on runners in a headless race world and judges them by the runner's
// fields, the objects left in the scene and the lines written to the trace. A test builds a track,
// starts a runner, sets the tuning values it needs, then makes the injury call and steps frames,
// because heals, pushes and effect returns take time. Tests that run several cases in one world
// keep the runners apart, either by an index of their own or by destroying each one before the
// next starts.
TEST_F(InjuryWorld, SecondCallsOfGuardedOperationsChangeNothing) {
  struct Case {
    const char* name;
    std::function<void(PersScript&)> before;
    std::function<void(PersScript&)> call;
    std::vector<std::string> kinds;  // what the trace holds afterwards
    std::function<void(const PersScript&)> check;
  };
  // `before` brings the runner into the blocking state and `call` is the one that must be refused.
  // Push and roll make the same call twice, so a single entry in `kinds` shows that the second
  // left no event.
  const std::vector<Case> cases = {
      {"hit while sliding",
       [](PersScript& p) { p.slideB = true; },
       [](PersScript& p) { p.Hit(6.0f, nullptr); },
       {},
       [](const PersScript& p) {
         EXPECT_FALSE(p.injuredB);
         EXPECT_FALSE(p.hitB);
         EXPECT_EQ(p.kicksCount, 0);
       }},
      {"frontal hit while injured",
       [](PersScript& p) { p.Half(); },
       [](PersScript& p) { p.FrontalHit(nullptr); },
       {"half"},
       [](const PersScript& p) {
         EXPECT_FALSE(p.hitB);
         EXPECT_EQ(p.kicksCount, 0);
       }},
      {"push while pushed",
       [](PersScript& p) {
         p.Pushed({0, 2, 5}, nullptr, 0.0f, false);
       },
       [](PersScript& p) {
         p.Pushed({0, 2, 5}, nullptr, 0.0f, false);
       },
       {"pushed"},
       [](const PersScript& p) { EXPECT_TRUE(p.pushedB); }},
      {"roll while rolled",
       [](PersScript& p) { p.Roll(1.0f); },
       [](PersScript& p) { p.Roll(1.0f); },
       {"roll"},
       [](const PersScript& p) {
         EXPECT_TRUE(p.rollB);
         EXPECT_EQ(p.JumpObstacleFailCount, 1) << "the second roll made no new injury";
       }},
  };
  BuildTrack({200.0f});
  FinishTrack();
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    PersScript* p = AddBodyRunner("Bot" + std::to_string(i), false, 2);
    // AddBodyRunner gives a bot in slot 2 the index 2. With that shared index InjuryKinds would
    // also return the injuries of earlier cases; here the third case reads runner 12 alone.
    p->persScriptIndex = static_cast<int>(10 + i);
    Start(p);
    frames(1);
    c.before(*p);
    c.call(*p);
    frames(2);
    EXPECT_EQ(InjuryKinds(p->persScriptIndex), c.kinds);
    c.check(*p);
  }
}

TEST_F(InjuryWorld, ThePlayerLosesOneStarPerHurtSpell) {
  eng::Object* panel = w.create_object("Stars Panel");
  for (int i = 0; i < 3; ++i) w.create_object("Star" + std::to_string(i), panel);
  race->starsPanelGO = panel;
  const auto stars = [&] {
    return std::count_if(panel->children().begin(), panel->children().end(),
                         [](const eng::Object* s) { return s->active_self(); });
  };
  PersScript* p = StartedRunner();
  // StartedRunner leaves a player at 30 s, far beyond the 3 s limit below. One second lets the
  // first spell end through the normal wait.
  p->thisRegenerationTime = 1.0f;

  p->Hit(6.0f, nullptr);
  p->Crowl(false);
  p->Dizzy(false);
  EXPECT_EQ(stars(), 2) << "three injuries of one spell take one star";

  SecondsUntil([&] { return !p->injuredB; }, 3.0f);
  // A new spell needs a finished one, so the test stops here if the runner is still hurt; the next
  // star count would mean nothing.
  ASSERT_FALSE(p->injuredB);
  p->Half();
  EXPECT_EQ(stars(), 1) << "the next spell takes the next star";

  PersScript* bot = AddBodyRunner("Bot", false, 2);
  Start(bot);
  frames(1);
  bot->Half();
  EXPECT_EQ(stars(), 1) << "a bot's injuries take no star";
}

TEST_F(InjuryWorld, AHammerSquashesOnceButMarksEveryHit) {
  eng::Object* mark = w.create_asset("Hammer Mark");
  mark->add<eng::SpriteRenderer>();
  PersScript* p = StartedRunner(false, 2);
  p->hammerMarkPrefab = mark;
  // One scale for each of the five spine bones of the fixture's skeleton. They are equal, so the
  // check on bone 3 does not depend on which entry it takes.
  p->hummeredBodyScales.assign(5, eng::vec3(1.2f, 0.5f, 1.2f));
  p->legsHummeredScale = eng::vec3(1.3f, 0.4f, 1.3f);
  eng::Object* hammer = w.create_object("Hammer");

  p->Hummered(hammer, nullptr);
  const eng::vec3 chestScale = p->spineBones[3]->local_scale();
  p->spineBones[3]->set_local_scale(eng::vec3(1.0f));  // what a second squash would overwrite
  p->Hummered(hammer, nullptr);
  p->Hummered(hammer, nullptr);
  frames(1);

  EXPECT_EQ(chestScale, eng::vec3(1.2f, 0.5f, 1.2f));
  EXPECT_EQ(p->spineBones[3]->local_scale(), eng::vec3(1.0f))
      << "only the first hit scales the body";
  EXPECT_TRUE(p->hummeredB && p->dizzyB);
  int marks = 0;
  // The search covers root objects only: a mark parented to the runner or the hammer would not be
  // counted.
  for (eng::Object* o : w.roots())
    if (o->name() == "Hammer Mark(Clone)") ++marks;
  EXPECT_EQ(marks, 3) << "each blow marks the track";
  const std::vector<std::string> kinds = InjuryKinds(p->persScriptIndex);
  EXPECT_EQ(std::count(kinds.begin(), kinds.end(), "hummered"), 3);
  EXPECT_EQ(std::count(kinds.begin(), kinds.end(), "dizzy"), 1);

  // The squash holds every frame until healed.
  frames(3);
  // AddSkeleton places the spine bones at heights from 0.11 to 0.8, so a zero here has to come
  // from the squash being applied.
  EXPECT_FLOAT_EQ(p->spineBones[3]->local_position().y, 0.0f);
  p->Regenerate();
  EXPECT_FALSE(p->hummeredB);
  // Bone 0 is checked because bone 3 was set back to one by hand above and would pass even if
  // healing restored nothing.
  EXPECT_EQ(p->spineBones[0]->local_scale(), eng::vec3(1.0f));
}

// A started player with a pool of eleven needle effects, and a tagged needle whose contacts the
// tests hand over directly instead of waiting for physics.
struct Needles : InjuryWorld {
  PersScript* p = nullptr;
  eng::Object* needle = nullptr;

  void SetUp() override {
    InjuryWorld::SetUp();
    BuildTrack({200.0f});
    FinishTrack();
    p = AddBodyRunner("Player", true);
    eng::Object* effect = w.create_object("Needle Effect");
    // Must be set before Start, which copies this template to fill the pool.
    p->needledPS = effect;
    Start(p);  // the set-up makes the ten copies
    p->thisRegenerationTime = 30.0f;
    frames(1);
    eng::Object* arrow = w.create_object("Arrow");
    needle = w.create_object("Needle", arrow);
    needle->set_tag("Needle");
    needle->add<eng::BoxCollider>();
  }
  // Builds a contact 0.1 in front of spine bone 2. The spine is a vertical column, so a point
  // shifted only in z stays nearest to that bone.
  eng::Collision Contact() {
    eng::Collision c;
    c.collider = needle->get<eng::BoxCollider>();
    c.contacts.push_back(
        {p->spineBones[2]->position() + eng::vec3(0.0f, 0.0f, 0.1f), eng::vec3(0, 0, -1), 0.0f});
    return c;
  }
};

TEST_F(Needles, EnteringAndLeavingANeedleStartTwoEffects) {
  p->on_collision_enter(Contact());
  p->on_collision_exit(Contact());
  EXPECT_EQ(p->workingNeedledPSs.size(), 2u);
  // Eleven effects in the pool, less one for entering and one for leaving.
  EXPECT_EQ(p->needledPSs.size(), 9u);
  EXPECT_TRUE(p->needledB && p->dizzyB);
  EXPECT_TRUE(p->ignoreCheckPoint);
  for (const eng::Ref<eng::Object>& e : p->workingNeedledPSs) {
    EXPECT_TRUE(e->active_self());
    EXPECT_EQ(e->parent(), p->spineBones[2].get()) << "stuck in the bone nearest the contact";
  }
}

TEST_F(Needles, TheTwelfthNeedleFindsNoEffectUntilRegenerationReturnsThem) {
  for (int i = 0; i < 12; ++i)
    p->NeedleHit(needle->get<eng::BoxCollider>(), p->spineBones[2]->position());
  EXPECT_EQ(p->workingNeedledPSs.size(), 11u) << "the template and its ten copies";
  EXPECT_TRUE(p->needledPSs.empty());

  p->Regenerate();
  EXPECT_FALSE(p->needledB);
  // Healing clears needledB at once, but the effects return on a delay: still out after 60 frames,
  // back by frame 130, about 2.2 s after the heal.
  frames(60);  // 1 s: not back yet
  EXPECT_TRUE(p->needledPSs.empty());
  frames(70);
  EXPECT_EQ(p->needledPSs.size(), 11u);
  EXPECT_TRUE(p->workingNeedledPSs.empty());
  p->NeedleHit(needle->get<eng::BoxCollider>(), p->spineBones[2]->position());
  EXPECT_EQ(p->workingNeedledPSs.size(), 1u);
}

TEST_F(Needles, ANeedleAfterHealingKeepsTheEffectsInUse) {
  p->NeedleHit(needle->get<eng::BoxCollider>(), p->spineBones[2]->position());
  p->Regenerate();
  frames(30);
  p->NeedleHit(needle->get<eng::BoxCollider>(), p->spineBones[2]->position());
  // This ends 150 frames, or 2.5 s, after the heal, later than the point where the test above
  // finds the effects returned. The second needle must therefore have stopped that return for both
  // effects.
  frames(120);
  EXPECT_EQ(p->workingNeedledPSs.size(), 2u) << "needled again: the effects stay with the runner";
}

// A push lasts from its first check at 0.5 s to at most nine checks later.
TEST_F(InjuryWorld, APushLastsBetweenHalfASecondAnd1Point4) {
  struct Case {
    const char* name;
    bool keepMoving;
    float expected;
  };
  BuildTrack({200.0f});
  FinishTrack();
  // No gravity and no ground for the bodies: a still body stays still, a
  // thrown one keeps flying.
  eng::physics(w).set_gravity(eng::vec3(0.0f));
  eng::physics(w).set_layers_collide(15, 9, false);
  // The longest push is the first check at 0.5 s plus nine more, 0.1 s apart: 0.5 + 0.9 = 1.4 s.
  for (const Case& c : {Case{"body at rest", false, 0.5f}, Case{"body still flying", true, 1.4f}}) {
    SCOPED_TRACE(c.name);
    PersScript* p = AddBodyRunner("Bot", false, 2);
    Start(p);
    frames(1);
    eng::Ragdoll* ragdoll = p->RagdollOf();
    ASSERT_NE(ragdoll, nullptr);
    p->Pushed(c.keepMoving ? eng::vec3(0.0f, 0.0f, 8.0f) : eng::vec3(0.0f), nullptr, 0.0f, false);
    EXPECT_TRUE(ragdoll->is_ragdolled());
    EXPECT_TRUE(p->injuredB && p->pushedB);
    const float lasted = SecondsUntil([&] { return !ragdoll->is_ragdolled(); }, 3.0f);
    // The tolerance is about 0.04 s, less than the 0.1 s between checks, so ending one check early
    // or late fails.
    EXPECT_NEAR(lasted, c.expected, 2.5f * kFrame);
    EXPECT_TRUE(p->pushedB) << "held until the revive ends";
    SecondsUntil([&] { return !p->pushedB; }, 2.0f);
    EXPECT_FALSE(p->pushedB || p->injuredB);
    // The parent is the runner's root. Destroying only the body would leave the detector and
    // near-miss box in the world for the next case.
    w.destroy(p->object()->parent());
    frames(1);
  }
}

struct HipsDriver : eng::Component {
  ENG_COMPONENT(HipsDriver)
 public:
  // What a crawl clip does to the hips: forward by `step` each frame.
  eng::Ref<eng::Object> hips;
  float depth = 0.0f;
  float step = 0.0f;
  void on_update() override {
    // The depth is absolute and keeps its value between cases. With a step of 0 the hips still
    // stand at the depth reached so far, so the crawl has to advance by the change in depth, not
    // by the depth itself.
    depth += step;
    if (eng::Object* h = hips) h->set_local_position({0.0f, 0.8f, depth});
  }
};

// Drives the hips by known steps and compares the distance gained per frame with step times
// crowlAnimationK, capped at 0.3. The same result is expected at three frame times, so a
// frame-time factor in the crawl would fail.
TEST_F(InjuryWorld, TheCrawlAdvancesWithTheHipsAndAtMost0Point3AFrame) {
  PersScript* p = StartedRunner();
  p->TouchDown();
  frames(10);
  p->Crowl(false);
  auto* driver = w.create_object("Crawl Clip")->add<HipsDriver>();
  driver->hips = p->spineBones[0];
  frames(2);
  // A displacement per frame, whatever the frame time.
  for (const float dt : {kFrame, 1.0f / 20.0f, 1.0f / 120.0f})
    for (const float step : {0.0f, 0.02f, 0.5f}) {
      SCOPED_TRACE(testing::Message() << "dt " << dt << ", hips step " << step);
      driver->step = step;
      // Two frames with the new step and frame time pass before measuring, so the change-over does
      // not enter the average.
      frames(2, dt);
      const float before = p->overallDistance;
      frames(10, dt);
      const float perFrame = (p->overallDistance - before) / 10.0f;
      EXPECT_NEAR(perFrame, std::min(step * p->crowlAnimationK, 0.3f), 1e-4f);
      EXPECT_FLOAT_EQ(p->spineBones[0]->local_position().z, 0.0f) << "the hips stay pinned";
    }
  driver->step = 0.02f;
  // The driver keeps moving the hips after the release, so only the lifted touch can stop the
  // crawler.
  p->TouchUp();
  frames(2);
  const float released = p->overallDistance;
  frames(10);
  EXPECT_FLOAT_EQ(p->overallDistance, released) << "a released crawler stays put";
}

// The curve falls from 1 to 0 over a hitTime of one second, so the lurch starts near the given
// speed of 6 and fades out.
TEST_F(InjuryWorld, AHitFromBehindLurchesAndStopsWithinASecond) {
  PersScript* p = StartedRunner();
  p->hitTime = 1.0f;
  p->hitCurve = eng::Curve({{0.0f, 1.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f, 0.0f}});
  p->Hit(6.0f, nullptr);
  frames(1);
  // One frame in, the curve is still close to 1, hence a speed above 5.
  EXPECT_GT(p->thisSpeed, 5.0f);
  // With the frame before, 61 frames have passed, just over hitTime, so the distance must no
  // longer change.
  frames(60);
  const float stopped = p->overallDistance;
  frames(30);
  EXPECT_FLOAT_EQ(p->overallDistance, stopped);
  EXPECT_EQ(p->kicksCount, 1);
  EXPECT_EQ(p->slicesCount, -1) << "the heal counts it back as a kick, not a slice";
}

// Two injuries are made through their calls and two flags are set by hand, then one state line is
// written and read back. The second list guards against a flag written under the wrong key or set
// by an unrelated injury.
TEST_F(InjuryWorld, TheStateLineCarriesEveryInjuryFlag) {
  PersScript* p = StartedRunner();
  p->Roll(1.0f);
  p->Mixer();
  p->reviveB = p->JustCutted = true;
  TraceState();
  const std::vector<nlohmann::json> states = Events("state");
  ASSERT_FALSE(states.empty());
  // The last state line is the one just requested, and the world holds a single runner, so it is
  // entry 0.
  const nlohmann::json& r = states.back()["runners"][0];
  for (const char* key : {"injuredB", "rollB", "mixerB", "reviveB", "JustCutted"})
    EXPECT_EQ(r[key], true) << key;
  for (const char* key : {"crowlB", "dizzyB", "halfB", "hitB", "hummeredB", "needledB", "pushedB",
                          "rakedB", "ropedInjuryB"})
    EXPECT_EQ(r[key], false) << key;
}

}  // namespace
