/*
 * Sells the speed and revive time upgrades for gems or a rewarded video, and keeps their buttons,
 * prices and hints in step. ForcedAwake has to run first: it reads the gems, builds the value and
 * price tables, fills both panels and starts the poll for videos. A click goes through
 * OnUpgradeButtonClicked to Upgrade, which stores the new level; the info updates then read that
 * level back, hand its value to the runner and redraw the button as affordable, too dear or maxed.
 * Both panels share the gem count and the video-ready flag, so a purchase in one refreshes the
 * other.
 */
#include "game/meta/UpgradeManager.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/math/math.h"
#include "engine/platform/ads.h"
#include "engine/platform/services.h"
#include "engine/ui/graphic.h"
#include "game/race/GameManager.h"
#include "game/race/Prefs.h"
#include "game/race/SceneObjects.h"
#include "game/race/StoredKeys.h"
#include "game/runner/PersScript.h"
#include "game/settings/HapticManager.h"

namespace keys = StoredKeys;

namespace {

// The speed cap holds whatever the level data says.
constexpr float kMaxSpeedValue = 1.25f;
// The hold-to-run hint only helps on the first levels.
constexpr int kLastHoldHintLevel = 6;
constexpr double kHoldHintDelay = 1.0;
constexpr double kRewardedPollInterval = 1.0;
// Attention pulse of an affordable button: a gentle breathing of its badge.
constexpr float kPulsePeriod = 0.8f;
// Full swell of the pulse: the badge breathes between scale 1.0 and 1.12.
constexpr float kPulseAmplitude = 0.12f;
// How long the stand-in for the runner's upgrade reaction stays up.
constexpr double kReactionSeconds = 1.0;

void SetClickable(const eng::Ref<eng::Button>& b, bool on) {
  if (eng::Button* p = b.get()) p->set_interactable(on);
}

// The value texts read like the "0.0" number format: one decimal, halves
// rounded away from zero.
std::string OneDecimal(float v) {
  // Formatting alone rounds an exact tie to the even digit, so 0.25 would read "0.2". Rounding 2.5
  // to 3 first gives "0.3".
  return fmt::format("{:.1f}", std::round(static_cast<double>(v) * 10.0) / 10.0);
}

// floor(lerp(min, max, clamp01(n / (count - 1)))) for n = 0 .. count - 1. A
// single entry costs the cheapest price.
std::vector<int> BuildPrices(int count, int minPrice, int maxPrice) {
  std::vector<int> prices;
  // An empty table counts as maxed from level 0, so no price is looked up in it.
  if (count < 1) return prices;
  prices.reserve(static_cast<size_t>(count));
  // With count 4 and prices 100 to 500, t runs 0, 1/3, 2/3, 1 and the table is 100, 233, 366, 500.
  for (int n = 0; n < count; ++n) {
    const float t = count > 1 ? static_cast<float>(n) / static_cast<float>(count - 1) : 0.0f;
    prices.push_back(static_cast<int>(
        std::floor(eng::lerp(static_cast<float>(minPrice), static_cast<float>(maxPrice), t))));
  }
  return prices;
}

// Null while there is no player runner; the info updates accept that and then refresh only their
// panel.
PersScript* Player() { return PersScript::playerPersScript.get(); }

}  // namespace

UpgradeManager::UpgradeManager()
    : reviveTimeLevelPref(keys::ReviveTimeLevel), speedLevelPref(keys::SpeeedUpgradeLevel) {}

// Only level data and scene references are visited; levels, gems and video flags are run-time
// state. maxSpeedValue is visited too, but ForcedAwake overwrites it before use.
void UpgradeManager::fields(eng::FieldVisitor& v) {
  v.field("reviveUpgradesCount", reviveUpgradesCount);
  v.field("minReviveTimeValue", minReviveTimeValue);
  v.field("maxReviveTimeValue", maxReviveTimeValue);
  v.field("minReviveTimePrice", minReviveTimePrice);
  v.field("maxReviveTimePrice", maxReviveTimePrice);
  v.field("speedUpgradesCount", speedUpgradesCount);
  v.field("minSpeedValue", minSpeedValue);
  v.field("maxSpeedValue", maxSpeedValue);
  v.field("minSpeedHumanScale", minSpeedHumanScale);
  v.field("maxSpeedHumanScale", maxSpeedHumanScale);
  v.field("minSpeedPrice", minSpeedPrice);
  v.field("maxSpeedPrice", maxSpeedPrice);
  v.field("maxSpeedLevel", maxSpeedLevel);
  v.field("buttonTutorialBack", buttonTutorialBack);
  v.field("buttonTutorialHand", buttonTutorialHand);
  v.field("secondButtonTutorialHand", secondButtonTutorialHand);
  v.field("holdTutorialGO", holdTutorialGO);
  v.field("gemCounterMenuText", gemCounterMenuText);
  v.field("gemCounterMenuGO", gemCounterMenuGO);
  v.field("reviveTimeUpgradeButton", reviveTimeUpgradeButton);
  v.field("reviveTimeAnimation", reviveTimeAnimation);
  v.field("reviveCostText", reviveCostText);
  v.field("reviveValueText", reviveValueText);
  v.field("reviveGemsParent", reviveGemsParent);
  v.field("reviveAdsParent", reviveAdsParent);
  v.field("reviveMaxedParent", reviveMaxedParent);
  v.field("speedUpgradeButton", speedUpgradeButton);
  v.field("speedUpgradeAnimation", speedUpgradeAnimation);
  v.field("speedCostText", speedCostText);
  v.field("speedValueText", speedValueText);
  v.field("speedGemsParent", speedGemsParent);
  v.field("speedAdsParent", speedAdsParent);
  v.field("speedMaxedParent", speedMaxedParent);
  v.field("canvasCamera", canvasCamera);
  v.field("playerUpgradeReactionGO", playerUpgradeReactionGO);
}

void UpgradeManager::ForcedAwake(int thisLevel) {
  upgradeManager = this;
  thisLevel_ = thisLevel;
  // Read before the panels are filled, because CheckPrice compares this copy with the prices. A
  // purchase writes the copy back as the new total, so it has to match the store when a button is
  // clicked.
  gemCount = keys::GetGemsCount(Prefs());
  ShowGems();
  SetShown(gemCounterMenuGO, true);

  // Has to come before BuildSpeedTables and thisWorldSpeed, which both read it.
  maxSpeedValue = kMaxSpeedValue;
  BuildReviveTimeTables();
  BuildSpeedTables();

  SetShown(secondButtonTutorialHand, true);

  // Level 1 gives 1.0 and levels from maxSpeedLevel on give the full 1.25. With maxSpeedLevel 11,
  // level 6 gives t = 0.5 and a speed of 1.125.
  const float t =
      eng::clamp01((static_cast<float>(thisLevel) - 1.0f) / static_cast<float>(maxSpeedLevel - 1));
  thisWorldSpeed = eng::lerp(1.0f, maxSpeedValue, t);

  SetShown(speedUpgradeButton, true);
  // Without a runner only the panel is filled; no speed is set on anyone here. The same goes for
  // the revive time below.
  UpdateSpeedInfo(nullptr, false);
  SetShown(reviveTimeUpgradeButton, true);
  UpdateReviveTimeInfo(nullptr, false);
  SetShown(canvasCamera, true);
  // Stopping the earlier poll keeps a repeated set-up from running two. The poll starts after both
  // panels are filled, since it checks prices that the info updates set.
  stop_routine(rewardedPoll_);
  rewardedPoll_ = start_routine(RewardedVideoPoll());
}

// The tables are rebuilt from the level data on every set-up, so a second
// set-up in one scene load cannot double them.
void UpgradeManager::BuildReviveTimeTables() {
  reviveTimeValues.clear();
  const int m = reviveUpgradesCount;
  // A negative count leaves the values empty, and UpdateReviveTimeInfo then does nothing.
  if (m < 0) return;
  // Values fall as the level rises, from the longest time to the shortest. With 3 down to 1
  // seconds and m = 4, the step is 0.5 and the table is 3, 2.5, 2, 1.5, 1.
  const float step =
      m > 0 ? (maxReviveTimeValue - minReviveTimeValue) / static_cast<float>(m) : 0.0f;
  for (int i = 0; i <= m; ++i)
    reviveTimeValues.push_back(maxReviveTimeValue - step * static_cast<float>(i));
  reviveTimePrices = BuildPrices(m, minReviveTimePrice, maxReviveTimePrice);
}

void UpgradeManager::BuildSpeedTables() {
  speedValues.clear();
  speedHumanScales.clear();
  const int n = speedUpgradesCount;
  if (n < 0) return;
  // Rises from minSpeedValue to the cap. From 1.0 with n = 5 the step is 0.05, so level 2 runs at
  // 1.10.
  const float step = n > 0 ? (maxSpeedValue - minSpeedValue) / static_cast<float>(n) : 0.0f;
  for (int i = 0; i <= n; ++i) speedValues.push_back(minSpeedValue + step * static_cast<float>(i));
  speedPrices = BuildPrices(n, minSpeedPrice, maxSpeedPrice);
  // One display figure for each speed value, at the same index, so the panel can show a friendlier
  // range than the real multiplier.
  for (int j = 0; j <= n; ++j) {
    const float t = n > 0 ? static_cast<float>(j) / static_cast<float>(n) : 0.0f;
    speedHumanScales.push_back(eng::lerp(minSpeedHumanScale, maxSpeedHumanScale, t));
  }
}

// Guards the lookup of the next price at speedLevel + 1. With five prices, level 3 can still buy
// entry 4, and level 4 is maxed.
bool UpgradeManager::SpeedMaxed() const {
  return speedLevel + 1 >= static_cast<int>(speedPrices.size());
}

bool UpgradeManager::ReviveTimeMaxed() const {
  return reviveTimeLevel + 1 >= static_cast<int>(reviveTimePrices.size());
}

// Takes the level from the store, not from the member, so a purchase has to write the store before
// calling this. The flag parameter is ignored.
void UpgradeManager::UpdateSpeedInfo(PersScript* playerPersScript, bool /*triggerHealPS*/) {
  if (speedValues.empty()) return;
  const int last = static_cast<int>(speedValues.size()) - 1;
  // A stored level outside the table is clamped here but left in the store
  // until the next purchase writes it.
  speedLevel = std::clamp(Prefs().get_int(speedLevelPref, 0), 0, last);
  // The text shows the display scale, while the runner below gets the real speed value.
  if (speedLevel < static_cast<int>(speedHumanScales.size()))
    SetText(speedValueText, OneDecimal(speedHumanScales[static_cast<size_t>(speedLevel)]));
  if (playerPersScript)
    playerPersScript->SetNewSpeed(speedValues[static_cast<size_t>(speedLevel)], false);
  if (!SpeedMaxed()) {
    // The price of the next level, not of the current one: at level 0 with prices 100, 233, 366,
    // 500 the button asks 233. It has to be set before CheckSpeedPrice compares it with the gems.
    speedPrice = speedPrices[static_cast<size_t>(speedLevel + 1)];
    CheckSpeedPrice();
    SetText(speedCostText, std::to_string(speedPrice));
  } else {
    ShowMaxed(speedUpgradeButton, speedUpgradeAnimation, speedAnimationRoutine_, speedGemsParent,
              speedAdsParent, speedMaxedParent);
  }
}

// Works like UpdateSpeedInfo, except that the text shows the very value the runner gets.
void UpgradeManager::UpdateReviveTimeInfo(PersScript* playerPersScript, bool /*triggerHealPS*/) {
  if (reviveTimeValues.empty()) return;
  const int last = static_cast<int>(reviveTimeValues.size()) - 1;
  reviveTimeLevel = std::clamp(Prefs().get_int(reviveTimeLevelPref, 0), 0, last);
  const float seconds = reviveTimeValues[static_cast<size_t>(reviveTimeLevel)];
  SetText(reviveValueText, OneDecimal(seconds));
  if (playerPersScript) playerPersScript->SetNewReviveTime(seconds, false);
  if (!ReviveTimeMaxed()) {
    revivePrice = reviveTimePrices[static_cast<size_t>(reviveTimeLevel + 1)];
    CheckReviveTimePrice();
    SetText(reviveCostText, std::to_string(revivePrice));
  } else {
    ShowMaxed(reviveTimeUpgradeButton, reviveTimeAnimation, reviveTimeAnimationRoutine_,
              reviveGemsParent, reviveAdsParent, reviveMaxedParent);
  }
}

void UpgradeManager::ShowMaxed(eng::Ref<eng::Button>& button, eng::Ref<eng::Object>& animation,
                               eng::RoutineHandle& routine, eng::Ref<eng::Object>& gems,
                               eng::Ref<eng::Object>& ads, eng::Ref<eng::Object>& maxed) {
  // Switches off the button and its picture but leaves the object active. The picture is the
  // button's target graphic or, without one, the graphic on the button's own object.
  if (eng::Button* b = button.get()) {
    b->set_enabled(false);
    eng::Graphic* graphic = b->target_graphic.get();
    if (!graphic) graphic = b->object()->get<eng::Graphic>();
    if (graphic) graphic->set_enabled(false);
  }
  StopAttention(animation, routine);
  SetShown(gems, false);
  SetShown(ads, false);
  SetShown(maxed, true);
}

void UpgradeManager::CheckSpeedPrice() {
  // A maxed button keeps its maxed look; the video poll reruns this check
  // whatever the level.
  if (SpeedMaxed()) return;
  CheckPrice(speedPrice, speedAdWatched, speedUpgradeButton, speedUpgradeAnimation,
             speedAnimationRoutine_, speedGemsParent, speedAdsParent);
}

void UpgradeManager::CheckReviveTimePrice() {
  if (ReviveTimeMaxed()) return;
  CheckPrice(revivePrice, reviveTimeAdWatched, reviveTimeUpgradeButton, reviveTimeAnimation,
             reviveTimeAnimationRoutine_, reviveGemsParent, reviveAdsParent);
}

void UpgradeManager::CheckPrice(int price, bool adWatched, eng::Ref<eng::Button>& button,
                                eng::Ref<eng::Object>& animation, eng::RoutineHandle& routine,
                                eng::Ref<eng::Object>& gems, eng::Ref<eng::Object>& ads) {
  // Each check starts from a still badge; only the affordable case below sets it pulsing again.
  StopAttention(animation, routine);
  // Until the first upgrade is made, a button that is too dear is hidden and an affordable one
  // brings up the tutorial backdrop.
  const bool tutorialPending = keys::GetButtonTutorialShown(Prefs()) == 0;
  // Holding exactly the price is enough: 100 gems buy a price of 100 and leave 0.
  if (gemCount < price) {
    if (tutorialPending) {
      // Stays hidden for the rest of this scene load, even once affordable.
      SetShown(button, false);
      return;
    }
    // Gem price and video offer exclude each other. With 50 gems and a price of 100, a ready video
    // not yet used for this upgrade makes the button clickable as an offer; otherwise it shows the
    // price and cannot be pressed.
    const bool offerVideo = rewardedVideosAreReady && !adWatched;
    SetClickable(button, offerVideo);
    SetShown(gems, !offerVideo);
    SetShown(ads, offerVideo);
    start_routine(HoldHintDelayed());
    return;
  }
  if (tutorialPending) {
    SetShown(buttonTutorialBack, true);
    SetShown(holdTutorialGO, false);
  }
  StartAttention(animation, routine);
  SetClickable(button, true);
  SetShown(gems, true);
  SetShown(ads, false);
  SetShown(holdTutorialGO, false);
}

void UpgradeManager::OnUpgradeButtonClicked(UpgradeKind kind) {
  if (Maxed(kind)) return;
  CheckPrice(kind);
  const int price = kind == UpgradeKind::Speed ? speedPrice : revivePrice;
  if (gemCount >= price) {
    // The gems are taken and stored before Upgrade, because its refresh checks both next prices
    // against what is left.
    gemCount -= price;
    keys::SetGemsCount(Prefs(), gemCount);
    ShowGems();
    Upgrade(kind);
    return;
  }
  // Only the offer shown on the button may open a video: the click that
  // follows a skipped one must not ask again.
  const bool adWatched = kind == UpgradeKind::Speed ? speedAdWatched : reviveTimeAdWatched;
  // adsCalled is shared by both buttons, so only one video request can be open at a time.
  if (adsCalled || !rewardedVideosAreReady || adWatched) return;
  adsCalled = true;
  // The answer may come after a scene load, or never: the weak reference
  // drops a late one, and without one adsCalled stays set for this load.
  eng::Ref<UpgradeManager> self(this);
  eng::services().ads->show_rewarded([self, kind](bool watched) {
    UpgradeManager* m = self.get();
    if (!m) return;
    // The answer frees the next request and uses up this upgrade's offer, even when watched is
    // false.
    m->adsCalled = false;
    (kind == UpgradeKind::Speed ? m->speedAdWatched : m->reviveTimeAdWatched) = true;
    // A finished video grants the level without taking gems. Otherwise the check turns the button
    // from the offer back to its gem price.
    if (watched && !m->Maxed(kind))
      m->Upgrade(kind);
    else
      m->CheckPrice(kind);
  });
}

bool UpgradeManager::Maxed(UpgradeKind kind) const {
  return kind == UpgradeKind::Speed ? SpeedMaxed() : ReviveTimeMaxed();
}

void UpgradeManager::CheckPrice(UpgradeKind kind) {
  if (kind == UpgradeKind::Speed)
    CheckSpeedPrice();
  else
    CheckReviveTimePrice();
}

void UpgradeManager::Upgrade(UpgradeKind kind) {
  if (kind == UpgradeKind::Speed)
    UpgradeSpeed();
  else
    UpgradeReviveTime();
}

void UpgradeManager::UpgradeSpeed() {
  // Has to come before the info updates: with the tutorial still pending, their price checks would
  // hide a button that is now too dear or bring the backdrop back.
  EndButtonTutorial();
  SlowDownBots();
  StartUpgradeReaction();
  HapticManager::HeavyHapticImpact();
  speedLevel += 1;
  Prefs().set_int(speedLevelPref, speedLevel);
  // Marks this level as slowed, so that CheckSlowLevel can slow its bots again later.
  SetSlowLevel(CurrentLevel());
  // Both panels: the gem count changed for both, and the runner gets both values.
  UpdateSpeedInfo(Player(), false);
  UpdateReviveTimeInfo(Player(), false);
}

void UpgradeManager::UpgradeReviveTime() {
  EndButtonTutorial();
  StartUpgradeReaction();
  HapticManager::HeavyHapticImpact();
  reviveTimeLevel += 1;
  Prefs().set_int(reviveTimeLevelPref, reviveTimeLevel);
  UpdateReviveTimeInfo(Player(), false);
  UpdateSpeedInfo(Player(), false);
}

void UpgradeManager::EndButtonTutorial() {
  SetShown(buttonTutorialBack, false);
  SetShown(buttonTutorialHand, false);
  keys::SetButtonTutorialShown(Prefs(), 1);
}

void UpgradeManager::StartUpgradeReaction() {
  if (!Player()) return;
  // A second upgrade restarts the second of display. With upgrades at 0 and 0.6 seconds, the first
  // timer would otherwise hide the reaction at about 1.0 instead of 1.6.
  stop_routine(animationRoutine);
  animationRoutine = start_routine(UpgradeReactionDelayed());
}

void UpgradeManager::SlowDownBots() {
  // The bots in roster order (left, then right): every runner that is not
  // the player, at most two.
  int slowed = 0;
  for (PersScript* bot : world().find_objects_of_type<PersScript>()) {
    if (bot->isPlayer) continue;
    if (slowed == 2) break;
    ++slowed;
    bot->RecalculateTargetSpeedMult();
  }
}

void UpgradeManager::CheckSlowLevel() {
  if (keys::GetLastSlowLevel(Prefs()) == CurrentLevel()) SlowDownBots();
}

// Overwrites the mark with 0, which no level numbered from 1 matches.
void UpgradeManager::CancelSlowLevel() { SetSlowLevel(0); }

void UpgradeManager::SetSlowLevel(int level) { keys::SetLastSlowLevel(Prefs(), level); }

// The game manager's level wins; the one handed to ForcedAwake serves while there is no game
// manager.
int UpgradeManager::CurrentLevel() const {
  if (GameManager* g = GameManager::gameManager.get()) return g->level;
  return thisLevel_;
}

void UpgradeManager::ShowGems() { SetText(gemCounterMenuText, std::to_string(gemCount)); }

void UpgradeManager::StartAttention(eng::Ref<eng::Object>& animation, eng::RoutineHandle& routine) {
  if (!animation) return;
  animation->set_active(true);
  // A pulse that is already running is kept, so two routines never scale the same badge.
  if (!routine.running()) routine = start_routine(AttentionPulse(animation));
}

void UpgradeManager::StopAttention(eng::Ref<eng::Object>& animation, eng::RoutineHandle& routine) {
  // The routine is stopped before the scale is reset, or its next frame would overwrite the reset.
  // It may have stopped mid-swell, hence the return to 1.
  stop_routine(routine);
  if (eng::Object* o = animation.get()) {
    o->set_local_scale(eng::vec3(1.0f));
    o->set_active(false);
  }
}

// The reference is taken by value because the routine outlives the call that starts it. The loop
// ends once the object is gone.
eng::Routine UpgradeManager::AttentionPulse(eng::Ref<eng::Object> animation) {
  float t = 0.0f;
  while (eng::Object* o = animation.get()) {
    // Starts at rest: t = 0 gives 1.0, 0.2 gives 1.06, 0.4 gives the peak of 1.12, and 0.8 is back
    // at 1.0.
    const float s =
        1.0f + kPulseAmplitude * 0.5f * (1.0f - std::cos(t * 2.0f * eng::pi / kPulsePeriod));
    o->set_local_scale(eng::vec3(s, s, 1.0f));
    co_await eng::next_frame();
    t += world().time().delta_time();
  }
}

eng::Routine UpgradeManager::HoldHintDelayed() {
  co_await eng::wait_seconds(kHoldHintDelay);
  GameManager* g = GameManager::gameManager.get();
  // The level is looked at after the wait, and without a game manager the hint stays as it is.
  if (g && g->level <= kLastHoldHintLevel) SetShown(holdTutorialGO, true);
}

eng::Routine UpgradeManager::UpgradeReactionDelayed() {
  co_await eng::wait_seconds(0.0);
  // Stands in for the trigger "ReviveUpgradeT" on the player runner's animator.
  SetShown(playerUpgradeReactionGO, true);
  co_await eng::wait_seconds(kReactionSeconds);
  SetShown(playerUpgradeReactionGO, false);
}

eng::Routine UpgradeManager::RewardedVideoPoll() {
  for (;;) {
    rewardedVideosAreReady = eng::services().ads->is_rewarded_available();
    // The first ready video ends the poll and the flag stays set. Both checks run at once so that
    // buttons too dear for the gems can switch to the offer.
    if (rewardedVideosAreReady) {
      CheckSpeedPrice();
      CheckReviveTimePrice();
      co_return;
    }
    co_await eng::wait_seconds(kRewardedPollInterval);
  }
}
