// The cohort manager in small worlds: where its cohort comes from (service, store, tester mode),
// what it writes and logs, and how a copy that arrives with a reloaded loading scene goes away.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/platform/backends/headless/headless_ads.h"
#include "engine/platform/services.h"
#include "game/difficulty/ABTests.h"
#include "game/race/Prefs.h"
#include "game/race/StoredKeys.h"

namespace keys = StoredKeys;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// Members are built in this order and destroyed in reverse, so the world goes before the services
// scope, the ads fake and the store that its objects may use. The constructor body publishes the
// store once it exists. The destructor body withdraws that pointer before the members are
// destroyed, so nobody is left with a pointer to a freed store.
struct CohortWorld {
  std::unique_ptr<eng::Store> store = eng::Store::open_in_memory();
  eng::HeadlessAds ads;
  eng::ServicesScope scope{eng::Services{&ads, nullptr, nullptr, nullptr}};
  eng::World w;

  CohortWorld() { SetPrefs(store.get()); }
  ~CohortWorld() { SetPrefs(nullptr); }

  // The manager's object as the loading scene holds it; `set_up` runs before its creation.
  static ABTests* AddManager(eng::World& world, const std::function<void(ABTests&)>& set_up = {}) {
    // The object is inactive while the component is added and configured, so the values written by
    // `set_up` are in place before activation. Activating it earlier would let the manager come up
    // with its default fields.
    eng::Object* o = world.create_object("ABTests");
    o->set_tag(std::string(ABTests::kTag));
    o->set_active(false);
    auto* m = o->add<ABTests>();
    if (set_up) set_up(*m);
    o->set_active(true);
    return m;
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) w.frame(kFrame);
  }
};

// Each row gives the stored number, the service's answer and the expected result. An empty
// `stored` means the key is missing, an empty `reported` means the service gave no answer, and an
// empty `storedAfter` means the key must still be missing afterwards. The enum and the number can
// differ: with 1 stored and no answer, `cahort` is Control while `idCahort` stays 1.
TEST(ABTests, TheServicesCohortIsTakenStoredAndLoggedOutsideTesterMode) {
  struct Case {
    const char* what;
    std::optional<int> stored;
    std::optional<std::string> reported;
    Cahort cahort;
    int idCahort;
    std::optional<int> storedAfter;
    std::vector<eng::LogLine> log;
  };
  const std::vector<Case> cases = {
      {"a fresh install assigned LevelSelection",
       std::nullopt,
       "LevelSelection",
       Cahort::LevelSelection,
       1,
       1,
       {{eng::LogLevel::Info, "Test cohort from the ads service: \"LevelSelection\""}}},
      {"the service moved the player back to Control",
       1,
       "Control",
       Cahort::Control,
       0,
       0,
       {{eng::LogLevel::Info, "Test cohort from the ads service: \"Control\""}}},
      {"no answer: Control in force, the stored number untouched",
       1,
       std::nullopt,
       Cahort::Control,
       1,
       1,
       {}},
      {"an unknown name keeps the stored cohort",
       1,
       "Bogus",
       Cahort::LevelSelection,
       1,
       1,
       {{eng::LogLevel::Info, "Test cohort from the ads service: \"Bogus\""},
        {eng::LogLevel::Error,
         "Unknown test cohort \"Bogus\" from the ads service; keeping the stored cohort "
         "LevelSelection"}}},
      {"names are case-sensitive",
       std::nullopt,
       "levelselection",
       Cahort::Control,
       0,
       std::nullopt,
       {{eng::LogLevel::Info, "Test cohort from the ads service: \"levelselection\""},
        {eng::LogLevel::Error,
         "Unknown test cohort \"levelselection\" from the ads service; keeping the stored cohort "
         "Control"}}},
      {"an empty name is no cohort name either",
       1,
       "",
       Cahort::LevelSelection,
       1,
       1,
       {{eng::LogLevel::Info, "Test cohort from the ads service: \"\""},
        {eng::LogLevel::Error,
         "Unknown test cohort \"\" from the ads service; keeping the stored cohort "
         "LevelSelection"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CohortWorld cw;
    // The stored number and the service's answer have to be set before the manager is added,
    // because one frame later its choice is already made and is not expected to change.
    if (c.stored) cw.store->set_int(keys::IdCahortTest, *c.stored);
    cw.ads.set_cohort(c.reported);
    eng::LogCapture log;
    ABTests* m = CohortWorld::AddManager(cw.w);
    cw.frames(1);

    EXPECT_FALSE(m->onBeta);
    EXPECT_EQ(m->cahort, c.cahort);
    EXPECT_EQ(m->idCahort, c.idCahort);
    // The service is asked exactly once in each row, including the row where it has no answer.
    EXPECT_EQ(cw.ads.count("cohort"), 1);
    if (c.storedAfter)
      EXPECT_EQ(cw.store->get_int(keys::IdCahortTest, -1), *c.storedAfter);
    else
      EXPECT_FALSE(cw.store->has_key(keys::IdCahortTest));
    // The whole list is compared, so an additional line, a missing one or a different order fails
    // as well as a wrong text. The row without an answer expects silence.
    EXPECT_EQ(log.lines(), c.log);
  }
}

// The stored 1 (LevelSelection) and the service's Control disagree on purpose, so the result shows
// which source was used. In the last row the scene's Control stays in `cahort`, yet `idCahort` is
// still read from the store as 1.
TEST(ABTests, TesterModeIgnoresTheServiceAndTakesTheStoredOrTheSceneCohort) {
  struct Case {
    const char* what;
    int onBetaAB;
    bool loadPlayerPrefs;
    Cahort authored;
    Cahort cahort;
  };
  for (const Case& c :
       {Case{"the stored pick", 1, true, Cahort::Control, Cahort::LevelSelection},
        Case{"any non-zero flag is tester mode", 2, true, Cahort::Control, Cahort::LevelSelection},
        Case{"without loadPlayerPrefs the scene's cohort stays", 1, false, Cahort::Control,
             Cahort::Control}}) {
    SCOPED_TRACE(c.what);
    CohortWorld cw;
    cw.store->set_int(keys::OnBetaAB, c.onBetaAB);
    cw.store->set_int(keys::IdCahortTest, 1);
    cw.ads.set_cohort("Control");
    eng::LogCapture log;
    ABTests* m = CohortWorld::AddManager(cw.w, [&](ABTests& a) {
      a.loadPlayerPrefs = c.loadPlayerPrefs;
      a.cahort = c.authored;
    });
    cw.frames(1);

    EXPECT_TRUE(m->onBeta);
    EXPECT_EQ(m->cahort, c.cahort);
    EXPECT_EQ(m->idCahort, 1);
    EXPECT_EQ(cw.store->get_int(keys::IdCahortTest), 1) << "the service's Control is not written";
    EXPECT_EQ(cw.ads.count("cohort"), 0);
    EXPECT_TRUE(log.lines().empty());
  }
}

// The static query needs no manager and answers false without one. With a manager it follows the
// current cohort: 0 is Control and 5 belongs to no cohort that shows level selection, yet
// `UpdateCahortByID` keeps either number in `idCahort`.
TEST(ABTests, OnlyTheLevelSelectionCohortShowsLevelSelection) {
  CohortWorld cw;
  EXPECT_FALSE(ABTests::LevelSelectionShown()) << "no manager";
  cw.ads.set_cohort("LevelSelection");
  ABTests* m = CohortWorld::AddManager(cw.w);
  cw.frames(1);
  EXPECT_TRUE(m->ShowsLevelSelection());
  EXPECT_TRUE(ABTests::LevelSelectionShown());
  for (int id : {0, 5}) {
    m->UpdateCahortByID(id);
    EXPECT_EQ(m->idCahort, id);
    EXPECT_FALSE(ABTests::LevelSelectionShown()) << "cohort number " << id;
  }
}

// Scene 0 adds a manager every time it is built, so returning to it creates a second one beside
// the persistent first. The test goes through scenes 0, 1, 0 and 1 and compares against the
// pointer taken at the start.
TEST(ABTests, AReloadedLoadingSceneLosesItsCopyAndTheSurvivorStays) {
  CohortWorld cw;
  cw.ads.set_cohort("LevelSelection");
  cw.w.register_scene(0, "loading", [](eng::World& world) { CohortWorld::AddManager(world); });
  cw.w.register_scene(1, "game", [](eng::World& world) { world.create_object("GameManager"); });
  cw.w.boot(0);
  cw.frames(1);
  ABTests* survivor = cw.w.find_first<ABTests>();
  ASSERT_NE(survivor, nullptr);
  // Persistent residence takes the object out of the scene's lifetime; without it, loading scene 1
  // would destroy the manager.
  EXPECT_EQ(survivor->object()->residence(), eng::Residence::Persistent)
      << "kept from its start on";
  cw.w.load_scene(1);
  cw.frames(1);
  ASSERT_EQ(cw.w.find_first<ABTests>(), survivor);
  ASSERT_NE(cw.w.find_object("GameManager"), nullptr);

  // Both sources now disagree with the survivor's LevelSelection. If the survivor saved its cohort
  // again the stored 0 would become 1, and if the copy asked the service the count would rise from
  // 1 to 2.
  cw.store->set_int(keys::IdCahortTest, 0);
  cw.ads.set_cohort("Control");
  cw.w.load_scene(0);
  cw.frames(1);  // the loading scene is rebuilt at the end of this frame; the copy has not started
  ASSERT_EQ(cw.w.find_with_tag(ABTests::kTag).size(), 2u);
  // The lookup lists the survivor ahead of the copy. The copy's own check in the next frame relies
  // on this order: if it found itself first, it would not recognise that it is the surplus one.
  EXPECT_EQ(cw.w.find_with_tag(ABTests::kTag).front(), survivor->object());
  EXPECT_EQ(cw.w.find_first<ABTests>(), survivor);
  EXPECT_EQ(ABTests::ABManager.get(), survivor) << "a copy's creation does not take the static";

  cw.frames(1);  // the copy starts, finds the survivor first and goes at the end of the frame
  const std::vector<eng::Object*> tagged = cw.w.find_with_tag(ABTests::kTag);
  ASSERT_EQ(tagged.size(), 1u);
  EXPECT_EQ(tagged[0], survivor->object());
  EXPECT_EQ(cw.w.find_objects_of_type<ABTests>().size(), 1u);
  EXPECT_EQ(ABTests::ABManager.get(), survivor);
  EXPECT_EQ(survivor->cahort, Cahort::LevelSelection);
  EXPECT_EQ(cw.ads.count("cohort"), 1) << "the copy neither asks the service nor writes";
  EXPECT_EQ(cw.store->get_int(keys::IdCahortTest, -1), 0);

  // A further scene change shows that removing the copy left the survivor's persistence intact.
  cw.w.load_scene(1);
  cw.frames(2);
  EXPECT_EQ(cw.w.find_first<ABTests>(), survivor);
}

}  // namespace
