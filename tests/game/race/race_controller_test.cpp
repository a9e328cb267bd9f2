// The race controller in the game's own scene: the start gate, the level
// counters a win moves and the transitions that follow, the restarts that
// count losses, the once-only win and loss, the hold tutorial, the level
// steps of the developer menu, the tester display and the settings button.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/object.h"
#include "engine/mesh/material.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/difficulty/ABTests.h"
#include "game/race/EnemyLoadScreen.h"
#include "game/race/GameManager.h"
#include "game/runner/PersScript.h"
#include "game/track/TrackParentScript.h"
#include "tests/game/race/race_fixture.h"

namespace race_test {
namespace {

constexpr const char* kHint = "GameCanvas/StartMenuScreen/Panel/Hint";
constexpr const char* kLostPanel = "GameCanvas/LevelLostScreen/Panel";

// Adds to the race scene what these tests share: finding controls on the screen, waiting for the
// track and booting straight to the start gate.
struct RaceController : RaceScene {
  eng::vec2 CenterOf(const std::string& path) {
    eng::Object* o = eng::find_object_by_path(w, path, true);
    // A wrong path is reported here and gives the point (0, 0), so the test fails with the path's
    // name and does not crash.
    EXPECT_NE(o, nullptr) << path;
    const eng::RectTransform* rt = o ? o->get<eng::RectTransform>() : nullptr;
    return rt ? rt->screen_rect().center() : eng::vec2(0.0f);
  }
  bool TrackReady(const GameManager* gm) {
    // The track script is null at first, so it is tested before its flag is read.
    return Until(
        [gm] { return gm->thisTrackParentScript && gm->thisTrackParentScript->trackIsReady; });
  }
  // A quick restart: no fly-in, the gate opens the race at the first allowed touch.
  GameManager* BootQuick(int level = 1) {
    GameManager* gm = Boot([this, level] {
      Levels(level, level, level, level);
      store->set_int(keys::QuickStart, 1);
      // Past the upgrade tutorial, the upgrade buttons show even when unaffordable.
      store->set_int(keys::ButtonTutorialShown, 1);
    });
    // ASSERT_NE cannot be used in a function that returns a value, so a failed boot is recorded
    // here and callers must check for null themselves.
    EXPECT_NE(gm, nullptr);
    if (gm) {
      EXPECT_TRUE(TrackReady(gm));
    }
    return gm;
  }
};

TEST_F(RaceController, OnlyAPressOnTheStartAreaBelowTheTopFortyPercentStartsTheRace) {
  GameManager* gm = BootQuick();
  ASSERT_NE(gm, nullptr);
  // The gate is already waiting for a touch, so a press that fails to start the race below failed
  // because of where it landed, not when.
  ASSERT_TRUE(gm->gameWantsToBeStarted);

  struct Case {
    const char* what;
    eng::vec2 at;
  };
  // Screen y counts from the bottom, so this is the lower edge of the top 40 percent.
  const float top = 0.6f * kScreenH;
  // The first two points are too high; the other three lie on controls that must keep the press
  // for themselves.
  const Case blocked[] = {
      {"a pixel above 60 % of the height", {kScreenW * 0.5f, top + 1.0f}},
      {"near the top", {kScreenW * 0.5f, kScreenH - 10.0f}},
      {"on the settings button, which takes the press",
       CenterOf("GameCanvas/MainSceneScreen/SettingsButton")},
      {"low on the screen but on the restart button",
       CenterOf("GameCanvas/GameScreen/Panel/RestartButton")},
      {"low on the screen but on an upgrade button",
       CenterOf("GameCanvas/GameScreen/Panel/SpeedUpgradeButton")},
  };
  for (const Case& c : blocked) {
    SCOPED_TRACE(c.what);
    PressAt(c.at);
    // Several frames, so that a start that came a little late would still be caught.
    Frames(3);
    EXPECT_FALSE(gm->gameStarted);
    EXPECT_FALSE(gm->mayStartGame);
    // Let go away from the control pressed, so no button clicks.
    w.input().queue_pointer_up({5.0f, kScreenH - 5.0f});
    Frames(2);
  }
  // A restart would have replaced the manager, and the checks through gm would have said nothing
  // about the running race.
  ASSERT_EQ(GameManager::gameManager.get(), gm) << "no press above may have restarted the scene";

  // The edge itself belongs to the start area, while one pixel higher was refused above.
  PressAt({kScreenW * 0.5f, top});
  Frame();
  EXPECT_TRUE(gm->gameStarted) << "exactly at 60 % is not above it";
  EXPECT_TRUE(gm->pointerOk);
  ASSERT_NE(Player(), nullptr);
  EXPECT_TRUE(Player()->mouseHolded) << "the touch that started the race holds the runner";
  EXPECT_TRUE(Player()->enabled());
}

TEST_F(RaceController, TheSpaceKeyStandsForATouchOnTheStartArea) {
  GameManager* gm = BootQuick();
  ASSERT_NE(gm, nullptr);
  w.input().queue_key(eng::Key::Space, true);
  Frame();
  EXPECT_TRUE(gm->gameStarted);
  w.input().queue_key(eng::Key::Space, false);
  Frame();
  // Letting go ends the hold, not the race.
  EXPECT_FALSE(gm->pointerOk);
}

TEST_F(RaceController, AHeldPressWaitsForTheEndOfTheFlyInAndStartsEveryRunner) {
  // Vibration on (a fresh store starts with it off), to feel the start.
  store->set_int(keys::Vibro, 1);
  GameManager* gm = Boot();
  ASSERT_NE(gm, nullptr);
  ASSERT_TRUE(gm->startCameraMove);
  // Pressed once and not released: the race must start from this same press when the camera has
  // arrived.
  Press(0.5f, 0.25f);
  Seconds(1.0);
  EXPECT_FALSE(gm->gameStarted) << "the fly-in is still on";
  ASSERT_TRUE(Until([gm] { return gm->gameStarted; }, 5.0));
  Frames(2);
  // The player and two bots.
  ASSERT_EQ(gm->persScripts.size(), 3u);
  for (const eng::Ref<PersScript>& p : gm->persScripts) {
    EXPECT_TRUE(p->enabled());
    EXPECT_TRUE(p->mouseHolded) << "bots hold from the start on";
    // The manager hands its own finish distance to each runner.
    EXPECT_FLOAT_EQ(p->finishDistance, gm->finishDistance);
  }
  EXPECT_GT(gm->finishDistance, 0.0f);
  // One pulse for the start of the race, not one per runner.
  EXPECT_EQ(Haptics("medium"), 1);
  EXPECT_EQ(ads.count("game_started"), 1);
  EXPECT_FALSE(Shown("GameCanvas/GameScreen/Panel/SpeedUpgradeButton"))
      << "no purchases during a race";
  EXPECT_TRUE(Shown("GameCanvas/GameScreen/Panel/RestartButton"));
  EXPECT_TRUE(Shown("GameCanvas/GameScreen/ProgressBar")) << "the game screen is on";
}

TEST_F(RaceController, ATouchDuringTheQuickRestartsIntroStartsTheRaceOnce) {
  GameManager* gm = BootQuick();
  ASSERT_NE(gm, nullptr);
  Press(0.5f, 0.25f);
  Frame();
  ASSERT_TRUE(gm->gameStarted);
  // Taken right after the start; a second start would put the runner back, and the distance below
  // would not have grown by 10.
  const float early = Player()->overallDistance;
  Seconds(2.0);  // the intro ends meanwhile and asks for the start again
  EXPECT_EQ(ads.count("game_started"), 1);
  EXPECT_GT(Player()->overallDistance, early + 10.0f) << "the runner was not put back to its start";
}

TEST_F(RaceController, AFlyInEndingWithoutATouchLeavesThePlayerReadyForTheNextOne) {
  GameManager* gm = Boot();
  ASSERT_NE(gm, nullptr);
  // The end of the fly-in opens the gate by itself, without starting the race.
  ASSERT_TRUE(Until([gm] { return gm->gameWantsToBeStarted; }, 5.0));
  EXPECT_FALSE(gm->gameStarted);
  EXPECT_TRUE(Player()->enabled()) << "the player stands ready";
  // Unlike the player, a bot is not enabled until the race starts.
  EXPECT_FALSE(Bot(gm)->enabled());
  Press(0.5f, 0.25f);
  Frame();
  EXPECT_TRUE(gm->gameStarted);
}

TEST_F(RaceController, WinningAReplayedOlderLevelMovesOnlyTheCurrentLevelAndNextLoadsTheNewest) {
  // The first pair of levels is the newest the user has reached, the second pair the one being
  // played, so level 3 is replayed by a user at level 5.
  GameManager* gm = Boot([this] { Levels(5, 5, 3, 3); });
  ASSERT_NE(gm, nullptr);
  EXPECT_EQ(gm->trackIndex, 3);
  // Reports the finish directly, so no race has to be run to get the win.
  gm->Finish(Player(), true, true, 0);
  ASSERT_TRUE(gm->win);
  // Winning moves the played level one step, 3 to 4, while the newest level is left alone.
  EXPECT_EQ(store->get_int(keys::TrueSavedLevel), 4);
  EXPECT_EQ(store->get_int(keys::CycledSavedLevel), 4);
  EXPECT_EQ(store->get_int(keys::Level), 5) << "the user level stays";
  EXPECT_EQ(store->get_int(keys::CycledLevel), 5);
  EXPECT_EQ(store->get_int(keys::WinCount), 1);

  // Next does not go on to level 4: it copies the newest level over the played one, so both are 5
  // in the new scene.
  gm->LoadNextScene();
  // Waits for a manager other than the one passed in. The old scene is gone afterwards, so gm must
  // not be used again.
  GameManager* next = UntilRace(gm);
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(store->get_int(keys::TrueSavedLevel), 5);
  EXPECT_EQ(store->get_int(keys::CycledSavedLevel), 5);
  EXPECT_EQ(next->trueSavedLevel, 5);
  EXPECT_EQ(next->trackIndex, 5);
  EXPECT_TRUE(next->startCameraMove) << "next is no quick restart";
}

TEST_F(RaceController, TheCycledCountersWrapAndTheWinPanelsRestartReplaysTheTrackJustWon) {
  // Holds the level to win and the cycled level expected after it.
  struct Case {
    int level;
    int cycledAfterWin;
  };
  // Track 10 is the last of the cycle (and the boss duel); track 1 the first.
  for (const Case& c : {Case{10, 1}, Case{1, 2}}) {
    SCOPED_TRACE(c.level);
    GameManager* gm = Boot([this, &c] { Levels(c.level, c.level, c.level, c.level); });
    ASSERT_NE(gm, nullptr);
    ASSERT_EQ(gm->maxCycledLevel, 10);
    EXPECT_EQ(gm->trackIndex, c.level);
    gm->Win(0);
    // The cycled counters choose a track and wrap from 10 to 1; the true ones count on, 10 to 11.
    EXPECT_EQ(store->get_int(keys::CycledSavedLevel), c.cycledAfterWin);
    EXPECT_EQ(store->get_int(keys::CycledLevel), c.cycledAfterWin);
    EXPECT_EQ(store->get_int(keys::TrueSavedLevel), c.level + 1);
    EXPECT_EQ(store->get_int(keys::Level), c.level + 1);

    gm->RestartFromWinPanel();
    // Both saved counters go back to the level just won, which makes the reload play the same
    // track.
    EXPECT_EQ(store->get_int(keys::CycledSavedLevel), c.level);
    EXPECT_EQ(store->get_int(keys::TrueSavedLevel), c.level);
    EXPECT_EQ(store->get_int(keys::Level), c.level + 1) << "the win is not taken back";
    GameManager* again = UntilRace(gm);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->trackIndex, c.level);
    EXPECT_FALSE(again->startCameraMove) << "a quick restart";
  }
}

TEST_F(RaceController, EveryRestartThatGivesARaceUpCountsOneLossAndNoOtherTransitionDoes) {
  GameManager* gm = Boot();
  ASSERT_NE(gm, nullptr);

  ASSERT_TRUE(Click("GameCanvas/GameScreen/Panel/RestartButton"));
  // Each reload brings a new manager, so gm is replaced after every transition in this test.
  gm = UntilRace(gm);
  ASSERT_NE(gm, nullptr);
  EXPECT_EQ(store->get_int(keys::LossCount), 1) << "the game screen's restart";
  EXPECT_EQ(store->get_int(keys::QuickStart), 1);

  // The lost screen has two controls that restart, and each must count one loss, not two.
  for (const char* control : {"GameCanvas/LevelLostScreen/Panel/ButtonPanel/RestartButton",
                              "GameCanvas/LevelLostScreen/Panel/RestartPanel"}) {
    SCOPED_TRACE(control);
    const int before = store->get_int(keys::LossCount);
    gm->Lose();
    // The panel appears a moment after the loss, and its controls cannot be clicked before that.
    ASSERT_TRUE(Until([this] { return Shown(kLostPanel); }, 1.0));
    ASSERT_TRUE(Click(control));
    gm = UntilRace(gm);
    ASSERT_NE(gm, nullptr);
    EXPECT_EQ(store->get_int(keys::LossCount), before + 1);
  }

  gm->SkipLevel();
  gm = UntilRace(gm);
  ASSERT_NE(gm, nullptr);
  // One restart from the game screen, two from the lost screen and this skip make 4.
  EXPECT_EQ(store->get_int(keys::LossCount), 4) << "a skip gives the race up too";
  // A skip also moves on by a level, from 1 to 2.
  EXPECT_EQ(store->get_int(keys::CycledLevel), 2);

  // Both ways out of a won race follow, the replay and the next level; neither may add to the 4
  // losses.
  gm->Win(0);
  gm->RestartFromWinPanel();
  gm = UntilRace(gm);
  ASSERT_NE(gm, nullptr);
  gm->Win(0);
  gm->LoadNextScene();
  ASSERT_NE(UntilRace(gm), nullptr);
  EXPECT_EQ(store->get_int(keys::LossCount), 4);
  EXPECT_EQ(store->get_int(keys::WinCount), 2);
  // Six reloads: three restarts after giving up, the skip, the replay of a won race and the next
  // level.
  EXPECT_EQ(ads.count("show_interstitial"), 6) << "one per scene reload";
}

TEST_F(RaceController, ASecondWinOrLossDoesNothing) {
  store->set_int(keys::Vibro, 1);
  GameManager* gm = Boot();
  ASSERT_NE(gm, nullptr);
  gm->Win(0);
  gm->Win(0);
  // A finish by the player would also lead to a win, so this path must respect the earlier result
  // too.
  gm->Finish(Player(), true, true, 0);
  // All the counters started at 1 and moved once, in spite of three attempts.
  EXPECT_EQ(store->get_int(keys::Level), 2);
  EXPECT_EQ(store->get_int(keys::TrueSavedLevel), 2);
  EXPECT_EQ(store->get_int(keys::CycledSavedLevel), 2);
  EXPECT_EQ(store->get_int(keys::WinCount), 1);
  EXPECT_EQ(GameFinished(true), 1);
  EXPECT_EQ(Haptics("success"), 1);

  // A fresh race, since the result of the first is already settled.
  gm = Boot();
  ASSERT_NE(gm, nullptr);
  gm->Lose();
  gm->Lose();
  EXPECT_TRUE(gm->lose);
  EXPECT_EQ(GameFinished(false), 1);
  EXPECT_EQ(Haptics("failure"), 1);
  EXPECT_TRUE(Until([this] { return Shown(kLostPanel); }, 1.0));
  // The count is made by the restart or skip that follows, so losing by itself leaves it at 0.
  EXPECT_EQ(store->get_int(keys::LossCount), 0) << "a loss counts when the race is given up";
}

TEST_F(RaceController, TheFirstFinisherDecidesThePlayersRace) {
  {
    GameManager* gm = Boot();
    ASSERT_NE(gm, nullptr);
    PersScript* bot = Bot(gm);
    gm->Finish(bot, true, true, 0);
    // The bot's place is noted, but the result waits until the player finishes.
    EXPECT_FALSE(gm->lose) << "a bot's finish alone decides nothing";
    gm->Finish(Player(), true, true, 0);
    EXPECT_TRUE(gm->lose);
    EXPECT_FALSE(gm->win);
    ASSERT_EQ(gm->finishersNames.size(), 2u);
    // Names are kept in the order of finishing, with the player listed as "You".
    EXPECT_EQ(gm->finishersNames[0], bot->persName);
    EXPECT_EQ(gm->finishersNames[1], "You");
  }
  {
    GameManager* gm = Boot();
    ASSERT_NE(gm, nullptr);
    // A bot that reached its finish first loses to a player who began the stairs before it.
    gm->StairRunStarted(Player());
    // The bot finishes before the player here as well; what wins the race is the stair run
    // reported one line earlier.
    gm->Finish(Bot(gm), true, true, 0);
    gm->Finish(Player(), false, true, 0);
    EXPECT_TRUE(gm->win);
    EXPECT_FALSE(gm->lose);
  }
}

TEST_F(RaceController, TheHoldTutorialWaitsByLevelAndSafeZonesShowOnTheFirstThreeLevels) {
  struct Case {
    int level;
    bool quick;
    double delay;  // seconds after the set-up; < 0: never
    float safeZoneAlpha;
  };
  // The delay grows with the level: none on a quick restart of level 1, 1.5 s there after a
  // fly-in, 2 s on level 3, 6 s on level 4 and no hint on level 7. Safe zones are opaque on the
  // rows up to level 3 and invisible from level 4.
  for (const Case& c :
       {Case{1, true, 0.0, 1.0f}, Case{1, false, 1.5, 1.0f}, Case{3, true, 2.0, 1.0f},
        Case{4, true, 6.0, 0.0f}, Case{7, true, -1.0, 0.0f}}) {
    SCOPED_TRACE(testing::Message()
                 << "level " << c.level << (c.quick ? ", quick restart" : ", fly-in"));
    GameManager* gm = Boot([this, &c] {
      Levels(c.level, c.level, c.level, c.level);
      store->set_int(keys::QuickStart, c.quick ? 1 : 0);
    });
    ASSERT_NE(gm, nullptr);
    std::shared_ptr<eng::Material> safeZones = eng::materials().get(gm->safeZoneMaterial);
    ASSERT_NE(safeZones, nullptr);
    EXPECT_FLOAT_EQ(safeZones->get_color("_Color").a, c.safeZoneAlpha);

    // Set-up ran in the frame UntilRace returned on.
    double shownAfter = -1.0;
    // Watches for 8 s, longer than the longest delay of 6 s, so a hint not seen by then counts as
    // never shown.
    for (int i = 0; i < 8 * 60 && shownAfter < 0.0; ++i) {
      // Looks before stepping the frame, so a hint that is there at once is timed as 0.
      if (Shown(kHint)) shownAfter = i * static_cast<double>(kFrame);
      Frame();
    }
    if (c.delay < 0.0) {
      EXPECT_LT(shownAfter, 0.0);
      continue;
    }
    // The margin of two and a half frames covers timers that are checked once per frame.
    EXPECT_NEAR(shownAfter, c.delay, 2.5 * kFrame);
    EXPECT_EQ(Player()->mayShowHoldTutorial, c.level == 1);
    // The player is given the manager's own hint object, so both work on the same one.
    EXPECT_EQ(Player()->holdTutorialGO.get(), gm->holdTutorialGO.get());
  }
}

TEST_F(RaceController, TheDeveloperLevelStepsWrapAtTheirEnds) {
  GameManager* gm = Boot();
  ASSERT_NE(gm, nullptr);
  // Stepping back from level 1 lands on 120, a multiple of the 10 tracks, which keeps it in line
  // with cycled level 10.
  gm->PreviousLevelButton();
  EXPECT_EQ(store->get_int(keys::Level), 120);
  EXPECT_EQ(store->get_int(keys::CycledLevel), 10);
  gm->NextLevelButton();
  // Forward the user level does not wrap: it goes on to 121 while the cycled level returns to 1.
  EXPECT_EQ(store->get_int(keys::Level), 121);
  EXPECT_EQ(store->get_int(keys::CycledLevel), 1);
  gm->NextLevelButton();
  EXPECT_EQ(store->get_int(keys::CycledLevel), 2);
  gm->PreviousLevelButton();
  EXPECT_EQ(store->get_int(keys::Level), 121);
  EXPECT_EQ(store->get_int(keys::CycledLevel), 1);
}

TEST_F(RaceController, TheTesterTextShowsMaximumDifficultyDifficultyAndWinRate) {
  GameManager* gm = Boot();
  ASSERT_NE(gm, nullptr);
  eng::Object* o = w.create_object("TesterText");
  // The text is made and linked here for the test, so the manager has somewhere to write.
  gm->testerText = o->add<eng::Text>();
  struct Case {
    float winrate, difficulty;
    const char* text;
  };
  // The first number is the same in each row, as neither argument changes it. Difficulty is
  // rounded to one decimal with halves going up, 0.25 to 0.3. The win rate becomes a percentage
  // with at least two digits before the point, so 0.05 reads 05.0.
  for (const Case& c :
       {Case{0.75f, 0.5f, "0.6 | 0.5 | 75.0"}, Case{1.0f, 0.7f, "0.6 | 0.7 | 100.0"},
        Case{0.05f, 0.0f, "0.6 | 0.0 | 05.0"}, Case{0.0f, 0.25f, "0.6 | 0.3 | 00.0"}}) {
    // The win rate is the first argument but comes last in the text.
    gm->ShowWinrateStats(c.winrate, c.difficulty);
    EXPECT_EQ(gm->testerText->text, c.text);
  }
}

TEST_F(RaceController, HoldingTheSettingsButtonFiveSecondsTurnsOnTesterMode) {
  GameManager* gm = Boot();
  ASSERT_NE(gm, nullptr);
  // The race's own button shows once the level menu, whose button stands in for it, has gone.
  gm->levelMenu->set_active(false);
  const eng::vec2 button = CenterOf("GameCanvas/MainSceneScreen/SettingsButton");

  PressAt(button);
  // Just short of the five seconds; the second attempt below goes just beyond them.
  Seconds(4.8);
  Release();
  Seconds(1.0);
  // The key must be absent altogether, not merely 0.
  EXPECT_FALSE(store->has_key(keys::OnBetaAB)) << "let go too early";
  EXPECT_FALSE(Shown("GameCanvas/ABTestPanel"));
  // Let go, the press was a tap: it opened the settings, which close again.
  ASSERT_TRUE(Shown("SettingsCanvas/SettingsPanel"));
  ASSERT_TRUE(Click("SettingsCanvas/SettingsPanel/Window/OkButton"));

  PressAt(button);
  // The panel is expected while the button is still held; the release comes after the checks.
  Seconds(5.1);
  EXPECT_EQ(store->get_int(keys::OnBetaAB), 1);
  EXPECT_TRUE(Shown("GameCanvas/ABTestPanel"));
  EXPECT_FALSE(gm->enabled()) << "the race controller rests under the panel";
  ASSERT_NE(ABTests::ABManager.get(), nullptr);
  EXPECT_TRUE(ABTests::ABManager->onBeta);
  Release();
  Frame();

  // In tester mode a press opens the panel at once.
  gm->RestartScene(false);
  gm = UntilRace(gm);
  ASSERT_NE(gm, nullptr);
  // The new scene brings its level menu back, so it has to be hidden again before the button can
  // be pressed.
  gm->levelMenu->set_active(false);
  EXPECT_FALSE(Shown("GameCanvas/ABTestPanel"));
  PressAt(button);
  Frame();
  EXPECT_TRUE(Shown("GameCanvas/ABTestPanel"));
}

TEST_F(RaceController, TheOpponentsLoadingScreenPlacesEachRunnerOnItsTimeThenLoadsTheRace) {
  GameManager* gm = Boot();
  ASSERT_NE(gm, nullptr);
  eng::Object* o = w.create_object("EnemyLoadScreen");
  // Kept inactive until its lists and times are filled in, as its clock starts when it is
  // activated.
  o->set_active(false);
  auto* screen = o->add<EnemyLoadScreen>();
  const eng::vec3 at[] = {{5.0f, 0.0f, 1.0f}, {-5.0f, 0.0f, 2.0f}};
  for (int i = 0; i < 2; ++i) {
    eng::Object* place = w.create_object("Place " + std::to_string(i));
    place->set_position(at[i]);
    screen->placesForPerses.emplace_back(place);
    screen->persSlots.emplace_back(w.create_object("Slot " + std::to_string(i)));
  }
  // One time per runner, matched by index with the slots and places; the wait for the race counts
  // from the same start, so 1.5 s leaves room after the last runner at 1.0 s.
  screen->persesTimes = {0.5f, 1.0f};
  screen->waitTime = 1.5f;
  o->set_active(true);

  // At 0.6 s the first runner is due and the second is not, so the second slot is still at the
  // origin.
  Seconds(0.6);
  EXPECT_EQ(screen->persSlots[0]->position(), at[0]);
  EXPECT_EQ(screen->persSlots[1]->position(), eng::vec3(0.0f));
  Seconds(0.5);
  EXPECT_EQ(screen->persSlots[1]->position(), at[1]);
  // About 1.1 s have passed, less than the wait of 1.5 s, so the old race must still be the
  // current one.
  EXPECT_EQ(GameManager::gameManager.get(), gm);
  GameManager* race = UntilRace(gm);
  ASSERT_NE(race, nullptr) << "the race loads after the wait";
  EXPECT_EQ(ads.count("show_interstitial"), 0) << "no restart: the race itself";
}

}  // namespace
}  // namespace race_test
