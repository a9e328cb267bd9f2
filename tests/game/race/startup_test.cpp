/*
 * Steps a world at 60 frames a second through the loading scene into the game scene, and tries the
 * small components that work on time, frame rate and the start area. The fixture points the shared
 * prefs at a store in memory before a test creates anything. Scene tests register builders for
 * scene 0 and scene 1, boot scene 0 and note the frame on which the second builder runs. The
 * others set a component's fields, run a few frames and read the world's clock or the enabled
 * flags.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/world.h"
#include "engine/physics/physics_world.h"
#include "engine/ui/slider.h"
#include "game/race/FakeFailScreenManager.h"
#include "game/race/FrameRateLimiter.h"
#include "game/race/GameManagerRoot.h"
#include "game/race/InitialSceneScript.h"
#include "game/race/Prefs.h"
#include "game/race/StartSaverScript.h"
#include "game/race/StoredKeys.h"
#include "game/race/TimeManager.h"
#include "game/runner/PersScript.h"

namespace {

// The frame counts below rest on this step: two seconds of loading are 120 of them.
constexpr float kFrame = 1.0f / 60.0f;

// Every test gets a fresh store in memory.
struct Startup : ::testing::Test {
  // Declared before the world, so it is destroyed after it.
  std::unique_ptr<eng::Store> store = eng::Store::open_in_memory();
  eng::World w;
  void SetUp() override { SetPrefs(store.get()); }
  void TearDown() override { SetPrefs(nullptr); }
  void frames(int n) {
    for (int i = 0; i < n; ++i) w.frame(kFrame);
  }
};

// A loading scene as the game's content has it: the loader, the settings
// component whose defaults it runs, and a load bar.
void BuildLoadingScene(eng::World& world) {
  eng::Object* o = world.create_object("Loading");
  // Off while it is put together, so the loader starts with its settings component and load bar
  // already set.
  o->set_active(false);
  auto* settings = o->add<SettingsManager>();
  auto* bar = world.create_object("LoadBar", o)->add<eng::Slider>();
  auto* loader = o->add<InitialSceneScript>();
  loader->settingsManager = settings;
  loader->loadBar = bar;
  o->set_active(true);
}

TEST_F(Startup, TheLoadingSceneMigratesThenShowsTheGameSceneAfterTwoSecondsAndAFrame) {
  // Stays -1 until the game scene is built, which keeps "not shown yet" apart from a real frame
  // number.
  int game_scene_frame = -1;
  w.register_scene(0, "loading", BuildLoadingScene);
  w.register_scene(1, "game", [&](eng::World& world) {
    game_scene_frame = static_cast<int>(world.time().frame_count());
  });
  w.boot(0);
  // Checked before a single frame has run, so the migration belongs to booting the scene. The
  // fallback of 1 would fail here if the flag had not been written.
  EXPECT_EQ(store->get_int("SetDefaultSettings", 1), 0);
  EXPECT_EQ(store->get_int("FirstLaunchOf1.3"), 1);
  EXPECT_EQ(store->get_int("Max Speed"), 120);
  EXPECT_FALSE(store->has_key("SpeeedUpgradeLevel"));

  eng::Slider* bar = w.find_object("LoadBar")->get<eng::Slider>();
  frames(60);
  // After 60 frames the bar shows 59 additions of 1/60 s out of 2 s, about 0.492. The tolerance
  // covers rounding in the float sum.
  EXPECT_NEAR(bar->value(), 59.0f / 120.0f, 1e-4f)
      << "the bar shows the time before this frame's addition";
  frames(100);
  // Two seconds and one frame at the earliest; the float timer may need one
  // more frame to reach 2 after 120 additions of 1/60.
  EXPECT_GE(game_scene_frame, 121);
  EXPECT_LE(game_scene_frame, 122);
}

// Counts how often its template is readied for the game scene.
struct Readied : eng::Component {
  ENG_COMPONENT(Readied)
 public:
  // A count rather than a flag, so that readying the same template twice would show.
  int preloads = 0;
  void preload() override { ++preloads; }
};

TEST_F(Startup, TheLoadingSceneReadiesEveryTemplateAndThePhysicsWorldBeforeTheGameSceneAppears) {
  std::vector<Readied*> templates;
  for (const char* name : {"roster", "track", "obstacle"}) {
    // The template is inactive and the counting part sits on its child, so the readying has to
    // reach into inactive objects and their children.
    eng::Object* tpl = w.create_asset(name);
    tpl->set_active(false);
    templates.push_back(w.create_asset("part", tpl)->add<Readied>());
  }
  const auto readied = [&] {
    return std::count_if(templates.begin(), templates.end(),
                         [](const Readied* r) { return r->preloads > 0; });
  };
  long readiedWhenShown = -1;
  bool physicsWhenShown = false;
  w.register_scene(0, "loading", BuildLoadingScene);
  w.register_scene(1, "game", [&](eng::World& world) {
    // Both values are taken inside the scene's builder, because what matters is the state at the
    // moment the game scene appears.
    readiedWhenShown = readied();
    physicsWhenShown = eng::PhysicsWorld::find(world) != nullptr;
  });
  w.boot(0);
  // Stops at the first frame on which a template has been readied. Exactly one of the three may be
  // done by then.
  for (int i = 0; i < 10 && readied() == 0; ++i) frames(1);
  EXPECT_EQ(readied(), 1) << "a share per frame, not all in one";
  frames(200);
  EXPECT_EQ(readiedWhenShown, 3);
  EXPECT_TRUE(physicsWhenShown);
  for (const Readied* r : templates) EXPECT_EQ(r->preloads, 1);
}

TEST_F(Startup, AFastLoadStillWaitsForTheLoadingDuration) {
  w.register_scene(0, "loading", BuildLoadingScene);
  int shown = -1;
  w.register_scene(
      1, "game", [&](eng::World& world) { shown = static_cast<int>(world.time().frame_count()); });
  w.boot(0);
  frames(18);  // 0.3 s: the game scene is long loaded
  EXPECT_EQ(shown, -1);
  EXPECT_EQ(w.active_scene(), 0);
  frames(200);
  EXPECT_GE(shown, 121);
}

TEST_F(Startup, TimeManagerAppliesTheStoredScaleAndEasesBackUp) {
  // Stored as a percentage: 50 becomes a time scale of 0.5, and the fixed step of 0.02 shrinks
  // with it to 0.01.
  store->set_int("Time Scale", 50);
  eng::Object* o = w.create_object("tm");
  o->set_active(false);
  auto* tm = o->add<TimeManager>();
  tm->fixedDeltaTime = 0.02f;
  tm->lowestTimeScale = 0.1f;
  tm->time = 1.0f;
  o->set_active(true);
  frames(1);
  EXPECT_FLOAT_EQ(w.time().time_scale(), 0.5f);
  EXPECT_FLOAT_EQ(w.time().fixed_delta_time(), 0.01f)
      << "the physics step is halved with the time scale";
  EXPECT_EQ(TimeManager::instance.get(), tm);

  tm->timer = 0.0f;  // a slow motion begins
  frames(1);
  EXPECT_FLOAT_EQ(w.time().time_scale(), 0.1f);
  // 31 frames into the slow motion, about half of the one second set in time, the scale lies
  // between the lowest value and the stored one.
  frames(30);
  EXPECT_GT(w.time().time_scale(), 0.1f);
  EXPECT_LT(w.time().time_scale(), 0.5f);
  // Now 71 frames, about 1.18 s, have passed, so the scale is back near the stored 0.5 rather than
  // at 1.
  frames(40);
  EXPECT_NEAR(w.time().time_scale(), 0.5f, 0.01f);
  EXPECT_NEAR(w.time().fixed_delta_time(), 0.02f * w.time().time_scale(), 1e-6f);
}

TEST_F(Startup, FrameRateLimiterSleepsTheRemainderOfTheFramePeriod) {
  struct Case {
    float max_frames, frame_seconds;
    int expected_ms;
  };
  // At 30 fps the period is 33.3 ms: after 10 ms of work 23 whole milliseconds remain, and after
  // 40 ms none do. At 59 fps 16.9 ms is cut to 16, while limits of 60 and above give no sleep at
  // all.
  for (const Case& c : {Case{30, 0.010f, 23}, Case{30, 0.040f, 0}, Case{59, 0.0f, 16},
                        Case{60, 0.0f, 0}, Case{9999, 0.0f, 0}}) {
    EXPECT_EQ(FrameRateLimiter::SleepMilliseconds(c.max_frames, c.frame_seconds), c.expected_ms)
        << c.max_frames << " fps after " << c.frame_seconds << " s";
  }
  std::vector<int> slept;
  // Records the requested sleep instead of holding up the test.
  FrameRateLimiter::sleeper = [&](int ms) { slept.push_back(ms); };
  auto* limiter = w.create_object("limiter")->add<FrameRateLimiter>();
  limiter->MaxFrames = 1.0f;
  frames(1);
  EXPECT_FLOAT_EQ(limiter->MaxFrames, 4.0f) << "never below 4 frames a second";
  ASSERT_EQ(slept.size(), 1u);
  // The limit of 1 was raised to 4, a period of 250 ms. Less the 16.7 ms frame that leaves 233.3,
  // cut to 233.
  EXPECT_EQ(slept[0], 233);
  // The hook is static and writes to a local vector, so it is taken out before that vector goes
  // away.
  FrameRateLimiter::sleeper = nullptr;
}

TEST_F(Startup, StartAreaCollidersSwitchOnceAtDistance18) {
  // An empty component: its enabled flag is all the test needs from a collider.
  struct Flag : eng::Component {
    ENG_COMPONENT(Flag)
  };
  eng::Object* player = w.create_object("player");
  player->set_active(false);
  auto* pers = player->add<PersScript>();
  // Marked as the player while the object is still off, so the mark is there when the runner
  // wakes.
  pers->isPlayer = true;
  player->set_active(true);
  auto* after = w.create_object("after")->add<Flag>();
  auto* plane = w.create_object("plane")->add<Flag>();
  after->set_enabled(false);
  auto* saver = w.create_object("saver")->add<StartSaverScript>();
  saver->collider = after;
  saver->startPlaneMeshCollider = plane;

  pers->overallDistance = 18.0f;
  frames(2);
  EXPECT_FALSE(after->enabled()) << "18 exactly is not past the start";
  pers->overallDistance = 18.5f;
  frames(1);
  EXPECT_TRUE(after->enabled());
  EXPECT_FALSE(plane->enabled());
  // Switched back on by hand: if the saver were still acting past 18, the next frame would turn it
  // off again.
  plane->set_enabled(true);
  frames(1);
  EXPECT_TRUE(plane->enabled()) << "it switches once and stops";
}

TEST_F(Startup, FKeyFreezesTheGameAndPersistentRootSurvivesLoads) {
  struct Anim : eng::Component {
    ENG_COMPONENT(Anim)
  };
  auto* anim = w.create_object("fail screen")->add<Anim>();
  anim->set_enabled(false);
  w.create_object("fake fail")->add<FakeFailScreenManager>()->animator = anim;
  eng::Object* root = w.create_object("GameManagerRoot");
  root->add<GameManagerRoot>();
  w.create_object("time", root);
  w.input().queue_key(eng::Key::F, true);
  frames(1);
  EXPECT_EQ(w.time().time_scale(), 0.0f);
  EXPECT_EQ(w.time().fixed_delta_time(), 0.0f);
  EXPECT_TRUE(anim->enabled());
  frames(5);  // physics paused at step 0: frames still end

  // The new scene is empty, so whatever is found after the load was carried over. The "time"
  // object is kept as a child of the root.
  w.register_scene(1, "game", [](eng::World&) {});
  w.load_scene(1);
  frames(1);
  EXPECT_NE(w.find_object("GameManagerRoot"), nullptr);
  EXPECT_NE(w.find_object("time"), nullptr);
  EXPECT_EQ(w.find_object("fake fail"), nullptr);
}

}  // namespace
