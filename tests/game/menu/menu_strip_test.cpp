// The level menu's rules on a strip built by hand: items made ahead as the strip scrolls, at
// interLevelButtonX from each other; the cycled index of each level; locked and reached items,
// the boss items, the stars; what choosing a level stores; a drag that is not a tap; the settings
// button's hold.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/random.h"
#include "engine/ui/event_system.h"
#include "game/difficulty/ABTests.h"
#include "game/meta/LevelButtonsManager.h"
#include "tests/game/menu/menu_fixture.h"

namespace {

using menu_test::kInter;
using menu_test::MenuWorld;
namespace keys = StoredKeys;

using MenuStrip = MenuWorld;

// Items are made as the strip moves, not up front: although level 40 is reached, building gives
// only levels 1 to 4. The list is indexed by level number, so slot 0 belongs to no level, the size
// is one more than the highest level made, and the loops over it start at 1.
TEST_F(MenuStrip, ScrollingMakesTheItemsAheadOneStepApartAndKeepsOnlyTheNearOnesActive) {
  store->set_int(keys::Level, 40);
  Build();
  ASSERT_EQ(menu->levelButtonsGO.size(), 5u) << "levels 1 to 4 at creation";

  // A long drag to the left, then a flick: the strip glides on and rests on an item.
  Drag(900.0f, 100.0f, 20);
  Drag(900.0f, 300.0f, 4);
  const float x = content->anchored_position.x;
  EXPECT_LT(x, -3.0f * kInter);
  // The remainder has to be exactly 0. A strip that stopped a hair short of a multiple would leave
  // a remainder close to kInter, not close to 0, so the glide must end by landing on the multiple
  // itself.
  EXPECT_FLOAT_EQ(std::fmod(-x, kInter), 0.0f) << "rests exactly on an item, at " << x;
  // Level 1 is centred at offset 0 and each step left adds one level, so an offset of -4 * kInter
  // means level 5. Rounding keeps a small float error in the division from picking the level
  // below.
  const int centred = static_cast<int>(std::lround(-x / kInter)) + 1;
  // Three levels beyond the centred one must exist, plus the unused slot 0: with level 5 centred
  // the list holds at least 9 entries, slots 0 to 8.
  ASSERT_GE(menu->levelButtonsGO.size(), static_cast<size_t>(centred + 4));

  for (int k = 1; k < static_cast<int>(menu->levelButtonsGO.size()); ++k) {
    ASSERT_NE(Item(k), nullptr) << k;
    EXPECT_EQ(Item(k)->name(), "Level_" + std::to_string(k));
    // Item positions are relative to the content and do not change as it scrolls. Level k sits (k
    // - 1) steps right of 540, so moving the content by the same number of steps left brings it
    // back to 540.
    EXPECT_FLOAT_EQ(Item(k)->get<eng::RectTransform>()->anchored_position.x,
                    540.0f + kInter * (k - 1))
        << k;
    EXPECT_EQ(ItemButton(k)->object()->name(), "Button Level " + std::to_string(k));
    EXPECT_EQ(Script(k)->trueLevelIndex, k);
    EXPECT_EQ(Item(k)->active_self(), k >= centred - 2 && k <= centred + 3)
        << k << " with " << centred << " centred";
  }
  EXPECT_NEAR(At(centred).x, 540.0f, 0.01f) << "the item rested on is in the middle of the screen";
}

// The active window depends only on where the content stands, not on how it got there. With level
// 8 centred, items 6 to 11 are active; near the start the window is cut off at level 1.
TEST_F(MenuStrip, WithLevelKCentredItemsKMinus2ToKPlus3AreActive) {
  store->set_int(keys::Level, 60);
  Build();
  // The order matters: 8 to 25 is a jump that needs the items up to 28 made in one go, and 25 back
  // to 12 checks that items far ahead are switched off again though they stay in the list.
  for (int k : {1, 2, 3, 8, 25, 12}) {
    menu->MoveContentTo(-kInter * static_cast<float>(k - 1));
    Frame();
    for (int i = 1; i < static_cast<int>(menu->levelButtonsGO.size()); ++i)
      EXPECT_EQ(Item(i)->active_self(), i >= k - 2 && i <= k + 3)
          << "item " << i << ", level " << k << " centred";
    ASSERT_NE(Item(k + 3), nullptr) << "made ahead";
  }
  // Never past the first item to the right.
  menu->MoveContentTo(500.0f);
  // The limit is applied inside MoveContentTo itself, as no frame runs between the call and this
  // check.
  EXPECT_EQ(content->anchored_position.x, 0.0f);
}

// With 20 pictures, levels 1 to 19 use their own number and levels from 20 on get a draw. Level 19
// therefore shows the last picture, pic19, while a drawn level can only get 1 to 18.
TEST_F(MenuStrip, TheCycledIndexIsTheLevelBelowThePictureCountAndASeededDrawPastIt) {
  store->set_int(keys::Level, 60);
  store->set_int(keys::TrueSavedLevel, 30);
  Build(20);
  // This centres level 41, so the items up to 44 are made and each of the 40 levels checked below
  // has its script.
  menu->MoveContentTo(-kInter * 40.0f);
  Frame();
  ASSERT_GT(menu->levelButtonsGO.size(), 40u);
  std::vector<int> drawn;
  for (int k = 1; k <= 40; ++k) {
    const int c = Script(k)->cycledLevelIndex;
    if (k < 20) {
      EXPECT_EQ(c, k);
    } else {
      EXPECT_GE(c, 1) << k;
      EXPECT_LE(c, 18) << k << ": the last picture is never drawn";
      // The race controller draws the track the same way: from the generator seeded with the level.
      eng::Random seeded(static_cast<std::uint32_t>(k));
      // The upper bound of range_int is exclusive, so 19 gives at most 18. A fresh generator for
      // each level makes the result depend on the level number alone; one generator shared by the
      // items would tie it to the order in which they were made.
      EXPECT_EQ(c, seeded.range_int(1, 19)) << k;
    }
    EXPECT_EQ(Picture(k)->sprite, "pic" + std::to_string(c)) << k;
    EXPECT_EQ(c, MainMenuManager::CycledIndexFor(k, 20));
    drawn.push_back(c);
  }
  // Drawn again, a level gets the same index.
  for (int k = 20; k <= 40; ++k)
    EXPECT_EQ(MainMenuManager::CycledIndexFor(k, 20), drawn[static_cast<size_t>(k - 1)]) << k;
}

TEST_F(MenuStrip, ReachedLevelsAreClickableAndLockedOnesAreNot) {
  // Level 7 reached, level 5 loaded.
  store->set_int(keys::Level, 7);
  store->set_int(keys::TrueSavedLevel, 5);
  store->set_int(keys::CycledSavedLevel, 5);
  Build();
  // Centring level 7 makes the items up to 7 + 3 = 10, which is as far as the loop below reads.
  menu->MoveContentTo(-kInter * 6.0f);
  Frame();
  const eng::Color gold = menu->lastLevelColor;
  for (int k = 1; k <= 10; ++k) {
    eng::Object* item = Item(k);
    const bool locked = k > 7;
    EXPECT_EQ(ItemButton(k)->interactable(), !locked) << k;
    EXPECT_EQ(item->find_child("Number")->active_self(), !locked) << k;
    EXPECT_EQ(item->find_child("Lock")->get<eng::Text>()->enabled(), locked) << k;
    EXPECT_EQ(item->find_child("LevelBack")->get<eng::Image>()->enabled(), locked) << k;
    if (k > 1) {
      EXPECT_EQ(BackColor(k) == gold, k == 5) << k << ": only the level to be played is marked";
    }
  }
  // A locked level cannot be started: the button refuses the tap and nothing is stored.
  std::string why;
  // The refusal is tried in two ways: a click by object path, which reports its reason in why, and
  // then a press and release at the item's position. Neither may select the item or change the
  // stored level.
  EXPECT_FALSE(eng::ui_click(w, ButtonPath(9), &why));
  EXPECT_NE(why.find("not interactable"), std::string::npos) << why;
  Down(At(9));
  Up(At(9));
  EXPECT_EQ(store->get_int(keys::TrueSavedLevel), 5);
  EXPECT_EQ(menu->selectedLevelButtonScript.get(), nullptr);
}

// A tap writes its choice to the store at once, while the reload follows only after the clouds.
// The level already loaded is skipped altogether, so neither the clouds nor the reload start for
// it.
TEST_F(MenuStrip, ATapOnAReachedLevelStoresItAndReloadsTheGameScene) {
  store->set_int(keys::Level, 7);
  store->set_int(keys::TrueSavedLevel, 5);
  store->set_int(keys::CycledSavedLevel, 5);
  // Stored as 0 beforehand so that the 1 read after the tap can only have come from the tap.
  store->set_int(keys::ShowClouds, 0);
  Build();
  Frame();
  // The level already loaded: nothing happens.
  ASSERT_TRUE(eng::ui_click(w, ButtonPath(5)));
  // Longer than the 70 frames within which a real choice reloads the scene below, so a reload
  // wrongly started here would have shown by now.
  Frames(90);
  EXPECT_EQ(w.active_scene(), -1) << "no reload for the level already loaded";

  // A real tap on level 6, which lies right of the middle.
  const eng::vec2 at = At(6);
  Down(at);
  Up(at);
  EXPECT_EQ(store->get_int(keys::TrueSavedLevel), 6);
  EXPECT_EQ(store->get_int(keys::CycledSavedLevel), 6);
  EXPECT_EQ(store->get_int(keys::ShowClouds), 1);
  EXPECT_EQ(store->get_int(keys::Level), 7) << "the highest level reached stays";
  // The two waits bracket the reload: not yet after 50 frames, done by 70. Changing the length of
  // the cloud animation means changing these numbers too.
  Frames(50);
  EXPECT_EQ(w.active_scene(), -1) << "the clouds close first";
  Frames(20);
  EXPECT_EQ(w.active_scene(), 1) << "the game scene reloads with the level chosen";
}

// The press selects the item straight away, and a later drag takes the selection back. The release
// then finds nothing selected, so no level is stored and no reload starts.
TEST_F(MenuStrip, APressDraggedAlongTheStripIsNoTap) {
  store->set_int(keys::Level, 7);
  Build();
  Frame();
  const eng::vec2 at = At(2);
  Down(at);
  EXPECT_EQ(menu->selectedLevelButtonScript.get(), Script(2));
  Frame();
  EXPECT_EQ(menu->selectedLevelButtonScript.get(), Script(2))
      << "still under the finger after the strip's touch";
  for (float dx : {20.0f, 40.0f, 60.0f}) Move({at.x - dx, at.y});
  EXPECT_EQ(menu->selectedLevelButtonScript.get(), nullptr);
  Up({at.x - 60.0f, at.y});
  // The key is not written by this test beforehand, so its absence shows that nothing was stored;
  // reading a value could not tell a missing key from a default.
  EXPECT_FALSE(store->has_key(keys::TrueSavedLevel));
  Frames(90);
  EXPECT_EQ(w.active_scene(), -1);
}

TEST_F(MenuStrip, StarsShowTheStoredCountClampedToThree) {
  store->set_int(keys::Level, 9);
  const std::vector<std::pair<int, int>> stored = {{1, 2}, {2, 5}, {3, -2}, {4, 3}, {5, 1}, {6, 0}};
  for (const auto& [level, stars] : stored) store->set_int(keys::StarsKey(level), stars);
  Build();
  // Centring level 4 makes the items up to 7, enough for the six levels with a stored count.
  menu->MoveContentTo(-kInter * 3.0f);
  Frame();
  const std::vector<int> shown = {2, 3, 0, 3, 1, 0};
  for (size_t i = 0; i < stored.size(); ++i)
    EXPECT_EQ(StarsOn(stored[i].first), shown[i]) << "level " << stored[i].first;
  // The group itself stays hidden on every item.
  for (int k = 1; k <= 6; ++k) EXPECT_FALSE(Item(k)->find_child("Stars")->active_self()) << k;
}

// An entry in the boss list replaces the picture, its offset and its scale, but only for a level
// below the picture count. With 11 pictures that covers 3 and 8, while 14 takes a drawn picture
// like a normal level.
TEST_F(MenuStrip, ABossLevelShowsItsOwnPictureAndABeatenOneCannotBePlayedAgain) {
  // Level 6 reached: the boss at 3 is beaten, the boss at 8 is ahead; 14 lies past the pictures.
  store->set_int(keys::Level, 6);
  Build(11,
        {{3, "boss3", {4.0f, -5.0f}, {1.2f, 1.3f}},
         {8, "boss8", {0.0f, 0.0f}, {1.5f, 1.5f}},
         {14, "boss14"}},
        1.0f);
  // Level 13 is centred, so the items up to 16 exist and 11 to 16 are active. Items 1, 3 and 8 are
  // switched off by then, but they keep the look they were given and can still be read.
  menu->MoveContentTo(-kInter * 12.0f);
  Frame();

  EXPECT_EQ(Picture(3)->sprite, "boss3");
  EXPECT_EQ(Picture(3)->object()->name(), "Main Image Level 3");
  EXPECT_EQ(Picture(3)->object()->local_scale(), eng::vec3(1.2f, 1.3f, 1.0f));
  EXPECT_EQ(Picture(3)->object()->get<eng::RectTransform>()->anchored_position,
            eng::vec2(4.0f, -5.0f));
  eng::Object* staff3 = Item(3)->find_child("BossLevelStaff");
  // Child 1 of the staff marks a beaten boss and child 0 one still ahead; level 3 lies below the
  // reached level 6, so only child 1 shows.
  EXPECT_TRUE(staff3->child(1)->active_self()) << "the beaten badge";
  EXPECT_FALSE(staff3->child(0)->active_self());
  // Level 3 is reached, so the usual rule would make it clickable; being a beaten boss overrides
  // that.
  EXPECT_FALSE(ItemButton(3)->interactable()) << "a beaten boss is not fought again";

  EXPECT_EQ(Picture(8)->sprite, "boss8");
  eng::Object* staff8 = Item(8)->find_child("BossLevelStaff");
  EXPECT_TRUE(staff8->child(0)->active_self());
  EXPECT_EQ(staff8->child(0)->child(0)->get<eng::Image>()->color, menu->bossBackColor);
  EXPECT_EQ(BackColor(8), menu->bossBackColor);
  EXPECT_EQ(Item(8)->find_child("Lock")->get<eng::Text>()->color, eng::Color::white());
  EXPECT_FALSE(ItemButton(8)->interactable()) << "locked, being ahead of level 6";

  // Past the pictures a boss entry has no say; normal pictures are never shown below 1.1.
  EXPECT_EQ(Picture(14)->sprite, "pic" + std::to_string(Script(14)->cycledLevelIndex));
  EXPECT_EQ(Picture(14)->object()->local_scale(), eng::vec3(1.1f, 1.1f, 1.0f));
  EXPECT_FALSE(Item(14)->find_child("BossLevelStaff")->child(0)->active_self());
  EXPECT_EQ(Picture(1)->object()->local_scale(), eng::vec3(1.0f, 1.0f, 1.0f))
      << "the first item keeps its scale";
}

TEST_F(MenuStrip, TooFewPicturesIsAnErrorOfTheLevelData) {
  // One picture leaves no index to draw from, since both index 0 and the last one are left out.
  // The menu then makes no items, not even slot 0, and must get through its frames with the empty
  // list.
  Build(1);
  EXPECT_EQ(menu->levelButtonsGO.size(), 0u);
  Frames(3);
}

TEST_F(MenuStrip, HoldingTheSettingsButtonFiveSecondsOpensTheCohortPanel) {
  auto* cohorts = w.create_object("Cohorts")->add<ABTests>();
  eng::Object* panel = w.create_object("Panel");
  panel->set_active(false);
  Build();
  menu->ABSettingsGO = panel;
  cohorts->onBeta = false;

  menu->PressSettingsButton();
  for (int i = 0; i < 294; ++i) Frame();  // 4.9 s
  menu->UnpressSettingsButton();
  // Together with the 294 frames held, this goes past the five-second mark, so a hold timer that
  // kept running after the release would open the panel here.
  Frames(60);
  EXPECT_FALSE(panel->active_self());
  EXPECT_EQ(store->get_int(keys::OnBetaAB), 0);

  menu->PressSettingsButton();
  // Five seconds are 300 frames; the extra one keeps the check off the exact boundary.
  Frames(301);
  EXPECT_TRUE(panel->active_self());
  EXPECT_EQ(store->get_int(keys::OnBetaAB), 1);
  EXPECT_TRUE(cohorts->onBeta);
  EXPECT_FALSE(menu->enabled()) << "the strip rests while the panel is open";

  // From then on a press opens it at once.
  panel->set_active(false);
  // Opening the panel disabled the menu, so closing the panel by hand has to be paired with
  // enabling it again.
  menu->set_enabled(true);
  menu->PressSettingsButton();
  EXPECT_TRUE(panel->active_self());
}

TEST_F(MenuStrip, TheFixedStripMakesItsItemsAndDimsTheOnesNotReached) {
  store->set_int(keys::Level, 3);
  eng::RectTransform* view = Rect("Fixed", canvas, {0.0f, -600.0f}, {1080.0f, 400.0f});
  eng::RectTransform* row = Rect("Row", view->object(), {0.0f, 0.0f}, {1080.0f, 400.0f});
  eng::RectTransform* item = Rect("Level_1", row->object(), {-340.0f, 0.0f}, {300.0f, 300.0f});
  Rect("Main Image", item->object(), {}, {260, 260})->object()->add<eng::Image>();
  Rect("Number", item->object(), {}, {260, 60})->object()->add<eng::Text>();
  eng::Object* o = w.create_object("Fixed Menu");
  // The object stays inactive until the fields are set, because the items are made on activation
  // from levelCount and the two rects.
  o->set_active(false);
  auto* fixed = o->add<LevelButtonsManager>();
  fixed->levelCount = 5;
  fixed->firstLevelRect = item;
  fixed->levelContentRect = row;
  o->set_active(true);
  ASSERT_EQ(fixed->levelButtonsGO.size(), 6u);
  // Level 1 is the hand-built item the others are made from, so the made ones start at 2. With
  // level 3 reached, 4 and 5 are dimmed.
  for (int k = 2; k <= 5; ++k) {
    eng::Object* made = fixed->levelButtonsGO[static_cast<size_t>(k)].get();
    EXPECT_EQ(made->name(), "Level_" + std::to_string(k));
    EXPECT_EQ(made->find_child("Number")->get<eng::Text>()->text, std::to_string(k));
    EXPECT_EQ(
        made->find_child("Main Image")->get<eng::Image>()->color == fixed->disabledButtonColor,
        k > 3)
        << k;
  }
  // A slow drag rests on the nearest item; the strip never leaves its limits.
  Down({700.0f, 570.0f});
  // The steps shrink from 20 pixels to 10 and then 5, so the finger is slow when it lifts and the
  // release does not count as a flick.
  for (float x : {680.0f, 660.0f, 640.0f, 620.0f, 600.0f, 590.0f, 585.0f}) Move({x, 570.0f});
  Up({585.0f, 570.0f});
  EXPECT_EQ(row->anchored_position.x, 0.0f) << "115 pixels left of the first item rests back on it";
  // The row is put far outside its range by hand; a move of only 10 pixels is then enough to bring
  // it back to the left limit.
  row->anchored_position.x = -10000.0f;
  Down({700.0f, 570.0f});
  Move({690.0f, 570.0f});
  EXPECT_EQ(row->anchored_position.x, LevelButtonsManager::kLeftClamp);
}

}  // namespace
