// The boss level of the shipped game: level 10 against level 9, from the
// start-up scene into the game scene as a player gets there. In-process for
// the duel's set-up, the boss's look and name, the intro, the win and where
// next leads; once through
// the game binary with a script that plays level 10.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/anim/clip_player.h"
#include "engine/core/clock.h"
#include "engine/core/world.h"
#include "engine/mesh/material.h"
#include "engine/mesh/mesh_renderer.h"
#include "engine/platform/backends/headless/headless_ads.h"
#include "engine/platform/localization.h"
#include "engine/platform/services.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/race/BossLevelsHelper.h"
#include "game/race/GameManager.h"
#include "game/race/GameSetup.h"
#include "game/race/Prefs.h"
#include "game/race/StoredKeys.h"
#include "game/runner/PersScript.h"
#include "game/track/TrackParentScript.h"
#include "tests/game/game_world.h"
#include "tests/scenarios/run_game.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr double kIntroSeconds = 2.85;
constexpr int kGameScene = 1;
constexpr int kShopScene = 2;
namespace keys = StoredKeys;

struct BossInTheGame : game_test::ContentWorld {
  // Scaled seconds since the game scene's race was set up.
  double sinceSetUp = 0.0;

  void SetUp() override {
    ContentWorld::SetUp();
    w.input().set_screen_size(1080, 2340);
  }

  void Frame() override {
    GameWorld::Frame();
    sinceSetUp += kFrame;
  }

  // Frames until the game scene (re)appears with a new controller and its set-up has run.
  GameManager* UntilRace(const GameManager* previous = nullptr) {
    // By id: the next scene's controller may well be allocated where the last one was.
    const uint64_t previousId = previous ? previous->object()->id() : 0;
    for (int i = 0; i < 600; ++i) {
      Frame();
      GameManager* gm = GameManager::gameManager.get();
      if (w.active_scene() == kGameScene && gm && gm->object()->id() != previousId &&
          gm->started()) {
        sinceSetUp = 0.0;
        return gm;
      }
    }
    return nullptr;
  }

  // From the start-up scene to the set-up of the race of this user level.
  GameManager* Play(int level) {
    // After the start-up scene's first-launch defaults, as the game's --level does.
    w.boot(0);
    SetLevelCounters(level);
    return UntilRace();
  }

  // Holds the start key until the race is off; false when it never starts.
  // The runners, enabled by the start, run their own start in the frame after it.
  bool StartHeld(GameManager* gm) {
    w.input().queue_key(eng::Key::Space, true);
    for (int i = 0; i < 60 * 12 && !gm->gameStarted; ++i) Frame();
    Frame();
    w.input().queue_key(eng::Key::Space, false);
    Frame();
    return gm->gameStarted;
  }

  // The player's runner first crossing the line.
  static void PlayerWins(GameManager* gm) {
    PersScript* player = PersScript::playerPersScript.get();
    ASSERT_NE(player, nullptr);
    gm->Finish(player, true, true, 0);
    ASSERT_TRUE(gm->win);
  }

  // The intro's clip player, which the race controller plays.
  eng::ClipPlayer* IntroBanner() const {
    eng::Object* canvas = w.find_object("BossIntroCanvas");
    eng::Object* banner = canvas ? canvas->find_child("BossLevelStart") : nullptr;
    return banner ? banner->get<eng::ClipPlayer>() : nullptr;
  }

  static eng::Object* FinishPart(const GameManager* gm, const std::string& path) {
    const TrackParentScript* track = gm->thisTrackParentScript.get();
    eng::Object* finish = track ? track->object()->find_deep("Finish(Clone)") : nullptr;
    return finish ? finish->find_child(path) : nullptr;
  }
};

TEST_F(BossInTheGame, LevelTenIsTheDuelOnTheBossFinishAndLevelNineTheUsualRace) {
  struct Case {
    int level;
    bool boss;
    std::vector<float> lanes;  // the runners' lateral offsets, slot order
  };
  for (const Case& c : {Case{9, false, {-1.5f, 0.0f, 1.5f}}, Case{10, true, {-0.75f, 0.75f}}}) {
    SCOPED_TRACE(c.level);
    GameManager* gm = Play(c.level);
    ASSERT_NE(gm, nullptr);
    EXPECT_EQ(gm->bossLevel, c.boss);
    EXPECT_EQ(gm->trackIndex, c.level);

    ASSERT_EQ(gm->persScripts.size(), c.lanes.size());
    for (size_t k = 0; k < c.lanes.size(); ++k) {
      PersScript* p = gm->persScripts[k].get();
      ASSERT_NE(p, nullptr);
      EXPECT_FLOAT_EQ(p->followerOffset.x, c.lanes[k]) << k;
      EXPECT_EQ(p->isPlayer, k == 1) << k;
    }
    ASSERT_EQ(gm->progressBarIndicatorsTr.size(), 3u);
    EXPECT_EQ(gm->progressBarIndicatorsTr[2]->object()->active_self(), !c.boss);

    // The track builds its finish in its first frames.
    for (int i = 0;
         i < 10 && !(gm->thisTrackParentScript && gm->thisTrackParentScript->trackIsReady); ++i)
      Frame();
    eng::Object* normal = FinishPart(gm, "Finish Plate/Normal Plate");
    eng::Object* boss = FinishPart(gm, "Finish Plate/Boss Plate");
    eng::Object* stairs = FinishPart(gm, "Stairs");
    ASSERT_TRUE(normal && boss && stairs);
    EXPECT_EQ(normal->active_self(), !c.boss);
    EXPECT_EQ(boss->active_self(), c.boss);
    EXPECT_EQ(stairs->active_self(), !c.boss);
    // A boss level has no stairs run: the player's runner, set up as the race starts, stops at
    // the line.
    ASSERT_TRUE(StartHeld(gm));
    ASSERT_NE(PersScript::playerPersScript.get(), nullptr);
    EXPECT_EQ(PersScript::playerPersScript->stairsFinish, !c.boss);
  }
}

TEST_F(BossInTheGame, TheDuelsLeftBotIsThePirateCaptainOnTheBossLevelAndOnAReplay) {
  eng::Localization loc;
  std::string error;
  ASSERT_TRUE(loc.load_directory(DefaultContentDir() + "/loc", &error)) << error;
  loc.set_language(eng::Language::Japanese);
  eng::ServicesScope japanese{eng::Services{nullptr, nullptr, &loc, nullptr}};
  const eng::Color coat = eng::materials().get("skins/pirate")->get_color("_ColorMain");
  const eng::Color red = eng::materials().get("skins/pirate_cut")->get_color("_MidColor");

  struct Case {
    const char* what;
    int level, savedLevel;
    bool boss;
  };
  for (const Case& c :
       {Case{"the boss level", 10, 10, true}, Case{"replayed from 12", 12, 10, false}}) {
    SCOPED_TRACE(c.what);
    w.boot(0);
    keys::SetLevel(*store, c.level);
    keys::SetCycledLevel(*store, c.level);
    keys::SetTrueSavedLevel(*store, c.savedLevel);
    keys::SetCycledSavedLevel(*store, c.savedLevel);
    GameManager* gm = UntilRace();
    ASSERT_NE(gm, nullptr);
    EXPECT_EQ(gm->bossLevel, c.boss);
    ASSERT_EQ(gm->persScripts.size(), 2u) << "a duel either way";
    PersScript* bot = gm->persScripts[0].get();
    ASSERT_TRUE(bot && !bot->isPlayer && bot->mainMaterial && bot->fill_SMR);

    // The coat on the body (the runner's own copy of its material) and red for its effects.
    EXPECT_EQ(bot->mainMaterial->get_color("_ColorMain"), coat);
    const eng::Material* body = bot->fill_SMR->shared_material(0);
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->get_color("_ColorMain"), coat);
    EXPECT_EQ(bot->mainColor, red);
    EXPECT_EQ(bot->splashColor, red);
    ASSERT_FALSE(gm->progressBarIndicatorsTr.empty());
    EXPECT_EQ(gm->progressBarIndicatorsTr[0]->object()->get<eng::Image>()->color, red)
        << "the bot's marker on the progress bar";

    // The hat on the head and the sash round the waist, following their bones.
    for (const auto& [place, worn] :
         {std::pair{"Head_Accessory", "Pirate Hat"}, std::pair{"Waist_Accessory", "Pirate Sash"}}) {
      eng::Object* accessory = bot->object()->find_deep(worn);
      ASSERT_NE(accessory, nullptr) << worn;
      EXPECT_TRUE(accessory->active_in_hierarchy()) << worn;
      ASSERT_NE(accessory->parent(), nullptr);
      EXPECT_EQ(accessory->parent()->name(), place);
      ASSERT_NE(accessory->get<eng::MeshRenderer>(), nullptr);
      EXPECT_NE(accessory->get<eng::MeshFilter>()->mesh, nullptr) << worn;
    }
    EXPECT_EQ(bot->headAccessory.get(), bot->object()->find_deep("Pirate Hat")->parent());

    // Its name, in the player's language, on the label too.
    EXPECT_EQ(bot->persName, "船長");
    ASSERT_TRUE(bot->playerIndication);
    eng::Text* label = bot->playerIndication->get_in_children<eng::Text>(true);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text, "船長");
    // The player is the player still.
    PersScript* player = gm->persScripts[1].get();
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->persName, "You");
    EXPECT_EQ(player->object()->find_deep("Pirate Hat"), nullptr);
  }

  // The race before it is three ordinary runners.
  w.boot(0);
  SetLevelCounters(9);
  GameManager* gm = UntilRace();
  ASSERT_NE(gm, nullptr);
  for (const eng::Ref<PersScript>& r : gm->persScripts) {
    ASSERT_TRUE(r);
    EXPECT_EQ(r->object()->find_deep("Pirate Hat"), nullptr);
    EXPECT_NE(r->persName, "船長");
  }
}

TEST_F(BossInTheGame, TheIntroKeepsAHeldStartClosedFor285Seconds) {
  GameManager* gm = Play(10);
  ASSERT_NE(gm, nullptr);
  ASSERT_TRUE(gm->bossLevel);
  EXPECT_TRUE(gm->bossLevelAnimationsIsPlaying);
  eng::ClipPlayer* banner = IntroBanner();
  ASSERT_NE(banner, nullptr);
  EXPECT_TRUE(banner->is_playing("BossLevelStart"));

  // The player holds the start key from the first frame on.
  w.input().queue_key(eng::Key::Space, true);
  double introEnded = -1.0, started = -1.0;
  for (int i = 0; i < 60 * 12 && started < 0.0; ++i) {
    Frame();
    if (introEnded < 0.0 && !gm->bossLevelAnimationsIsPlaying) introEnded = sinceSetUp;
    if (gm->gameStarted) started = sinceSetUp;
  }
  ASSERT_GT(introEnded, 0.0);
  ASSERT_GT(started, 0.0) << "the held start never took the race off";
  EXPECT_NEAR(introEnded, kIntroSeconds, 1.5 * kFrame);
  EXPECT_GE(started, introEnded);
}

TEST_F(BossInTheGame, NoIntroBeforeAnOrdinaryRaceOrAfterAQuickRestart) {
  GameManager* gm = Play(9);
  ASSERT_NE(gm, nullptr);
  EXPECT_FALSE(gm->bossLevelAnimationsIsPlaying);

  SetLevelCounters(10);
  gm->RestartScene();
  gm = UntilRace(gm);
  ASSERT_NE(gm, nullptr);
  EXPECT_TRUE(gm->bossLevel);
  EXPECT_FALSE(gm->bossLevelAnimationsIsPlaying);
  eng::ClipPlayer* banner = IntroBanner();
  ASSERT_NE(banner, nullptr);
  EXPECT_FALSE(banner->is_playing("BossLevelStart"));
}

TEST_F(BossInTheGame, WinningTheBossUnlocksAndWearsItsSkinAndNextOpensTheShop) {
  GameManager* gm = Play(10);
  ASSERT_NE(gm, nullptr);
  PlayerWins(gm);
  EXPECT_EQ(keys::GetSkinUnlocked(*store, "Pirate Skin"), 1);
  EXPECT_EQ(keys::GetAppliedSkin(*store), "Pirate Skin");
  EXPECT_EQ(keys::GetNewSkin(*store), 1);
  EXPECT_EQ(keys::GetLevel(*store), 11);

  gm->LoadNextScene();
  for (int i = 0; i < 90 && w.active_scene() != kShopScene; ++i) Frame();
  EXPECT_EQ(w.active_scene(), kShopScene);
  EXPECT_EQ(keys::GetTrueSavedLevel(*store), 11);
}

TEST_F(BossInTheGame, WinningLevelNineOrAReplayedBossUnlocksNothingAndNextRaces) {
  GameManager* gm = Play(9);
  ASSERT_NE(gm, nullptr);
  PlayerWins(gm);
  EXPECT_FALSE(store->has_key("Pirate Skin"));
  EXPECT_FALSE(store->has_key(keys::AppliedSkin));
  EXPECT_FALSE(store->has_key(keys::NewSkin));
  gm->LoadNextScene();

  // The next race is level 10 itself; after it is won, level 10 is replayed from level 12.
  gm = UntilRace(gm);
  ASSERT_NE(gm, nullptr);
  EXPECT_TRUE(gm->bossLevel);
  keys::SetLevel(*store, 12);
  keys::SetCycledLevel(*store, 12);
  keys::SetTrueSavedLevel(*store, 10);
  keys::SetCycledSavedLevel(*store, 10);
  gm->RestartScene(false);
  gm = UntilRace(gm);
  ASSERT_NE(gm, nullptr);
  EXPECT_FALSE(gm->bossLevel);
  EXPECT_EQ(gm->persScripts.size(), 2u);
  PlayerWins(gm);
  EXPECT_FALSE(store->has_key("Pirate Skin"));
  EXPECT_FALSE(store->has_key(keys::NewSkin));
  EXPECT_EQ(keys::GetLevel(*store), 12);

  gm->LoadNextScene();
  gm = UntilRace(gm);
  ASSERT_NE(gm, nullptr);
  EXPECT_EQ(w.active_scene(), kGameScene);
  EXPECT_EQ(gm->level, 12);
}

TEST_F(BossInTheGame, OneHelperLivesThroughRestartsAndTheShop) {
  GameManager* gm = Play(9);
  ASSERT_NE(gm, nullptr);
  BossLevelsHelper* helper = BossLevelsHelper::bossLevelsHelper.get();
  ASSERT_NE(helper, nullptr);
  ASSERT_NE(helper->BossLevelAt(10), nullptr);
  EXPECT_EQ(helper->BossLevelAt(10)->skinNameToUnlock, "Pirate Skin");

  for (int restart = 0; restart < 2; ++restart) {
    gm->RestartScene();
    gm = UntilRace(gm);
    ASSERT_NE(gm, nullptr);
    Frame();
    EXPECT_EQ(BossLevelsHelper::bossLevelsHelper.get(), helper);
    EXPECT_EQ(w.find_objects_of_type<BossLevelsHelper>().size(), 1u);
  }
  gm->LoadShopScene();
  for (int i = 0; i < 90 && w.active_scene() != kShopScene; ++i) Frame();
  ASSERT_EQ(w.active_scene(), kShopScene);
  EXPECT_EQ(BossLevelsHelper::bossLevelsHelper.get(), helper);
}

TEST(BossInTheGameBinary, AScriptThatPlaysLevelTenMeetsTheDuel) {
  scenario::Sandbox box;
  std::ofstream(box / "hold.txt") << "2.5 press\n";
  const scenario::GameRun run = scenario::run_game(
      box, {"--store", (box / "store.db").string(), "--level", "10", "--script",
            (box / "hold.txt").string(), "--seconds", "60", "--trace-every", "30", "--dump-store"});
  ASSERT_EQ(run.exit_code, 0) << run.err;

  double sceneAt = -1.0, raceAt = -1.0;
  for (const nlohmann::json& e : run.trace) {
    if (e["event"] == "scene" && e["index"] == kGameScene && sceneAt < 0.0)
      sceneAt = e["t"].get<double>();
    if (e["event"] == "race_start" && raceAt < 0.0) {
      raceAt = e["t"].get<double>();
      EXPECT_EQ(e["level"], 10) << e.dump();
      EXPECT_EQ(e["track"], 10) << e.dump();
    }
  }
  ASSERT_GT(sceneAt, 0.0);
  ASSERT_GT(raceAt, 0.0) << "no race_start";
  // Pressed and held at 2.5 s, yet the race waits for the intro.
  EXPECT_GE(raceAt, sceneAt + kIntroSeconds - 0.05);

  // Two runners race, and only two ever finish.
  const std::vector<nlohmann::json> states = scenario::events(run, "state");
  ASSERT_FALSE(states.empty());
  EXPECT_EQ(states.back()["runners"].size(), 2u) << states.back().dump();
  for (const nlohmann::json& f : scenario::events(run, "finish"))
    EXPECT_LE(f["order"].get<int>(), 2) << f.dump();

  // Whoever won, the store agrees: the skin is the player's exactly when the player won.
  const bool won = !scenario::events(run, "win").empty();
  std::string storeLine;
  std::istringstream out(run.out);
  for (std::string line; std::getline(out, line);)
    if (!line.empty() && line.front() == '{') storeLine = line;
  ASSERT_FALSE(storeLine.empty()) << run.out;
  const nlohmann::json dumped = nlohmann::json::parse(storeLine);
  EXPECT_EQ(dumped.value("Pirate Skin", 0), won ? 1 : 0) << run.out;
  EXPECT_EQ(dumped.value("New Skin", 0), won ? 1 : 0) << run.out;
}

}  // namespace
