// The shop's carousel under a finger (pointer input on the real shop scene, one canvas unit per
// pixel): where it starts, how a slow and a fast release snap, a press that becomes a drag, the
// target's rounding, and which items stay shown.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/input.h"
#include "engine/ui/rect_transform.h"
#include "game/race/Prefs.h"
#include "tests/game/shop/shop_fixture.h"

namespace {

constexpr float kCarouselY = 650.0f;
constexpr float kCentreX = 540.0f;

struct Carousel : shop_test::ShopWorld {
  ScrollScript* scroll = nullptr;

  void SetUp() override {
    ShopWorld::SetUp();
    // The pirate is owned; the skins after it are not.
    Prefs().set_int("Pirate Skin", 1);
    ShopManager* shop = OpenShop();
    ASSERT_NE(shop, nullptr);
    scroll = shop->scrollScript.get();
    ASSERT_NE(scroll, nullptr);
  }
  // A finger down at x, moved by `step` every frame for `frames` frames, then lifted; then the
  // glide runs out.
  void Drag(float x, float step, int frames) {
    w.input().queue_pointer_down({x, kCarouselY});
    Frame();
    for (int i = 1; i <= frames; ++i) {
      w.input().queue_pointer_move({x + step * static_cast<float>(i), kCarouselY});
      Frame();
    }
    w.input().queue_pointer_up();
    Frames(60);
  }
  float Item(int k) const { return -scroll->interButtonX * static_cast<float>(k - 1); }
};

TEST_F(Carousel, ItStartsOnTheWornSkinAndFarFocusesStartNearTheFirstItem) {
  EXPECT_FLOAT_EQ(scroll->ContentX(), Item(0)) << "the purple skin, item 0";
  const struct {
    int focus;
    float start;
  } cases[] = {{0, 0.0f}, {10, -3700.0f}, {11, 375.0f}};  // 11 x 370 = 4070 is past 4061
  for (const auto& c : cases) {
    scroll->focusButtonIndex = c.focus;
    scroll->ForceStart();
    EXPECT_FLOAT_EQ(scroll->ContentX(), c.start) << c.focus;
    EXPECT_FLOAT_EQ(scroll->savedContentX, c.start);
  }
}

TEST_F(Carousel, ASlowReleaseSnapsToTheNearestItemAndAFlickGlidesToTheNextOne) {
  // The same 100 units to the left, slowly and quickly.
  Drag(kCentreX, -4.0f, 25);
  EXPECT_FALSE(scroll->scrollingStarted);
  EXPECT_FLOAT_EQ(scroll->ContentX(), Item(0)) << "not half-way to the next: back";
  Drag(kCentreX, -50.0f, 2);
  EXPECT_FALSE(scroll->scrollingStarted);
  EXPECT_FLOAT_EQ(scroll->ContentX(), Item(1)) << "flicked on to the pirate";
  // A slow drag past half-way settles on the item it reached.
  Drag(kCentreX, -8.0f, 30);
  EXPECT_FLOAT_EQ(scroll->ContentX(), Item(2));
  // Flicked back the other way.
  Drag(kCentreX, 40.0f, 2);
  EXPECT_FLOAT_EQ(scroll->ContentX(), Item(1));
}

TEST_F(Carousel, ThePastTheEndsTheRowStopsOnTheFirstAndTheLastItem) {
  Drag(kCentreX, 60.0f, 10);
  EXPECT_FLOAT_EQ(scroll->ContentX(), Item(0));
  for (int i = 0; i < 6; ++i) Drag(kCentreX, -70.0f, 12);
  EXPECT_FLOAT_EQ(scroll->ContentX(), Item(static_cast<int>(shop_test::kShopOrder.size()) - 1));
  EXPECT_FLOAT_EQ(scroll->ContentX(), scroll->scrollRightClamp);
}

TEST_F(Carousel, APressThatBecomesADragDoesNotChooseTheSkinButATapDoes) {
  const float pirateX = kCentreX + scroll->interButtonX;
  // Slowly, 60 units: past the 50 a tap may move, short of a change of item.
  Drag(pirateX, -3.0f, 20);
  EXPECT_EQ(skins->selectedSkinButton.get(), Button("Purple Skin"));
  EXPECT_FLOAT_EQ(scroll->ContentX(), Item(0));
  // A tap on the same card.
  w.input().queue_pointer_down({pirateX, kCarouselY});
  Frame();
  w.input().queue_pointer_up();
  Frames(2);
  EXPECT_EQ(skins->selectedSkinButton.get(), Button("Pirate Skin"));
  // A locked card keeps its press through a drag, and shows its skin when let go.
  ScrollTo("Pirate Skin");
  Drag(kCentreX + scroll->interButtonX, -3.0f, 20);
  EXPECT_EQ(skins->selectedSkinButton.get(), Button("Cowboy Skin"));
}

TEST_F(Carousel, TheNearestTargetRoundsHalfWayToTheEvenItem) {
  const float i = scroll->interButtonX;
  const struct {
    float at;
    float target;
  } cases[] = {{0.5f * i, 0.0f},       {1.5f * i, 2.0f * i}, {-0.5f * i, 0.0f},
               {-2.5f * i, -2.0f * i}, {0.49f * i, 0.0f},    {-1.51f * i, -2.0f * i}};
  for (const auto& c : cases) {
    scroll->thisContentX = c.at;
    scroll->CalculateTargetContentX(true);
    EXPECT_FLOAT_EQ(scroll->targetContentX, c.target) << c.at;
    EXPECT_FLOAT_EQ(scroll->snapDirection, c.target - c.at);
  }
}

TEST_F(Carousel, OnlyTheItemsNearTheMiddleAreShown) {
  ScrollTo("Viking Skin");
  int shown = 0;
  for (const std::string& skin : shop_test::kShopOrder) {
    eng::Object* item = eng::find_object_by_path(w, "ShopCanvas/Carousel/Content/" + skin, true);
    ASSERT_NE(item, nullptr);
    const float from = std::abs(item->get<eng::RectTransform>()->world_position().x);
    EXPECT_EQ(item->active_self(), from < scroll->visibleDistance) << skin;
    shown += item->active_self() ? 1 : 0;
  }
  EXPECT_EQ(shown, 5) << "the middle one and two either side";
}

}  // namespace
