// Healing: the revive wait (its time, the blade inside the body, the
// obstacle's safe window), what a heal gives back (the near-miss box, the
// uncrawl hop and footprints), the wait's end when the race is lost, and a
// cut runner's copy that carries its injuries on.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/data/instantiate.h"
#include "game/obstacles/ObstacleStateHandler.h"
#include "tests/game/injuries/injury_fixture.h"

namespace {

using injury_test::InjuryWorld;
using injury_test::kFrame;

// Follows runners from an injury to the heal, either by stepping frames until the revive wait ends
// or by calling Regenerate directly to see what a heal changes at once. The timed tests shorten,
// lengthen or first assert thisRegenerationTime, since their expected moments are worked out from
// it. The wait itself is injuredCoroutine, which is checked where a lost race ends it and where a
// copied runner must start its own.
TEST_F(InjuryWorld, ABotHealsAfterItsReviveTimeAndNotWhileABladeIsInside) {
  struct Case {
    const char* name;
    float bladeLeavesAt;  // seconds after the cut; 0: no blade
    float healsAt;
  };
  BuildTrack({200.0f});
  FinishTrack();
  int index = 10;
  for (const Case& c :
       {Case{"no blade", 0.0f, 3.0f}, Case{"blade inside until 4.5 s", 4.5f, 4.5f}}) {
    SCOPED_TRACE(c.name);
    PersScript* bot = AddBodyRunner("Bot", false, 2);
    bot->persScriptIndex = index++;
    Start(bot);
    frames(1);
    // The expected heal times rest on this value: 3 s without a blade, while a blade that leaves
    // at 4.5 s outlasts the wait.
    ASSERT_FLOAT_EQ(bot->thisRegenerationTime, 3.0f);
    // A box two units wide centred one unit above the runner's origin, so it reaches from the feet
    // to a height of 2 and encloses the body.
    eng::Object* blade =
        c.bladeLeavesAt > 0.0f
            ? AddBladeVolume(bot->object()->position() + eng::vec3(0, 1, 0), eng::vec3(2.0f))
            : nullptr;
    bot->Crowl(true);
    float t = 0.0f;
    // The 8 s limit ends the loop if the heal never comes; the upper bound below then fails.
    while (bot->injuredB && t < 8.0f) {
      if (blade && t >= c.bladeLeavesAt) blade->set_active(false);
      frames(1);
      t += kFrame;
    }
    EXPECT_GE(t, c.healsAt - kFrame);
    // Six frames are 0.1 s, so the heal must fall within about 3.0 to 3.1 s, or 4.5 to 4.6 s with
    // the blade.
    EXPECT_LE(t, c.healsAt + 6.0f * kFrame);
    EXPECT_FALSE(bot->crowlB);
    EXPECT_FALSE(bot->Detector->object()->active_self()) << "the detector goes off with the heal";
    const std::vector<nlohmann::json> healed = Events("regenerate");
    // The trace holds both cases' heals, so they are counted by runner index, 10 or 11. Exactly
    // one shows that the heal did not repeat.
    EXPECT_EQ(
        std::count_if(healed.begin(), healed.end(),
                      [&](const nlohmann::json& e) { return e["runner"] == bot->persScriptIndex; }),
        1);
  }
}

// Sits on an object of its own, so the loop time advances although the test leaves the obstacle
// inactive.
struct LoopClock : eng::Component {
  ENG_COMPONENT(LoopClock)
 public:
  // The obstacle's loop time, as its own clip would run it.
  eng::Ref<ObstacleStateHandler> handler;
  float loop = 3.0f;
  void on_update() override {
    if (ObstacleStateHandler* h = handler)
      h->CurrentAnimationTime = std::fmod(static_cast<float>(world().time().time()), loop);
  }
};

TEST_F(InjuryWorld, TheObstaclesSafeWindowGatesHealing) {
  PersScript* p = StartedRunner();
  p->thisRegenerationTime = 1.0f;
  eng::Object* obstacle = w.create_object("Obstacle");
  obstacle->set_active(false);
  auto* handler = obstacle->add<ObstacleStateHandler>();
  handler->UseSafeRegenTimers = true;
  handler->SafeRegenTimeStart = 1.2f;
  handler->SafeRegenTImeEnd = 1.8f;
  w.create_object("Loop")->add<LoopClock>()->handler = handler;
  p->activeObstacle = handler;

  // With a 1 s wait the three starts end before, after and outside the window of 1.2 to 1.8. From
  // 0.1 the wait ends at 1.1 and holds briefly; from 1.3 it ends at 2.3 and from 2.5 at 0.5 of the
  // next loop, and both hold until 1.2 comes round.
  for (const float injuredAtLoop : {0.1f, 1.3f, 2.5f}) {
    SCOPED_TRACE(injuredAtLoop);
    // The loop time moves one frame at a time, so some frame lands within half a frame of the
    // target; 0.6 leaves room for rounding. The 4 s limit covers a full 3 s loop.
    SecondsUntil(
        [&] { return std::abs(handler->CurrentAnimationTime - injuredAtLoop) < 0.6f * kFrame; },
        4.0f);
    p->Half();
    SecondsUntil([&] { return !p->injuredB; }, 8.0f);
    ASSERT_FALSE(p->injuredB);
    EXPECT_GE(handler->CurrentAnimationTime, 1.2f);
    EXPECT_LE(handler->CurrentAnimationTime, 1.8f + 2.0f * kFrame);
  }
}

TEST_F(InjuryWorld, AHeldPlayerGetsItsNearMissBoxBackAtOnce) {
  PersScript* p = StartedRunner();
  eng::Object* box = p->nearMiss_Box->object();
  for (const bool held : {true, false}) {
    SCOPED_TRACE(held);
    if (held)
      p->TouchDown();
    else
      p->TouchUp();
    frames(2);
    p->Dizzy(false);
    EXPECT_FALSE(box->active_self()) << "no near-miss box while injured";
    frames(5);
    p->Regenerate();
    // No frame runs after Regenerate, so a held player's box must return within the call itself. A
    // released player's box stays off.
    EXPECT_EQ(box->active_self(), held);
  }
}

TEST_F(InjuryWorld, ACrawlerHopsUpWhenHealedAndLeavesFootprints) {
  PersScript* p = StartedRunner();
  p->jumpCurve =
      eng::Curve({{0.0f, 0.0f, 0.0f, 0.0f}, {0.5f, 1.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f, 0.0f}});
  p->uncrowlJumpTime = 0.4f;
  p->uncrowlJumpHeight = 0.5f;
  p->footPrintDistance = 8.0f;
  p->Crowl(false);
  frames(3);
  p->Regenerate();
  EXPECT_FALSE(p->crowlB);
  EXPECT_FALSE(AnimatorOf(p)->get_bool("CrowlB"));
  EXPECT_TRUE(p->leaveFootprints);
  // Compared before another frame runs, while overallDistance is still the value the heal used.
  EXPECT_FLOAT_EQ(p->footPrintEnd, p->overallDistance + 8.0f);
  EXPECT_FLOAT_EQ(p->targetSpeed, p->maxSpeed);
  // 12 frames are 0.2 s, half of the 0.4 s hop, where the curve peaks at 1 and the height is about
  // 0.5. The 20 frames after that pass the end of the hop.
  frames(12);
  EXPECT_GT(p->object()->local_position().y, 0.4f) << "halfway up the hop";
  frames(20);
  EXPECT_NEAR(p->object()->local_position().y, 0.0f, 1e-4f);
}

TEST_F(InjuryWorld, ABotFinishingFirstEndsThePlayersReviveWait) {
  BuildTrack({200.0f});
  FinishTrack();
  PersScript* p = AddBodyRunner("Player", true);
  Start(p);
  // Far longer than the frames run below, so the wait cannot end by running out.
  p->thisRegenerationTime = 30.0f;
  PersScript* bot = AddBodyRunner("Bot", false, 2);
  // Lets the bot run on the test's TouchDown instead of its own decisions.
  bot->PlayAsBot = false;
  Start(bot, 3.0f);
  frames(1);
  p->Crowl(false);
  ASSERT_TRUE(p->injuredCoroutine.running());
  bot->TouchDown();
  SecondsUntil([&] { return bot->levelFinishedB; }, 5.0f);
  ASSERT_TRUE(bot->levelFinishedB);
  frames(2);
  EXPECT_FALSE(p->injuredB);
  EXPECT_FALSE(p->injuredCoroutine.running());
}

TEST_F(InjuryWorld, RegenerateLeavesAnUninjuredRunnerAlone) {
  PersScript* p = StartedRunner();
  // Values a heal would be expected to disturb: the crawler's heal, for one, sets targetSpeed back
  // to maxSpeed.
  p->targetSpeed = 3.0f;
  p->bendRatio = 0.5f;
  p->slicesCount = 0;
  p->Regenerate();
  EXPECT_FLOAT_EQ(p->targetSpeed, 3.0f);
  EXPECT_FLOAT_EQ(p->bendRatio, 0.5f);
  EXPECT_EQ(p->slicesCount, 0);
  EXPECT_TRUE(Events("regenerate").empty());
}

TEST_F(InjuryWorld, ACutRunnersCopyCarriesItsInjuriesOn) {
  PersScript* p = StartedRunner(false, 2);
  p->Dizzy(false);
  p->Hit(4.0f, nullptr);
  eng::Object* copy = eng::instantiate(p->object(), p->object()->parent());
  PersScript* clone = copy->get<PersScript>();
  ASSERT_NE(clone, nullptr);
  EXPECT_TRUE(clone->injuredB && clone->dizzyB && clone->hitB);
  EXPECT_EQ(clone->kicksCount, 1);
  EXPECT_EQ(clone->slicesCount, -1);
  EXPECT_FALSE(clone->injuredCoroutine.running()) << "routines stay with the original";
  p->object()->set_active(false);
  // The clone already carries injuredB from the copy, so this also shows that the copied flag does
  // not keep a new injury from starting a wait.
  clone->Crowl(false, true);
  EXPECT_TRUE(clone->injuredCoroutine.running()) << "the copy's own injury starts its wait";
}

}  // namespace
