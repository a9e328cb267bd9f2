// The results on the game scene's own panels: every control the results use is wired in the
// scene and every clip they play loads, and a win played out on those panels shows its stars,
// its late buttons, the doubled earnings and the next-level hand.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/anim/clip_player.h"
#include "engine/core/clock.h"
#include "engine/core/world.h"
#include "engine/platform/backends/headless/headless_ads.h"
#include "engine/platform/localization.h"
#include "engine/platform/services.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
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

struct ResultsInTheGameScene : game_test::GameWorld {
  eng::Localization loc;
  eng::ServicesScope locScope{eng::Services{nullptr, nullptr, &loc, nullptr}};
  GameManager* race = nullptr;
  LevelPassedScreen* win = nullptr;

  void SetUp() override {
    GameWorld::SetUp();
    std::string error;
    ASSERT_TRUE(loc.load_directory(DefaultContentDir() + "/loc", &error)) << error;
    ASSERT_NO_FATAL_FAILURE(LoadContent());
    w.boot(0);
    for (int i = 0; i < 600 && w.active_scene() != 1; ++i) Frame();
    ASSERT_EQ(w.active_scene(), 1);
    for (int i = 0; i < 30; ++i) {
      Frame();
      const TrackParentScript* track = TrackParentScript::trackParentScript.get();
      if (track && track->trackIsReady) break;
    }
    race = GameManager::gameManager.get();
    win = UIManager::LevelPassed.get();
    ASSERT_NE(race, nullptr);
    ASSERT_NE(win, nullptr);
  }
  void RunFor(double s) {
    for (int i = 0; i < static_cast<int>(s * 60.0 + 0.5); ++i) Frame();
  }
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
  ASSERT_EQ(race->starsPSs.size(), 3u);

  std::vector<eng::ClipPlayer*> players = {race->confettiPS.get(),
                                           race->nextLevelButtonAnimation.get(),
                                           race->totalCounterText->object()->get<eng::ClipPlayer>(),
                                           win->ShopButton->object()->get<eng::ClipPlayer>(),
                                           race->bossConfetti->get<eng::ClipPlayer>()};
  for (const eng::Ref<eng::ClipPlayer>& s : race->starsPSs) players.push_back(s.get());
  for (eng::ClipPlayer* p : players) {
    ASSERT_NE(p, nullptr);
    EXPECT_NE(p->main_clip(), nullptr) << p->object()->path() << " plays " << p->clip;
  }
  EXPECT_EQ(race->nextLevelButtonAnimation->object(), win->NextButton->object());
  // Hidden until the race ends.
  EXPECT_FALSE(Shown(win->PanelGameObject_Camera.get()));
  EXPECT_FALSE(race->nextLevelHand->active_self());
}

TEST_F(ResultsInTheGameScene, AWinPlaysOutOnThePanels) {
  store->set_int(keys::GemsCount, 172);
  // As Win leaves the first level: counters moved on, 72 gems earned, one slice.
  race->level = 2;
  race->trueSavedLevel = 2;
  race->earnedGemCount = 72;
  race->slicesCount = 1;
  race->rewardedVideosAreReady = true;
  race->SetUpWinPanel();
  race->StartWinPanel();
  EXPECT_EQ(store->get_int("Stars1"), 2);

  RunFor(1.3);
  ASSERT_TRUE(Shown(win->PanelGameObject_Camera.get()));
  EXPECT_TRUE(Shown(race->confettiPS.get()));
  EXPECT_EQ(win->EarnedGemsText->text, "72");
  EXPECT_TRUE(Shown(win->DoubleEarningsButton.get()));
  EXPECT_FALSE(Shown(win->NextButton.get()));
  EXPECT_FALSE(Shown(race->totalCounterText.get())) << "the counter follows the panel";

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
  EXPECT_FALSE(Shown(race->starsPSs[2].get())) << "two stars for one slice";
  EXPECT_FALSE(Shown(race->nextLevelHand.get()));

  // The two stars are done 2.5 s after the win; the hand follows 0.25 s plus the late buttons'
  // 2.5 s later.
  RunFor(2.5);
  EXPECT_EQ(win->EarnedGemsText->text, "144");
  EXPECT_FALSE(Shown(race->nextLevelHand.get()));
  RunFor(0.3);
  EXPECT_TRUE(Shown(race->nextLevelHand.get()));
  EXPECT_TRUE(race->nextLevelButtonAnimation->is_playing());
}

TEST_F(ResultsInTheGameScene, NoWorldLabelOrHoldHintStaysOverAResultPanel) {
  for (const char* outcome : {"lose", "win"}) {
    SCOPED_TRACE(outcome);
    SetShown(race->holdTutorialGO.get(), true);
    std::vector<PersScript*> runners = w.find_objects_of_type<PersScript>();
    ASSERT_FALSE(runners.empty());
    for (PersScript* r : runners) SetShown(r->playerIndication.get(), true);
    if (std::string(outcome) == "lose")
      race->Lose();
    else
      race->Win(0);
    Frame();
    EXPECT_FALSE(Shown(race->holdTutorialGO.get()));
    for (PersScript* r : runners) {
      if (r->playerIndication) {
        EXPECT_FALSE(Shown(r->playerIndication.get())) << r->object()->name();
      }
    }
    race->lose = false;
  }
}

TEST_F(ResultsInTheGameScene, LostInAdvanceThePanelShowsThePlayersRealPlace) {
  loc.set_language(eng::Language::English);
  PersScript* player = PersScript::playerPersScript.get();
  ASSERT_NE(player, nullptr);
  std::vector<PersScript*> bots;
  for (const eng::Ref<PersScript>& r : race->persScripts)
    if (r && r.get() != player) bots.push_back(r.get());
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
    race->finishedPersScripts = {eng::Ref<PersScript>(bots[0])};
    player->overallDistance = 50.0f;
    bots[1]->overallDistance = c.secondBotDistance;
    race->Lose();
    EXPECT_EQ(race->placeText->text, c.place);
  }
}

TEST_F(ResultsInTheGameScene, TheLosePanelShowsTheLocalizedPlace) {
  loc.set_language(eng::Language::English);
  race->ShowLosePlace(2);
  EXPECT_EQ(race->placeText->text, "3rd");
  EXPECT_EQ(race->asianPlaceText->text, "3rd Place");
}

}  // namespace
