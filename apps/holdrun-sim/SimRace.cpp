#include "apps/holdrun-sim/SimRace.h"

#include <optional>
#include <string_view>

#include "apps/holdrun-sim/PlayerModel.h"
#include "engine/core/clock.h"
#include "engine/core/random.h"
#include "engine/core/trace.h"
#include "engine/core/world.h"
#include "engine/data/json_fields.h"
#include "engine/physics/physics_world.h"
#include "engine/platform/backend.h"
#include "engine/platform/backends/headless/headless_ads.h"
#include "engine/platform/backends/headless/headless_audio.h"
#include "engine/platform/backends/headless/headless_backend.h"
#include "engine/platform/backends/headless/headless_haptics.h"
#include "engine/platform/localization.h"
#include "engine/platform/services.h"
#include "engine/ui/event_system.h"
#include "game/difficulty/BotLevelSettings.h"
#include "game/difficulty/GameStatsManager.h"
#include "game/meta/UpgradeManager.h"
#include "game/race/GameManager.h"
#include "game/race/GameSetup.h"
#include "game/race/PlayersParentScript.h"
#include "game/race/Prefs.h"
#include "game/race/StoredKeys.h"
#include "game/runner/PersScript.h"
#include "game/settings/GameSounds.h"

namespace sim {

namespace keys = StoredKeys;

namespace {

constexpr int kGameScene = 1;
constexpr int kShopScene = 2;
// How long a result screen may take to offer its button before the run gives up on it.
constexpr double kButtonWaitSeconds = 30.0;
// How long a lost race may take for its first bot to cross the line.
constexpr double kRunHomeSeconds = 15.0;
// How long the player looks at the shop after a boss win before going back to the races.
constexpr double kShopLookSeconds = 1.0;

// The buttons a player presses between races.
constexpr const char* kNextButton = "GameCanvas/LevelPassedScreen/Panel/Buttons/NextButton";
constexpr const char* kShopButton = "GameCanvas/LevelPassedScreen/Panel/Buttons/ShopButton";
constexpr const char* kLoseRestartButton =
    "GameCanvas/LevelLostScreen/Panel/ButtonPanel/RestartButton";
constexpr const char* kGameRestartButton = "GameCanvas/GameScreen/Panel/RestartButton";
constexpr const char* kShopBackButton = "ShopCanvas/TopBar/BackButton";
constexpr const char* kSpeedButton = "GameCanvas/GameScreen/Panel/SpeedUpgradeButton";
constexpr const char* kReviveButton = "GameCanvas/GameScreen/Panel/ReviveTimeUpgradeButton";
// The upgrade buttons come a moment after the game scene; a player taps them after that.
constexpr double kUpgradeLookSeconds = 0.25;

std::uint64_t SplitMix(std::uint64_t z) {
  z += 0x9e3779b97f4a7c15ull;
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
  return z ^ (z >> 31);
}

// Stream numbers of DeriveSeed.
constexpr std::uint64_t kRaceStream = 1;
constexpr std::uint64_t kSeasonStream = 2;
constexpr std::uint64_t kPlayerStream = 3;

// What one race showed in the game's trace: when it started, who finished when, and how often
// the player's runner was cut. Times are the trace's (unscaled seconds).
struct Watch {
  double start = -1.0;
  double firstFinish = -1.0;
  int firstRunner = -1;
  double playerFinish = -1.0;
  int cuts = 0;

  void Reset() { *this = Watch{}; }

  static void OnLine(std::string_view line, void* ctx) {
    auto* self = static_cast<Watch*>(ctx);
    // Only these events matter; everything else is passed over without parsing.
    const bool start = line.find("\"event\":\"race_start\"") != std::string_view::npos;
    const bool finish = !start && line.find("\"event\":\"finish\"") != std::string_view::npos;
    const bool cut = !start && !finish && line.find("\"event\":\"cut\"") != std::string_view::npos;
    if (!start && !finish && !cut) return;
    const eng::Json e = eng::Json::parse(line, nullptr, false);
    if (e.is_discarded()) return;
    const double t = e.value("t", 0.0);
    if (start) {
      self->start = t;
    } else if (finish) {
      const int runner = e.value("runner", -1);
      if (self->firstRunner < 0) {
        self->firstRunner = runner;
        self->firstFinish = t;
      }
      if (runner == 0 && self->playerFinish < 0.0) self->playerFinish = t;
    } else if (e.value("runner", -1) == 0) {
      ++self->cuts;
    }
  }
};

std::string ProfileName(EBotDifficultyLevel level) {
  return std::string(BotDifficultyLevelName(level));
}

}  // namespace

std::uint32_t DeriveSeed(std::uint32_t runSeed, std::uint64_t stream, std::uint64_t index) {
  const std::uint64_t z = SplitMix(SplitMix(SplitMix(runSeed) ^ stream) ^ index);
  return static_cast<std::uint32_t>(z ^ (z >> 32));
}

struct SimWorld::Impl {
  eng::World world;
  std::optional<GameContent> content;
  eng::HeadlessHaptics haptics;
  eng::HeadlessAudio audio;
  eng::Localization localization;
  eng::HeadlessAds quietAds;
  std::unique_ptr<eng::HeadlessAds> ads;
  std::optional<eng::ServicesScope> services;
  std::unique_ptr<eng::HeadlessBackend> backend;
  std::unique_ptr<eng::Store> store;
  Watch watch;
  PlayerModel* model = nullptr;
  // Game scenes built so far, and the unscaled time the last one was built at.
  int gameScenes = 0;
  double sceneStart = 0.0;
  // When the last scene of any kind was built.
  double anySceneStart = 0.0;
  float target = 0.0f;
  bool buysUpgrades = true;

  ~Impl() {
    eng::tracer().set_line_sink(nullptr, nullptr);
    eng::set_clock(nullptr);
  }

  // A fresh launch of the game on a store that holds `start`: the world emptied and its time
  // started over, new ads and a clock and shared draws from `seed`, and the loading scene built.
  void Boot(std::uint32_t seed, const std::vector<eng::StoreEntry>& start) {
    world.restart();
    // Nothing uses the physics now: the next race gets a new one, as the first did.
    eng::PhysicsWorld::drop(world);
    auto fresh = eng::Store::open_in_memory();
    for (const eng::StoreEntry& e : start) {
      if (e.type == eng::StoreType::Int) fresh->set_int(e.key, e.int_value);
      if (e.type == eng::StoreType::Float) fresh->set_float(e.key, e.float_value);
      if (e.type == eng::StoreType::Text) fresh->set_text(e.key, e.text_value);
    }
    SetPrefs(fresh.get());
    store = std::move(fresh);
    ads = std::make_unique<eng::HeadlessAds>();
    eng::services().ads = ads.get();
    audio.clear_plays();
    haptics.clear_calls();
    backend = std::make_unique<eng::HeadlessBackend>(seed);
    std::string why;
    backend->open(eng::BackendConfig{}, &why);
    eng::set_clock(&backend->clock());
    eng::shared_random().seed(seed);
    gameScenes = 0;
    sceneStart = 0.0;
    watch.Reset();
    world.boot(0);
  }

  void Frame() {
    backend->pump(world);
    if (model) model->BeforeFrame(world, world.time().unscaled_time());
    world.frame(backend->frame_time());
    backend->end_frame(world);
  }

  double Now() { return world.time().unscaled_time(); }

  GameManager* Race() {
    return world.active_scene() == kGameScene ? GameManager::gameManager.get() : nullptr;
  }

  // Before the race starts: the cheaper of the two upgrades the player can afford, one tap a
  // frame, through the pre-race screen's buttons.
  void BuyUpgrades() {
    GameManager* race = Race();
    UpgradeManager* u = UpgradeManager::upgradeManager.get();
    if (!buysUpgrades || !race || race->gameStarted || !u ||
        Now() - sceneStart < kUpgradeLookSeconds)
      return;
    const bool speed = !u->SpeedMaxed() && u->gemCount >= u->speedPrice;
    const bool revive = !u->ReviveTimeMaxed() && u->gemCount >= u->revivePrice;
    if (!speed && !revive) return;
    const bool speedFirst = speed && (!revive || u->speedPrice <= u->revivePrice);
    eng::ui_click(world, speedFirst ? kSpeedButton : kReviveButton);
  }

  // Frames until the game scene's race is won or lost, or has gone on too long; fills in what
  // the race showed.
  void PlayUntilDecided(RaceRow* row) {
    bool seenStart = false;
    for (;;) {
      GameManager* race = Race();
      if (race && race->gameStarted && !seenStart) {
        seenStart = true;
        // The bots were chosen as the race started; nothing moves the difficulty before its end.
        const eng::Store& s = Prefs();
        row->level = race->trueSavedLevel;
        row->track = race->trackIndex;
        row->difficultyBefore = keys::GetBotDifficulty(s);
        const int index = keys::GetSequenialDifficultyIndex(s);
        GameStatsManager* stats = GameStatsManager::Instance.get();
        row->sequence =
            stats && index >= 0 && static_cast<size_t>(index) < stats->DifficultySequence.size()
                ? index
                : -1;
        if (stats) target = stats->TargetWinrate;
        if (PlayersParentScript* roster = race->playersParentScript.get()) {
          const auto bot = [&](size_t i) {
            PersScript* p = i < roster->persScripts.size() ? roster->persScripts[i].get() : nullptr;
            return p ? ProfileName(p->BotLevel) : std::string();
          };
          row->leftBot = bot(1);
          row->rightBot = bot(2);
        }
      }
      if (race && (race->win || race->lose)) {
        row->outcome = race->win ? "win" : "lose";
        row->gems = race->earnedGemCount;
        break;
      }
      if (Now() - sceneStart > kRaceTimeoutSeconds) {
        row->outcome = "timeout";
        break;
      }
      BuyUpgrades();
      Frame();
    }
    if (model) model->Lift(world);
    // A race is lost as a bot comes up to the line: the lose screen stands while the bots run
    // home, and the race's length is the first one's finish.
    if (row->outcome == "lose")
      for (const double lost = Now(); watch.firstRunner < 0 && Now() - lost < kRunHomeSeconds;)
        Frame();
    const Watch& w = watch;
    if (w.start >= 0.0 && w.firstFinish >= 0.0) row->raceTime = w.firstFinish - w.start;
    if (w.start >= 0.0 && w.playerFinish >= 0.0) row->playerFinishTime = w.playerFinish - w.start;
    row->winner = w.firstRunner == 0   ? "player"
                  : w.firstRunner == 1 ? "left"
                  : w.firstRunner == 2 ? "right"
                                       : "";
    row->playerCuts = w.cuts;
    row->targetWinrate = target;
  }

  void ReadCounts(RaceRow* row) {
    const eng::Store& s = Prefs();
    row->difficultyAfter = keys::GetBotDifficulty(s);
    row->wins = keys::GetWinCount(s);
    row->losses = keys::GetLossCount(s);
  }

  // Presses what a player presses once the race is decided, until the next race's game scene
  // stands: NEXT after a win (the shop, and back, after a boss win), the lose screen's restart
  // after a loss, the race's own restart when it went on too long. The counts are read as soon as
  // the race has been counted. False with the reason when no button came.
  bool GoOn(RaceRow* row, bool readCounts, bool waitForNext, std::string* why) {
    const int scenes = gameScenes;
    const double since = Now();
    bool pressed = false;
    bool backPressed = false;
    bool counted = row->outcome == "win";
    if (counted && readCounts) ReadCounts(row);
    std::string refused;
    for (;;) {
      if (gameScenes > scenes && world.active_scene() == kGameScene) return true;
      if (pressed && counted && !waitForNext) return true;
      if (Now() - since > kButtonWaitSeconds) {
        *why = "no button to go on with " + std::to_string(static_cast<int>(kButtonWaitSeconds)) +
               " s after the race's " + row->outcome + " (scene " +
               std::to_string(world.active_scene()) + "; " + refused + ")";
        return false;
      }
      if (world.active_scene() == kShopScene) {
        // The shop wires its buttons as it starts; a player looks at it a moment first anyway.
        if (!backPressed && Now() - anySceneStart > kShopLookSeconds)
          backPressed = eng::ui_click(world, kShopBackButton, &refused);
      } else if (!pressed) {
        if (row->outcome == "win")
          pressed = eng::ui_click(world, kNextButton, &refused) ||
                    eng::ui_click(world, kShopButton, &refused);
        else
          pressed = eng::ui_click(
              world, row->outcome == "lose" ? kLoseRestartButton : kGameRestartButton, &refused);
        // The restart counted the loss at once.
        if (pressed && !counted) {
          counted = true;
          if (readCounts) ReadCounts(row);
        }
      }
      Frame();
    }
  }
};

SimWorld::SimWorld() : impl_(std::make_unique<Impl>()) {}
SimWorld::~SimWorld() = default;

void SimWorld::SetBuysUpgrades(bool buys) { impl_->buysUpgrades = buys; }

bool SimWorld::Load(std::vector<std::string>* errors) {
  Impl& m = *impl_;
  m.world.make_current();
  m.content.emplace(m.world);
  if (!m.content->Load(DefaultContentDir(), errors)) return false;
  GameSounds::LoadSounds(m.audio, DefaultContentDir(), &m.content->templates());
  std::string err;
  if (!m.localization.load_directory(DefaultContentDir() + "/loc", &err)) {
    errors->push_back(err);
    return false;
  }
  m.localization.set_language(eng::language_from_option("English"));
  m.services.emplace(eng::Services{&m.quietAds, &m.haptics, &m.localization, &m.audio});
  m.world.hooks().scene_loaded.push_back([&m](int index) {
    m.anySceneStart = m.Now();
    if (index != kGameScene) return;
    ++m.gameScenes;
    m.sceneStart = m.Now();
    m.watch.Reset();
    if (m.model) m.model->NewRace();
  });
  eng::tracer().set_line_sink(&Watch::OnLine, &m.watch);
  return true;
}

RaceRow SimWorld::RunRace(const PlayerSpec& player, int index, int level, std::uint32_t seed,
                          const std::vector<eng::StoreEntry>& start) {
  Impl& m = *impl_;
  SetAutoplayProfile(player.profile.value_or(""));
  PlayerModel model(player, DeriveSeed(seed, kPlayerStream, 0));
  m.model = &model;
  m.Boot(seed, start);
  SetLevelCounters(level);
  RaceRow row;
  row.player = player.name;
  row.race = index;
  row.level = level;
  m.PlayUntilDecided(&row);
  m.ReadCounts(&row);
  // A loss counts once the player restarts from the lose screen; a timeout is not counted.
  if (row.outcome == "lose") {
    std::string why;
    m.GoOn(&row, true, false, &why);
  }
  m.model = nullptr;
  return row;
}

bool SimWorld::RunSeason(const PlayerSpec& player, int season, int races, int level,
                         std::uint32_t seed, const std::vector<eng::StoreEntry>& start,
                         const std::function<void(const RaceRow&)>& emit, std::string* why) {
  Impl& m = *impl_;
  SetAutoplayProfile(player.profile.value_or(""));
  PlayerModel model(player, DeriveSeed(seed, kPlayerStream, 0));
  m.model = &model;
  m.Boot(seed, start);
  SetLevelCounters(level);
  bool ok = true;
  for (int i = 0; i < races; ++i) {
    RaceRow row;
    row.player = player.name;
    row.season = season;
    row.race = i;
    m.PlayUntilDecided(&row);
    // The last race is counted too, but nothing waits for the race after it.
    if (!m.GoOn(&row, true, i + 1 < races, why)) {
      *why = "season " + std::to_string(season) + " of " + player.name + " stopped at race " +
             std::to_string(i) + ": " + *why;
      ok = false;
    }
    emit(row);
    if (!ok) break;
  }
  m.model = nullptr;
  return ok;
}

std::uint32_t RaceSeed(std::uint32_t runSeed, int index) {
  return DeriveSeed(runSeed, kRaceStream, static_cast<std::uint64_t>(index));
}

std::uint32_t SeasonSeed(std::uint32_t runSeed, int season) {
  return DeriveSeed(runSeed, kSeasonStream, static_cast<std::uint64_t>(season));
}

}  // namespace sim
