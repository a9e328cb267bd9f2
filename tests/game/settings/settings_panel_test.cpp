// The settings panel of the game scene as a player meets it: opened from the level menu or the
// race's settings button, its sound and vibration switches with their marks, the consent button
// of the advertising service, closing it; the developer gem button and tuning list behind the
// tester panel; and the first-launch defaults.
#include <gtest/gtest.h>

#include <string>

#include "engine/ui/event_system.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "game/race/UIManager.h"
#include "game/settings/GameSounds.h"
#include "game/settings/HapticManager.h"
#include "game/settings/PanelSettings.h"
#include "game/settings/SettingsManager.h"
#include "game/settings/SettingsScreen.h"
#include "tests/game/race/race_fixture.h"

namespace {

using race_test::RaceScene;
namespace keys = StoredKeys;

constexpr const char* kPanel = "SettingsCanvas/SettingsPanel";
constexpr const char* kWindow = "SettingsCanvas/SettingsPanel/Window";
constexpr const char* kTuning = "TuningCanvas/TuningPanel";
constexpr const char* kTester = "GameCanvas/ABTestPanel";

struct SettingsPanel : RaceScene {
  std::string At(const std::string& rest) const { return std::string(kWindow) + "/" + rest; }
  // The settings button the player sees before the race: the level menu's, or the race's when
  // the menu is not up.
  std::string OpenButton() {
    const std::string menu = "GameCanvas/LevelMenu/SettingsButton";
    return Shown(menu) ? menu : "GameCanvas/MainSceneScreen/SettingsButton";
  }
  eng::Text* TextAt(const std::string& path) {
    eng::Object* o = eng::find_object_by_path(w, path, true);
    return o ? o->get<eng::Text>() : nullptr;
  }
};

TEST_F(SettingsPanel, TheSwitchesShowAndWriteTheStoredFlags) {
  ASSERT_NE(Boot(), nullptr);
  EXPECT_EQ(store->get_int(keys::Sound, -1), 1) << "a fresh install: sound on";
  EXPECT_EQ(store->get_int(keys::Vibro, -1), 0) << "and vibration off";
  EXPECT_FALSE(Shown(kPanel));

  ASSERT_TRUE(Click(OpenButton()));
  Frame();
  ASSERT_TRUE(Shown(kPanel));
  EXPECT_TRUE(Shown(At("SoundButton/On")));
  EXPECT_FALSE(Shown(At("SoundButton/Off")));
  EXPECT_FALSE(Shown(At("VibroButton/On")));
  EXPECT_TRUE(Shown(At("VibroButton/Off")));

  ASSERT_TRUE(Click(At("VibroButton")));
  EXPECT_EQ(store->get_int(keys::Vibro), 1);
  EXPECT_TRUE(Shown(At("VibroButton/On")));
  EXPECT_FALSE(Shown(At("VibroButton/Off")));
  EXPECT_EQ(haptics.calls().back().kind, "initialize");
  HapticManager::LightHapticImpact();
  EXPECT_EQ(Haptics("light"), 1) << "felt at once";

  ASSERT_TRUE(Click(At("SoundButton")));
  EXPECT_EQ(store->get_int(keys::Sound), 0);
  EXPECT_TRUE(Shown(At("SoundButton/Off")));
  EXPECT_EQ(GameSounds::Play("gem").value, 0u) << "no new sound starts";
  ASSERT_TRUE(Click(At("SoundButton")));
  EXPECT_EQ(store->get_int(keys::Sound), 1);

  // OK closes it, and so does a tap on the dimmed screen around the window.
  ASSERT_TRUE(Click(At("OkButton")));
  EXPECT_FALSE(Shown(kPanel));
  ASSERT_TRUE(Click(OpenButton()));
  ASSERT_TRUE(Shown(kPanel));
  ASSERT_TRUE(Click(kPanel));
  EXPECT_FALSE(Shown(kPanel));

  // The next start of the game scene shows what was stored.
  ASSERT_NE(Boot(), nullptr);
  ASSERT_TRUE(Click(OpenButton()));
  EXPECT_TRUE(Shown(At("VibroButton/On")));
  EXPECT_TRUE(Shown(At("SoundButton/On")));
}

TEST_F(SettingsPanel, TheConsentButtonShowsExactlyWhereConsentApplies) {
  for (const bool applies : {false, true}) {
    SCOPED_TRACE(applies);
    ads.set_consent_applicable(applies);
    ASSERT_NE(Boot(), nullptr);
    Frames(2);
    ASSERT_TRUE(Click(OpenButton()));
    Frame();
    EXPECT_EQ(Shown(At("GDPRButton")), applies);
  }
  ads.clear_calls();
  ASSERT_TRUE(Click(At("GDPRButton")));
  EXPECT_EQ(ads.count("cross_promo_hide"), 1);
  EXPECT_EQ(ads.count("show_consent_settings"), 1);
  EXPECT_FALSE(ads.cross_promo_visible()) << "hidden while the consent screen is up";
  Frame();
  EXPECT_EQ(ads.count("cross_promo_show"), 1) << "back when it closes";
}

TEST_F(SettingsPanel, TheSettingsScreenTogglesTheSamePanel) {
  ASSERT_NE(Boot(), nullptr);
  auto* screen = dynamic_cast<SettingsScreen*>(UIManager::Settings.get());
  ASSERT_NE(screen, nullptr) << "the settings screen registers itself";
  screen->OnSettingsButtonClicked();
  Frame();
  ASSERT_TRUE(Shown(kPanel));
  EXPECT_TRUE(screen->IsScreenEnabled());
  ASSERT_TRUE(Click(At("VibroButton")));
  EXPECT_EQ(store->get_int(keys::Vibro), 1);
  EXPECT_TRUE(Shown(At("VibroButton/On")));
  ASSERT_TRUE(Click(At("VibroButton")));
  EXPECT_EQ(store->get_int(keys::Vibro), 0) << "bound once: one click, one flip";
  screen->OnSettingsButtonClicked();
  Frame();
  EXPECT_FALSE(Shown(kPanel));

  // With the tester panel up (the same button held), a click leaves the settings alone.
  eng::find_object_by_path(w, kTester, true)->set_active(true);
  screen->OnSettingsButtonClicked();
  Frame();
  EXPECT_FALSE(Shown(kPanel));
}

TEST_F(SettingsPanel, TheGemCheatWorksOnlyWhileTheTesterPanelIsOpen) {
  ASSERT_NE(Boot([this] { store->set_int(keys::GemsCount, 5); }), nullptr);
  PanelSettings* panel = PanelSettings::panelSetting.get();
  ASSERT_NE(panel, nullptr);
  panel->AddGemsCheat();
  EXPECT_EQ(store->get_int(keys::GemsCount), 5);
  eng::find_object_by_path(w, kTester, true)->set_active(true);
  ASSERT_TRUE(Click(std::string(kTester) + "/DevButtons/GemsButton"));
  EXPECT_EQ(store->get_int(keys::GemsCount), 105);
}

TEST_F(SettingsPanel, TheTuningListEditsTheKeysItsRowsAreNamedAfter) {
  ASSERT_NE(Boot([this] {
              store->set_int(keys::CycledLevel, 10);
              store->set_int(keys::JoyScore, 25);
              store->set_int(keys::Level, 1);
            }),
            nullptr);
  eng::find_object_by_path(w, kTester, true)->set_active(true);
  ASSERT_TRUE(Click(std::string(kTester) + "/DevButtons/TuningButton"));
  Frame();
  ASSERT_TRUE(Shown(kTuning));
  const std::string rows = std::string(kTuning) + "/Viewport/Rows";

  // A slider row: its name, the stored value, the range of its ValuesSetter.
  const std::string maxSpeed = rows + "/Max Speed";
  ASSERT_NE(TextAt(maxSpeed + "/Name"), nullptr);
  EXPECT_EQ(TextAt(maxSpeed + "/Name")->text, "Max Speed");
  EXPECT_EQ(TextAt(maxSpeed + "/Value")->text, "120");
  auto* slider = eng::find_object_by_path(w, maxSpeed + "/Slider")->get<eng::Slider>();
  EXPECT_FLOAT_EQ(slider->min_value(), 50.0f);
  EXPECT_FLOAT_EQ(slider->max_value(), 300.0f);
  EXPECT_FLOAT_EQ(slider->value(), 120.0f);
  slider->set_value(150.4f);
  EXPECT_EQ(store->get_int(keys::MaxSpeed), 150);
  EXPECT_EQ(TextAt(maxSpeed + "/Value")->text, "150");

  // A toggle row writes 1 or 0.
  const std::string byStep = rows + "/Haptic By Step/Toggle";
  ASSERT_TRUE(eng::find_object_by_path(w, byStep)->get<eng::Toggle>()->is_on());
  ASSERT_TRUE(Click(byStep));
  EXPECT_EQ(store->get_int(keys::HapticByStep), 0);

  // The counters keep their ranges: the cycled level wraps and takes the level with it, the joy
  // score stays within 1..25, the level stays at 0 or more.
  const std::string t = kTuning;
  ASSERT_TRUE(Click(t + "/CycledLevel/Plus"));
  EXPECT_EQ(store->get_int(keys::CycledLevel), 1);
  EXPECT_EQ(store->get_int(keys::Level), 1);
  ASSERT_TRUE(Click(t + "/CycledLevel/Minus"));
  EXPECT_EQ(store->get_int(keys::CycledLevel), 10);
  EXPECT_EQ(TextAt(t + "/CycledLevel/Value")->text, "10");
  ASSERT_TRUE(Click(t + "/JoyScore/Plus"));
  EXPECT_EQ(store->get_int(keys::JoyScore), 25);
  for (int i = 0; i < 30; ++i) Click(t + "/JoyScore/Minus");
  EXPECT_EQ(store->get_int(keys::JoyScore), 1);
  for (int i = 0; i < 12; ++i) Click(t + "/Level/Minus");
  EXPECT_EQ(store->get_int(keys::Level), 0);

  // The third press of the reset writes the first-launch values and reloads the scene.
  ASSERT_TRUE(Click(t + "/ResetButton"));
  ASSERT_TRUE(Click(t + "/ResetButton"));
  EXPECT_EQ(store->get_int(keys::MaxSpeed), 150);
  ASSERT_TRUE(Click(t + "/ResetButton"));
  EXPECT_EQ(store->get_int(keys::MaxSpeed), 120);
  EXPECT_EQ(store->get_int(keys::HapticByStep), 1);
  EXPECT_EQ(store->get_int(keys::Level), 1);
  EXPECT_NE(UntilRace(GameManager::gameManager.get()), nullptr) << "the scene reloads";
}

TEST(TuningRange, WithoutAValuesSetterASliderSpansHalfTheValueEachWay) {
  struct Case {
    int value, min, max;
  };
  for (const Case c : {Case{7, 4, 10}, Case{10, 5, 15}, Case{1, 1, 1}, Case{0, 0, 0}}) {
    int min = -1, max = -1;
    SettingsManager::DefaultRange(c.value, min, max);
    EXPECT_EQ(min, c.min) << c.value;
    EXPECT_EQ(max, c.max) << c.value;
  }
}

}  // namespace
