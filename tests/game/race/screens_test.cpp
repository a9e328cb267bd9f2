/*
 * Puts the in-game and win screens together from bare objects and checks what enabling, disabling
 * and tapping them does to their panels, the log and the stored progress. The fixture points the
 * shared prefs at a store in memory and creates the registry and managers before any screen is
 * built. A test then makes its screen, drives it through EnableScreen, DisableScreen or a fired UI
 * event, and reads the outcome back from the store, the objects or the captured log.
 */
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/ui/button.h"
#include "engine/ui/tap_area.h"
#include "game/difficulty/ABTests.h"
#include "game/race/GameManager.h"
#include "game/race/Prefs.h"
#include "game/race/Screens.h"
#include "game/race/StoredKeys.h"
#include "game/race/UIEventHandler.h"
#include "game/race/UIManager.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// The store is declared before the world, so it is destroyed after it. The raw pointers point into
// the world and stay null until one of the Make functions below fills them.
struct ScreensTest : ::testing::Test {
  std::unique_ptr<eng::Store> store = eng::Store::open_in_memory();
  eng::World w;
  eng::Button* restart = nullptr;
  eng::Button* next = nullptr;
  eng::TapArea* panel = nullptr;
  eng::Object* win_panel = nullptr;

  // The prefs come first, so a component that reads them while it is being added finds this test's
  // store.
  void SetUp() override {
    SetPrefs(store.get());
    w.create_object("ABTests")->add<ABTests>();
    w.create_object("UIManager")->add<UIManager>();
    w.create_object("UIEventHandler")->add<UIEventHandler>();
    w.create_object("GameManager")->add<GameManager>();
  }
  void TearDown() override { SetPrefs(nullptr); }

  // The screen object is off while its fields are filled, so the component comes to life at the
  // final set_active(true) with its panel and buttons already in place.
  GameScreen* MakeGameScreen() {
    eng::Object* o = w.create_object("GameScreen");
    o->set_active(false);
    auto* s = o->add<GameScreen>();
    eng::Object* panel_obj = w.create_object("Panel", o);
    // Starts hidden, so a visible panel later can only come from EnableScreen.
    panel_obj->set_active(false);
    s->PanelGameObject = panel_obj;
    restart = w.create_object("Restart", panel_obj)->add<eng::Button>();
    s->RestartButton = restart;
    s->HomeButton = w.create_object("Home", panel_obj)->add<eng::Button>();
    // The two upgrade buttons are left out on purpose: missing controls are
    // reported and skipped.
    o->set_active(true);
    return s;
  }

  LevelPassedScreen* MakeWinScreen() {
    eng::Object* o = w.create_object("LevelPassedScreen");
    o->set_active(false);
    auto* s = o->add<LevelPassedScreen>();
    win_panel = w.create_object("PanelCamera", o);
    win_panel->set_active(false);
    s->PanelGameObject_Camera = win_panel;
    panel = w.create_object("ScreenPanel", win_panel)->add<eng::TapArea>();
    s->ScreenPanelButton = panel;
    // This parent stays inactive when the panel is shown, which keeps the buttons under it from
    // being live although their own objects are on.
    eng::Object* hidden = w.create_object("Buttons", win_panel);
    hidden->set_active(false);
    next = w.create_object("Next", hidden)->add<eng::Button>();
    s->NextButton = next;
    s->RestartButton = w.create_object("Restart", hidden)->add<eng::Button>();
    s->HomeButton_Left = w.create_object("HomeL", hidden)->add<eng::Button>();
    s->HomeButton_Right = w.create_object("HomeR", hidden)->add<eng::Button>();
    s->ShopButton = w.create_object("Shop", hidden)->add<eng::Button>();
    s->DoubleEarningsButton = w.create_object("Double", hidden)->add<eng::Button>();
    o->set_active(true);
    return s;
  }
};

TEST_F(ScreensTest, ScreensRegisterThemselvesAndEnablingLogsAndShowsThePanel) {
  // Capturing starts before the screen is built, so messages logged during set-up would be caught
  // as well.
  eng::LogCapture cap;
  GameScreen* s = MakeGameScreen();
  EXPECT_EQ(UIManager::GameScreen.get(), s);
  s->EnableScreen();
  EXPECT_TRUE(s->IsScreenEnabled());
  EXPECT_TRUE(s->PanelGameObject->active_self());
  EXPECT_TRUE(cap.contains("[UI Screen]: Enable GameScreen"));
  EXPECT_TRUE(cap.contains("[UI Screen]: Enabled GameScreen"));
  EXPECT_TRUE(cap.contains(eng::LogLevel::Error, "Button is null on screen: GameScreen"));
  s->DisableScreen();
  EXPECT_FALSE(s->IsScreenEnabled());
  EXPECT_FALSE(s->PanelGameObject->active_self());
  EXPECT_TRUE(cap.contains("[UI Screen]: Disabled GameScreen"));
}

TEST_F(ScreensTest, EnablingTwiceBindsTheRestartButtonOnce) {
  GameScreen* s = MakeGameScreen();
  s->EnableScreen();
  s->EnableScreen();
  EXPECT_EQ(restart->on_click().listener_count(), 1u);
  // Set to 0 first, so the 1 read afterwards proves that the click wrote it.
  store->set_int(StoredKeys::QuickStart, 0);
  restart->on_click().invoke();
  EXPECT_EQ(store->get_int(StoredKeys::QuickStart), 1) << "the in-game restart is a quick restart";
}

TEST_F(ScreensTest, ATapAnywhereOnTheWinPanelGoesToTheNextLevelWhileTheButtonsAreHidden) {
  // The newest level is 5 and the saved one 3, so the tap has to move the saved level from 3 to 5.
  store->set_int(StoredKeys::Level, 5);
  store->set_int(StoredKeys::CycledLevel, 5);
  store->set_int(StoredKeys::TrueSavedLevel, 3);
  LevelPassedScreen* s = MakeWinScreen();
  s->EnableScreen();
  EXPECT_TRUE(win_panel->active_self());
  EXPECT_FALSE(next->is_live());
  panel->fire(eng::TapEvent::PointerClick);
  EXPECT_EQ(store->get_int(StoredKeys::TrueSavedLevel), 5)
      << "next always goes to the newest level";
  EXPECT_EQ(store->get_int(StoredKeys::CycledSavedLevel), 5);
  // The fallback of 7 tells a written 0 from a key that was not written at all.
  EXPECT_EQ(store->get_int(StoredKeys::QuickStart, 7), 0);
}

TEST_F(ScreensTest, ASecondRegistryRemovesItself) {
  UIManager* first = UIManager::Instance.get();
  eng::Object* dup = w.create_object("UIManager (2)");
  dup->add<UIManager>();
  EXPECT_EQ(UIManager::Instance.get(), first);
  // The Ref turns empty once the object is destroyed, which a raw pointer could not show. The
  // duplicate is checked after a frame has run.
  eng::Ref<eng::Object> dup_ref(dup);
  w.frame(kFrame);
  EXPECT_FALSE(dup_ref);
  EXPECT_NE(w.find_object("UIManager"), nullptr);
}

TEST_F(ScreensTest, EnableRunsOnTheRegistrySoAScreenMaySwitchItselfOff) {
  struct SlowScreen : UIScreenBase {
    ENG_COMPONENT(SlowScreen)
   public:
    int enabled_runs = 0;
    // Waits one frame before counting, which leaves the test a gap between the start and the end
    // of enabling to act in.
    eng::Routine OnEnableScreen() override {
      co_await eng::next_frame();
      ++enabled_runs;
    }
    void OnInitializeInUIManager() override {}
  };
  eng::Object* o = w.create_object("Slow");
  auto* s = o->add<SlowScreen>();
  s->EnableScreen();
  o->set_active(false);  // the screen's own object goes away mid-enable
  w.frame(kFrame);
  EXPECT_EQ(s->enabled_runs, 1);
  s->EnableScreen();
  s->DisableScreen();  // stops the enable routine before it resumes
  w.frame(kFrame);
  EXPECT_EQ(s->enabled_runs, 1);
}

}  // namespace
