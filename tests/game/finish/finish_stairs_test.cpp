// The finish scene on a straight test track with a real staircase built from small fixture
// templates: the run past the line to the stairs, the climb with its gems, the podium, the trophy
// holder's payment, a climb cut short by a bot's finish, the levels and races that have no
// finish scene, the dance drawn at every finish, and the player who loses in advance while a
// blade is still inside its body.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/physics/physics_world.h"
#include "engine/render/particle_system.h"
#include "game/obstacles/StairsScript.h"
#include "game/race/TrophyHolder.h"
#include "tests/game/injuries/injury_fixture.h"

namespace {

using injury_test::InjuryWorld;
using injury_test::kFrame;
namespace keys = StoredKeys;

constexpr float kLine = 100.0f;
// The fixture's steps: 0.25 up and 0.6 on, like the game's.
const eng::vec3 kStepRise{0.0f, 0.25f, 0.6f};
constexpr float kLift = 0.5f;

struct FinishScene : InjuryWorld {
  PersScript* player = nullptr;
  PersScript* bot = nullptr;
  StairsScript* stairs = nullptr;
  eng::Object* templates = nullptr;
  std::vector<std::string> logs;
  int logSink = 0;

  void SetUp() override {
    InjuryWorld::SetUp();
    logSink = eng::add_log_sink(
        [this](eng::LogLevel, std::string_view text) { logs.emplace_back(text); });
  }
  void TearDown() override {
    eng::remove_log_sink(logSink);
    InjuryWorld::TearDown();
  }

  // The runner's controller with the finish's parameters.
  static void AddFinishParameters(PersScript* p) {
    auto c = injury_test::InjuryController();
    for (const char* t : {"StairsRun", "Pick Up Trophy", "Win"})
      c->add_parameter(t, eng::ParameterType::Trigger);
    c->add_parameter("Stairs", eng::ParameterType::Bool);
    c->add_parameter("DanceIndex", eng::ParameterType::Int);
    p->object()->get<eng::Animator>()->set_controller(c);
  }

  // Templates kept out of the scene under an inactive holder: a step (a box on the stairs' layer,
  // its gem, the marker of the next step) and the trophy panel with the children the climb and
  // the trophy use.
  void MakeTemplates() {
    templates = w.create_object("Templates");
    templates->set_active(false);
    eng::Object* step = w.create_object("Step", templates);
    step->set_layer(15);
    auto* box = step->add<eng::BoxCollider>();
    box->center = {0.0f, 0.125f, 0.3f};
    box->size = {4.5f, 0.25f, 0.6f};
    w.create_object("Gem", step)->set_local_position({0.0f, 1.3f, 0.3f});
    w.create_object("NextStep", step)->set_local_position(kStepRise);

    eng::Object* panel = w.create_object("TrophyPanel", templates);
    w.create_object("MagicDust", panel)->add<eng::ParticleSystem>();
    w.create_object("Elevator", panel)->set_local_position({0.0f, 0.0f, 2.5f});
    w.create_object("Trophy", panel)->set_local_position({0.0f, 1.05f, 3.05f});
    w.create_object("TrophyGlow", panel)->set_local_position({0.0f, 0.07f, 3.05f});
    eng::Object* podium = w.create_object("Podium", panel);
    auto* floor = podium->add<eng::BoxCollider>();
    floor->set_enabled(false);
    eng::Object* rain = w.create_object("GemRainGenerator", podium);
    rain->set_active(false);
    w.create_object("PodiumTargetPos", panel)->set_local_position({0.0f, 0.56f, 2.5f});
  }

  // The race: the player in the middle and one bot that runs only when told, on a 300-unit
  // track with the line at 100 and, on normal levels, the stairs 12.5 past it.
  void Race(bool bossLevel = false) {
    race->bossLevel = bossLevel;
    BuildTrack({300.0f});
    FinishTrack();
    MakeGround();
    player = AddBodyRunner("Player", true);
    bot = AddBodyRunner("Bot", false, 0);
    bot->PlayAsBot = false;
    for (PersScript* p : {player, bot}) AddFinishParameters(p);
    MakeTemplates();
    eng::Object* stairsObject = w.create_object("Stairs");
    stairsObject->set_active(false);
    stairsObject->set_position({0.0f, 0.0f, kLine + 12.5f});
    stairs = stairsObject->add<StairsScript>();
    stairs->stepGO = templates->child(0);
    stairs->trophyPanel = templates->child(1);
    stairsObject->set_active(!bossLevel);
    Start(player, kLine);
    Start(bot, kLine);
    player->thisRegenerationTime = 30.0f;
    frames(1);
  }

  // Frames until `done`, at most 20 s.
  template <class Done>
  bool Until(Done done) {
    for (int i = 0; i < 20 * 60 && !done(); ++i) frames(1);
    return done();
  }
  bool Logged(const std::string& text) const {
    for (const std::string& l : logs)
      if (l == text) return true;
    return false;
  }
  eng::Object* Root(PersScript* p) { return p->object()->parent(); }
  eng::Animator* Anim(PersScript* p) { return p->object()->get<eng::Animator>(); }
  // The steps of the staircase (every child but the panel, which leaves it at the climb).
  std::vector<eng::Object*> Steps() {
    std::vector<eng::Object*> out;
    for (eng::Object* c : stairs->object()->children())
      if (c != stairs->thisTrophyPanel.get()) out.push_back(c);
    return out;
  }
  void PlayerToTheLine() {
    player->SetNewOverallDistanceImmediately(60.0f);
    player->TouchDown();
  }
};

TEST_F(FinishScene,
       TheWinnerRunsOnFromTheLineClimbsTheStairsForAtMostFortyGemsAndStopsOnThePodium) {
  Race();
  ASSERT_EQ(Steps().size(), 43u);
  PlayerToTheLine();

  ASSERT_TRUE(Until([this] { return player->levelFinishedB; }));
  EXPECT_TRUE(player->endGameB2);
  EXPECT_FALSE(player->followSpline);
  EXPECT_FALSE(player->splineFollower->enabled()) << "off the track from the line";
  const eng::vec3 atLine = Root(player)->position();
  EXPECT_NEAR(player->finishTargetPos.z, atLine.z + 12.5f, 0.3f);
  EXPECT_NEAR(player->finishTargetPos.y, atLine.y, 1e-4f);
  EXPECT_EQ(store->get_int(keys::GemsCount), 10);

  ASSERT_TRUE(Until([this] { return player->runOnFinishStairsB; }));
  EXPECT_GE(Root(player)->position().z, player->finishTargetPos.z);
  EXPECT_FALSE(player->finishedB);
  EXPECT_TRUE(player->mayStopStairRun);
  EXPECT_TRUE(Anim(player)->get_bool("Stairs"));
  ASSERT_EQ(race->finishedPersScripts.size(), 1u) << "the climb counts as coming first";
  EXPECT_EQ(race->finishedPersScripts[0].get(), player);
  EXPECT_FALSE(race->win) << "the race is won on the podium";
  const eng::vec3 top = player->stairsRunTargetPos;
  EXPECT_NEAR(top.y, 43 * kStepRise.y + 1.0f, 1e-3f) << "one above the top of the stairs";

  ASSERT_TRUE(Until([this] { return !player->mayStopStairRun; }));
  EXPECT_LE(eng::distance(Root(player)->position(), top), 4.0f);
  EXPECT_EQ(player->lastPersPos, top);
  EXPECT_EQ(player->stairsRunTargetPos, stairs->podiumRunTargetPos);
  EXPECT_FALSE(stairs->trophyGlow->active_self());
  EXPECT_FALSE(
      stairs->thisTrophyPanel->find_child("MagicDust")->get<eng::ParticleSystem>()->is_playing());
  // Past the top a finish elsewhere no longer stops the climb.
  player->StopFinishStairsRun();
  EXPECT_TRUE(player->runOnFinishStairsB);
  EXPECT_TRUE(player->enabled());

  ASSERT_TRUE(Until([this] { return !player->enabled(); }));
  EXPECT_TRUE(player->runOnFinishStairsB);
  EXPECT_FALSE(player->moveCamera) << "the camera holds where the climb reached the top";
  EXPECT_EQ(Root(player)->position(), stairs->podiumRunTargetPos - eng::vec3(0.0f, kLift, 0.0f))
      << "set down onto the podium";
  EXPECT_TRUE(Anim(player)->get_bool("Pick Up Trophy"));

  // One gem a step, forty at most; the steps beyond still count for the finish.
  EXPECT_EQ(player->gemsCollectedOnStairs, 40);
  EXPECT_GT(player->stairsStepsClimbed, 40);
  EXPECT_EQ(player->addedGemCount, player->stairsStepsClimbed);
  EXPECT_EQ(race->earnedGemCount, 50);
  EXPECT_EQ(store->get_int(keys::GemsCount), 50);
  int taken = 0;
  for (eng::Object* step : Steps()) {
    if (step->get<eng::BoxCollider>()->enabled()) continue;
    ++taken;
    EXPECT_FALSE(step->child(0)->active_self()) << step->name() << ": its gem flew into the body";
  }
  EXPECT_EQ(taken, player->stairsStepsClimbed);
  EXPECT_TRUE(player->gemsToSnap.empty());
  const std::vector<nlohmann::json> climbs = Events("stairs");
  ASSERT_EQ(climbs.size(), 1u);
  EXPECT_EQ(climbs[0]["steps"], player->stairsStepsClimbed);
  EXPECT_EQ(climbs[0]["gems"], 40);
}

TEST_F(FinishScene, TheTrophyHolderTakesTheCupPaysFiftyGemsAndFinishesTheRace) {
  Race();
  auto* holder = player->object()->add<TrophyHolder>();
  holder->set_enabled(false);
  holder->leftHandTr = player->object()->find_deep("hand.L");
  holder->rightHandTr = player->object()->find_deep("hand.R");
  holder->leftArmTr = player->object()->find_deep("upper_arm.L");
  holder->rightArmTr = player->object()->find_deep("upper_arm.R");
  holder->armTargetScale = {1.0f, 1.2f, 1.0f};
  holder->trophySnapTime = 0.4f;
  PlayerToTheLine();
  ASSERT_TRUE(Until([this] { return !player->enabled(); }));
  const int beforeTrophy = store->get_int(keys::GemsCount);
  const int earnedBefore = race->earnedGemCount;

  // The animation's events, by name, to the animated object.
  eng::NamedEvent pickUp;
  pickUp.name = "PickUpTrophy";
  EXPECT_TRUE(holder->on_named_event(pickUp));
  EXPECT_TRUE(holder->enabled());
  EXPECT_EQ(holder->trophyTr.get(), stairs->trophyTr.get());
  frames(30);
  EXPECT_FLOAT_EQ(holder->snapRatio, 1.0f);
  const eng::vec3 hands = (holder->leftHandTr->position() + holder->rightHandTr->position()) * 0.5f;
  EXPECT_LT(eng::distance(stairs->trophyTr->position(), hands + eng::vec3(0.0f, 0.25f, 0.0f)),
            1e-3f)
      << "in both hands";
  EXPECT_NEAR(holder->leftArmTr->local_scale().y, 1.2f, 1e-4f);

  eng::NamedEvent lift;
  lift.name = "StartElevator";
  EXPECT_TRUE(holder->on_named_event(lift));
  EXPECT_EQ(store->get_int(keys::GemsCount), beforeTrophy + 50);
  EXPECT_EQ(race->earnedGemCount, earnedBefore + 50);
  EXPECT_EQ(player->addedGemCount, 100);
  EXPECT_TRUE(race->win);
  ASSERT_EQ(race->finishedPersScripts.size(), 2u);
  EXPECT_EQ(race->finishedPersScripts[1].get(), player);
  EXPECT_EQ(Root(player)->parent(), stairs->elevator.get()) << "the runner rides the elevator";
  EXPECT_EQ(stairs->trophyTr->parent(), player->object());
  eng::Object* podium = stairs->thisTrophyPanel->find_child("Podium");
  EXPECT_TRUE(podium->get<eng::BoxCollider>()->enabled());
  EXPECT_TRUE(podium->find_child("GemRainGenerator")->active_self());
  EXPECT_EQ(eng::physics(w).gravity(), eng::vec3(0.0f, -20.0f, 0.0f));
  const std::vector<nlohmann::json> trophy = Events("trophy");
  ASSERT_EQ(trophy.size(), 1u);
  EXPECT_EQ(trophy[0]["gems"], 50);
}

TEST_F(FinishScene, ABotFinishingDuringTheClimbStopsThePlayerOnItsLastStepAndThePlayerWins) {
  Race();
  PlayerToTheLine();
  ASSERT_TRUE(Until([this] { return player->stairsStepsClimbed >= 6; }));
  bot->SetNewOverallDistanceImmediately(kLine - 1.0f);
  bot->TouchDown();
  ASSERT_TRUE(Until([this] { return !bot->enabled(); }));

  EXPECT_FALSE(player->runOnFinishStairsB);
  EXPECT_FALSE(player->mayStopStairRun);
  EXPECT_FALSE(player->enabled());
  eng::Object* step = player->lastStep.get();
  ASSERT_NE(step, nullptr);
  EXPECT_LT(eng::distance(Root(player)->position(),
                          step->position() + step->up() * 0.65f + step->forward() * 0.45f),
            1e-4f);
  EXPECT_FALSE(step->child(0)->active_self()) << "the last step's gem is gone";
  EXPECT_TRUE(player->gemsToSnap.empty());
  EXPECT_LT(player->gemsCollectedOnStairs, 40);
  EXPECT_TRUE(race->win);
  EXPECT_FALSE(race->lose);
  EXPECT_TRUE(Anim(player)->get_bool("Win"));
  EXPECT_TRUE(Anim(bot)->get_bool("Lose")) << "the bot finished behind the climber";
  ASSERT_FALSE(race->finishedPersScripts.empty());
  EXPECT_EQ(race->finishedPersScripts[0].get(), player);
  EXPECT_EQ(store->get_int(keys::GemsCount), 10 + player->gemsCollectedOnStairs);
  EXPECT_EQ(Events("stairs").size(), 1u);

  // Once stopped, a second stop changes nothing.
  const eng::vec3 standing = Root(player)->position();
  player->StopFinishStairsRun();
  EXPECT_EQ(Root(player)->position(), standing);
}

// Races without the finish scene: a boss level has no stairs, and a bot that comes within 20 of
// the line first takes the scene away. The player then runs 8 past the line on the track and
// finishes there, on its own gems for coming first.
void NoFinishScene(FinishScene& t, bool boss, bool botNear, int gems) {
  t.Race(boss);
  if (botNear) {
    t.bot->SetNewOverallDistanceImmediately(kLine - 15.0f);
    t.frames(1);
    EXPECT_FALSE(t.player->endGameB1);
  }
  t.PlayerToTheLine();
  ASSERT_TRUE(t.Until([&t] { return t.race->win; }));
  EXPECT_FALSE(t.player->endGameB2);
  EXPECT_FALSE(t.player->runOnFinishStairsB);
  EXPECT_TRUE(t.player->followSpline);
  EXPECT_TRUE(t.player->splineFollower->enabled());
  EXPECT_GT(t.player->overallDistance, kLine + 8.0f);
  EXPECT_LT(t.player->overallDistance, kLine + 9.0f);
  EXPECT_EQ(t.player->gemsCollectedOnStairs, 0);
  EXPECT_EQ(t.store->get_int(keys::GemsCount), gems);
  EXPECT_TRUE(t.Anim(t.player)->get_bool("Win"));
  EXPECT_TRUE(t.Events("stairs").empty());
  if (!boss) {
    EXPECT_EQ(t.stairs->thisTrophyPanel->parent(), t.stairs->object()) << "untouched";
  }
}

TEST_F(FinishScene, OnABossLevelThePlayerRunsEightPastTheLineWithoutGemsAndNeverClimbs) {
  NoFinishScene(*this, true, false, 0);
}

TEST_F(FinishScene, ABotNearTheLineFirstTakesTheStairsAwayButThePlayerStillWinsItsTenGems) {
  NoFinishScene(*this, false, true, 10);
}

TEST_F(FinishScene, ABotOverTheLineFirstStillMakesThePlayerLoseInAdvanceWithTheStairsThere) {
  Race();
  player->TouchDown();
  bot->SetNewOverallDistanceImmediately(kLine - 2.0f);
  bot->TouchDown();
  ASSERT_TRUE(Until([this] { return race->lose; }));
  EXPECT_TRUE(player->losedInAdvance);
  EXPECT_FALSE(player->enabled());
  EXPECT_FALSE(player->runOnFinishStairsB);
  EXPECT_FALSE(player->endGameB2);
  EXPECT_TRUE(Logged("Early Stop"));
  EXPECT_TRUE(Anim(player)->get_bool("Lose"));
}

TEST_F(FinishScene, EveryFinishDrawsADanceFromOneToFive) {
  Race();
  std::set<int> seen;
  for (int i = 0; i < 200; ++i) {
    bot->Finish(false, false);
    const int dance = Anim(bot)->get_integer("DanceIndex");
    EXPECT_GE(dance, 1);
    EXPECT_LE(dance, 5);
    seen.insert(dance);
  }
  EXPECT_EQ(seen.size(), 5u) << "each of the five dances comes up";
}

// Losing in advance while a blade is still inside the player's body: no stand-up on the spot.
// The revive wait skips the rest of its time and heals the runner once the blade has gone, and
// the late stop puts it on its feet there.
void LoseInAdvanceInjured(FinishScene& t, bool withBlade) {
  t.Race();
  PersScript* p = t.player;
  eng::Object* blade =
      withBlade ? t.AddBladeVolume(p->object()->position() + eng::vec3(0, 1, 0), eng::vec3(2.0f))
                : nullptr;
  p->Crowl(false);
  ASSERT_TRUE(p->injuredCoroutine.running());
  t.frames(3);
  t.bot->SetNewOverallDistanceImmediately(kLine - 1.0f);
  t.bot->TouchDown();
  ASSERT_TRUE(t.Until([&t] { return t.race->lose; }));
  t.frames(2);
  EXPECT_TRUE(p->losedInAdvance);
  EXPECT_EQ(t.Logged("Early Stop"), !withBlade);
  if (!withBlade) {
    EXPECT_FALSE(p->injuredB) << "healed at once";
    EXPECT_EQ(p->object()->local_position(), eng::vec3(0.0f, 0.2f, 0.0f));
    return;
  }
  EXPECT_TRUE(p->injuredB) << "not healed with the blade inside";
  EXPECT_TRUE(p->injuredCoroutine.running());
  t.frames(30);
  EXPECT_TRUE(p->injuredB);
  blade->set_active(false);
  const float seconds = t.SecondsUntil([p] { return !p->injuredB; }, 1.0f);
  EXPECT_LT(seconds, 0.1f) << "healed at the first safe frame, the revive time skipped";
  EXPECT_TRUE(t.Logged("Late Stop"));
  EXPECT_EQ(p->object()->local_position(), eng::vec3(0.0f, 0.2f, 0.0f));
  EXPECT_TRUE(t.Anim(p)->get_bool("Lose"));
}

TEST_F(FinishScene, APlayerLosingInAdvanceUnhurtOrHealableStandsUpAtOnce) {
  LoseInAdvanceInjured(*this, false);
}

TEST_F(FinishScene, APlayerLosingInAdvanceWithABladeInsideHealsOnlyOnceTheBladeHasGone) {
  LoseInAdvanceInjured(*this, true);
}

}  // namespace
