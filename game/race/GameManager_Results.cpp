// What a race pays and what the player is shown at its end: gem income and how it reaches the
// stored balance, the win panel (earnings, the offer to double them through a rewarded video,
// the buttons that appear late), the statistics counter and the star rating, the confetti, the
// hand that points at the next-level button on the first levels, and the lose panel's place.
// The race controller's Win and Lose call in here; the player's runner pays gems as it
// finishes; the win screen's double-earnings button arrives through the event handler.
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "engine/anim/clip_player.h"
#include "engine/core/world.h"
#include "engine/math/math.h"
#include "engine/platform/ads.h"
#include "engine/platform/localization.h"
#include "engine/platform/services.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "game/race/GameManager.h"
#include "game/race/Prefs.h"
#include "game/race/SceneObjects.h"
#include "game/race/Screens.h"
#include "game/race/StoredKeys.h"
#include "game/race/UIManager.h"
#include "game/runner/PersScript.h"
#include "game/settings/GameSounds.h"

namespace keys = StoredKeys;

namespace {

constexpr float kWinPanelRevealDelay = 1.2f;
constexpr float kConfettiDelay = 0.75f;
// The first boss duel sits on user level 10; its win points the player at the shop.
constexpr int kFirstBossLevel = 10;
constexpr float kShopButtonAnimationDelay = 2.5f;
constexpr float kStatsToStarsWait = 0.1f;
constexpr float kLaterStatsWait = 0.1f;
constexpr float kLaterStarsWait = 0.3f;
constexpr float kDoubleEarningsCountTime = 1.5f;
constexpr int kTrophyGems = 50;
constexpr float kTrophyGemInterval = 0.035f;

// Shows the effect's object and plays its main clip.
void PlayEffect(eng::ClipPlayer* effect) {
  if (!effect) return;
  SetShown(effect, true);
  effect->play();
}

// Seconds from the end of the stars to the next-level hand; none from user level 7 on, where the
// player no longer needs it.
std::optional<float> NextLevelHandDelay(int userLevel) {
  switch (userLevel) {
    case 2: return 0.25f;
    case 3: return 2.25f;
    case 4: return 3.25f;
    case 1:
    case 5:
    case 6: return 6.25f;
    default: return std::nullopt;
  }
}

}  // namespace

void GameManager::ResultsFields(eng::FieldVisitor& v) {
  v.field("interStatsTime", interStatsTime);
  v.field("interStarsTime", interStarsTime);
  v.field("starsPSs", starsPSs);
  v.field("starsObjects", starsObjects);
  v.field("starsParent", starsParent);
  v.field("delayButtonsTime", delayButtonsTime);
  v.field("gemText", gemText);
  v.field("gemCounter", gemCounter);
  v.field("statsPanel", statsPanel);
  v.field("totalCounterText", totalCounterText);
  v.field("confettiPS", confettiPS);
  v.field("nextLevelButtonAnimation", nextLevelButtonAnimation);
  v.field("nextLevelHand", nextLevelHand);
  v.field("finalLevelTextGO", finalLevelTextGO);
  v.field("bossPanel", bossPanel);
  v.field("bossConfetti", bossConfetti);
  v.field("placeText", placeText);
  v.field("asianPlaceText", asianPlaceText);
}

void GameManager::ShowGemCount() {
  if (eng::Text* t = gemText.get()) t->set_text(std::to_string(startGemCount));
}

void GameManager::PickUpGem(bool safeValue) {
  // A stairs gem is heard when it reaches the body; the trophy's count-up ticks here.
  if (!safeValue) GameSounds::PlayGemSound();
  // The stored balance saturates; this race's own counts cannot come near the limit.
  startGemCount = eng::add_saturated(startGemCount, 1);
  if (safeValue) {
    earnedGemCount += 1;
    // Written at once, so a race left on the stairs keeps what it picked up.
    keys::SetGemsCount(Prefs(), startGemCount);
  } else {
    addGemCount += 1;
  }
  ShowGemCount();
}

void GameManager::SaveGems(int countToSave) {
  earnedGemCount += countToSave;
  startGemCount = eng::add_saturated(startGemCount, countToSave);
  ShowGemCount();
  keys::SetGemsCount(Prefs(), startGemCount);
}

void GameManager::PickUp50Gems() { start_routine(CountUpTrophyGems()); }

eng::Routine GameManager::CountUpTrophyGems() {
  // Display only: the trophy stores its gems itself.
  do {
    PickUpGem(false);
    co_await eng::wait_seconds(kTrophyGemInterval);
  } while (addGemCount < kTrophyGems);
}

void GameManager::SetUpWinPanel() {
  LevelPassedScreen* screen = UIManager::LevelPassed.get();
  if (bossLevel) {
    keys::SetNewSkin(Prefs(), 1);
    if (level == kFirstBossLevel) start_routine(PlayShopButtonAnimationDelayed());
    if (!screen) return;
    // A boss duel pays no gems of its own: no earnings and no offer to double them.
    SetShown(screen->EarningsPanelGO.get(), false);
    SetShown(screen->DoubleEarningsButton.get(), false);
    SetShown(screen->RestartButton.get(), false);
    SetShown(screen->HomeButton_Left.get(), false);
    SetShown(screen->HomeButton_Right.get(), false);
    SetShown(screen->NextButton.get(), false);
    SetShown(screen->ShopButton.get(), true);
    return;
  }
  delayButtons = false;
  if (!screen) return;
  SetShown(screen->ShopButton.get(), false);
  SetShown(screen->EarningsPanelGO.get(), true);
  if (eng::Text* t = screen->EarnedGemsText.get()) t->set_text(std::to_string(earnedGemCount));
  // With a video to offer, the player first meets the offer alone; the panel's tap area still
  // leads on meanwhile.
  if (rewardedVideosAreReady) {
    SetShown(screen->DoubleEarningsButton.get(), true);
    delayButtons = true;
  } else {
    SetShown(screen->DoubleEarningsButton.get(), false);
  }
  if (delayButtons) {
    SetShown(screen->RestartButton.get(), false);
    SetShown(screen->NextButton.get(), false);
    start_routine(ShowButtonsDelayed());
  } else {
    SetShown(screen->RestartButton.get(), true);
    SetShown(screen->NextButton.get(), true);
  }
}

eng::Routine GameManager::ShowButtonsDelayed() {
  co_await eng::wait_seconds(delayButtonsTime);
  if (LevelPassedScreen* screen = UIManager::LevelPassed.get()) {
    SetShown(screen->RestartButton.get(), true);
    SetShown(screen->NextButton.get(), true);
  }
}

eng::Routine GameManager::PlayShopButtonAnimationDelayed() {
  co_await eng::wait_seconds(kShopButtonAnimationDelay);
  LevelPassedScreen* screen = UIManager::LevelPassed.get();
  eng::Button* shop = screen ? screen->ShopButton.get() : nullptr;
  if (eng::ClipPlayer* animation = shop ? shop->object()->get<eng::ClipPlayer>() : nullptr)
    animation->play();
}

void GameManager::StartWinPanel() {
  start_routine(RevealWinPanel());
  // A player on the finish stairs gets the gem rain and the trophy instead.
  const PersScript* player = PersScript::playerPersScript.get();
  if (!(player && player->runOnFinishStairsB)) start_routine(PlayConfettiDelayed());
  totalCount = slicesCount + kicksCount;
  starCount = std::clamp(3 - totalCount, 1, 3);
  start_routine(ShowStatistics());
  SaveStars();
}

void GameManager::SaveStars() {
  // Win has moved "True Saved Level" on already: the level just won is the one before it.
  const int wonLevel = eng::add_saturated(trueSavedLevel, -1);
  eng::Store& s = Prefs();
  if (keys::GetStars(s, wonLevel) < starCount) keys::SetStars(s, wonLevel, starCount);
}

eng::Routine GameManager::RevealWinPanel() {
  co_await eng::wait_seconds(kWinPanelRevealDelay);
  SetShown(gemCounter.get(), false);
  SetShown(statsPanel.get(), false);
  if (bossLevel) {
    SetShown(finalLevelTextGO.get(), false);
    SetShown(bossPanel.get(), true);
    SetShown(bossConfetti.get(), true);
  }
  if (GameScreen* game = UIManager::GameScreen.get()) game->DisableScreen();
  if (LevelPassedScreen* passed = UIManager::LevelPassed.get()) passed->EnableScreen();
}

eng::Routine GameManager::PlayConfettiDelayed() {
  co_await eng::wait_seconds(kConfettiDelay);
  PlayEffect(confettiPS.get());
}

eng::Routine GameManager::ShowStatistics() {
  co_await eng::wait_seconds(interStatsTime);
  interStatsTime = kLaterStatsWait;
  totalCounter = totalCount;
  if (eng::Text* t = totalCounterText.get()) {
    t->set_text("x" + std::to_string(totalCount));
    SetShown(t, true);
    if (eng::ClipPlayer* pop = t->object()->get<eng::ClipPlayer>()) pop->play();
  }
  co_await eng::wait_seconds(kStatsToStarsWait);
  co_await ShowStars();
}

eng::Routine GameManager::ShowStars() {
  // The finish hid the stars' panel with the race's panels; it comes back with the stars.
  SetShown(starsParent.get(), true);
  for (;;) {
    co_await eng::wait_seconds(interStarsTime);
    interStarsTime = kLaterStarsWait;
    // The star that popped last stays where its effect stopped.
    if (eng::ClipPlayer* active = activeStar.get(); active && active->is_playing()) active->stop();
    const bool effectLeft =
        starIndex >= 0 && starIndex < static_cast<int>(starsPSs.size()) && starsPSs[starIndex];
    if (starCount <= 0 || !effectLeft) break;
    activeStar = starsPSs[starIndex];
    PlayEffect(activeStar.get());
    ++starIndex;
    --starCount;
  }
  const std::optional<float> handDelay = NextLevelHandDelay(level);
  if (!handDelay) {
    SetShown(nextLevelHand.get(), false);
    co_return;
  }
  // The hand points at the next button, so it waits for the button when the button comes late.
  co_await eng::wait_seconds(*handDelay + (delayButtons ? delayButtonsTime : 0.0f));
  SetShown(nextLevelHand.get(), true);
  if (eng::ClipPlayer* animation = nextLevelButtonAnimation.get()) animation->play();
}

void GameManager::OnDoubleEarningsClicked() {
  if (adsCalled) return;
  adsCalled = true;
  // The answer may come after this scene is gone, or never: the guard then stays set and the
  // button asks no second time.
  eng::services().ads->show_rewarded([self = eng::Ref<GameManager>(this)](bool watched) {
    GameManager* race = self.get();
    if (!race) return;
    race->adsCalled = false;
    if (watched) race->DoubleEarnings();
  });
}

void GameManager::DoubleEarnings() {
  eng::Store& s = Prefs();
  s.set_int(keys::GemsCount, eng::add_saturated(s.get_int(keys::GemsCount, 0), earnedGemCount));
  LevelPassedScreen* screen = UIManager::LevelPassed.get();
  if (!screen) return;
  SetShown(screen->DoubleEarningsButton.get(), false);
  start_routine(CountEarningsUp(earnedGemCount, 2 * earnedGemCount));
}

eng::Routine GameManager::CountEarningsUp(int from, int to) {
  float timer = 0.0f;
  while (timer < kDoubleEarningsCountTime) {
    co_await eng::next_frame();
    timer += world().time().delta_time();
    const float t = std::clamp(timer / kDoubleEarningsCountTime, 0.0f, 1.0f);
    const int shown =
        static_cast<int>(std::ceil(static_cast<float>(from) + static_cast<float>(to - from) * t));
    LevelPassedScreen* screen = UIManager::LevelPassed.get();
    if (eng::Text* text = screen ? screen->EarnedGemsText.get() : nullptr)
      text->set_text(std::to_string(shown));
  }
}

void GameManager::ShowLosePlace(int finishPosition) {
  const char* key = finishPosition == 1   ? "Game.2ndPlace"
                    : finishPosition == 2 ? "Game.3rdPlace"
                                          : nullptr;
  if (!key) return;
  const std::string text = eng::services().localization->get(key);
  // The big place text takes the first word ("2nd" of "2nd Place"); texts without a space, as
  // the Asian ones are, show whole in both.
  if (eng::Text* t = placeText.get()) t->set_text(text.substr(0, text.find(' ')));
  if (eng::Text* t = asianPlaceText.get()) t->set_text(text);
}
