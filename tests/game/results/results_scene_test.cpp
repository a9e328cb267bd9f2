// The results on the game scene's own panels: every control the results use is wired in the
// scene and every clip they play loads, a win played out on those panels shows its stars, its
// late buttons, the doubled earnings and the next-level hand, a boss win only its own parts, the
// confetti falls, and nothing of the race stays over a result panel.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "engine/anim/clip_player.h"
#include "engine/core/clock.h"
#include "engine/core/world.h"
#include "engine/platform/backends/headless/headless_ads.h"
#include "engine/platform/localization.h"
#include "engine/platform/services.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/race/ConfettiShower.h"
#include "game/race/GameManager.h"
#include "game/race/GameSetup.h"
#include "game/race/Prefs.h"
#include "game/race/SceneObjects.h"
#include "game/race/Screens.h"
#include "game/race/StoredKeys.h"
#include "game/race/UIManager.h"
#include "game/runner/PersScript.h"
#include "game/track/TrackParentScript.h"
#include "tests/game/game_world.h"

namespace {

namespace keys = StoredKeys;

// Boots the game's real content and runs it until the race scene is ready, so the tests work on
// the panels as the scene wires them and not on controls built in code. A test sets the
// controller's fields, starts the results through SetUpWinPanel and StartWinPanel, or through the
// full Win and Lose, then steps frames and looks at what is shown.
struct ResultsInTheGameScene : game_test::GameWorld {
  eng::Localization loc;
  // Declared after loc, so it is destroyed first and the services never point at a localization
  // that is already gone.
  eng::ServicesScope locScope{eng::Services{nullptr, nullptr, &loc, nullptr}};
  GameManager* race = nullptr;
  LevelPassedScreen* win = nullptr;

  void SetUp() override {
    GameWorld::SetUp();
    std::string error;
    ASSERT_TRUE(loc.load_directory(DefaultContentDir() + "/loc", &error)) << error;
    // A failed ASSERT inside a helper only returns from that helper; the wrapper makes SetUp stop
    // as well.
    ASSERT_NO_FATAL_FAILURE(LoadContent());
    w.boot(0);
    ASSERT_NO_FATAL_FAILURE(FramesUntilTheRaceSceneIsReady());
    // Taken only now because the race scene must be up before its controller and screens can be
    // looked up. The null checks below end the set-up before a test can use a missing one.
    race = GameManager::gameManager.get();
    win = UIManager::LevelPassed.get();
    ASSERT_NE(race, nullptr);
    ASSERT_NE(win, nullptr);
  }
  void RunFor(double s) {
    // Time is turned into whole frames at 60 to the second, and the added half rounds to the
    // nearest: 1.3 s is 78 frames and 0.25 s is 15, even when the product lands just under the
    // whole number.
    for (int i = 0; i < static_cast<int>(s * 60.0 + 0.5); ++i) Frame();
  }
  // Asks for the whole chain of parents, so a control that is switched on inside a hidden panel is
  // not shown. A null control also counts as not shown, so a "not shown" check alone does not
  // prove that the control exists.
  static bool Shown(const eng::Component* c) { return c && c->object()->active_in_hierarchy(); }
  static bool Shown(const eng::Object* o) { return o && o->active_in_hierarchy(); }
};

TEST_F(ResultsInTheGameScene, EveryControlIsWiredAndEveryClipLoads) {
  EXPECT_NE(race->gemText.get(), nullptr);
  EXPECT_NE(race->gemCounter.get(), nullptr);
  EXPECT_NE(race->totalCounterText.get(), nullptr);
  EXPECT_NE(race->nextLevelHand.get(), nullptr);
  EXPECT_NE(race->finalLevelTextGO.get(), nullptr);
  EXPECT_NE(race->bossPanel.get(), nullptr);
  EXPECT_NE(race->bossConfetti.get(), nullptr);
  EXPECT_NE(race->placeText.get(), nullptr);
  EXPECT_NE(race->asianPlaceText.get(), nullptr);
  EXPECT_NE(race->starsParent.get(), nullptr);
  EXPECT_EQ(race->starsObjects.size(), 3u);
  // One effect for each star of the top rating. Fatal, because the loop below would otherwise pass
  // over a star that is not wired.
  ASSERT_EQ(race->starsPSs.size(), 3u);

  // Some fields hold the player itself, others only the object or another component beside it, and
  // for those the player is looked up on the object. A lookup that finds none is caught in the
  // loop.
  std::vector<eng::ClipPlayer*> players = {race->confettiPS.get(),
                                           race->nextLevelButtonAnimation.get(),
                                           race->totalCounterText->object()->get<eng::ClipPlayer>(),
                                           win->ShopButton->object()->get<eng::ClipPlayer>(),
                                           race->bossConfetti->get<eng::ClipPlayer>(),
                                           race->nextLevelHand->get<eng::ClipPlayer>()};
  for (const eng::Ref<eng::ClipPlayer>& s : race->starsPSs) players.push_back(s.get());
  for (eng::ClipPlayer* p : players) {
    ASSERT_NE(p, nullptr);
    // Not fatal, so one run names every player whose clip did not load.
    EXPECT_NE(p->main_clip(), nullptr) << p->object()->path() << " plays " << p->clip;
  }
  EXPECT_EQ(race->nextLevelButtonAnimation->object(), win->NextButton->object());
  // Hidden until the race ends.
  EXPECT_FALSE(Shown(win->PanelGameObject_Camera.get()));
  // Asks for the hand's own switch, since the hidden panel would make Shown false in any case. A
  // hand left switched on would come up together with the panel.
  EXPECT_FALSE(race->nextLevelHand->active_self());
}

TEST_F(ResultsInTheGameScene, AWinPlaysOutOnThePanels) {
  // The balance already holds the 72 earned gems: 100 from before and 72 from this race. Doubling
  // therefore adds another 72 and gives 244.
  store->set_int(keys::GemsCount, 172);
  // As Win leaves the first level: counters moved on, 72 gems earned, one slice.
  race->level = 2;
  // The stars go under the level before this one, so 2 here writes "Stars1".
  race->trueSavedLevel = 2;
  race->earnedGemCount = 72;
  // The rating starts at three and loses one for the slice, which leaves two stars.
  race->slicesCount = 1;
  race->rewardedVideosAreReady = true;
  race->SetUpWinPanel();
  race->StartWinPanel();
  // Read before any frame is stepped: the rating is stored with the win, not when the stars pop.
  EXPECT_EQ(store->get_int("Stars1"), 2);

  RunFor(1.3);
  ASSERT_TRUE(Shown(win->PanelGameObject_Camera.get()));
  EXPECT_TRUE(Shown(race->confettiPS.get()));
  EXPECT_EQ(win->EarnedGemsText->text, "72");
  EXPECT_TRUE(Shown(win->DoubleEarningsButton.get()));
  EXPECT_FALSE(Shown(win->NextButton.get()));
  EXPECT_FALSE(Shown(race->totalCounterText.get())) << "the counter follows the panel";

  // The answer must be queued before the click, which asks for the video; it is delivered while
  // the following frames run.
  ads.queue_scripted_answer(true);
  win->DoubleEarningsButton->on_click().invoke();
  RunFor(1.3);  // 2.6 s after the win
  EXPECT_EQ(store->get_int(keys::GemsCount), 244);
  EXPECT_TRUE(Shown(win->NextButton.get()));
  EXPECT_TRUE(Shown(win->RestartButton.get()));
  EXPECT_FALSE(Shown(win->ShopButton.get()));
  EXPECT_TRUE(Shown(race->totalCounterText.get()));
  EXPECT_EQ(race->totalCounterText->text, "x1");
  EXPECT_TRUE(Shown(race->starsPSs[0].get()));
  EXPECT_TRUE(Shown(race->starsPSs[1].get()));
  // The stars start at 1.9 s and follow 0.3 s apart, so a third would have come at 2.5 s. At 2.6 s
  // its absence means something.
  EXPECT_FALSE(Shown(race->starsPSs[2].get())) << "two stars for one slice";
  EXPECT_FALSE(Shown(race->nextLevelHand.get()));

  // The two stars are done 2.5 s after the win; the hand follows 0.25 s plus the late buttons'
  // 2.5 s later.
  RunFor(2.5);
  // The text needs 1.5 s to count from 72 to 144. It started about 1.3 s after the win, so it is
  // long done at 5.1 s.
  EXPECT_EQ(win->EarnedGemsText->text, "144");
  // The hand is due at 2.5 + 0.25 + 2.5 = 5.25 s. This check falls at 5.1 s and the next at 5.4 s,
  // one on each side.
  EXPECT_FALSE(Shown(race->nextLevelHand.get()));
  RunFor(0.3);
  EXPECT_TRUE(Shown(race->nextLevelHand.get()));
  EXPECT_TRUE(race->nextLevelButtonAnimation->is_playing());
  EXPECT_TRUE(race->nextLevelHand->get<eng::ClipPlayer>()->is_playing()) << "the hand taps";
}

TEST_F(ResultsInTheGameScene, NothingOfTheRaceStaysOverAResultPanel) {
  GameScreen* game = UIManager::GameScreen.get();
  ASSERT_NE(game, nullptr);
  ASSERT_NE(race->settingsButton.get(), nullptr);
  // Both outcomes play in the same scene, one after the other, so each pass has to show everything
  // again before it ends the race.
  for (const char* outcome : {"lose", "win"}) {
    SCOPED_TRACE(outcome);
    // Switched on by hand here and below, so that a later "not shown" proves the outcome hid it
    // and not that it was never visible.
    SetShown(race->holdTutorialGO.get(), true);
    std::vector<PersScript*> runners = w.find_objects_of_type<PersScript>();
    // Without runners the loops over them would check nothing and still pass.
    ASSERT_FALSE(runners.empty());
    for (PersScript* r : runners) SetShown(r->playerIndication.get(), true);
    // The race's own screen as a player lost in advance, or beaten on the stairs, leaves it.
    std::vector<eng::Component*> controls = {race->settingsButton.get(), game->RestartButton.get(),
                                             game->reviveTimeUpgradeButton.get(),
                                             game->speedUpgradeButton.get()};
    for (eng::Component* c : controls) SetShown(c, true);
    SetShown(race->gemCounter.get(), true);
    // The full outcome is called, not just the panel's entry points, because clearing away the
    // race is part of what is tested.
    if (std::string(outcome) == "lose")
      race->Lose();
    else
      race->Win(0);
    RunFor(1.3);  // the win panel comes 1.2 s after the win
    EXPECT_FALSE(Shown(race->holdTutorialGO.get()));
    for (PersScript* r : runners) {
      // Not every runner has to carry an indication; those without one have nothing to check.
      if (r->playerIndication) {
        EXPECT_FALSE(Shown(r->playerIndication.get())) << r->object()->name();
      }
    }
    for (eng::Component* c : controls) EXPECT_FALSE(Shown(c)) << c->object()->path();
    EXPECT_FALSE(Shown(race->gemCounter.get()));
    EXPECT_FALSE(Shown(game->PanelGameObject.get())) << "the progress bar";
    // The lost state would otherwise carry over into the pass that wins.
    race->lose = false;
  }
}

TEST_F(ResultsInTheGameScene, ABossWinShowsOnlyTheBossPanelItsConfettiAndTheShop) {
  race->bossLevel = true;
  // The two counters stand on different sides of the win on purpose: the set-up reads level 10 as
  // the duel just won, while the rating is stored under the level before trueSavedLevel, which is
  // 10 as well.
  race->level = 10;
  race->trueSavedLevel = 11;
  // With a video ready, only the boss level itself can be the reason that the offer stays hidden.
  race->rewardedVideosAreReady = true;
  race->SetUpWinPanel();
  race->StartWinPanel();
  RunFor(1.3);
  ASSERT_TRUE(Shown(win->PanelGameObject_Camera.get()));
  EXPECT_TRUE(Shown(race->bossPanel.get()));
  EXPECT_TRUE(Shown(race->bossConfetti.get()));
  EXPECT_TRUE(Shown(win->ShopButton.get()));
  EXPECT_FALSE(Shown(race->finalLevelTextGO.get()));
  EXPECT_FALSE(Shown(win->EarningsPanelGO.get())) << "a duel pays no gems";
  EXPECT_FALSE(Shown(win->DoubleEarningsButton.get()));
  for (eng::Button* b : {win->NextButton.get(), win->RestartButton.get(),
                         win->HomeButton_Left.get(), win->HomeButton_Right.get()})
    EXPECT_FALSE(Shown(b)) << b->object()->name();
  // Nor after the late buttons' time.
  RunFor(3.0);
  // This is 4.3 s after the win, well past the 2.5 s at which an ordinary win brings its late
  // buttons.
  EXPECT_FALSE(Shown(win->NextButton.get()));
  EXPECT_FALSE(Shown(win->RestartButton.get()));
  EXPECT_FALSE(Shown(race->nextLevelHand.get()));
}

TEST_F(ResultsInTheGameScene, TheConfettiFallsInColoursTumblingAndComesBackFromTheTop) {
  race->level = 2;
  race->trueSavedLevel = 2;
  race->SetUpWinPanel();
  race->StartWinPanel();
  // The confetti starts 0.75 s after the win, before the panel comes.
  RunFor(0.8);
  ASSERT_TRUE(Shown(race->confettiPS.get()));
  std::vector<ConfettiShower*> showers = {race->confettiPS->object()->get<ConfettiShower>()};
  // This win is not a boss win, so the boss confetti is switched on by hand, and a frame runs
  // before its pieces are read.
  SetShown(race->bossConfetti.get(), true);
  Frame();
  showers.push_back(race->bossConfetti->get<ConfettiShower>());
  for (ConfettiShower* shower : showers) {
    ASSERT_NE(shower, nullptr);
    SCOPED_TRACE(shower->object()->path());
    const auto& pieces = shower->pieces();
    ASSERT_GE(pieces.size(), 24u);
    std::set<std::tuple<float, float, float>> colors;
    for (const ConfettiShower::Piece& p : pieces) {
      const eng::Color c = p.rect->object()->get<eng::Image>()->color;
      // Only red, green and blue make a colour here; pieces that differ just in alpha count once.
      colors.insert({c.r, c.g, c.b});
    }
    EXPECT_GE(colors.size(), 4u);

    int fell = 0, back_face = 0, front_face = 0;
    std::vector<float> before;
    // Kept in the order of the pieces, so the same index finds the same piece again after the run.
    for (const ConfettiShower::Piece& p : pieces) before.push_back(p.rect->anchored_position.y);
    RunFor(0.25);
    for (size_t i = 0; i < pieces.size(); ++i) {
      // A smaller y is lower. A piece that came in again at the top counts as not fallen, which is
      // why the check below lets three go: with 24 pieces, 21 must have fallen.
      fell += pieces[i].rect->anchored_position.y < before[i] ? 1 : 0;
      // The sign of the x scale tells which face is seen; a piece exactly edge-on, at zero, counts
      // for neither.
      const float turn = pieces[i].rect->object()->local_scale().x;
      back_face += turn < 0.0f ? 1 : 0;
      front_face += turn > 0.0f ? 1 : 0;
    }
    // A piece that left at the bottom in the meantime came in again above the top.
    EXPECT_GE(fell, static_cast<int>(pieces.size()) - 3);
    EXPECT_GT(back_face, 0) << "pieces turn over";
    EXPECT_GT(front_face, 0);

    // Long after, the shower still falls through its area: no piece has drifted out of it.
    RunFor(12.0);
    // The area and the pieces are compared in screen coordinates, because a piece's anchored
    // position is relative to its parent.
    const eng::Rect area = shower->object()->get<eng::RectTransform>()->screen_rect();
    int inside = 0;
    for (const ConfettiShower::Piece& p : pieces) {
      const eng::vec2 at = p.rect->screen_rect().center();
      EXPECT_GE(at.x, area.min.x - 120.0f);
      EXPECT_LE(at.x, area.max.x + 120.0f);
      EXPECT_GE(at.y, area.min.y - 120.0f);
      EXPECT_LE(at.y, area.max.y + 120.0f);
      inside += area.contains(at) ? 1 : 0;
    }
    // Pieces may be in the margin outside the area when they leave or enter, so three quarters are
    // enough: 18 of 24.
    EXPECT_GE(inside, static_cast<int>(pieces.size()) * 3 / 4);
  }
}

TEST_F(ResultsInTheGameScene, LostInAdvanceThePanelShowsThePlayersRealPlace) {
  loc.set_language(eng::Language::English);
  PersScript* player = PersScript::playerPersScript.get();
  ASSERT_NE(player, nullptr);
  std::vector<PersScript*> bots;
  for (const eng::Ref<PersScript>& r : race->persScripts)
    if (r && r.get() != player) bots.push_back(r.get());
  // Three racers in all, so with one bot finished the player can only be second or third.
  ASSERT_EQ(bots.size(), 2u);
  struct Case {
    const char* name;
    float secondBotDistance;
    const char* place;
  };
  for (const Case& c :
       {Case{"the other bot behind", 10.0f, "2nd"}, Case{"the other bot ahead", 90.0f, "3rd"}}) {
    SCOPED_TRACE(c.name);
    race->lose = false;
    // The finished bot is ahead whatever the distances say. The other bot decides: at 10 against
    // the player's 50 the player is second, at 90 third.
    race->finishedPersScripts = {eng::Ref<PersScript>(bots[0])};
    player->overallDistance = 50.0f;
    bots[1]->overallDistance = c.secondBotDistance;
    // No frame runs between setting the distances and this call, so the race cannot move them
    // first.
    race->Lose();
    EXPECT_EQ(race->placeText->text, c.place);
  }
}

TEST_F(ResultsInTheGameScene, TheLosePanelShowsTheLocalizedPlace) {
  loc.set_language(eng::Language::English);
  // Positions count from zero, so 2 is the third place. The texts come from the game's own
  // localization files.
  race->ShowLosePlace(2);
  EXPECT_EQ(race->placeText->text, "3rd");
  EXPECT_EQ(race->asianPlaceText->text, "3rd Place");
}

}  // namespace
