// The cohort manager with the game's own scenes: it comes from the loading scene and lives on, a
// game scene opened without it sends the game back to start-up, a reloaded loading scene keeps
// the original, and the hidden tester panel of the game scene changes the cohort.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/clock.h"
#include "engine/core/world.h"
#include "engine/platform/backends/headless/headless_ads.h"
#include "engine/platform/services.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "game/difficulty/ABTests.h"
#include "game/race/GameManager.h"
#include "game/race/GameSetup.h"
#include "game/race/Prefs.h"
#include "game/race/StoredKeys.h"
#include "tests/game/game_world.h"

namespace keys = StoredKeys;

namespace {

constexpr const char* kPanel = "ABTestPanel";

// Adds a record of scene indices to the shared game world, so a test can check the whole route and
// not just the scene it ended in. A reload appears as the same index twice.
struct CohortScenes : game_test::GameWorld {
  std::vector<int> scenes;

  void SetUp() override {
    GameWorld::SetUp();
    // The hook is registered before a test boots the world, which is why the boot scene is the
    // first entry in `scenes`.
    w.hooks().scene_loaded.push_back([this](int index) { scenes.push_back(index); });
    LoadContent();
  }
  // Runs until the game scene is active and has had a few frames.
  void RunIntoTheGameScene() {
    // The limit of 600 frames turns a load that never finishes into a failed assertion instead of
    // an endless loop. If scene 1 is already active, the loop runs no frame and just the three
    // settling frames follow.
    for (int i = 0; i < 600 && w.active_scene() != 1; ++i) Frame();
    ASSERT_EQ(w.active_scene(), 1);
    for (int i = 0; i < 3; ++i) Frame();
  }
  // Returns null when the canvas or the panel is missing, and also for a hidden panel unless
  // `include_hidden` is set. The canvas is looked up on every call because a scene reload replaces
  // it.
  eng::Object* Panel(bool include_hidden) {
    eng::Object* canvas = w.find_object("GameCanvas");
    eng::Object* p = canvas ? canvas->find_child(kPanel) : nullptr;
    return p && (include_hidden || p->active_in_hierarchy()) ? p : nullptr;
  }
  // The panel must be showing before this is called, since its result is used without a null
  // check. A missing button gives null.
  eng::Button* PanelButton(const char* name) {
    eng::Object* b = Panel(false)->find_child(name);
    return b ? b->get<eng::Button>() : nullptr;
  }
};

TEST_F(CohortScenes, TheLoadingScenesManagerIsTaggedAndLivesOnIntoTheGameScene) {
  ads.set_cohort("LevelSelection");
  w.boot(0);
  ABTests* m = w.find_first<ABTests>();
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->object()->tag(), ABTests::kTag);
  RunIntoTheGameScene();
  EXPECT_EQ(scenes, (std::vector<int>{0, 1}));
  EXPECT_EQ(w.find_first<ABTests>(), m);
  EXPECT_EQ(ABTests::ABManager.get(), m);
  EXPECT_EQ(m->cahort, Cahort::LevelSelection);
  EXPECT_EQ(store->get_int(keys::IdCahortTest), 1);
  EXPECT_NE(GameManager::gameManager.get(), nullptr);
  // Sixty more frames give the race controller time to send the game back to scene 0; the
  // unchanged route shows that it did not.
  for (int i = 0; i < 60; ++i) Frame();
  EXPECT_EQ(scenes, (std::vector<int>{0, 1})) << "the race controller found the manager and stays";
}

TEST_F(CohortScenes, AGameSceneOpenedWithoutStartUpGoesBackToTheLoadingScene) {
  w.boot(1);
  EXPECT_EQ(w.find_first<ABTests>(), nullptr);
  Frame();
  EXPECT_EQ(w.active_scene(), 0);
  RunIntoTheGameScene();
  EXPECT_EQ(scenes, (std::vector<int>{1, 0, 1}));
  EXPECT_NE(w.find_first<ABTests>(), nullptr);
  // The fallback of 1 differs from the expected 0, so a key that was never written fails the
  // check.
  EXPECT_EQ(store->get_int(keys::SetDefaultSettings, 1), 0) << "start-up ran on the way";
}

TEST_F(CohortScenes, ItIsTheCohortManagerThatTheRaceControllerLooksFor) {
  w.boot(0);
  RunIntoTheGameScene();
  // The other process-wide objects are still there; only the manager is lost.
  w.destroy(w.find_first<ABTests>()->object());
  // The first frame carries out the reload and the second lets the fresh race controller notice
  // the missing manager. The expected route reads: start-up, game, reloaded game, start-up again,
  // game again.
  w.reload_scene();
  Frame();
  Frame();
  EXPECT_EQ(w.active_scene(), 0);
  RunIntoTheGameScene();
  EXPECT_EQ(scenes, (std::vector<int>{0, 1, 1, 0, 1}));
  ASSERT_EQ(w.find_objects_of_type<ABTests>().size(), 1u);
  EXPECT_EQ(ABTests::ABManager.get(), w.find_first<ABTests>()) << "the new start-up's manager";
}

TEST_F(CohortScenes, AReloadedLoadingSceneKeepsTheOriginalManager) {
  w.boot(0);
  RunIntoTheGameScene();
  ABTests* survivor = w.find_first<ABTests>();
  ASSERT_NE(survivor, nullptr);
  // One frame brings the loading scene with its copy, and the copy is still there to be counted.
  // The next frame removes it, so the two groups of checks cannot share a frame.
  w.load_scene(0);
  Frame();
  ASSERT_EQ(w.active_scene(), 0);
  EXPECT_EQ(w.find_with_tag(ABTests::kTag).size(), 2u) << "the loading scene brought its own copy";
  EXPECT_EQ(w.find_first<ABTests>(), survivor);
  Frame();
  ASSERT_EQ(w.find_with_tag(ABTests::kTag).size(), 1u);
  EXPECT_EQ(w.find_with_tag(ABTests::kTag).front(), survivor->object());
  EXPECT_EQ(ABTests::ABManager.get(), survivor);
  RunIntoTheGameScene();
  EXPECT_EQ(w.find_objects_of_type<ABTests>(), (std::vector<ABTests*>{survivor}));
}

// The tester flag is stored before the boot so that the manager finds it when it starts. No cohort
// number is stored, which leaves Control as the starting point.
TEST_F(CohortScenes, TheTesterPanelWaitsHiddenAndItsSaveSwitchesTheCohort) {
  store->set_int(keys::OnBetaAB, 1);
  ads.set_cohort("Control");
  w.boot(0);
  RunIntoTheGameScene();
  ABTests* m = ABTests::ABManager.get();
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->cahort, Cahort::Control);
  ASSERT_NE(Panel(true), nullptr);
  EXPECT_EQ(Panel(false), nullptr) << "hidden until the settings button opens it";

  Panel(true)->set_active(true);
  Frame();
  eng::Text* label = Panel(false)->find_child("Cahort")->get<eng::Text>();
  EXPECT_EQ(label->text, "Control");
  PanelButton("NextButton")->on_click().invoke();
  EXPECT_EQ(label->text, "LevelSelection");
  // Saving reloads the game scene, hence the second 1 in the route. `label` and the buttons belong
  // to the old scene and are not touched after this; `m` persists across the reload and may still
  // be read.
  PanelButton("SaveButton")->on_click().invoke();
  Frame();
  EXPECT_EQ(scenes, (std::vector<int>{0, 1, 1}));
  EXPECT_EQ(m->cahort, Cahort::LevelSelection);
  EXPECT_TRUE(ABTests::LevelSelectionShown());
  EXPECT_EQ(store->get_int(keys::IdCahortTest), 1);
  EXPECT_EQ(Panel(false), nullptr) << "the fresh game scene has it hidden again";
  EXPECT_EQ(ads.count("cohort"), 0) << "tester mode never asks the service";
}

}  // namespace
