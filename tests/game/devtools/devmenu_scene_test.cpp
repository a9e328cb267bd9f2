// The developer menu in the game scene, run in-process from the start-up scene: the hidden area
// that reveals it only after ten full seconds (and the button that stays from then on), a press
// over the open panel that never starts the race, the swatches that recolour the scene at once
// and the presets that do the same, a saved preset deleted by holding it unless the finger drags
// away, and the two resets of the stored data.
#include <gtest/gtest.h>

#include <string>

#include "engine/mesh/material.h"
#include "engine/render/light.h"
#include "game/devtools/DebugDevMenu.h"
#include "game/devtools/DevMenuRecords.h"
#include "game/race/StoredKeys.h"
#include "tests/game/race/race_fixture.h"

namespace {

using race_test::kScreenH;
namespace keys = StoredKeys;

struct DevMenuScene : race_test::RaceScene {
  static DebugDevMenu* Menu() { return DebugDevMenu::Instance.get(); }
  // A finger in the hidden area's corner (the top left) for `seconds`, then lifted.
  void HoldHiddenArea(double seconds) {
    PressAt({20.0f, kScreenH - 10.0f});
    Seconds(seconds);
    Release();
    Frame();
  }
  DevMenuSettings StoredSettings() {
    DevMenuSettings s;
    std::string fault;
    if (store->has_key(keys::DevMenuSettingsPref)) {
      EXPECT_TRUE(ReadDevMenuRecord(keys::GetDevMenuSettingsPref(*store), &s, &fault)) << fault;
    }
    return s;
  }
  // Opens the menu and waits out its opening (the panel shows on the second frame).
  void Open() {
    Menu()->OpenMenu();
    Frames(3);
    ASSERT_TRUE(Menu()->PanelShown());
  }
  size_t StoredPresetCount() {
    DevMenuPresets p;
    std::string fault;
    EXPECT_TRUE(ReadDevMenuRecord(keys::GetDevMenuPresetPref(*store), &p, &fault)) << fault;
    return p.Presets.size();
  }
};

TEST_F(DevMenuScene, TheHiddenAreaNeedsTheFullTenSecondsAndTheButtonStaysAfterARestart) {
  GameManager* gm = Boot();
  ASSERT_NE(gm, nullptr);
  ASSERT_NE(Menu(), nullptr);
  EXPECT_FALSE(Menu()->MenuButtonShown()) << "hidden on a fresh install";

  HoldHiddenArea(9.9);
  EXPECT_FALSE(Menu()->MenuButtonShown());
  EXPECT_FALSE(Menu()->IsDevMenuOpened);
  EXPECT_FALSE(StoredSettings().DevMenuButtonShown);

  HoldHiddenArea(10.1);
  EXPECT_TRUE(Menu()->MenuButtonShown());
  EXPECT_TRUE(Menu()->IsDevMenuOpened);
  EXPECT_TRUE(StoredSettings().DevMenuButtonShown);
  EXPECT_FALSE(gm->gameStarted) << "the corner's presses start no race";

  gm->RestartScene(true);
  GameManager* again = UntilRace(gm);
  ASSERT_NE(again, nullptr);
  ASSERT_NE(Menu(), nullptr);
  EXPECT_TRUE(Menu()->MenuButtonShown()) << "the button is there for good";
  EXPECT_FALSE(Menu()->IsDevMenuOpened);
}

TEST_F(DevMenuScene, APressOverTheOpenPanelStartsNoRace) {
  GameManager* gm = Boot();
  ASSERT_NE(gm, nullptr);
  Open();
  Press(0.5f, 0.25f);
  Seconds(4.0);
  EXPECT_TRUE(DebugDevMenu::IsPointerInsideDevMenu());
  EXPECT_FALSE(gm->gameStarted) << "the panel covers the screen";
  Release();
  Frame();

  Menu()->CloseMenu();
  Frame();
  EXPECT_FALSE(DebugDevMenu::IsPointerInsideDevMenu());
  Press(0.5f, 0.25f);
  EXPECT_TRUE(Until([gm] { return gm->gameStarted; }, 6.0));
}

TEST_F(DevMenuScene, SwatchesAndPresetsRecolourTheSceneAtOnce) {
  ASSERT_NE(Boot(), nullptr);
  Open();
  DebugDevMenu* m = Menu();
  const eng::Color red(1.0f, 0.0f, 0.0f, 1.0f);
  m->SetSwatchColor(DevMenuSwatch::TrackDiffuse, red);
  EXPECT_EQ(eng::materials().get("track")->get_color("_ColorMain"), red);
  ASSERT_TRUE(m->SetSwatchHex(DevMenuSwatch::ObstacleSpecular, "00FF00"));
  for (const char* name : {"obstacles/warning_red", "obstacles/frame"})
    EXPECT_EQ(eng::materials().get(name)->get_color("_SpecColor"), eng::Color(0, 1, 0, 1)) << name;
  EXPECT_FALSE(m->SetSwatchHex(DevMenuSwatch::Fog, "#XYZ"));

  // The state is the last preset, stored.
  DevMenuPresetElement last;
  ASSERT_TRUE(LoadDevMenuLastPreset(*store, &last));
  EXPECT_EQ(last.TrackColorDiffuse.ToColor(), red);

  // The shipped night preset: fog, sky and water follow it.
  ASSERT_EQ(m->Presets.Presets.size(), 3u) << "content/devmenu/default_presets.json";
  m->ApplyPreset(2);
  const DevMenuPresetElement& night = m->Presets.Presets[2];
  EXPECT_EQ(eng::find_render_settings(w)->fog_color, night.FogColor.ToColor());
  EXPECT_EQ(eng::materials().get("env/sky")->get_color("_BgColor3"), night.SkyGradient3.ToColor());
  EXPECT_EQ(eng::materials().get("env/water")->get_color("_FoamColor"),
            night.WaterColorFoam.ToColor());
  EXPECT_EQ(m->ColorPickers[static_cast<size_t>(DevMenuSwatch::Sky1)].color,
            night.SkyGradient1.ToColor());
  ASSERT_TRUE(LoadDevMenuLastPreset(*store, &last));
  EXPECT_EQ(last, night);
}

TEST_F(DevMenuScene, ASavedPresetIsDeletedByHoldingUnlessTheFingerDragsAway) {
  ASSERT_NE(Boot(), nullptr);
  Open();
  DebugDevMenu* m = Menu();
  const size_t shipped = m->Presets.Presets.size();
  m->SavePreset();
  m->SavePreset();
  const int saved = static_cast<int>(shipped);
  ASSERT_EQ(StoredPresetCount(), shipped + 2);

  // Dragged 41 pixels while held: no deletion, however long it is held.
  m->PresetPointerDown(saved, {300.0f, 900.0f});
  Frame();
  m->PresetPointerMove({341.0f, 900.0f});
  Seconds(3.5);
  m->PresetPointerUp(-1);
  EXPECT_EQ(m->Presets.Presets.size(), shipped + 2);

  // Let go before three seconds: a click, no deletion.
  m->PresetPointerDown(saved, {300.0f, 900.0f});
  Seconds(2.9);
  m->PresetPointerUp(saved);
  EXPECT_EQ(m->Presets.Presets.size(), shipped + 2);

  // A shipped preset stays however long it is held.
  m->PresetPointerDown(0, {300.0f, 900.0f});
  Seconds(3.5);
  m->PresetPointerUp(0);
  EXPECT_EQ(m->Presets.Presets.size(), shipped + 2);

  // Held three seconds within 40 pixels: gone, and the list stored without it.
  m->PresetPointerDown(saved, {300.0f, 900.0f});
  m->PresetPointerMove({339.0f, 900.0f});
  Seconds(3.1);
  EXPECT_EQ(m->Presets.Presets.size(), shipped + 1);
  EXPECT_EQ(StoredPresetCount(), shipped + 1);
  m->PresetPointerUp(saved);
  EXPECT_EQ(m->Presets.Presets.size(), shipped + 1) << "the release after a deletion is no click";
}

TEST_F(DevMenuScene, TheWindowHandleResizesAboveTheMinimumMovesAndIsStored) {
  GameManager* gm = Boot();
  ASSERT_NE(gm, nullptr);
  Open();
  DebugDevMenu* m = Menu();
  ASSERT_FLOAT_EQ(m->CanvasScale(), 1.0f) << "the phone is the canvas's reference";
  EXPECT_TRUE(m->IsFullScreen());
  // Narrower than 300 along x: that axis stays, the other follows.
  m->DragWindowHandle({-900.0f, -300.0f});
  eng::Rect r = m->PanelScreenRect();
  EXPECT_FLOAT_EQ(r.width(), 1080.0f);
  EXPECT_FLOAT_EQ(r.height(), 2040.0f);
  m->DragWindowHandle({-600.0f, -1800.0f});
  r = m->PanelScreenRect();
  EXPECT_FLOAT_EQ(r.width(), 480.0f);
  EXPECT_FLOAT_EQ(r.height(), 2040.0f) << "not lower than 300";
  m->RescaleMode = false;
  m->DragWindowHandle({100.0f, -50.0f});
  const eng::Rect moved = m->PanelScreenRect();
  EXPECT_FLOAT_EQ(moved.min.x, r.min.x + 100.0f);
  EXPECT_FLOAT_EQ(moved.max.y, r.max.y - 50.0f);
  EXPECT_FALSE(m->IsFullScreen());
  m->EndWindowDrag();
  EXPECT_EQ(StoredSettings().WindowOffsetMax.xy(), eng::vec2(-500.0f, -350.0f));

  // The next scene opens the window where it was left; the full-screen button resets it.
  gm->RestartScene(true);
  ASSERT_NE(UntilRace(gm), nullptr);
  Open();
  EXPECT_EQ(Menu()->PanelScreenRect().min, moved.min);
  EXPECT_EQ(Menu()->PanelScreenRect().max, moved.max);
  Menu()->SetFullScreen();
  EXPECT_TRUE(Menu()->IsFullScreen());
  EXPECT_EQ(StoredSettings().WindowOffsetMax.xy(), eng::vec2(0.0f));
}

TEST_F(DevMenuScene, ResettingGameDataKeepsTheMenusKeysAndResettingAllRemovesThem) {
  GameManager* gm = Boot();
  ASSERT_NE(gm, nullptr);
  DebugDevMenu* m = Menu();
  m->RevealMenu();
  Frames(3);
  m->SavePreset();
  m->SetSwatchColor(DevMenuSwatch::Fog, eng::Color(0.5f, 0.25f, 0.75f, 1.0f));
  store->set_int(keys::GemsCount, 500);
  const std::string settings = keys::GetDevMenuSettingsPref(*store);
  const std::string presets = keys::GetDevMenuPresetPref(*store);
  const std::string last = keys::GetDevMenuLastPresetPref(*store);

  m->ResetGameData();
  EXPECT_FALSE(store->has_key(keys::GemsCount));
  EXPECT_FALSE(store->has_key(keys::Level));
  EXPECT_EQ(keys::GetDevMenuSettingsPref(*store), settings);
  EXPECT_EQ(keys::GetDevMenuPresetPref(*store), presets);
  EXPECT_EQ(keys::GetDevMenuLastPresetPref(*store), last);
  // The game starts over from the start-up scene, with the button still there.
  GameManager* again = UntilRace(gm);
  ASSERT_NE(again, nullptr);
  EXPECT_TRUE(Menu()->MenuButtonShown());
  EXPECT_EQ(store->get_int(keys::Level, 0), 1) << "the first-launch defaults are written again";

  Menu()->ResetAllData();
  for (std::string_view key :
       {keys::DevMenuSettingsPref, keys::DevMenuPresetPref, keys::DevMenuLastPresetPref})
    EXPECT_FALSE(store->has_key(key)) << key;
  ASSERT_NE(UntilRace(again), nullptr);
  EXPECT_FALSE(Menu()->MenuButtonShown());
}

}  // namespace
