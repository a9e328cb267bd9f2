// The race results in a bare scene: gem income and the stored balance, the win panel's reveal and
// delayed buttons, double earnings through a rewarded video (watched, skipped, never answered),
// the star rating and its key, the next-level hand's timing, the boss win and the lose panel's
// place texts.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "game/race/StoredKeys.h"
#include "tests/game/results/results_fixture.h"

namespace results_test {
namespace {

namespace keys = StoredKeys;

// Follows one balance through both kinds of gem. Stored income moves the store, the earnings and
// the counter together: 100, then 110, then 122. A display-only gem moves just the counter, to
// 123.
TEST(Gems, IncomeIsStoredAtOnceAndDisplayOnlyGemsNeverReachTheStore) {
  ResultsWorld r;
  r.store->set_int(keys::GemsCount, 100);
  // The controller's own set-up already ran in the fixture's first frame, so the counter's base is
  // set here to match the balance just stored.
  r.race->startGemCount = 100;

  r.race->SaveGems(10);
  EXPECT_EQ(r.store->get_int(keys::GemsCount), 110) << "the finish line's 10 are stored at once";
  EXPECT_EQ(r.gemText->text, "110");
  // Each of the twelve adds one to the store and one to the earnings: 110 + 12 = 122 and 10 + 12 =
  // 22.
  for (int i = 0; i < 12; ++i) r.race->PickUpGem(true);
  EXPECT_EQ(r.store->get_int(keys::GemsCount), 122);
  EXPECT_EQ(r.race->earnedGemCount, 22);

  r.race->PickUpGem(false);
  EXPECT_EQ(r.store->get_int(keys::GemsCount), 122);
  EXPECT_EQ(r.race->earnedGemCount, 22);
  EXPECT_EQ(r.race->addGemCount, 1);
  // The base itself moves on with a display-only gem, so after one it no longer equals the stored
  // balance.
  EXPECT_EQ(r.race->startGemCount, 123);
  EXPECT_EQ(r.gemText->text, "123") << "the counter shows display-only gems too";
}

TEST(Gems, TheTrophyCountsFiftyUpOnScreenOnly) {
  ResultsWorld r;
  r.store->set_int(keys::GemsCount, 40);
  r.race->startGemCount = 40;
  r.race->PickUp50Gems();
  EXPECT_EQ(r.race->addGemCount, 1) << "the first gem comes at once";
  // After one second the count must be under way but not done, which shows that the gems come
  // spread over time and not in one step.
  r.RunFor(1.0);
  EXPECT_GT(r.race->addGemCount, 1);
  EXPECT_LT(r.race->addGemCount, 50);
  r.RunFor(3.0);
  EXPECT_EQ(r.race->addGemCount, 50);
  EXPECT_EQ(r.gemText->text, "90");
  EXPECT_EQ(r.race->earnedGemCount, 0);
  // The trophy's real payment is made apart from this count. Storing gems here too would pay them
  // twice.
  EXPECT_EQ(r.store->get_int(keys::GemsCount), 40);
}

TEST(WinPanel, WithAVideoOfferedTheButtonsComeLateWhileTheTapAreaAlreadyLeadsOn) {
  ResultsWorld r;
  r.race->earnedGemCount = 72;
  r.race->rewardedVideosAreReady = true;
  // The stored levels give the tap at the end of the test something to carry over into "True Saved
  // Level".
  r.store->set_int(keys::Level, 4);
  r.store->set_int(keys::CycledLevel, 4);
  r.Win();
  EXPECT_TRUE(r.race->delayButtons);
  EXPECT_EQ(r.win->EarnedGemsText->text, "72");
  EXPECT_TRUE(r.win->EarningsPanelGO->active_self());
  // The panel is still hidden here, so the checks before it comes ask for each object's own
  // switch.
  EXPECT_FALSE(r.win->ShopButton->object()->active_self());

  r.RunFor(1.15);
  EXPECT_FALSE(r.win->IsScreenEnabled()) << "the panel comes 1.2 s after the win";
  // The race's gem counter stays until the panel replaces it, not just until the win.
  EXPECT_TRUE(r.gemCounter->active_self());
  r.RunFor(0.1);
  EXPECT_TRUE(r.win->IsScreenEnabled());
  EXPECT_TRUE(ResultsWorld::Shown(r.winPanel));
  EXPECT_FALSE(r.gameScreen->IsScreenEnabled());
  EXPECT_FALSE(r.gemCounter->active_self());
  EXPECT_TRUE(ResultsWorld::Shown(r.win->DoubleEarningsButton.get()));
  // The panel is up by now, so it is the delay that hides these buttons and not their parent.
  EXPECT_FALSE(ResultsWorld::Shown(r.win->NextButton.get()));
  EXPECT_FALSE(ResultsWorld::Shown(r.win->RestartButton.get()));

  r.RunFor(1.15);  // 2.4 s after the win
  EXPECT_FALSE(ResultsWorld::Shown(r.win->NextButton.get()));
  EXPECT_FALSE(ResultsWorld::Shown(r.win->RestartButton.get()));
  // The tap area covers the panel and works while the buttons are still away, 0.1 s before they
  // are due.
  r.win->ScreenPanelButton->fire(eng::TapEvent::PointerClick);
  EXPECT_EQ(r.store->get_int(keys::TrueSavedLevel), 4) << "a tap anywhere goes to the next level";
  // The default of 7 tells a stored zero from a key that was never written.
  EXPECT_EQ(r.store->get_int(keys::QuickStart, 7), 0);
}

TEST(WinPanel, DelayedButtonsAppearAfterTwoAndAHalfSeconds) {
  ResultsWorld r;
  r.race->rewardedVideosAreReady = true;
  r.Win();
  const double shown =
      r.SecondsUntil([&] { return ResultsWorld::Shown(r.win->NextButton.get()); }, 5.0);
  // The wait is checked after whole frames, so the time may be off by about one; the tolerance is
  // 0.025 s. A button that never came would give -1 and fail as well.
  EXPECT_NEAR(shown, 2.5, 1.5 * kFrame);
  EXPECT_TRUE(ResultsWorld::Shown(r.win->RestartButton.get()));
}

TEST(WinPanel, WithoutAVideoTheButtonsComeAtOnceAndNothingIsOffered) {
  ResultsWorld r;
  r.race->rewardedVideosAreReady = false;
  r.Win();
  EXPECT_FALSE(r.race->delayButtons);
  EXPECT_FALSE(r.win->DoubleEarningsButton->object()->active_self());
  // Switched on by the win itself, behind the hidden panel, so these buttons appear in the same
  // moment as the panel.
  EXPECT_TRUE(r.win->NextButton->object()->active_self());
  EXPECT_TRUE(r.win->RestartButton->object()->active_self());
  r.RunFor(1.25);
  EXPECT_TRUE(ResultsWorld::Shown(r.win->NextButton.get()));
}

TEST(WinPanel, ConfettiFollowsThreeQuartersOfASecondAfterTheWin) {
  ResultsWorld r;
  r.Win();
  // The checks at 0.7 s and 0.8 s enclose the 0.75 s delay. Both come before the panel at 1.2 s,
  // so the confetti must not depend on the panel being shown.
  r.RunFor(0.7);
  EXPECT_FALSE(ResultsWorld::Shown(r.confetti));
  r.RunFor(0.1);
  EXPECT_TRUE(ResultsWorld::Shown(r.confetti));
  EXPECT_TRUE(r.confetti->is_playing());
}

TEST(WinPanel, ABossWinOffersOnlyTheShopAndShowsTheBossPanel) {
  ResultsWorld r;
  r.race->bossLevel = true;
  // Level 10 is the first boss duel, the one whose win draws attention to the shop.
  r.race->level = 10;
  r.race->rewardedVideosAreReady = true;
  // Whatever the scene left shown: a duel pays no gems, so neither they nor the offer show.
  r.win->EarningsPanelGO->set_active(true);
  r.win->DoubleEarningsButton->object()->set_active(true);
  r.Win();
  EXPECT_EQ(r.store->get_int(keys::NewSkin), 1);
  EXPECT_TRUE(r.win->ShopButton->object()->active_self());
  for (eng::Button* b :
       {r.win->NextButton.get(), r.win->RestartButton.get(), r.win->HomeButton_Left.get(),
        r.win->HomeButton_Right.get(), r.win->DoubleEarningsButton.get()})
    EXPECT_FALSE(b->object()->active_self()) << b->object()->name();
  EXPECT_FALSE(r.win->EarningsPanelGO->active_self());

  r.RunFor(1.25);
  EXPECT_TRUE(r.win->IsScreenEnabled());
  EXPECT_FALSE(ResultsWorld::Shown(r.levelText));
  EXPECT_TRUE(ResultsWorld::Shown(r.bossPanel));
  EXPECT_TRUE(ResultsWorld::Shown(r.bossConfetti));
  // The shop button is visible from the start, but its animation waits: not yet at 1.25 s, running
  // at 2.55 s.
  EXPECT_FALSE(r.shopAnimation->is_playing());
  r.RunFor(1.3);
  EXPECT_TRUE(r.shopAnimation->is_playing()) << "the first boss win points at the shop after 2.5 s";
  EXPECT_FALSE(ResultsWorld::Shown(r.win->NextButton.get()));
}

TEST(WinPanel, ALaterBossWinDoesNotPointAtTheShop) {
  ResultsWorld r;
  r.race->bossLevel = true;
  // Same win at the second boss level; after 3 s the animation would have started if it were going
  // to.
  r.race->level = 20;
  r.Win();
  r.RunFor(3.0);
  EXPECT_TRUE(ResultsWorld::Shown(r.win->ShopButton.get()));
  EXPECT_FALSE(r.shopAnimation->is_playing());
}

TEST(WinPanel, TheRaceControllersWinSetsThePanelUpBeforeTheCountersMoveAndRatesAfter) {
  ResultsWorld r;
  // The first boss duel, won as the newest level.
  r.race->level = 10;
  // Both counters stand at 10 to make this the newest level, so that the win moves them on.
  r.race->trueSavedLevel = 10;
  r.race->maxCycledLevel = 10;
  r.race->bossLevel = true;
  // One kick costs one star, hence the two stars expected below.
  r.race->kicksCount = 1;
  // The order inside Win matters. The set-up needs level 10 to see the first boss, while the
  // rating is stored under the level before trueSavedLevel and so needs that counter at 11.
  // Swapped, the shop would not pulse and the stars would land under another key.
  r.race->Win(0);
  EXPECT_EQ(r.race->level, 11);
  EXPECT_EQ(r.store->get_int("Stars10"), 2) << "the key of the level just won";
  EXPECT_FALSE(r.store->has_key("Stars11"));
  r.RunFor(2.55);
  EXPECT_TRUE(r.shopAnimation->is_playing()) << "the set-up saw level 10, before it moved on";
}

// 10 at the finish line, 12 gem steps on the stairs and the trophy's 50, as its elevator pays them.
void EarnSeventyTwo(ResultsWorld& r) {
  r.store->set_int(keys::GemsCount, 100);
  r.race->startGemCount = 100;
  r.race->SaveGems(10);
  for (int i = 0; i < 12; ++i) r.race->PickUpGem(true);
  // PickUp50Gems only counts on screen, so the trophy's payment is made by hand in both places: 10
  // + 12 + 50 = 72 earned and 100 + 72 = 172 stored.
  r.race->earnedGemCount += 50;
  r.store->set_int(keys::GemsCount, r.store->get_int(keys::GemsCount) + 50);
  ASSERT_EQ(r.race->earnedGemCount, 72);
  ASSERT_EQ(r.store->get_int(keys::GemsCount), 172);
}

// The win panel shown with its offer, as the player sees it before tapping the button.
void OpenOffer(ResultsWorld& r) {
  EarnSeventyTwo(r);
  r.race->rewardedVideosAreReady = true;
  r.Win();
  // Just past the panel's 1.2 s and well before the late buttons at 2.5 s.
  r.RunFor(1.3);
  ASSERT_TRUE(r.win->IsScreenEnabled());
  ASSERT_TRUE(ResultsWorld::Shown(r.win->DoubleEarningsButton.get()));
}

TEST(DoubleEarnings, AWatchedVideoAddsTheEarningsOnceAndCountsTheTextFrom72To144) {
  ResultsWorld r;
  OpenOffer(r);
  r.ads.queue_scripted_answer(true);
  r.win->DoubleEarningsButton->on_click().invoke();
  // The guard goes up with the click and comes down with the answer; while it is up, another click
  // asks for no video.
  EXPECT_TRUE(r.race->adsCalled);
  EXPECT_EQ(r.ads.count("show_rewarded"), 1);
  EXPECT_EQ(r.store->get_int(keys::GemsCount), 172) << "nothing before the video's answer";

  // The answer arrives between frames, after the click's frame.
  r.Frame();
  // Frame updates the ads after the world, so one frame is enough to deliver the answer.
  EXPECT_FALSE(r.race->adsCalled);
  EXPECT_EQ(r.store->get_int(keys::GemsCount), 244);
  // The offer is withdrawn once paid, so the same earnings cannot be doubled again.
  EXPECT_FALSE(ResultsWorld::Shown(r.win->DoubleEarningsButton.get()));

  std::vector<int> shown;
  // The count takes 1.5 s, which is 90 frames at 0.8 gems each. The hundred samples cover all of
  // it and a few frames of rest at 144.
  for (int i = 0; i < 100; ++i) {
    r.Frame();
    shown.push_back(std::stoi(r.win->EarnedGemsText->text));
  }
  EXPECT_GT(shown.front(), 72);
  EXPECT_LE(shown.front(), 74);
  // Index 44 is the 45th frame, half of the 90: 72 + 36 = 108. At index 80 the text stands near
  // 137, still short of the end.
  EXPECT_NEAR(shown[44], 108, 1) << "halfway after 0.75 s";
  EXPECT_LT(shown[80], 144);
  EXPECT_EQ(shown.back(), 144);
  // The text may repeat a number, as a frame adds less than one gem, but must never step back.
  for (size_t i = 1; i < shown.size(); ++i) EXPECT_GE(shown[i], shown[i - 1]) << i;
  EXPECT_EQ(r.race->earnedGemCount, 72) << "the race's earnings are doubled once, not changed";
  EXPECT_EQ(r.store->get_int(keys::GemsCount), 244);
}

TEST(DoubleEarnings, ASkippedVideoAddsNothingAndTheOfferStands) {
  ResultsWorld r;
  OpenOffer(r);
  r.ads.queue_scripted_answer(false);
  r.win->DoubleEarningsButton->on_click().invoke();
  // Longer than the 1.5 s count, so a text that wrongly started counting would have moved by now.
  r.RunFor(2.0);
  EXPECT_FALSE(r.race->adsCalled);
  EXPECT_EQ(r.store->get_int(keys::GemsCount), 172);
  EXPECT_EQ(r.win->EarnedGemsText->text, "72");
  EXPECT_TRUE(ResultsWorld::Shown(r.win->DoubleEarningsButton.get()));

  r.ads.queue_scripted_answer(true);
  r.win->DoubleEarningsButton->on_click().invoke();
  r.RunFor(2.0);
  // The skipped video took the guard down again, so the second click reaches the ads. Only this
  // second one pays: 172 + 72 = 244.
  EXPECT_EQ(r.ads.count("show_rewarded"), 2) << "the offer can be tried again";
  EXPECT_EQ(r.store->get_int(keys::GemsCount), 244);
  EXPECT_EQ(r.win->EarnedGemsText->text, "144");
}

TEST(DoubleEarnings, AnAnswerThatNeverComesKeepsTheGuardAndAsksNoSecondTime) {
  ResultsWorld r;
  OpenOffer(r);
  // No answer is queued, so the request stays open and the guard with it.
  r.win->DoubleEarningsButton->on_click().invoke();
  r.RunFor(3.0);
  EXPECT_TRUE(r.race->adsCalled);
  EXPECT_EQ(r.ads.unanswered_rewarded(), 1);
  r.win->DoubleEarningsButton->on_click().invoke();
  r.RunFor(1.0);
  // The second click found the guard up and never reached the ads.
  EXPECT_EQ(r.ads.count("show_rewarded"), 1);
  EXPECT_EQ(r.store->get_int(keys::GemsCount), 172);
  EXPECT_EQ(r.win->EarnedGemsText->text, "72");
  // The rest of the panel goes on as usual.
  EXPECT_TRUE(ResultsWorld::Shown(r.win->NextButton.get()));
}

TEST(DoubleEarnings, AnAnswerAfterTheSceneIsGoneChangesNothing) {
  ResultsWorld r;
  OpenOffer(r);
  r.ads.queue_scripted_answer(true);
  r.win->DoubleEarningsButton->on_click().invoke();
  r.w.destroy(r.race->object());
  r.Frame();  // the controller goes at the end of the frame; the answer comes after it
  // Shows that the answer really was delivered, so the unchanged balance does not come from a
  // video still waiting. The controller is gone by now, so only the ads and the store may be read.
  EXPECT_EQ(r.ads.count("rewarded_result"), 1);
  EXPECT_EQ(r.store->get_int(keys::GemsCount), 172);
}

// One race and its rating: three stars less one for each slice or kick, but at least one. The
// stored value afterwards is the better of the old and the new.
struct StarCase {
  int slices;
  int kicks;
  int stored;  // "Stars3" before the win; -1 for none
  int stars;   // the rating of this race
  int storedAfter;
};
// GoogleTest finds this by the argument's type and prints the case in words instead of raw bytes.
void PrintTo(const StarCase& c, std::ostream* os) {
  *os << c.slices << " slices, " << c.kicks << " kicks, stored " << c.stored;
}

class Stars : public ::testing::TestWithParam<StarCase> {};

TEST_P(Stars, TheRatingPopsOneStarEachAndTheKeyOnlyEverRises) {
  const StarCase c = GetParam();
  ResultsWorld r;
  // A case with -1 leaves the key out, so a first win on the level is covered too.
  if (c.stored >= 0) r.store->set_int("Stars3", c.stored);
  // Win has moved "True Saved Level" from 3 to 4.
  r.race->trueSavedLevel = 4;
  r.race->slicesCount = c.slices;
  r.race->kicksCount = c.kicks;
  r.Win();
  EXPECT_EQ(r.race->totalCount, c.slices + c.kicks);
  // With -1 as the default, a rating that was not written cannot pass for a stored one.
  EXPECT_EQ(r.store->get_int("Stars3", -1), c.storedAfter) << "written with the win";
  EXPECT_FALSE(r.store->has_key("Stars4"));

  // Checks at 1.45 s and 1.55 s enclose the counter's 1.5 s.
  r.RunFor(1.45);
  EXPECT_FALSE(ResultsWorld::Shown(r.counter));
  r.RunFor(0.1);
  EXPECT_TRUE(ResultsWorld::Shown(r.counter)) << "the counter comes after interStatsTime";
  EXPECT_EQ(r.counter->text, "x" + std::to_string(c.slices + c.kicks));
  EXPECT_EQ(r.race->totalCounter, c.slices + c.kicks);
  EXPECT_FALSE(ResultsWorld::Shown(r.stars[0]));

  // The first star 0.1 s later plus interStarsTime, then one every 0.3 s.
  r.RunFor(0.4);
  // At 1.95 s the first star, due at 1.5 + 0.1 + 0.3 = 1.9 s, has just come.
  EXPECT_TRUE(ResultsWorld::Shown(r.stars[0]));
  // By 3.45 s even three stars are done, so a star still missing was not earned.
  r.RunFor(1.5);
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(ResultsWorld::Shown(r.stars[i]), i < c.stars) << "star " << i;
  // One field counts the stars already popped upwards, the other those still to come down to zero.
  EXPECT_EQ(r.race->starIndex, c.stars);
  EXPECT_EQ(r.race->starCount, 0);
}

// Slices and kicks weigh the same: 1 and 0 or 0 and 1 both give two stars. 4 and 3 would go far
// below zero and stop at one. The case 2, 0, 3 rates one star but keeps the stored 3.
INSTANTIATE_TEST_SUITE_P(Results, Stars,
                         ::testing::Values(StarCase{0, 0, -1, 3, 3}, StarCase{1, 0, -1, 2, 2},
                                           StarCase{0, 1, 1, 2, 2}, StarCase{1, 1, -1, 1, 1},
                                           StarCase{4, 3, -1, 1, 1}, StarCase{2, 0, 3, 1, 3},
                                           StarCase{1, 0, 2, 2, 2}));

struct HandCase {
  int level;          // the user level when the stars are done (Win has moved it already)
  bool videoOffered;  // delays the buttons
  double handAfter;   // seconds after the stars; negative: never
};
void PrintTo(const HandCase& c, std::ostream* os) {
  *os << "level " << c.level << (c.videoOffered ? " with a video" : "");
}

class NextLevelHand : public ::testing::TestWithParam<HandCase> {};

TEST_P(NextLevelHand, ShowsOnTheFirstLevelsOnlyWaitingForLateButtons) {
  const HandCase c = GetParam();
  ResultsWorld r;
  r.race->level = c.level;
  r.race->rewardedVideosAreReady = c.videoOffered;
  r.Win();
  // No slices or kicks: three stars, done 1.5 + 0.1 + 0.3 + 3 x 0.3 s after the win.
  r.RunFor(2.8);
  // The waiting time below is measured from the last star, so the stars must be done at this
  // point.
  ASSERT_EQ(r.race->starCount, 0);
  // The limit of 12 s exceeds the longest expected wait of 8.75 s, so -1 means that the hand does
  // not come at all.
  const double after = r.SecondsUntil([&] { return ResultsWorld::Shown(r.hand); }, 12.0);
  if (c.handAfter < 0) {
    EXPECT_LT(after, 0) << "shown after " << after << " s";
    EXPECT_FALSE(r.nextAnimation->is_playing());
    return;
  }
  EXPECT_NEAR(after, c.handAfter, 1.5 * kFrame);
  EXPECT_TRUE(r.nextAnimation->is_playing()) << "the next button pulses with the hand";
}

// The wait depends on the level, and late buttons add their 2.5 s to it: level 1 goes from 6.25 to
// 8.75 and level 2 from 0.25 to 2.75. From level 7 on there is no hand, with or without a video.
INSTANTIATE_TEST_SUITE_P(Results, NextLevelHand,
                         ::testing::Values(HandCase{1, false, 6.25}, HandCase{1, true, 8.75},
                                           HandCase{2, false, 0.25}, HandCase{2, true, 2.75},
                                           HandCase{3, false, 2.25}, HandCase{4, false, 3.25},
                                           HandCase{5, false, 6.25}, HandCase{6, true, 8.75},
                                           HandCase{7, false, -1}, HandCase{30, true, -1}));

// The position counts from zero with the winner at 0, so 1 reads as second place and 2 as third.
struct PlaceCase {
  eng::Language language;
  int position;
  const char* placeText;
  const char* asianPlaceText;
};
void PrintTo(const PlaceCase& c, std::ostream* os) {
  *os << eng::language_name(c.language) << " position " << c.position;
}

class LosePlace : public ::testing::TestWithParam<PlaceCase> {};

// The localized text is split at its first space: "2nd Place" gives "2nd" to one text and stays
// whole in the other. "2位" has no space, so both show all of it.
TEST_P(LosePlace, TheFirstWordGoesToThePlaceTextAndTheWholeTextToTheAsianOne) {
  const PlaceCase c = GetParam();
  ResultsWorld r;
  // The language has to be set first, because the place is looked up when ShowLosePlace is called.
  r.loc.set_language(c.language);
  r.race->ShowLosePlace(c.position);
  EXPECT_EQ(r.placeText->text, c.placeText);
  EXPECT_EQ(r.asianPlaceText->text, c.asianPlaceText);
}

// Position -1: the player never finished (a bot won and the race was lost in advance); the
// scene's texts stay.
INSTANTIATE_TEST_SUITE_P(
    Results, LosePlace,
    ::testing::Values(PlaceCase{eng::Language::English, 1, "2nd", "2nd Place"},
                      PlaceCase{eng::Language::English, 2, "3rd", "3rd Place"},
                      PlaceCase{eng::Language::Japanese, 1, "2位", "2位"},
                      PlaceCase{eng::Language::Japanese, 2, "3位", "3位"},
                      PlaceCase{eng::Language::English, -1, "scene place", "scene asian place"},
                      PlaceCase{eng::Language::Japanese, -1, "scene place", "scene asian place"}));

}  // namespace
}  // namespace results_test
