// The level menu in the game scene itself: its wiring and pictures, the cohort that sees the
// strip, a level picked there played on its own track (and past the track list on the track the
// race draws for it), and the menu gone once the race starts.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "game/meta/LevelButtonScript.h"
#include "game/meta/MainMenuManager.h"
#include "game/race/BossLevelsHelper.h"
#include "game/race/GameManager.h"
#include "game/race/GameSetup.h"
#include "game/race/StoredKeys.h"
#include "game/track/TrackParentScript.h"
#include "tests/game/game_world.h"

namespace {

namespace keys = StoredKeys;
namespace fs = std::filesystem;

constexpr const char* kMenu = "GameCanvas/LevelMenu";

struct MenuInTheGameScene : game_test::GameWorld {
  GameManager* race = nullptr;
  MainMenuManager* menu = nullptr;

  // Boots the game as the app does, in the cohort given (none: the service names none).
  // With `level`, the level counters are set to it once the start-up has run, as --level does.
  void Boot(const char* cohort = "LevelSelection", int level = 0, int trueSavedLevel = 0) {
    if (cohort) ads.set_cohort(std::string(cohort));
    ASSERT_NO_FATAL_FAILURE(LoadContent());
    w.boot(0);
    if (level) SetLevelCounters(level);
    if (trueSavedLevel) store->set_int(keys::TrueSavedLevel, trueSavedLevel);
    ASSERT_NO_FATAL_FAILURE(WaitForTheGameScene());
  }
  void WaitForTheGameScene() {
    ASSERT_NO_FATAL_FAILURE(FramesUntilTheRaceSceneIsReady());
    race = GameManager::gameManager.get();
    menu = MainMenuManager::mainMenuManager.get();
    ASSERT_NE(race, nullptr);
    ASSERT_NE(menu, nullptr);
  }
  eng::Object* Find(const std::string& path) { return eng::find_object_by_path(w, path, true); }
  eng::Color BackColor(int k) const {
    return menu->LevelButton(k)->find_child("Back")->get<eng::Image>()->color;
  }
  std::string Picture(int k) const {
    return menu->LevelButton(k)->find_child("Main Image Mask")->child(1)->get<eng::Image>()->sprite;
  }
  static std::string ItemPath(int k) {
    return std::string(kMenu) + "/Strip/Content/Level_" + std::to_string(k) + "/Button Level " +
           std::to_string(k);
  }
};

TEST_F(MenuInTheGameScene, IsWiredAndHasAPictureForEveryTrack) {
  ASSERT_NO_FATAL_FAILURE(Boot());
  EXPECT_EQ(menu->object(), Find(kMenu));
  EXPECT_EQ(race->levelMenu.get(), menu->object()) << "the race hides this menu when it starts";
  ASSERT_NE(menu->firstLevelRect.get(), nullptr);
  ASSERT_NE(menu->levelContentRect.get(), nullptr);
  ASSERT_NE(menu->levelScrollView.get(), nullptr);
  ASSERT_NE(menu->shopButton.get(), nullptr);
  ASSERT_NE(menu->settingsButton.get(), nullptr);
  EXPECT_EQ(menu->settingsButton->object()->name(), "SettingsButton");
  EXPECT_EQ(menu->settingsButton->object()->parent(), menu->object());
  ASSERT_NE(menu->gemCounterText.get(), nullptr);
  EXPECT_EQ(menu->ABSettingsGO.get(), race->testerSettingsGO.get());

  // As many pictures as tracks, each drawn by the build.
  ASSERT_EQ(menu->levelSprites.size(), race->trackParents.size());
  const fs::path textures = fs::path(DefaultContentDir()) / "generated" / "textures";
  for (size_t i = 1; i < menu->levelSprites.size(); ++i)
    EXPECT_TRUE(fs::is_regular_file(textures / (menu->levelSprites[i] + ".png")))
        << menu->levelSprites[i];
  const BossLevelsHelper* bosses = BossLevelsHelper::bossLevelsHelper.get();
  ASSERT_NE(bosses, nullptr);
  for (const LevelsToChange& boss : bosses->levelsToChange)
    EXPECT_TRUE(fs::is_regular_file(textures / (boss.sprite + ".png")))
        << boss.levelName << ": " << boss.sprite;

  // A first launch: level 1 is the level to play, in the middle, and the only one reached.
  EXPECT_TRUE(Find(kMenu + std::string("/Strip"))->active_in_hierarchy());
  EXPECT_TRUE(Find(ItemPath(1))->active_in_hierarchy());
  EXPECT_TRUE(Find(ItemPath(1))->get<eng::Button>()->interactable());
  EXPECT_FALSE(Find(ItemPath(2))->get<eng::Button>()->interactable());
  EXPECT_TRUE(menu->shopButton->object()->active_in_hierarchy());
  // The menu's settings button stands in for the race's.
  EXPECT_TRUE(menu->settingsButton->object()->active_in_hierarchy());
  EXPECT_FALSE(Find("GameCanvas/MainSceneScreen/SettingsButton")->active_self());
}

TEST_F(MenuInTheGameScene, OnlyTheLevelSelectionCohortSeesTheStrip) {
  ASSERT_NO_FATAL_FAILURE(Boot(nullptr));
  EXPECT_FALSE(Find(kMenu + std::string("/Strip"))->active_in_hierarchy());
  EXPECT_TRUE(menu->shopButton->object()->active_in_hierarchy());
  EXPECT_TRUE(menu->settingsButton->object()->active_in_hierarchy());
}

TEST_F(MenuInTheGameScene, ALevelPickedInTheMenuIsPlayedOnItsTrack) {
  ASSERT_NO_FATAL_FAILURE(Boot("LevelSelection", 6));
  EXPECT_EQ(race->trueSavedLevel, 6);
  EXPECT_EQ(BackColor(6), menu->lastLevelColor);
  ASSERT_TRUE(eng::ui_click(w, ItemPath(4)));
  EXPECT_EQ(store->get_int(keys::TrueSavedLevel), 4);
  EXPECT_EQ(store->get_int(keys::CycledSavedLevel), 4);
  Frames(70);
  ASSERT_NO_FATAL_FAILURE(WaitForTheGameScene());
  EXPECT_EQ(race->trueSavedLevel, 4);
  EXPECT_EQ(race->trackIndex, 4);
  EXPECT_EQ(race->level, 6) << "the newest level stays the user's";
  EXPECT_EQ(BackColor(4), menu->lastLevelColor) << "the menu marks the level loaded";
  EXPECT_NE(BackColor(6), menu->lastLevelColor);
}

TEST_F(MenuInTheGameScene, PastTheTrackListTheItemShowsTheTrackTheRaceDraws) {
  ASSERT_NO_FATAL_FAILURE(Boot("LevelSelection", 30, 25));
  const LevelButtonScript* item = Find(ItemPath(25))->parent()->get<LevelButtonScript>();
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->cycledLevelIndex, race->trackIndex);
  EXPECT_GE(race->trackIndex, 1);
  EXPECT_LE(race->trackIndex, static_cast<int>(race->trackParents.size()) - 2);
  EXPECT_EQ(Picture(25), menu->levelSprites[static_cast<size_t>(race->trackIndex)]);
}

TEST_F(MenuInTheGameScene, TheRaceStartHidesTheMenuAndBringsBackTheRaceSettingsButton) {
  store->set_int(keys::QuickStart, 1);
  ASSERT_NO_FATAL_FAILURE(Boot());
  for (int i = 0; i < 300 && !race->gameWantsToBeStarted; ++i) Frame();
  ASSERT_TRUE(race->gameWantsToBeStarted);
  race->StartGameInput();
  ASSERT_TRUE(race->gameStarted);
  Frame();
  EXPECT_FALSE(menu->object()->active_in_hierarchy());
  EXPECT_TRUE(Find("GameCanvas/MainSceneScreen/SettingsButton")->active_in_hierarchy());
}

}  // namespace
