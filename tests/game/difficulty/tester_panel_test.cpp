// The tester panel in a small world: stepping through the cohorts from the manager's one, and
// saving the pick into the store, the manager and a fresh game scene on the newest level.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/world.h"
#include "engine/platform/backends/headless/headless_ads.h"
#include "engine/platform/services.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "game/difficulty/ABTESTButton.h"
#include "game/difficulty/ABTests.h"
#include "game/race/Prefs.h"
#include "game/race/StoredKeys.h"

namespace keys = StoredKeys;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// Each test gets its own in-memory store and world. Members are destroyed in reverse order, so the
// world goes before the services scope and the store. The raw pointers stay null until Build fills
// them, and the world owns what they point to.
struct TesterPanel : ::testing::Test {
  std::unique_ptr<eng::Store> store = eng::Store::open_in_memory();
  eng::HeadlessAds ads;
  eng::ServicesScope scope{eng::Services{&ads, nullptr, nullptr, nullptr}};
  eng::World w;
  ABTests* manager = nullptr;
  ABTESTButton* panel = nullptr;
  eng::Text* label = nullptr;
  eng::Button* back = nullptr;
  eng::Button* next = nullptr;
  eng::Button* save = nullptr;

  void SetUp() override { SetPrefs(store.get()); }
  void TearDown() override { SetPrefs(nullptr); }

  // A started manager holding cohort number `id`, and the panel, hidden and then opened.
  void Build(int id) {
    eng::Object* m = w.create_object("ABTests");
    m->set_tag(std::string(ABTests::kTag));
    manager = m->add<ABTests>();
    // Both values are stored before the frame below, so they are already there when the manager
    // starts.
    store->set_int(keys::OnBetaAB, 1);
    store->set_int(keys::IdCahortTest, id);
    w.frame(kFrame);

    eng::Object* p = w.create_object("ABTestPanel");
    // The panel stays inactive until its label and three buttons are wired, so that it opens with
    // every reference set.
    p->set_active(false);
    panel = p->add<ABTESTButton>();
    label = w.create_object("Cahort", p)->add<eng::Text>();
    back = w.create_object("Back", p)->add<eng::Button>();
    next = w.create_object("Next", p)->add<eng::Button>();
    save = w.create_object("Save", p)->add<eng::Button>();
    panel->textCahort = label;
    panel->backButton = back;
    panel->nextButton = next;
    panel->saveButton = save;
    p->set_active(true);
    w.frame(kFrame);
  }
};

TEST_F(TesterPanel, NextAndBackWrapOverTheCohortsAndTheLabelFollows) {
  struct Case {
    int start;
    bool forward;
    int id;
    const char* name;
  };
  // The wrap runs over 0 to 1: next from 1 gives 0 and back from 0 gives 1. A start of 5 is
  // already past the end, so next also gives 0.
  for (const Case& c : {Case{1, true, 0, "Control"}, Case{0, false, 1, "LevelSelection"},
                        Case{0, true, 1, "LevelSelection"}, Case{1, false, 0, "Control"},
                        Case{5, true, 0, "Control"}}) {
    SCOPED_TRACE(testing::Message() << "from " << c.start << (c.forward ? " next" : " back"));
    // One world serves all the cases, so the previous pair has to go at once, before Build creates
    // objects with the same names.
    w.destroy_now(w.find_object("ABTests"));
    w.destroy_now(w.find_object("ABTestPanel"));
    Build(c.start);
    EXPECT_EQ(panel->startCahort, c.start);
    EXPECT_EQ(panel->currentID, c.start);
    // With cohorts 0 and 1 this is the highest number, not how many there are.
    EXPECT_EQ(panel->countCahorts, 1);
    EXPECT_EQ(label->text, CohortName(static_cast<Cahort>(c.start)));
    (c.forward ? next : back)->on_click().invoke();
    EXPECT_EQ(panel->currentID, c.id);
    EXPECT_EQ(label->text, c.name);
  }
}

TEST_F(TesterPanel, AStoredNumberPastTheCohortsShowsAsItsNumber) {
  Build(5);
  EXPECT_EQ(label->text, "5");
  // Back from 5 is a plain step down to 4, with no jump to the last real cohort.
  back->on_click().invoke();
  EXPECT_EQ(panel->currentID, 4) << "only the ends wrap";
}

TEST_F(TesterPanel, SaveStoresThePickHandsItToTheManagerAndReloadsTheNewestLevel) {
  int game_scenes = 0;
  w.register_scene(1, "game", [&](eng::World&) { ++game_scenes; });
  // The current pair, 7 and 6, differs from the saved pair, 3 and 3, and within itself, so a
  // missed or swapped copy would show below.
  store->set_int(keys::Level, 7);
  store->set_int(keys::CycledLevel, 6);
  store->set_int(keys::TrueSavedLevel, 3);
  store->set_int(keys::CycledSavedLevel, 3);
  Build(0);
  next->on_click().invoke();
  save->on_click().invoke();
  EXPECT_EQ(store->get_int(keys::IdCahortTest), 1);
  // No frame has run since the click, so the manager must have changed during the click itself.
  EXPECT_EQ(manager->idCahort, 1);
  EXPECT_EQ(manager->cahort, Cahort::LevelSelection);
  EXPECT_EQ(store->get_int(keys::CycledSavedLevel), 6);
  EXPECT_EQ(store->get_int(keys::TrueSavedLevel), 7);
  EXPECT_EQ(game_scenes, 0) << "the load happens at the end of the frame";
  w.frame(kFrame);
  EXPECT_EQ(game_scenes, 1);
  EXPECT_EQ(w.active_scene(), 1);
  EXPECT_EQ(ABTests::ABManager.get(), manager) << "the manager rides through the reload";
}

}  // namespace
