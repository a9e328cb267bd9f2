// holdrun-sim's command line: which player models race, how many races or seasons, on which
// levels, with which seed and how many worker processes, and where the results go.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sim {

inline constexpr int kExitOk = 0;
inline constexpr int kExitRuntime = 1;
inline constexpr int kExitBadInput = 2;

// A player model as given to --player. Either one of the bot driver's profiles drives the player's
// runner (as --autoplay does in the game), or a model presses by the game's own safety advice with
// a reaction delay and a chance per obstacle of going at the wrong moment.
struct PlayerSpec {
  // As written in the CSV and the charts: the profile's or preset's name, or "err=P delay=S".
  std::string name;
  // Set for a bot-driver profile (Perfect, Normal, NonStop, ...).
  std::optional<std::string> profile;
  // Chance per obstacle of going at a wrong moment, 0..1.
  double err = 0.0;
  // Seconds from a decision to the press or release it makes.
  double delay = 0.0;
  // The longest hesitation, in seconds, before going through an obstacle (drawn per obstacle).
  double wait = 0.0;
};

// The named advice-following players. Their values are tuned on 200-race seasons: the middling
// player meets the game's target win rate once the difficulty has adapted, the weak one stays
// below it at the easiest difficulty, and the strong one holds the difficulty highest (at its
// ceiling once the upgrades its wins pay for are bought).
struct PlayerPreset {
  const char* name;
  double err;
  double delay;
  double wait;
};
const std::vector<PlayerPreset>& PlayerPresets();

struct SimOptions {
  std::vector<PlayerSpec> players;
  // One of the two modes: `races` single races, or `seasons` seasons of `season` races each.
  int races = 0;
  int season = 0;
  int seasons = 1;
  int levelFrom = 1;
  int levelTo = 1;
  std::uint32_t seed = 1;
  int jobs = 0;  // 0: every core
  // The start state of every race or season; a fresh store when unset.
  std::optional<std::string> store;
  std::string bots;  // LEFT,RIGHT: forced bot profiles, or empty
  std::string csv;
  std::string report;
  // CSVs of earlier runs to chart and summarise beside (or instead of) this run's races.
  std::vector<std::string> compare;
  bool progress = true;
  // The player spends its gems on the two upgrades before each race, as a player would.
  bool upgrades = true;
  // Set when the options ask for races to be run (not only a --compare of earlier CSVs).
  bool runs() const { return races > 0 || season > 0; }
};

// Reads the command line into *o. Returns -1 when the run goes on; otherwise the exit code: 0
// after --help, 2 for a bad argument, whose message is then on stderr.
int ParseSimCommandLine(int argc, char** argv, SimOptions* o);

// Reads one --player value; false with the reason when it is none of the accepted forms.
bool ParsePlayer(const std::string& text, PlayerSpec* out, std::string* why);

// "holdrun-sim: text" on stderr.
void PrintError(const std::string& text);

}  // namespace sim
