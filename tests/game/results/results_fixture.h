// A bare game scene for the race results: the race controller, the screens registry and event
// handler, a game screen, and a win screen with every control the win panel uses, all built in
// code. The effects carry tiny clips made here, so a test can see whether they play. Tests set
// the race controller's fields as the race and Win would leave them, then call the results'
// entry points and step fixed frames.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "engine/anim/clip.h"
#include "engine/anim/clip_player.h"
#include "engine/core/world.h"
#include "engine/platform/backends/headless/headless_ads.h"
#include "engine/platform/localization.h"
#include "engine/platform/services.h"
#include "engine/store/store.h"
#include "engine/ui/button.h"
#include "engine/ui/tap_area.h"
#include "engine/ui/text.h"
#include "game/difficulty/ABTests.h"
#include "game/race/GameManager.h"
#include "game/race/Prefs.h"
#include "game/race/Screens.h"
#include "game/race/UIEventHandler.h"
#include "game/race/UIManager.h"

namespace results_test {

constexpr float kFrame = 1.0f / 60.0f;

class ResultsWorld {
 public:
  std::unique_ptr<eng::Store> store = eng::Store::open_in_memory();
  eng::HeadlessAds ads;
  eng::Localization loc;
  eng::ServicesScope scope{eng::Services{&ads, nullptr, &loc, nullptr}};
  eng::World w;
  double seconds = 0.0;

  GameManager* race = nullptr;
  GameScreen* gameScreen = nullptr;
  LevelPassedScreen* win = nullptr;
  eng::Object* winPanel = nullptr;
  eng::Object* gemCounter = nullptr;
  eng::Text* gemText = nullptr;
  eng::Text* counter = nullptr;
  eng::ClipPlayer* stars[3] = {};
  eng::ClipPlayer* confetti = nullptr;
  eng::ClipPlayer* nextAnimation = nullptr;
  eng::ClipPlayer* shopAnimation = nullptr;
  eng::Object* hand = nullptr;
  eng::Object* levelText = nullptr;
  eng::Object* bossPanel = nullptr;
  eng::Object* bossConfetti = nullptr;
  eng::Text* placeText = nullptr;
  eng::Text* asianPlaceText = nullptr;

  ResultsWorld() {
    SetPrefs(store.get());
    std::string error;
    EXPECT_TRUE(loc.load_table(
        eng::Language::English,
        R"({"Game.Level": "Level", "Game.2ndPlace": "2nd Place", "Game.3rdPlace": "3rd Place"})",
        "English", &error))
        << error;
    EXPECT_TRUE(loc.load_table(
        eng::Language::Japanese,
        R"({"Game.Level": "レベル", "Game.2ndPlace": "2位", "Game.3rdPlace": "3位"})", "Japanese",
        &error))
        << error;
    w.create_object("ABTests")->add<ABTests>();
    w.create_object("UIManager")->add<UIManager>();
    w.create_object("UIEventHandler")->add<UIEventHandler>();
    MakeGameScreen();
    MakeWinScreen();
    race = w.create_object("GameManager")->add<GameManager>();
    WireRace();
    // The race controller's own set-up runs at the first frame; the tests start after it.
    Frame();
  }
  ~ResultsWorld() { SetPrefs(nullptr); }

  void Frame() {
    w.frame(kFrame);
    seconds += kFrame;
    ads.update(kFrame);
  }
  void RunFor(double s) {
    const double until = seconds + s;
    while (seconds + 1e-9 < until) Frame();
  }
  // Seconds from now until `done` holds, checked after each frame; negative when it does not
  // within `limit`.
  double SecondsUntil(const std::function<bool()>& done, double limit) {
    const double start = seconds;
    while (seconds - start < limit) {
      Frame();
      if (done()) return seconds - start;
    }
    return -1.0;
  }

  // What Win leaves for the results before and after it moves the counters.
  void Win() {
    race->SetUpWinPanel();
    race->StartWinPanel();
  }

  static bool Shown(const eng::Component* c) { return c && c->object()->active_in_hierarchy(); }
  static bool Shown(const eng::Object* o) { return o && o->active_in_hierarchy(); }

 private:
  eng::Object* Child(const char* name, eng::Object* parent, bool active = true) {
    eng::Object* o = w.create_object(name, parent);
    o->set_active(active);
    return o;
  }
  eng::ClipPlayer* Effect(eng::Object* o, const char* clip, float length, eng::WrapMode wrap) {
    auto c = std::make_shared<eng::AnimationClip>(clip);
    c->set_length(length);
    c->set_wrap_mode(wrap);
    auto* player = o->add<eng::ClipPlayer>();
    player->play_automatically = false;
    player->add_clip(c);
    player->clip = clip;
    return player;
  }

  void MakeGameScreen() {
    eng::Object* o = Child("GameScreen", nullptr, false);
    gameScreen = o->add<GameScreen>();
    eng::Object* panel = Child("Panel", o);
    gameScreen->PanelGameObject = panel;
    gameScreen->RestartButton = Child("RestartButton", panel)->add<eng::Button>();
    gameScreen->HomeButton = Child("HomeButton", panel)->add<eng::Button>();
    gameScreen->reviveTimeUpgradeButton =
        Child("ReviveTimeUpgradeButton", panel)->add<eng::Button>();
    gameScreen->speedUpgradeButton = Child("SpeedUpgradeButton", panel)->add<eng::Button>();
    gemCounter = Child("GemCounter", panel);
    gemText = Child("Count", gemCounter)->add<eng::Text>();
    o->set_active(true);
    gameScreen->EnableScreen();
  }

  void MakeWinScreen() {
    eng::Object* o = Child("LevelPassedScreen", nullptr, false);
    win = o->add<LevelPassedScreen>();
    winPanel = Child("Panel", o, false);
    win->PanelGameObject_Camera = winPanel;
    win->ScreenPanelButton = Child("ScreenPanel", winPanel)->add<eng::TapArea>();
    levelText = Child("FinalLevelText", winPanel);
    bossPanel = Child("BossPanel", winPanel, false);
    bossConfetti = Child("BossConfetti", winPanel, false);
    eng::Object* earnings = Child("EarningsPanel", winPanel, false);
    win->EarningsPanelGO = earnings;
    win->EarnedGemsText = Child("EarnedGems", earnings)->add<eng::Text>();
    win->DoubleEarningsButton = Child("DoubleEarningsButton", earnings)->add<eng::Button>();
    eng::Object* starsParent = Child("Stars", winPanel);
    for (int i = 0; i < 3; ++i)
      stars[i] = Effect(Child("Effect", Child("Star", starsParent), false), "star", 0.25f,
                        eng::WrapMode::Once);
    counter = Child("StatsCounter", winPanel, false)->add<eng::Text>();
    Effect(counter->object(), "pop", 0.25f, eng::WrapMode::Once);
    // Over the screen, not on the panel: it plays before the panel comes.
    confetti = Effect(Child("Confetti", o, false), "confetti", 1.5f, eng::WrapMode::Once);
    eng::Object* buttons = Child("Buttons", winPanel);
    win->NextButton = Child("NextButton", buttons)->add<eng::Button>();
    nextAnimation = Effect(win->NextButton->object(), "next", 1.0f, eng::WrapMode::Loop);
    win->RestartButton = Child("RestartButton", buttons)->add<eng::Button>();
    win->ShopButton = Child("ShopButton", buttons)->add<eng::Button>();
    shopAnimation = Effect(win->ShopButton->object(), "next", 1.0f, eng::WrapMode::Loop);
    win->HomeButton_Left = Child("HomeButtonLeft", buttons)->add<eng::Button>();
    win->HomeButton_Right = Child("HomeButtonRight", buttons)->add<eng::Button>();
    hand = Child("NextLevelHand", buttons, false);
    eng::Object* lost = Child("LevelLostScreen", nullptr);
    placeText = Child("PlaceText", lost)->add<eng::Text>();
    placeText->set_text("scene place");
    asianPlaceText = Child("AsianPlaceText", lost)->add<eng::Text>();
    asianPlaceText->set_text("scene asian place");
    o->set_active(true);
  }

  void WireRace() {
    race->gemText = gemText;
    race->gemCounter = gemCounter;
    race->totalCounterText = counter;
    for (eng::ClipPlayer* s : stars) race->starsPSs.push_back(s);
    race->confettiPS = confetti;
    race->nextLevelButtonAnimation = nextAnimation;
    race->nextLevelHand = hand;
    race->finalLevelTextGO = levelText;
    race->bossPanel = bossPanel;
    race->bossConfetti = bossConfetti;
    race->placeText = placeText;
    race->asianPlaceText = asianPlaceText;
    // As in the game scene: the counter comes 0.3 s after the panel.
    race->interStatsTime = 1.5f;
    race->interStarsTime = 0.3f;
  }
};

}  // namespace results_test
