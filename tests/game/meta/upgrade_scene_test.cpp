// The upgrade manager as the game's own scene wires it: the race controller
// activates it, and a click on the speed button goes through the UI.
#include <gtest/gtest.h>

#include <functional>

#include "engine/core/clock.h"
#include "engine/core/world.h"
#include "engine/platform/backends/headless/headless_ads.h"
#include "engine/platform/services.h"
#include "engine/ui/event_system.h"
#include "engine/ui/text.h"
#include "game/meta/UpgradeManager.h"
#include "game/race/GameSetup.h"
#include "game/race/Prefs.h"
#include "game/race/StoredKeys.h"
#include "tests/game/game_world.h"

namespace keys = StoredKeys;

namespace {

constexpr const char* kSpeedButton = "GameCanvas/GameScreen/Panel/SpeedUpgradeButton";

struct UpgradeScene : game_test::ContentWorld {
  // Boots the game as the app does and runs until the game scene has set up.
  // `after_start_up` runs once the loading scene has written its defaults.
  void RunIntoTheGameScene(const std::function<void()>& after_start_up) {
    w.boot(0);
    after_start_up();
    for (int i = 0; i < 600 && w.active_scene() != 1; ++i) Frame();

    ASSERT_EQ(w.active_scene(), 1);
    for (int i = 0; i < 3; ++i) Frame();
  }
  eng::Text* TextAt(const std::string& path) {
    eng::Object* o = w.find_object("GameCanvas");
    eng::Object* t = o ? o->find_child(path) : nullptr;
    return t ? t->get<eng::Text>() : nullptr;
  }
};

TEST_F(UpgradeScene, TheRaceControllerSetsTheManagerUpAndTheSpeedButtonBuysALevel) {
  RunIntoTheGameScene([this] {
    store->set_int(keys::ButtonTutorialShown, 1);
    // 450 gems pay for the first level at 200 and leave 250, which is less than the next price of
    // 400.
    store->set_int(keys::GemsCount, 450);
  });

  UpgradeManager* um = UpgradeManager::upgradeManager.get();
  ASSERT_NE(um, nullptr);
  EXPECT_TRUE(um->object()->active_in_hierarchy());
  EXPECT_EQ(um->speedPrices.size(), 10u);
  EXPECT_EQ(um->speedPrices[1], 200);
  EXPECT_EQ(um->thisWorldSpeed, 1.0f);
  ASSERT_NE(TextAt("GameScreen/Panel/SpeedUpgradeButton/Value"), nullptr);
  EXPECT_EQ(TextAt("GameScreen/Panel/SpeedUpgradeButton/Value")->text, "10.0");
  EXPECT_EQ(TextAt("GameScreen/Panel/ReviveTimeUpgradeButton/Value")->text, "4.0");
  EXPECT_EQ(TextAt("GameScreen/Panel/SpeedUpgradeButton/Gems/Cost")->text, "200");

  std::string why;
  ASSERT_TRUE(eng::ui_click(w, kSpeedButton, &why)) << why;
  EXPECT_EQ(store->get_int(keys::SpeeedUpgradeLevel), 1);
  EXPECT_EQ(store->get_int(keys::GemsCount), 250);
  // The labels are read before another frame runs, so the click itself must have refreshed them.
  EXPECT_EQ(TextAt("GameScreen/Panel/GemCounter/Count")->text, "250");
  EXPECT_EQ(TextAt("GameScreen/Panel/SpeedUpgradeButton/Gems/Cost")->text, "400");
  EXPECT_EQ(TextAt("GameScreen/Panel/SpeedUpgradeButton/Value")->text, "10.5");
  Frame();
}

}  // namespace
