// A small game scene for the boss levels: the race controller with a list of
// stand-in tracks ("Track<i>", and "Duel<i>" for duel tracks), the game's own
// roster template and a boss helper with the case's entries. The scene is
// registered as build index 1, so a case can load it again and see which
// helper stays in force. The helper's object carries the game's skin list.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/clock.h"
#include "engine/core/world.h"
#include "engine/platform/backends/headless/headless_ads.h"
#include "engine/platform/services.h"
#include "engine/store/store.h"
#include "game/difficulty/ABTests.h"
#include "game/meta/SkinManager.h"
#include "game/race/BossLevelsHelper.h"
#include "game/race/GameManager.h"
#include "game/race/GameSetup.h"
#include "game/race/PlayersParentScript.h"
#include "game/race/Prefs.h"
#include "game/race/StoredKeys.h"
#include "game/runner/PersScript.h"
#include "game/track/TrackParentScript.h"
#include "tests/game/game_world.h"

namespace boss_test {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kGameScene = 1;

struct Entry {
  int levelIndex = 0;
  // With a duel track "Duel<levelIndex>" (or duelName when given).
  bool duelTrack = false;
  std::string skin = "Pirate Skin";
  std::string duelName;
};

// Each race runs in a world of its own (raceWorld, with its own content),
// so a case can compare fresh starts; the fixture's own world stays empty.
struct BossFixture : game_test::GameWorld {
  std::unique_ptr<eng::World> raceWorld;
  std::unique_ptr<GameContent> raceContent;

  int trackCount = 11;
  std::vector<Entry> entries;
  // The game's skin list on the helper's object, as the game scene has it.
  bool withSkinManager = true;

  void TearDown() override {
    raceContent.reset();
    raceWorld.reset();
    GameWorld::TearDown();
  }

  // The user level and the level the scene loads (both saved counters).
  void SetLevels(int level, int savedLevel) {
    namespace keys = StoredKeys;
    store->set_int(keys::Level, level);
    store->set_int(keys::CycledLevel, level);
    store->set_int(keys::TrueSavedLevel, savedLevel);
    store->set_int(keys::CycledSavedLevel, savedLevel);
  }

  void Frame() override {
    raceWorld->frame(kFrame);
    clock.advance(kFrame);
  }

  // A new world whose game scene is built from trackCount and entries as they are now.
  void NewWorld() {
    // The old world goes first, so the new one becomes the current world
    // in its place.
    raceContent.reset();
    raceWorld.reset();
    raceWorld = std::make_unique<eng::World>();
    ASSERT_NO_FATAL_FAILURE(LoadContentInto(*raceWorld, raceContent));
    raceWorld->register_scene(kGameScene, "boss test", [this](eng::World& world) { Build(world); });
  }

  // Loads the game scene and runs the race set-up (the controller's first frame).
  GameManager* LoadRace() {
    raceWorld->load_scene(kGameScene);
    Frame();
    Frame();
    return GameManager::gameManager.get();
  }

  // A fresh world with the race of this level set up.
  GameManager* Race(int level, int savedLevel) {
    SetLevels(level, savedLevel);
    NewWorld();
    return LoadRace();
  }

  static std::string TrackName(const GameManager* gm) {
    const TrackParentScript* t = gm ? gm->thisTrackParentScript.get() : nullptr;
    return t ? t->object()->name() : "";
  }

 private:
  static eng::Object* StandInTrack(eng::World& world, const std::string& name) {
    eng::Object* t = world.create_asset(name);
    t->add<TrackParentScript>();
    return t;
  }

  void Build(eng::World& world) {
    world.create_object("ABTests")->add<ABTests>();

    auto* helper = world.create_object("BossLevelsHelper")->add<BossLevelsHelper>();
    for (const Entry& e : entries) {
      LevelsToChange level;
      level.levelName = "Boss " + std::to_string(e.levelIndex);
      level.levelIndex = e.levelIndex;
      level.skinNameToUnlock = e.skin;
      if (e.duelTrack)
        level.trackPrefab_Duel = StandInTrack(
            world, e.duelName.empty() ? "Duel" + std::to_string(e.levelIndex) : e.duelName);
      helper->levelsToChange.push_back(level);
    }
    if (withSkinManager) {
      auto* skins = helper->object()->add<SkinManager>();
      skins->defaultWhiteMaterial = "runner_skin";
      for (const char* skin : {"skins/purple", "skins/pirate"})
        skins->skinsPresets.emplace_back(raceContent->templates().get(skin)->get<SkinPreset>());
    }

    eng::Object* gmObject = world.create_object("GameManager");
    gmObject->set_active(false);
    auto* gm = gmObject->add<GameManager>();
    gm->playersParentTemplate = raceContent->templates().get("race/roster");
    for (int i = 0; i < trackCount; ++i)
      gm->trackParents.emplace_back(i == 0 ? nullptr
                                           : StandInTrack(world, "Track" + std::to_string(i)));
    gmObject->set_active(true);
  }
};

}  // namespace boss_test
