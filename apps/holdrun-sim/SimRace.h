// The world a worker races in: the game's content read once, the headless platform services, and
// races run through the game's own scenes. A single race starts like a launch of the game (the
// loading scene, then the game scene) on a copy of the start store; a season keeps one store and
// goes on as a player does, through the win screen's NEXT and the lose screen's restart, which
// reload the game scene as the game itself does between levels.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "apps/holdrun-sim/SimOptions.h"
#include "apps/holdrun-sim/SimResults.h"
#include "engine/store/store.h"

namespace sim {

// A race still undecided after this much game time is stopped and counted as a timeout.
inline constexpr double kRaceTimeoutSeconds = 180.0;

// The seed of one race or season: every bit of the run's seed, the kind of stream and the index
// moves the result, so neighbouring races draw nothing alike.
std::uint32_t DeriveSeed(std::uint32_t runSeed, std::uint64_t stream, std::uint64_t index);
// The seed of single race `index`, and of season `season`, of a run with this seed. Every player
// model meets the same draws in the same race, so models compare on equal terms.
std::uint32_t RaceSeed(std::uint32_t runSeed, int index);
std::uint32_t SeasonSeed(std::uint32_t runSeed, int season);

class SimWorld {
 public:
  SimWorld();
  ~SimWorld();
  SimWorld(const SimWorld&) = delete;
  SimWorld& operator=(const SimWorld&) = delete;

  // Reads the content, the localization tables and the sounds; false with the problems listed.
  bool Load(std::vector<std::string>* errors);

  // Whether the player spends its gems on upgrades before each race (on by default).
  void SetBuysUpgrades(bool buys);

  // One race of `level` from a store holding `start`, decided (or timed out).
  RaceRow RunRace(const PlayerSpec& player, int index, int level, std::uint32_t seed,
                  const std::vector<eng::StoreEntry>& start);
  // `races` races from `level` on, one store carried from race to race; each row goes to `emit`
  // as its race is counted. False, with the reason, when the season could not go on.
  bool RunSeason(const PlayerSpec& player, int season, int races, int level, std::uint32_t seed,
                 const std::vector<eng::StoreEntry>& start,
                 const std::function<void(const RaceRow&)>& emit, std::string* why);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace sim
