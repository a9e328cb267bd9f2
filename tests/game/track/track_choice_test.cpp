// The race controller's choice of the level's track: the cycled index while
// the level is inside the list, a draw seeded by the level number beyond it,
// and a redraw for an empty entry.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/random.h"
#include "engine/core/world.h"
#include "game/camera/CameraSetterManager.h"
#include "game/difficulty/ABTests.h"
#include "game/race/GameManager.h"
#include "game/race/Prefs.h"
#include "game/race/StoredKeys.h"
#include "game/track/TrackParentScript.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;
namespace keys = StoredKeys;

struct TrackChoice : ::testing::Test {
  std::unique_ptr<eng::Store> store = eng::Store::open_in_memory();
  void SetUp() override { SetPrefs(store.get()); }
  void TearDown() override { SetPrefs(nullptr); }

  void SetLevels(int cycledSaved, int trueSaved) {
    store->set_int(keys::CycledSavedLevel, cycledSaved);
    store->set_int(keys::TrueSavedLevel, trueSaved);
  }

  struct Result {
    int index = -1;
    std::string trackName;
    bool hasPresetManager = false;
  };

  // One game scene: the controller with `count` track templates named
  // "Track<i>" (none where `empty` says so) and the camera-preset manager.
  Result Run(int count, std::initializer_list<int> empty = {}) {
    eng::World w;
    w.create_object("ABTests")->add<ABTests>();
    auto* presets = w.create_object("CameraSetterManager")->add<CameraSetterManager>();
    eng::Object* gmObject = w.create_object("GameManager");
    gmObject->set_active(false);
    auto* gm = gmObject->add<GameManager>();
    for (int i = 0; i < count; ++i) {
      bool isEmpty = false;
      for (int e : empty) isEmpty = isEmpty || e == i;
      eng::Object* t = nullptr;
      if (!isEmpty) {
        t = w.create_asset("Track" + std::to_string(i));
        t->add<TrackParentScript>();
      }
      gm->trackParents.emplace_back(t);
    }
    gmObject->set_active(true);
    w.frame(kFrame);
    Result r;
    r.index = gm->trackIndex;
    if (TrackParentScript* track = gm->thisTrackParentScript) {
      r.trackName = track->object()->name();
      r.hasPresetManager = track->cameraSetterManager.get() == presets;
    }
    return r;
  }
};

TEST_F(TrackChoice, InsideTheListTheCycledLevelPicksTheTrack) {
  SetLevels(4, 4);
  const Result r = Run(11);
  EXPECT_EQ(r.index, 4);
  EXPECT_EQ(r.trackName, "Track4(Clone)");
  EXPECT_TRUE(r.hasPresetManager);
}

TEST_F(TrackChoice, PastTheListTheLevelSeedsADrawThatNeverGivesTheLastTrack) {
  SetLevels(1, 11);
  eng::Random expected(11);
  const int drawn = expected.range_int(1, 10);
  const Result first = Run(11);
  EXPECT_EQ(first.index, drawn);
  EXPECT_EQ(first.trackName, "Track" + std::to_string(drawn) + "(Clone)");

  // A replay of the same level, whatever the generator did meanwhile.
  eng::shared_random().seed(12345);
  eng::shared_random().range_int(0, 100);
  EXPECT_EQ(Run(11).index, first.index);

  for (int level = 11; level <= 60; ++level) {
    SetLevels(1, level);
    const int index = Run(11).index;
    EXPECT_GE(index, 1) << level;
    EXPECT_LE(index, 9) << level;
  }
}

TEST_F(TrackChoice, AnEmptyEntryIsRedrawnFromTheWholeList) {
  SetLevels(2, 2);
  eng::shared_random().seed(77);
  eng::Random expected(77);
  int index = 2;
  while (index == 2 || index == 0) index = expected.range_int(0, 6);
  const Result r = Run(6, {0, 2});
  EXPECT_EQ(r.index, index);
  EXPECT_EQ(r.trackName, "Track" + std::to_string(index) + "(Clone)");
}

TEST_F(TrackChoice, AnEmptyListLeavesTheSceneWithoutATrack) {
  SetLevels(1, 1);
  EXPECT_EQ(Run(0).trackName, "");
  EXPECT_EQ(Run(3, {0, 1, 2}).trackName, "");
}

}  // namespace
