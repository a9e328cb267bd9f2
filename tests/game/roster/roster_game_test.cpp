// The roster in the real game: the race controller spawns it from the game scene's template, sets
// it up, collects the runners and stands the player ready when the camera fly-in ends. Once
// in-process (to look at where everyone stands) and once through the game binary's trace.
#include <gtest/gtest.h>

#include "tests/game/game_world.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/clock.h"
#include "engine/core/world.h"
#include "engine/platform/backends/headless/headless_ads.h"
#include "engine/platform/services.h"
#include "engine/spline/spline.h"
#include "game/race/GameManager.h"
#include "game/race/GameSetup.h"
#include "game/race/PlayersParentScript.h"
#include "game/race/Prefs.h"
#include "game/race/ProgressBarFill.h"
#include "game/runner/PersScript.h"
#include "game/track/TrackParentScript.h"
#include "tests/scenarios/run_game.h"

namespace {

using game_test::kFrame;

struct RosterInTheGame : game_test::ContentWorld {};

TEST_F(RosterInTheGame, ThreeRunnersStandOnTheTrackInTheirLanes) {
  w.boot(0);
  for (int i = 0; i < 600 && w.active_scene() != 1; ++i) Frame();
  ASSERT_EQ(w.active_scene(), 1);
  TrackParentScript* track = nullptr;
  for (int i = 0; i < 30; ++i) {
    Frame();
    track = TrackParentScript::trackParentScript.get();
    if (track && track->trackIsReady) break;
  }
  ASSERT_TRUE(track && track->trackIsReady);
  Frame();

  GameManager* race = GameManager::gameManager.get();
  // The player stands ready once the camera's fly-in has ended.
  for (int i = 0; i < 300 && race && !race->gameWantsToBeStarted; ++i) Frame();
  PlayersParentScript* roster = PlayersParentScript::playersParentScript.get();
  ASSERT_NE(race, nullptr);
  ASSERT_NE(roster, nullptr);
  EXPECT_EQ(race->playersParentScript.get(), roster);
  EXPECT_EQ(roster->object()->name(), "PlayersParent(Clone)");
  EXPECT_EQ(roster->progressBar.get(), race->progressBar.get());
  ASSERT_NE(race->progressBar.get(), nullptr);
  EXPECT_FLOAT_EQ(race->progressBar->fillAmount, 0.0f);
  EXPECT_TRUE(race->gameWantsToBeStarted);
  EXPECT_FALSE(race->gameStarted);

  // The controller's list is in slot order; the player stands ready, the bots wait disabled.
  ASSERT_EQ(race->persScripts.size(), 3u);
  const float lanes[] = {-1.5f, 0.0f, 1.5f};
  eng::Spline* first = track->splineComputers.at(0).get();
  ASSERT_NE(first, nullptr);
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    PersScript* p = race->persScripts[static_cast<size_t>(k)].get();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p, roster->persScripts[k == 1 ? 0 : (k == 0 ? 1 : 2)].get());
    EXPECT_EQ(p->isPlayer, k == 1);
    EXPECT_EQ(p->enabled(), k == 1);
    EXPECT_EQ(p->siblingIndex, k);
    EXPECT_FALSE(p->persName.empty());
    if (k == 1) {
      EXPECT_EQ(p->persName, "You");
    }

    // On the first segment's start, in its lane, at the shoes' height. The player stands where its
    // spline follower put it; the bots stand where the roster put their slots until the race
    // starts them, which is off the spline's own frame by the curve of the segment's first metres.
    const eng::vec3 at = p->Root()->position();
    const eng::SplineSample s = first->evaluate(first->project(at));
    const eng::vec3 d = at - s.position;
    const float tolerance = p->isPlayer ? 1e-3f : 0.05f;
    EXPECT_NEAR(s.percent, 0.0, 1e-3);
    EXPECT_NEAR(eng::dot(d, s.right()), lanes[k], tolerance);
    EXPECT_NEAR(eng::dot(d, s.up), 0.2f, tolerance);
    EXPECT_NEAR(eng::dot(d, s.forward), 0.0f, tolerance);
  }
  EXPECT_NE(race->persScripts[0]->persName, race->persScripts[2]->persName);
}

TEST(RosterInTheGameBinary, TheTraceShowsThreeRunners) {
  scenario::Sandbox box;
  const scenario::GameRun run = scenario::run_game(
      box, {"--store", (box / "store.db").string(), "--seconds", "4", "--trace-every", "60"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::vector<nlohmann::json> states = scenario::events(run, "state");
  ASSERT_FALSE(states.empty());
  // The game scene arrives after two seconds; its runners are listed from then on.
  const nlohmann::json& last = states.back();
  ASSERT_EQ(last["runners"].size(), 3u) << last.dump();
  std::vector<std::string> names;
  for (size_t i = 0; i < 3; ++i) {
    const nlohmann::json& r = last["runners"][i];
    names.push_back(r["name"].get<std::string>());
    EXPECT_EQ(r["overallDistance"], 0) << r.dump();
  }
  EXPECT_NE(std::find(names.begin(), names.end(), "You"), names.end());
  EXPECT_NE(names[0], names[1]);
  EXPECT_NE(names[1], names[2]);
  EXPECT_NE(names[0], names[2]);
}

}  // namespace
