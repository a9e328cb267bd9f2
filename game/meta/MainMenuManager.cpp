// The level menu: its creation (the first items and the strip's start position), the items made
// while scrolling, the scrolling itself, the choice of a level, the shop and the settings button.
#include "game/meta/MainMenuManager.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/random.h"
#include "engine/core/trace.h"
#include "engine/core/world.h"
#include "engine/data/instantiate.h"
#include "engine/platform/ads.h"
#include "engine/platform/services.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "game/difficulty/ABTests.h"
#include "game/difficulty/GameStatsManager.h"
#include "game/meta/LevelButtonScript.h"
#include "game/meta/PersSkinScript.h"
#include "game/meta/SkinManager.h"
#include "game/race/BossLevelsHelper.h"
#include "game/race/GameManager.h"
#include "game/race/Prefs.h"
#include "game/race/SceneObjects.h"
#include "game/race/StoredKeys.h"

namespace keys = StoredKeys;

namespace {

constexpr int kLoadingScene = 0;
constexpr int kGameScene = 1;
// The first items made at creation: levels 2 to this one.
constexpr int kFirstItemsUpTo = 4;
// A level picture is never shown smaller than this (the mask crops its edges).
constexpr float kMinLevelImageScale = 1.1f;
// A press that has moved this far along the strip is a drag, not a tap on the item.
constexpr float kDragCancelPixels = 50.0f;
constexpr float kTesterHoldSeconds = 5.0f;
// The items kept active: one behind the strip's position, four ahead.
constexpr int kItemsBehind = 1;
constexpr int kItemsAhead = 4;
constexpr double kCloudSeconds = 1.0;

// The child objects of an item, by name.
constexpr const char* kMainImageMask = "Main Image Mask";
constexpr const char* kBack = "Back";
constexpr const char* kLevelBack = "LevelBack";
constexpr const char* kLock = "Lock";
constexpr const char* kStars = "Stars";
constexpr const char* kBossStaff = "BossLevelStaff";
constexpr const char* kNumber = "Number";

float Sign(float v) { return v >= 0.0f ? 1.0f : -1.0f; }

eng::Object* Child(eng::Object* item, const char* name) {
  return item ? item->find_child(name) : nullptr;
}

// The picture: the second child of the item's mask.
eng::Object* Picture(eng::Object* item) {
  eng::Object* mask = Child(item, kMainImageMask);
  return mask ? mask->child(1) : nullptr;
}

// The colour of the image or text on the object.
void Tint(eng::Object* o, const eng::Color& c) {
  if (!o) return;
  if (eng::Image* image = o->get<eng::Image>()) image->color = c;
  if (eng::Text* text = o->get<eng::Text>()) text->color = c;
}

// Switches the image or text on the object on or off (the object itself stays).
void SetGraphicOn(eng::Object* o, bool on) {
  if (!o) return;
  if (eng::Image* image = o->get<eng::Image>()) image->set_enabled(on);
  if (eng::Text* text = o->get<eng::Text>()) text->set_enabled(on);
}

void SetNumber(eng::Object* item, int k) {
  if (eng::Object* n = Child(item, kNumber))
    if (eng::Text* text = n->get<eng::Text>()) text->set_text(std::to_string(k));
}

// "Level_1(Clone)" -> "Level_<k>"; a template named otherwise keeps its name and gets " <k>".
std::string ItemName(const std::string& cloneName, int k) {
  std::string name = cloneName;
  const std::string from = "_1(Clone)";
  if (const size_t at = name.rfind(from);
      at != std::string::npos && at + from.size() == name.size())
    return name.substr(0, at) + "_" + std::to_string(k);
  const std::string clone = "(Clone)";
  if (name.size() >= clone.size() &&
      name.compare(name.size() - clone.size(), clone.size(), clone) == 0)
    name.resize(name.size() - clone.size());
  return name + " " + std::to_string(k);
}

}  // namespace

void MainMenuManager::fields(eng::FieldVisitor& v) {
  v.field("mainScene", mainScene);
  v.field("persSkinScript", persSkinScript);
  v.field("levelForAds", levelForAds);
  v.field("rewardedVideosAreReady", rewardedVideosAreReady);
  v.field("tryForFreeButtons", tryForFreeButtons);
  v.field("gameManager", gameManager);
  v.field("gameManagerInGame", gameManagerInGame);
  v.field("gemCounter", gemCounter);
  v.field("gemCounterText", gemCounterText);
  v.field("shopButton", shopButton);
  v.field("cloudsAnimations", cloudsAnimations);
  v.field("settingsButton", settingsButton);
  v.field("settingsPanel", settingsPanel);
  v.field("raceSettingsButton", raceSettingsButton);
  v.field("firstLevelRect", firstLevelRect);
  v.field("interLevelButtonX", interLevelButtonX);
  v.field("levelSprites", levelSprites);
  v.field("levelImagePoss", levelImagePoss);
  v.field("levelImageScales", levelImageScales);
  v.field("bossBackColor", bossBackColor);
  v.field("lastLevelColor", lastLevelColor);
  v.field("disabledBackColor", disabledBackColor);
  v.field("sensitivity", sensitivity);
  v.field("maxSpeed", maxSpeed);
  v.field("minSpeed", minSpeed);
  v.field("decelerationRate", decelerationRate);
  v.field("levelContentRect", levelContentRect);
  v.field("levelScrollView", levelScrollView);
  v.field("ABSettingsGO", ABSettingsGO);
}

int MainMenuManager::CycledIndexFor(int trueLevel, int pictures) {
  if (trueLevel < pictures) return trueLevel;
  // The race controller draws the track of such a level from the shared generator seeded the
  // same way; a generator of its own gives the same number without disturbing the race's draws.
  eng::Random random(static_cast<std::uint32_t>(trueLevel));
  return random.range_int(1, pictures - 1);
}

GameManager* MainMenuManager::Race() const {
  if (GameManager* g = gameManagerInGame.get()) return g;
  return GameManager::gameManager.get();
}

eng::Object* MainMenuManager::LevelButton(int k) const {
  if (k < 1 || k >= static_cast<int>(levelButtonsGO.size())) return nullptr;
  return levelButtonsGO[static_cast<size_t>(k)].get();
}

// ---- Creation
// ------------------------------------------------------------------------------------

void MainMenuManager::on_create() {
  // A game scene reached without the start-up scene goes back there (the race controller sends
  // it); a scene built on its own, with nothing to go back to, gets its menu all the same.
  if (!world().find_first<ABTests>() && world().has_scene(kLoadingScene)) {
    leavingForStartUp_ = true;
    if (!mainScene) world().load_scene(kLoadingScene);
    return;
  }
  eng::Store& s = Prefs();
  levelIndex = keys::GetLevel(s);
  cycledLevel = keys::GetCycledLevel(s);
  savedLevel = keys::GetCycledSavedLevel(s);
  trueSavedLevel = keys::GetTrueSavedLevel(s);
  if (levelIndex >= trueSavedLevel) {
    levelForAds = false;
    keys::SetLevelForAds(s, 0);
  }

  mainMenuManager = this;
  if (GameManager* held = gameManager.get()) held->set_enabled(false);
  startGemCount = keys::GetGemsCount(s);
  SetText(gemCounterText.get(), std::to_string(startGemCount));
}

// The strip is made once every object of the scene exists: the boss table comes with the scene,
// after the menu, on the game's first launch.
void MainMenuManager::MakeStrip() {
  if (PictureCount() < 2) {
    eng::log_error("level menu '" + object()->path() + "': levelSprites holds " +
                   std::to_string(PictureCount()) +
                   " entries; the level data needs at least two (entry 0 is not used)");
    return;
  }
  eng::Object* first = firstLevelRect ? firstLevelRect->object() : nullptr;
  if (!first) {
    eng::log_error("level menu '" + object()->path() + "': firstLevelRect names no level item");
    return;
  }

  firstButtonPos = firstLevelRect->anchored_position;
  levelButtonsGO = {eng::Ref<eng::Object>(), eng::Ref<eng::Object>(first)};
  // A race controller that has set itself up already holds these, and its own texts.
  if (GameManager* race = Race(); race && !race->started()) {
    race->level = levelIndex;
    race->cycledLevel = cycledLevel;
    race->maxCycledLevel = static_cast<int>(race->trackParents.size()) - 1;
    SetText(race->devLevelText.get(), std::to_string(levelIndex));
    SetText(race->devTrackIndexText.get(), std::to_string(cycledLevel));
  }

  // Level 1: always reached, never a boss.
  SetNumber(first, 1);
  if (levelIndex == 1) {
    const eng::Color tint = trueSavedLevel == 1 ? lastLevelColor : eng::Color::white();
    Tint(Child(first, kBack), tint);
    Tint(Child(first, kLevelBack), tint);
  }
  cycledLevelIndex = 1;
  ChooseLevelPicture(1);
  levelImageScaleVector = eng::vec2(levelImageScale);
  PlacePicture(first, 1, true);
  // Before any clone is made, so that no item shows its stars group.
  SetShown(Child(first, kStars), false);
  if (LevelButtonScript* script = first->get<LevelButtonScript>()) {
    script->mainMenuManager = this;
    script->trueLevelIndex = 1;
    script->cycledLevelIndex = 1;
    if (eng::Button* button = script->Button()) button->set_interactable(true);
  }
  ResizeContent();

  for (int k = 2; k <= kFirstItemsUpTo; ++k) AddLevelButton(k);
  SetStars(first, 1);

  MoveContentTo(-interLevelButtonX * static_cast<float>(trueSavedLevel - 1));
  UpdateVisibleLevelButtons();
}

void MainMenuManager::on_start() {
  if (leavingForStartUp_) return;
  MakeStrip();
  eng::Ads& ads = *eng::services().ads;
  ads.show_banner();
  ads.show_consent_banner();
  ads.cross_promo_show();
  keys::SetQuickRegeneration(Prefs(), 0);
  if (!mainScene) {
    if (SkinManager* skins = SkinManager::skinManager.get()) skins->ForceStart();
    if (PersSkinScript* pers = persSkinScript.get())
      pers->SwitchAccessoriesPresetOn(keys::GetAppliedSkin(Prefs()));
  }
  SetShown(gemCounter.get(), true);
  SetShown(shopButton.get(), true);
  if (eng::Button* shop = shopButton.get()) {
    shop->on_click().remove_all_listeners();
    shop->on_click().add_listener([this] { LoadShopScene(); });
  }
  // The settings button's tap belongs to the settings panel; its hold is the menu's.
  if (eng::Button* settings = settingsButton.get()) {
    settings->on_down().remove_all_listeners();
    settings->on_up().remove_all_listeners();
    settings->on_down().add_listener([this] { PressSettingsButton(); });
    settings->on_up().add_listener([this] { UnpressSettingsButton(); });
  }
  // The menu's settings button stands in for the race's while the menu is up.
  SetShown(raceSettingsButton.get(), false);
}

void MainMenuManager::on_disable() {
  // The race starts (the menu's object is hidden): the race's settings button comes back. A menu
  // that only rests (the test-cohort panel is open) leaves it hidden.
  if (!object()->active_in_hierarchy()) SetShown(raceSettingsButton.get(), true);
}

void MainMenuManager::on_quit() {
  if (leavingForStartUp_) return;
  eng::Store& s = Prefs();
  keys::SetQuickStart(s, 0);
  keys::SetTrueSavedLevel(s, levelIndex);
  keys::SetCycledSavedLevel(s, levelIndex);
  keys::SetShowClouds(s, 1);
}

// ---- Items
// ----------------------------------------------------------------------------------------

void MainMenuManager::ChooseLevelPicture(int i) {
  const size_t at = i >= 1 && i < PictureCount() ? static_cast<size_t>(i) : 1u;
  levelSprite = levelSprites[at];
  levelImagePos = at < levelImagePoss.size() ? levelImagePoss[at] : eng::vec2(0.0f);
  levelImageScale = at < levelImageScales.size() ? levelImageScales[at] : 1.0f;
}

void MainMenuManager::PlacePicture(eng::Object* item, int k, bool exactScale) {
  eng::Object* picture = Picture(item);
  if (!picture) return;
  if (eng::Image* image = picture->get<eng::Image>()) image->sprite = levelSprite;
  picture->set_name("Main Image Level " + std::to_string(k));
  if (eng::RectTransform* rt = picture->get<eng::RectTransform>())
    rt->anchored_position = levelImagePos;
  const eng::vec2 s = exactScale ? levelImageScaleVector
                                 : eng::vec2(std::max(levelImageScale, kMinLevelImageScale));
  picture->set_local_scale(eng::vec3(s.x, s.y, 1.0f));
}

void MainMenuManager::SetStars(eng::Object* item, int k) {
  eng::Object* stars = Child(item, kStars);
  if (!stars) return;
  const int n = std::clamp(keys::GetStars(Prefs(), k), 0, 3);
  for (size_t i = 0; i < stars->child_count(); ++i)
    stars->child(i)->set_active(static_cast<int>(i) < n);
}

void MainMenuManager::AddLevelButton(int k) {
  eng::Object* first = firstLevelRect ? firstLevelRect->object() : nullptr;
  if (!first || k != static_cast<int>(levelButtonsGO.size())) return;

  firstButtonPos.x += interLevelButtonX;
  eng::Object* item = eng::instantiate(first, first->parent());
  if (eng::RectTransform* rt = item->get<eng::RectTransform>())
    rt->anchored_position = firstButtonPos;
  item->set_name(ItemName(item->name(), k));
  SetNumber(item, k);

  const int pictures = PictureCount();
  cycledLevelIndex += 1;
  if (k >= pictures) cycledLevelIndex = CycledIndexFor(k, pictures);
  ChooseLevelPicture(cycledLevelIndex);
  const BossLevelsHelper* bosses = BossLevelsHelper::bossLevelsHelper.get();
  const bool boss = k < pictures && bosses && bosses->ChangePolaroids(this, k);
  PlacePicture(item, k, boss);

  levelButtonsGO.emplace_back(item);
  LevelButtonScript* script = item->get<LevelButtonScript>();
  eng::Button* button = nullptr;
  if (script) {
    script->mainMenuManager = this;
    script->trueLevelIndex = k;
    script->cycledLevelIndex = cycledLevelIndex;
    button = script->Button();
    if (button) button->object()->set_name("Button Level " + std::to_string(k));
  }

  eng::Object* back = Child(item, kBack);
  eng::Object* levelBack = Child(item, kLevelBack);
  eng::Object* lock = Child(item, kLock);
  if (levelIndex < k) {
    SetShown(Child(item, kNumber), false);
    const eng::Color tint =
        levelForAds && k == trueSavedLevel ? lastLevelColor : eng::Color::white();
    Tint(back, tint);
    Tint(levelBack, tint);
    SetGraphicOn(lock, true);
    SetGraphicOn(levelBack, true);
    if (button) button->set_interactable(false);
  } else {
    if (button) button->set_interactable(true);
    const eng::Color tint = k == trueSavedLevel ? lastLevelColor : eng::Color::white();
    Tint(back, tint);
    Tint(levelBack, tint);
  }

  if (boss) {
    SetShown(Child(item, kStars), false);
    Tint(lock, eng::Color::white());
    eng::Object* staff = Child(item, kBossStaff);
    eng::Object* ahead = staff ? staff->child(0) : nullptr;
    eng::Object* passed = staff ? staff->child(1) : nullptr;
    if (k < levelIndex) {
      // A boss already beaten is not fought again from the menu.
      SetShown(passed, true);
      if (button) button->set_interactable(false);
    } else {
      SetShown(ahead, true);
      if (ahead) Tint(ahead->child(0), bossBackColor);
      Tint(back, bossBackColor);
      Tint(levelBack, bossBackColor);
    }
  }

  SetStars(item, k);
  ResizeContent();
}

void MainMenuManager::UpdateVisibleLevelButtons() {
  if (interLevelButtonX <= 0.0f || levelButtonsGO.size() < 2) return;
  const int a = static_cast<int>(std::nearbyint(std::fabs(thisContentX) / interLevelButtonX));
  minLevelButton = std::max(a - kItemsBehind, 1);
  maxLevelButton = std::max(a + kItemsAhead, 1);
  // Through the last item of the range, so the item four places ahead is there when reached.
  while (static_cast<int>(levelButtonsGO.size()) <= maxLevelButton) {
    const size_t before = levelButtonsGO.size();
    AddLevelButton(static_cast<int>(before));
    if (levelButtonsGO.size() == before) break;
  }
  for (size_t i = 1; i < levelButtonsGO.size(); ++i) {
    const int k = static_cast<int>(i);
    SetShown(levelButtonsGO[i].get(), k >= minLevelButton && k <= maxLevelButton);
  }
}

// The scroll view clamps its content inside the view: the strip is made as wide as it must be
// for its last item to come to the place of the first.
void MainMenuManager::ResizeContent() {
  eng::RectTransform* content = levelContentRect.get();
  if (!content || !firstLevelRect) return;
  const float start = firstLevelRect->anchored_position.x;
  const float width = 2.0f * start + (firstButtonPos.x - start);
  content->size_delta.x = std::max(width, content->size_delta.x);
}

// ---- Scrolling
// -------------------------------------------------------------------------------------

void MainMenuManager::on_update() {
  if (leavingForStartUp_ || levelButtonsGO.size() < 2) return;
  Scroll();
  UpdateVisibleLevelButtons();
}

bool MainMenuManager::PressIsOnStrip() const {
  const eng::ScrollView* view = levelScrollView.get();
  if (!view || !view->is_live()) return false;
  eng::Object* hit = eng::ui_hit_test(world(), world().input().press_position());
  return hit && (hit == view->object() || hit->is_child_of(view->object()));
}

void MainMenuManager::ScrollingStarted() {
  scrollingStarted = true;
  firstTouch = true;
  startMouseX = previousMouseX = world().input().pointer_position().x;
  if (const eng::RectTransform* content = levelContentRect.get())
    thisContentX = previousContentX = content->anchored_position.x;
  lastSpeed = 0.0f;
  selectedLevelButtonScript = nullptr;
  if (GameManager* race = Race()) race->levelScrolling = true;
}

void MainMenuManager::StopScrolling() {
  scrollingStarted = false;
  if (GameManager* race = Race()) race->levelScrolling = false;
}

void MainMenuManager::SetLevelButton(LevelButtonScript* item) {
  // At once, for a click delivered in the same step as its press, and again at the end of the
  // frame, after the strip's touch has forgotten the item under the finger.
  selectedLevelButtonScript = item;
  start_routine(SetLevelButtonAtEndOfFrame(eng::Ref<LevelButtonScript>(item)));
}

eng::Routine MainMenuManager::SetLevelButtonAtEndOfFrame(eng::Ref<LevelButtonScript> item) {
  co_await eng::end_of_frame();
  selectedLevelButtonScript = item;
}

void MainMenuManager::MoveContentTo(float x) {
  x = std::min(x, 0.0f);
  if (eng::RectTransform* content = levelContentRect.get()) content->anchored_position.x = x;
  thisContentX = x;
}

void MainMenuManager::CalculateTargetContentX(bool nearest) {
  if (interLevelButtonX <= 0.0f) return;
  const float a = thisContentX / interLevelButtonX;
  const float b =
      nearest ? std::nearbyint(a) : (Sign(deltaMouseX) > 0.0f ? std::ceil(a) : std::floor(a));
  targetContentX = interLevelButtonX * b;
  snapDirection = targetContentX - thisContentX;
}

void MainMenuManager::Scroll() {
  const eng::Input& input = world().input();
  if (input.pointer_pressed() && PressIsOnStrip()) ScrollingStarted();
  if (!scrollingStarted) return;
  eng::RectTransform* content = levelContentRect.get();
  if (!content) return;

  if (input.pointer_held()) {
    const float x = input.pointer_position().x;
    if (firstTouch) {
      firstTouch = false;
      previousMouseX = x;
    }
    deltaMouseX = x - previousMouseX;
    previousMouseX = x;
    // The scroll view has moved the strip with the finger.
    MoveContentTo(content->anchored_position.x);
    lastSpeed = (thisContentX - previousContentX) * sensitivity;
    previousContentX = thisContentX;
    CalculateTargetContentX(true);
    if (LevelButtonScript* item = selectedLevelButtonScript.get();
        item && std::fabs(x - startMouseX) > kDragCancelPixels) {
      if (eng::Button* button = item->Button()) button->cancel_press();
      selectedLevelButtonScript = nullptr;
    }
    return;
  }

  thisContentX = content->anchored_position.x;
  if (!firstTouch) {
    // The finger has just left: the flick's speed, at least the slowest glide.
    thisSpeed = std::clamp(std::fabs(lastSpeed), std::fabs(minSpeed), std::fabs(maxSpeed)) *
                Sign(lastSpeed);
    minSpeed = std::fabs(minSpeed) * Sign(thisSpeed);
    if (std::fabs(thisSpeed) <= std::fabs(minSpeed)) {
      CalculateTargetContentX(true);
      thisSpeed = std::fabs(minSpeed) * Sign(snapDirection);
    }
    selectedLevelButtonScript = nullptr;
    firstTouch = true;
  }
  if (std::fabs(thisSpeed) > std::fabs(minSpeed)) {
    const float step = decelerationRate * world().time().delta_time();
    thisSpeed = thisSpeed > minSpeed ? std::max(thisSpeed - step, minSpeed)
                                     : std::min(thisSpeed + step, minSpeed);
    CalculateTargetContentX(false);
  }
  MoveContentTo(thisContentX + thisSpeed);
  previousContentX = thisContentX;
  if (std::fabs(thisSpeed) <= std::fabs(minSpeed)) {
    const bool reached = Sign(snapDirection) > 0.0f ? thisContentX >= targetContentX
                                                    : thisContentX <= targetContentX;
    if (reached) {
      MoveContentTo(targetContentX);
      previousContentX = thisContentX;
      StopScrolling();
    }
  }
}

// ---- Choosing a level, the shop
// --------------------------------------------------------------------

void MainMenuManager::LoadLevel(int trueIndex, int cycledIndex, LevelButtonScript* item) {
  // Below the number of tracks this is the level already loaded.
  if (trueIndex == savedLevel) return;
  if (!item || selectedLevelButtonScript.get() != item) return;
  eng::Store& s = Prefs();
  keys::SetTrueSavedLevel(s, trueIndex);
  keys::SetCycledSavedLevel(s, cycledIndex);
  if (GameManager* race = Race()) race->set_enabled(false);
  if (eng::ClipPlayer* clouds = cloudsAnimations.get()) clouds->play("CloudClose");
  keys::SetShowClouds(s, 1);
  eng::trace(kTraceEvent, {{"action", "level"}, {"level", trueIndex}, {"cycled", cycledIndex}});
  // Nothing else is chosen while the curtain closes.
  selectedLevelButtonScript = nullptr;
  savedLevel = trueIndex;
  start_routine(LoadSceneDelayed(kGameScene));
}

void MainMenuManager::LoadLevelForAd(int trueIndex, int cycledIndex, LevelButtonScript* item) {
  if (!rewardedVideosAreReady || !item || selectedLevelButtonScript.get() != item) return;
  const eng::Ref<MainMenuManager> self(this);
  const eng::Ref<LevelButtonScript> chosen(item);
  eng::services().ads->show_rewarded([self, chosen, trueIndex, cycledIndex](bool watched) {
    MainMenuManager* menu = self.get();
    if (!watched || !menu || !chosen) return;
    keys::SetLevelForAds(Prefs(), 1);
    menu->selectedLevelButtonScript = chosen;
    menu->LoadLevel(trueIndex, cycledIndex, chosen.get());
  });
}

eng::Routine MainMenuManager::LoadSceneDelayed(int buildIndex) {
  // Time for the cloud curtain to close.
  co_await eng::wait_seconds(kCloudSeconds);
  world().load_scene(buildIndex);
}

void MainMenuManager::LoadShopScene() {
  eng::trace(kTraceEvent, {{"action", "shop"}});
  eng::Store& s = Prefs();
  GameManager* race = Race();
  if (!race) {
    keys::SetAfterSkinLevel(s, 1);
    if (eng::ClipPlayer* clouds = cloudsAnimations.get()) clouds->play("CloudClose");
    keys::SetShowClouds(s, 1);
    start_routine(LoadSceneDelayed(2));
    return;
  }
  // The race controller's own way to the shop (the curtain and the delayed load), which rests
  // meanwhile; the shop learns that it was opened from the menu.
  race->set_enabled(false);
  race->LoadShopScene();
  keys::SetAfterSkinLevel(s, 1);
}

// ---- The settings button
// ------------------------------------------------------------------------------

void MainMenuManager::SetSettingsButton() {
  SetShown(settingsPanel.get(), showSettings);
  showSettings = !showSettings;
}

void MainMenuManager::PressSettingsButton() {
  buttonPressed = true;
  if (const ABTests* cohorts = ABTests::ABManager.get(); cohorts && cohorts->onBeta) {
    SwitchSettingsON();
    return;
  }
  stop_routine(settingsHold_);
  settingsHold_ = start_routine(SettingsHold());
}

void MainMenuManager::UnpressSettingsButton() {
  buttonPressed = false;
  stop_routine(settingsHold_);
}

eng::Routine MainMenuManager::SettingsHold() {
  float held = 0.0f;
  while (held < kTesterHoldSeconds) {
    co_await eng::next_frame();
    held += world().time().delta_time();
  }
  keys::SetOnBetaAB(Prefs(), 1);
  if (ABTests* cohorts = ABTests::ABManager.get()) cohorts->onBeta = true;
  SwitchSettingsON();
}

void MainMenuManager::SwitchSettingsON() {
  // The panel takes the screen; the strip rests until the panel reloads the scene.
  set_enabled(false);
  if (GameManager* race = Race())
    if (GameStatsManager* stats = GameStatsManager::Instance.get())
      race->ShowWinrateStats(stats->CalculateWinrate(), stats->GetDifficulty());
  SetShown(ABSettingsGO.get(), true);
}
