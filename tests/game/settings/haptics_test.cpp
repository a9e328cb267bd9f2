// The haptic gateway: the vibration and sound flags and their first initialisation, the ordinary
// and heavy rules with their cooldowns (counted down only by a manager in the scene), the runner's
// pulses with their tuned strengths read at the moment of the pulse, and the delayed pulse.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/platform/backends/headless/headless_haptics.h"
#include "engine/platform/services.h"
#include "engine/store/store.h"
#include "game/race/Prefs.h"
#include "game/race/StoredKeys.h"
#include "game/runner/PersScript.h"
#include "game/settings/HapticManager.h"

namespace {

namespace keys = StoredKeys;

struct Haptics : ::testing::Test {
  std::unique_ptr<eng::Store> store = eng::Store::open_in_memory();
  eng::HeadlessHaptics haptics;
  eng::ServicesScope scope{eng::Services{nullptr, &haptics, nullptr, nullptr}};
  eng::World w;
  HapticManager* manager = nullptr;

  void SetUp() override {
    SetPrefs(store.get());
    HapticManager::ResetRun();
    manager = w.create_object("HapticManager")->add<HapticManager>();
  }
  void TearDown() override {
    HapticManager::ResetRun();
    SetPrefs(nullptr);
  }
  // Vibration on without the first-run initialisation's release call in the record.
  void VibrationOn() {
    store->set_int(keys::Vibro, 1);
    store->set_int(keys::Sound, 1);
  }
  void Frames(int n, float dt) {
    for (int i = 0; i < n; ++i) w.frame(dt);
  }
  // The pulses sent (the engine's initialise and release calls left out), by kind.
  std::vector<std::string> Pulses() const {
    std::vector<std::string> kinds;
    for (const auto& c : haptics.calls())
      if (c.kind != "initialize" && c.kind != "release") kinds.push_back(c.kind);
    return kinds;
  }
};

TEST_F(Haptics, AFreshStoreStartsWithSoundOnAndVibrationOff) {
  EXPECT_FALSE(store->has_key(keys::Vibro));
  EXPECT_FALSE(HapticManager::VibroEnabled()) << "the first read initialises";
  EXPECT_TRUE(HapticManager::isInitialized);
  EXPECT_EQ(store->get_int(keys::Vibro, -1), 0);
  EXPECT_EQ(store->get_int(keys::Sound, -1), 1);
  EXPECT_TRUE(HapticManager::SoundEnabled());
  ASSERT_EQ(haptics.calls().size(), 1u);
  EXPECT_EQ(haptics.calls()[0].kind, "release") << "vibration off releases the engine";

  // Stored values survive the initialisation; vibration on from an earlier run starts the engine.
  HapticManager::ResetRun();
  store->set_int(keys::Vibro, 1);
  store->set_int(keys::Sound, 0);
  HapticManager::Initialize();
  EXPECT_TRUE(HapticManager::VibroEnabled());
  EXPECT_FALSE(HapticManager::SoundEnabled());
  EXPECT_EQ(haptics.calls().back().kind, "initialize") << "vibration on starts the engine";
}

TEST_F(Haptics, AFlagIsOnOnlyWhenItsStoredValueIsOneAndAMissingValueReadsAsOn) {
  HapticManager::isInitialized = true;  // as if this run had set up another store
  struct Case {
    int stored;  // -1: missing
    bool on;
  };
  for (const Case c : {Case{-1, true}, Case{1, true}, Case{0, false}, Case{2, false}}) {
    SCOPED_TRACE(c.stored);
    store->erase_all();
    if (c.stored >= 0) {
      store->set_int(keys::Vibro, c.stored);
      store->set_int(keys::Sound, c.stored);
    }
    EXPECT_EQ(HapticManager::VibroEnabled(), c.on);
    EXPECT_EQ(HapticManager::SoundEnabled(), c.on);
  }

  HapticManager::VibroEnabled(true);
  EXPECT_EQ(store->get_int(keys::Vibro), 1);
  EXPECT_EQ(haptics.calls().back().kind, "initialize");
  HapticManager::SoundEnabled(false);
  EXPECT_EQ(store->get_int(keys::Sound), 0);
}

TEST_F(Haptics, WithVibrationOffNothingPulsesButTheHeavyRuleStillKeepsItsTime) {
  store->set_int(keys::Vibro, 0);
  HapticManager::SelectionHapticImpact();
  HapticManager::SuccessHapticImpact();
  HapticManager::FailureHapticImpact();
  HapticManager::LightHapticImpact();
  HapticManager::MediumHapticImpact();
  HapticManager::SoftHapticImpact();
  HapticManager::HapticImpact(0.5f, 0.5f);
  HapticManager::ContinuousHaptic(0.5f, 0.5f, 0.1f);
  EXPECT_TRUE(Pulses().empty());
  EXPECT_LE(HapticManager::_interVibrationTime, 0.0f) << "an ordinary call with vibration off";

  EXPECT_TRUE(HapticManager::HeavyHapticImpact());
  EXPECT_FLOAT_EQ(HapticManager::_interVibrationTime, 0.1f);
  Frames(9, 0.01f);
  EXPECT_FALSE(HapticManager::HeavyHapticImpact()) << "0.09 s later";
  Frames(2, 0.01f);
  EXPECT_TRUE(HapticManager::HeavyHapticImpact()) << "0.11 s later";
  EXPECT_TRUE(Pulses().empty());

  // Switched on, the very next pulse is felt.
  HapticManager::ResetRun();
  HapticManager::VibroEnabled(true);
  HapticManager::MediumHapticImpact();
  EXPECT_EQ(Pulses(), std::vector<std::string>{"medium"});
}

TEST_F(Haptics, PulsesWithinTheCooldownCollapseIntoTheFirst) {
  VibrationOn();
  // A footstep, then a gem 0.01 s and 0.02 s later: only the step is felt; 0.03 s on, the next.
  HapticManager::HapticImpact(0.3f, 0.2f);
  Frames(1, 0.01f);
  HapticManager::LightHapticImpact();
  Frames(1, 0.01f);
  HapticManager::LightHapticImpact();
  EXPECT_FALSE(HapticManager::HeavyHapticImpact()) << "a heavy pulse waits for the cooldown too";
  Frames(1, 0.01f);
  HapticManager::LightHapticImpact();
  EXPECT_EQ(Pulses(), (std::vector<std::string>{"transient", "light"}));

  // After a heavy pulse everything waits 0.1 s.
  Frames(3, 0.01f);
  ASSERT_TRUE(HapticManager::HeavyHapticImpact());
  Frames(9, 0.01f);
  HapticManager::SelectionHapticImpact();
  Frames(2, 0.01f);
  HapticManager::SelectionHapticImpact();
  EXPECT_EQ(Pulses(), (std::vector<std::string>{"transient", "light", "heavy", "selection"}));
}

TEST_F(Haptics, TheCooldownRunsDownOnlyWhileAManagerIsInTheScene) {
  VibrationOn();
  w.destroy(manager->object());
  Frames(1, 0.01f);
  HapticManager::LightHapticImpact();
  Frames(10, 0.01f);
  HapticManager::LightHapticImpact();
  EXPECT_EQ(Pulses().size(), 1u);

  // The next scene's manager takes over the same, global cooldown.
  w.create_object("HapticManager")->add<HapticManager>();
  Frames(3, 0.01f);
  HapticManager::LightHapticImpact();
  EXPECT_EQ(Pulses().size(), 2u);
}

TEST_F(Haptics, TheDelayedMediumPulseComesAfterItsDelay) {
  VibrationOn();
  HapticManager::MediumHapticImpactDelayed(0.5f);
  Frames(20, 0.02f);
  EXPECT_TRUE(Pulses().empty()) << "0.4 s";
  Frames(6, 0.02f);
  EXPECT_EQ(Pulses(), std::vector<std::string>{"medium"});
}

// The runner's pulses, on a bare runner component (the pulses read only the store and the
// player flag).
struct RunnerPulses : Haptics {
  PersScript* runner = nullptr;
  void SetUp() override {
    Haptics::SetUp();
    keys::WriteFirstLaunchDefaults(*store);
    VibrationOn();
    eng::Object* o = w.create_object("Runner");
    o->set_active(false);
    runner = o->add<PersScript>();
    runner->isPlayer = true;
  }
  // Past any cooldown.
  void Wait() { Frames(12, 0.01f); }
};

TEST_F(RunnerPulses, TunedStrengthsAreReadAtTheMomentOfThePulse) {
  runner->HitHaptic();
  Wait();
  store->set_int(keys::HitHapticIntensity, 40);
  store->set_int(keys::HitHapticSharpness, 55);
  runner->HitHaptic();
  Wait();
  runner->SliceHaptic();
  Wait();
  store->set_int(keys::HapticLineIntensity, 90);
  runner->overallDistance = 3.0f;
  runner->hapticLineDistance = 0.1f;
  runner->StepHaptic();
  EXPECT_FLOAT_EQ(runner->nextLineDistance, 3.1f);
  Wait();
  runner->SawHaptic();

  std::vector<eng::HeadlessHaptics::Call> calls;
  for (const auto& c : haptics.calls())
    if (c.kind != "initialize") calls.push_back(c);
  ASSERT_EQ(calls.size(), 5u);
  struct Expect {
    const char* kind;
    float intensity, sharpness, duration;
  };
  const Expect expected[] = {{"transient", 0.7f, 0.1f, 0.0f},
                             {"transient", 0.4f, 0.55f, 0.0f},
                             {"transient", 0.6f, 0.0f, 0.0f},
                             {"transient", 0.9f, 0.2f, 0.0f},
                             {"continuous", 0.1f, 0.1f, 0.1f}};
  for (size_t i = 0; i < calls.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(calls[i].kind, expected[i].kind);
    EXPECT_FLOAT_EQ(calls[i].intensity, expected[i].intensity);
    EXPECT_FLOAT_EQ(calls[i].sharpness, expected[i].sharpness);
    EXPECT_FLOAT_EQ(calls[i].duration, expected[i].duration);
  }
}

TEST_F(RunnerPulses, ABotFeelsNothing) {
  runner->isPlayer = false;
  runner->HitHaptic();
  runner->SliceHaptic();
  runner->SawHaptic();
  EXPECT_TRUE(Pulses().empty());
}

}  // namespace
