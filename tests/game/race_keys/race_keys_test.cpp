// Tests of the game's stored keys: reader defaults, the star key, the first-launch defaults and
// the start-up migrations, including runs across restarts on a real store file.
#include "game/race/StoredKeys.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;
namespace keys = StoredKeys;

namespace {

// A directory of its own for one test, deleted with everything in it at the end. Tests declare it
// before their stores, so the stores are closed before the directory is removed.
class TempDir {
 public:
  TempDir() {
    // mkdtemp replaces the trailing X characters in place and creates the directory, so it needs a
    // writable buffer. The string then holds the real path.
    std::string pattern = (fs::temp_directory_path() / "holdrun-keys-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~TempDir() {
    // The overload with an error code does not throw on a file system error, which matters in a
    // destructor.
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  fs::path file() const { return path_ / "store.sqlite"; }

 private:
  fs::path path_;
};

// Opens the store file, creating it on first use, and expects an empty report. A failed open is
// recorded but null is still returned, so callers assert on the result before using it.
std::unique_ptr<eng::Store> reopen(const fs::path& file) {
  std::string report;
  auto s = eng::Store::open(file, &report);
  EXPECT_NE(s, nullptr) << report;
  EXPECT_EQ(report, "");
  return s;
}

// One launch of the game as far as the store is concerned: open, migrate, return the writes.
std::vector<std::string> launch(eng::Store& store, int* defaultsRuns = nullptr) {
  // Holds the writes in the order they happen as key=JSON, so an integer appears bare (Level=1)
  // and a string in quotes.
  std::vector<std::string> writes;
  store.set_observer(
      [&](const eng::StoreEntry& e) { writes.push_back(e.key + "=" + e.value_json()); });
  // The callback writes the same defaults that an empty callback would lead to, and also lets a
  // test count how often the migrations ask for them.
  keys::RunStartupMigrations(store, [&] {
    if (defaultsRuns) ++*defaultsRuns;
    keys::WriteFirstLaunchDefaults(store);
  });
  // The observer refers to the local vector, so it is removed before the function returns.
  store.set_observer(nullptr);
  return writes;
}

// The order counts, since the whole list is compared: 23 defaults, then the two flags. With
// SetDefaultSettings written after the defaults, a launch cut short before that point would run
// them again on the next start.
const std::vector<std::string> kFirstLaunchWrites = {
    "ScreenShots=0",
    "Button Tutorial Shown=0",
    "Start On Timer=0",
    "Start Timer=100",
    "Pers In Use=0",
    "Level=1",
    "Time Scale=100",
    "Acceleration=50",
    "Deceleration=100",
    "Max Speed=120",
    "Crowl Speed=205",
    "Start Setting=0",
    "Haptic By Step=1",
    "Haptic Line Distance=10",
    "Haptic Line Intensity=30",
    "Haptic Line Sharpness=20",
    "Hit Haptic Intensity=70",
    "Hit Haptic Sharpness=10",
    "Slice Haptic Intensity=60",
    "Slice Haptic Sharpness=0",
    "Saw Haptic Intensity=10",
    "Saw Haptic Sharpness=10",
    "Saw Haptic Duration=10",
    "SetDefaultSettings=0",
    "FirstLaunchOf1.3=1",
};

// The names are typed out here rather than taken from the constants, so a changed constant fails
// even if readers and writers still agree with each other.
TEST(race_keys, stored_names_keep_their_exact_spelling) {
  // These are what players' stores already hold; a tidy-up would orphan their progress.
  EXPECT_EQ(keys::SpeeedUpgradeLevel, "SpeeedUpgradeLevel");
  EXPECT_EQ(keys::FirstLaunchOf13, "FirstLaunchOf1.3");
  EXPECT_EQ(keys::CrowlSpeed, "Crowl Speed");
  EXPECT_EQ(keys::IdCahortTest, "idCahort_test");
  EXPECT_EQ(keys::SequenialDifficultyIndex, "sequenialDifficultyIndex");
  EXPECT_EQ(keys::BotDifficulty, "botDifficulty");
  EXPECT_EQ(keys::SVibro, "s_vibro");
  EXPECT_EQ(keys::CycledLevel, "Cycled Level");
  EXPECT_EQ(keys::TrueSavedLevel, "True Saved Level");
  EXPECT_EQ(keys::ButtonTutorialShown, "Button Tutorial Shown");
}

// The level is appended without padding or a separator. The plain key is used on one side of each
// round trip, so GetStars and SetStars are both held to the stored name and not just to each
// other.
TEST(race_keys, star_key_is_stars_and_the_plain_decimal_level) {
  EXPECT_EQ(keys::StarsKey(1), "Stars1");
  EXPECT_EQ(keys::StarsKey(12), "Stars12");
  EXPECT_EQ(keys::StarsKey(100), "Stars100");

  auto s = eng::Store::open_in_memory();
  EXPECT_EQ(keys::GetStars(*s, 12), 0);
  s->set_int("Stars12", 7);
  // Stored as is; the level menu clamps it to 3 when it shows it.
  EXPECT_EQ(keys::GetStars(*s, 12), 7);
  EXPECT_EQ(keys::GetStars(*s, 1), 0);
  keys::SetStars(*s, 3, 2);
  EXPECT_EQ(s->get_int("Stars3"), 2);
}

// These defaults apply when a key is absent and can differ from what a first launch stores. Button
// Tutorial Shown reads 1 here but is stored as 0, and Haptic By Step reads 0 but is stored as 1.
// Changing one side does not change the other.
TEST(race_keys, readers_on_an_empty_store_give_their_defaults) {
  auto s = eng::Store::open_in_memory();
  struct Case {
    const char* what;
    int got;
    int expected;
  };
  const Case ints[] = {
      {"Level", keys::GetLevel(*s), 1},
      {"Level (settings screen)", keys::GetLevel(*s, 0), 0},
      {"Cycled Level", keys::GetCycledLevel(*s), 1},
      {"True Saved Level", keys::GetTrueSavedLevel(*s), 1},
      {"Cycled Saved Level", keys::GetCycledSavedLevel(*s), 1},
      {"QuickStart", keys::GetQuickStart(*s), 0},
      {"ShowClouds", keys::GetShowClouds(*s), 1},
      {"New Skin", keys::GetNewSkin(*s), 0},
      {"AfterSkinLevel", keys::GetAfterSkinLevel(*s), 2},
      {"GemsCount", keys::GetGemsCount(*s), 0},
      {"sequenialDifficultyIndex", keys::GetSequenialDifficultyIndex(*s), 0},
      {"WinCount", keys::GetWinCount(*s), 0},
      {"LossCount", keys::GetLossCount(*s), 0},
      {"OnBetaAB", keys::GetOnBetaAB(*s), 0},
      {"idCahort_test", keys::GetIdCahort(*s), 0},
      {"SpeeedUpgradeLevel", keys::GetSpeeedUpgradeLevel(*s), 0},
      {"ReviveTimeLevel", keys::GetReviveTimeLevel(*s), 0},
      {"LastSlowLevel", keys::GetLastSlowLevel(*s), 0},
      {"Button Tutorial Shown", keys::GetButtonTutorialShown(*s), 1},
      {"a skin", keys::GetSkinUnlocked(*s, "Purple Skin"), 0},
      {"Unlock Skins", keys::GetUnlockSkins(*s), 0},
      {"Sound", keys::GetSound(*s), 1},
      {"Vibro", keys::GetVibro(*s), 1},
      {"s_vibro", keys::GetSVibro(*s), 0},
      {"Joy Score", keys::GetJoyScore(*s), 1},
      {"ScreenShots", keys::GetScreenShots(*s), 0},
      {"EnvironmentInt", keys::GetEnvironmentInt(*s), 0},
      {"Haptic By Step", keys::GetHapticByStep(*s), 0},
  };
  for (const Case& c : ints) EXPECT_EQ(c.got, c.expected) << c.what;

  EXPECT_EQ(keys::GetAppliedSkin(*s), "Purple Skin");
  // The fallback comes from the caller, so the same text has to come back when nothing is stored.
  EXPECT_EQ(keys::GetAppLaunchDateParam(*s, "638400000000000000"), "638400000000000000");
  EXPECT_EQ(keys::GetDevMenuSettingsPref(*s), "");
  EXPECT_EQ(keys::GetBotDifficulty(*s), 0.0f);
  // A store that somehow lacks the first-launch defaults gives a runner no speed at all.
  EXPECT_EQ(keys::GetMaxSpeed(*s), 0.0f);
  EXPECT_EQ(keys::GetTimeScale(*s), 0.0f);
  EXPECT_EQ(keys::GetCrowlSpeed(*s), 0.0f);
  EXPECT_TRUE(s->entries().empty()) << "reading must not write";
}

// The divisor differs by key. Acceleration, Deceleration and Max Speed are divided by 10 (50 gives
// 5), while Time Scale, Crowl Speed and the scaled haptic values are divided by 100 (20 gives
// 0.2). The comparisons are exact, so a reader has to yield the very same float.
TEST(race_keys, scaled_readers_divide_the_stored_integers) {
  auto s = eng::Store::open_in_memory();
  keys::WriteFirstLaunchDefaults(*s);
  EXPECT_EQ(keys::GetTimeScale(*s), 1.0f);
  EXPECT_EQ(keys::GetAcceleration(*s), 5.0f);
  EXPECT_EQ(keys::GetDeceleration(*s), 10.0f);
  EXPECT_EQ(keys::GetMaxSpeed(*s), 12.0f);
  EXPECT_EQ(keys::GetCrowlSpeed(*s), 205.0f / 100.0f);
  EXPECT_EQ(keys::GetHapticLineDistance(*s), 0.1f);
  EXPECT_EQ(keys::GetHapticLineSharpness(*s), 0.2f);
  EXPECT_EQ(keys::GetHitHapticSharpness(*s), 0.1f);
  EXPECT_EQ(keys::GetSawHapticDuration(*s), 0.1f);
  // Not every haptic value is scaled: hit intensity and saw sharpness come back as stored. Both
  // sharpness keys hold 10, yet the hit reader gives 0.1 and the saw reader 10.
  EXPECT_EQ(keys::GetHitHapticIntensity(*s), 70);
  EXPECT_EQ(keys::GetSawHapticSharpness(*s), 10);
  s->set_int("Max Speed", 95);
  EXPECT_EQ(keys::GetMaxSpeed(*s), 9.5f);
}

TEST(race_keys_migrations, a_fresh_install_writes_the_defaults_then_the_two_flags_in_order) {
  TempDir dir;
  auto s = reopen(dir.file());
  ASSERT_NE(s, nullptr);
  int runs = 0;
  EXPECT_EQ(launch(*s, &runs), kFirstLaunchWrites);
  EXPECT_EQ(runs, 1);
  // Closes the store before the same file is opened again, so the values below have to come from
  // disk.
  s.reset();

  s = reopen(dir.file());
  ASSERT_NE(s, nullptr);
  // The fallback of 1 is the value that means "defaults still to run", so a lost flag would fail
  // here.
  EXPECT_EQ(s->get_int("SetDefaultSettings", 1), 0);
  EXPECT_EQ(s->get_int("FirstLaunchOf1.3"), 1);
  EXPECT_EQ(keys::GetLevel(*s), 1);
  EXPECT_EQ(s->get_int("Max Speed"), 120);
  // No revive level was stored, so there was nothing to copy and the key must not appear, not even
  // as 0.
  EXPECT_FALSE(s->has_key("SpeeedUpgradeLevel"));
  EXPECT_FALSE(s->has_key("Unlock Skins"));
  EXPECT_FALSE(s->has_key("Applied Skin"));
}

TEST(race_keys_migrations, later_starts_keep_progress_and_write_nothing) {
  TempDir dir;
  int runs = 0;
  {
    auto s = reopen(dir.file());
    ASSERT_NE(s, nullptr);
    launch(*s, &runs);
    // These values differ from the first-launch defaults (Level 1, Max Speed 120), so a second run
    // of the defaults would overwrite them and show up below.
    keys::SetLevel(*s, 5);
    s->set_int("Max Speed", 150);
    keys::SetReviveTimeLevel(*s, 4);
  }
  for (int start = 0; start < 3; ++start) {
    auto s = reopen(dir.file());
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(launch(*s, &runs).empty());
    EXPECT_EQ(keys::GetLevel(*s), 5);
    EXPECT_EQ(keys::GetMaxSpeed(*s), 15.0f);
    // The upgrade copy is long done: a revive level bought since is not carried over.
    EXPECT_FALSE(s->has_key("SpeeedUpgradeLevel"));
  }
  // The one run is the first launch; the three restarts add none.
  EXPECT_EQ(runs, 1);
}

TEST(race_keys_migrations, an_empty_defaults_callback_writes_the_first_launch_defaults) {
  auto s = eng::Store::open_in_memory();
  // An empty std::function would throw if it were called, so the migrations have to check for it
  // and write the defaults themselves.
  keys::RunStartupMigrations(*s, {});
  EXPECT_EQ(s->get_int("Max Speed"), 120);
  EXPECT_EQ(s->get_int("SetDefaultSettings", 1), 0);
}

// The values 2 and -1 rule out looser checks. Testing SetDefaultSettings for "not 0" would run the
// defaults in both cases, and testing FirstLaunchOf1.3 for "below 1" would copy at -1.
TEST(race_keys_migrations, flags_compare_for_equality_only) {
  struct Case {
    int setDefaultSettings;
    int firstLaunchOf13;
    bool defaultsRun;
    bool reviveCopied;
  };
  // Any value but 1 means the defaults are done; any value but 0 means the copy is done.
  const Case cases[] = {
      {1, 0, true, true},
      {0, 1, false, false},
      {2, 2, false, false},
      {-1, -1, false, false},
  };
  for (const Case& c : cases) {
    auto s = eng::Store::open_in_memory();
    s->set_int("SetDefaultSettings", c.setDefaultSettings);
    s->set_int("FirstLaunchOf1.3", c.firstLaunchOf13);
    // High enough to be copied, so the presence of the speed key tells whether the copy step ran.
    s->set_int("ReviveTimeLevel", 3);
    int runs = 0;
    launch(*s, &runs);
    SCOPED_TRACE(testing::Message() << c.setDefaultSettings << "/" << c.firstLaunchOf13);
    EXPECT_EQ(runs, c.defaultsRun ? 1 : 0);
    EXPECT_EQ(s->has_key("SpeeedUpgradeLevel"), c.reviveCopied);
  }
}

// An empty optional means that the key is absent. The copy needs a level of at least 2: a revive
// level of 1 leaves a stored speed of 4 alone, while 3 replaces a stored 5, so the copy overwrites
// and does not keep the larger value.
TEST(race_keys_migrations, revive_level_above_one_is_copied_once_into_the_speed_upgrade) {
  struct Case {
    std::optional<int> revive;
    std::optional<int> speedBefore;
    std::optional<int> speedAfter;
  };
  const Case cases[] = {
      {std::nullopt, std::nullopt, std::nullopt},
      {0, std::nullopt, std::nullopt},
      {1, std::nullopt, std::nullopt},
      {1, 4, 4},
      {2, std::nullopt, 2},
      {3, std::nullopt, 3},
      {3, 5, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "revive " << (c.revive ? *c.revive : -1) << ", speed "
                                    << (c.speedBefore ? *c.speedBefore : -1));
    TempDir dir;
    {
      // A store from an older version: defaults done, no "FirstLaunchOf1.3".
      auto s = reopen(dir.file());
      ASSERT_NE(s, nullptr);
      // Marks the defaults as done, so the launch below has just the upgrade copy left to do.
      s->set_int("SetDefaultSettings", 0);
      if (c.revive) s->set_int("ReviveTimeLevel", *c.revive);
      if (c.speedBefore) s->set_int("SpeeedUpgradeLevel", *c.speedBefore);
    }
    auto s = reopen(dir.file());
    ASSERT_NE(s, nullptr);
    launch(*s);
    // The flag is set even when nothing was copied, which is why a revive level reached later is
    // not picked up.
    EXPECT_EQ(s->get_int("FirstLaunchOf1.3"), 1);
    if (c.speedAfter) {
      EXPECT_EQ(s->get_int("SpeeedUpgradeLevel", -1), *c.speedAfter);
    } else {
      EXPECT_FALSE(s->has_key("SpeeedUpgradeLevel"));
    }
  }
}

TEST(race_keys_migrations, sphered_skin_is_repaired_on_every_start) {
  TempDir dir;
  {
    auto s = reopen(dir.file());
    ASSERT_NE(s, nullptr);
    // Gets the defaults and both flags out of the way, so the launches in the loop have the skin
    // as their one possible write.
    launch(*s);
    keys::SetAppliedSkin(*s, "Sphered Skin");
  }
  for (int start = 0; start < 3; ++start) {
    auto s = reopen(dir.file());
    ASSERT_NE(s, nullptr);
    // Comparing the whole list shows that the repair is the single write of that start. The inner
    // quotes are part of the value's JSON form.
    EXPECT_EQ(launch(*s), std::vector<std::string>{"Applied Skin=\"Purple Skin\""});
    EXPECT_EQ(keys::GetAppliedSkin(*s), "Purple Skin");
    // Long after the first launch the old name can come back (an old backup, a dev menu).
    keys::SetAppliedSkin(*s, "Sphered Skin");
  }
  // The loop left the old skin name in the file. It is replaced before the launch, so this start
  // finds a name that needs no repair and writes nothing.
  auto s = reopen(dir.file());
  ASSERT_NE(s, nullptr);
  keys::SetAppliedSkin(*s, "Red Skin");
  EXPECT_TRUE(launch(*s).empty());
  EXPECT_EQ(keys::GetAppliedSkin(*s), "Red Skin");
}

}  // namespace
