// Command-line parsing. Numbers are read as text and checked here, so every bad one gets a message
// that names the option and what it takes, and every file the run will write is tried before the
// first race, so a typo in a path does not cost a whole sweep.
#include "apps/holdrun-sim/SimOptions.h"

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>

#include "game/difficulty/BotLevelSettings.h"
#include "game/race/GameSetup.h"

namespace sim {

namespace fs = std::filesystem;

namespace {

// ParseSimCommandLine casts the numbers it read to int, so a raised limit here still has to fit in
// an int.
constexpr std::uint64_t kMaxRaces = 1'000'000;
constexpr std::uint64_t kMaxSeasons = 10'000;
constexpr std::uint64_t kMaxLevel = 1'000'000;
constexpr std::uint64_t kMaxJobs = 1024;
// A reaction slower than this is no longer a player of this game.
constexpr double kMaxDelay = 5.0;
// This bounds wait= as kMaxDelay bounds delay=, and both limits are also printed in the messages
// of ParsePlayer.
constexpr double kMaxWait = 30.0;

// The tail of a message about a bad value. The quotes keep an empty value visible, as in: got ''.
std::string Got(const std::string& text) { return ", got '" + text + "'"; }

// Takes plain decimal digits only. from_chars skips no spaces and takes no sign for an unsigned
// type, so " 5", "+5" and "-1" fail at once, while "12x" stops at the x and leaves ptr short of
// end. A number too large for 64 bits comes back as an error in ec. *out is written only on
// success.
bool ReadWhole(const std::string& text, std::uint64_t lo, std::uint64_t hi, std::uint64_t* out) {
  std::uint64_t v = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, v);
  if (text.empty() || ec != std::errc() || ptr != end || v < lo || v > hi) return false;
  *out = v;
  return true;
}

// Reads a decimal number that must fill the whole text, so "0.5s" fails because end stops at the
// s. *out keeps its value on failure.
bool ReadNumber(const std::string& text, double lo, double hi, double* out) {
  // strtod would skip leading spaces, so they are refused first. The cast matters because isspace
  // is undefined for negative char values.
  if (text.empty() || std::isspace(static_cast<unsigned char>(text[0]))) return false;
  // strtod sets errno on a range error but does not clear it on success, so a stale value would
  // refuse a good number.
  errno = 0;
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  // strtod also accepts "inf" and "nan". NaN would pass both range comparisons, since each is
  // false for it, so isfinite has to refuse it.
  if (errno != 0 || end != text.c_str() + text.size() || !std::isfinite(v) || v < lo || v > hi)
    return false;
  *out = v;
  return true;
}

// The profile names the player may be driven by, for messages.
std::string ProfileList() {
  std::string list;
  for (const auto& [name, value] : eng::EnumNames<EBotDifficultyLevel>::get()) {
    if (value == 0) continue;
    list += (list.empty() ? "" : ", ") + std::string(name);
  }
  return list;
}

// %g keeps six significant digits and drops trailing zeros: 0.30 becomes "0.3" and 5.0 becomes
// "5". Help, messages and the names of err=/delay= models use this form.
std::string Trimmed(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", v);
  return text;
}

// Whether the file can be written: created (and left empty) when missing, never truncated here.
bool CanWrite(const std::string& path, std::string* why) {
  // Append mode keeps earlier results in the file even if a later option is refused and no race is
  // run.
  std::FILE* f = std::fopen(path.c_str(), "ab");
  if (!f) {
    *why = std::strerror(errno);
    return false;
  }
  std::fclose(f);
  return true;
}

}  // namespace

// The list is built on the first call and shared by reference after that. ParsePlayer and the help
// text read it, but the preset names are also written out by hand in the --player help and in
// ParsePlayer's message, so a new preset must be added there too.
const std::vector<PlayerPreset>& PlayerPresets() {
  // err: the chance per obstacle of going at a wrong moment; delay: seconds from seeing to doing;
  // wait: the longest hesitation before going through an obstacle.
  static const std::vector<PlayerPreset> presets = {
      {"weak", 0.35, 0.30, 2.5},
      {"middling", 0.12, 0.22, 0.5},
      {"strong", 0.02, 0.12, 0.0},
  };
  return presets;
}

void PrintError(const std::string& text) {
  std::fprintf(stderr, "holdrun-sim: %s\n", text.c_str());
}

// Tries the forms in a fixed order: a preset name, then a profile name when the text has no '=',
// then the key list. The result is built in p and copied to *out only once it is complete, so a
// refused text leaves *out alone.
bool ParsePlayer(const std::string& text, PlayerSpec* out, std::string* why) {
  PlayerSpec p;
  for (const PlayerPreset& preset : PlayerPresets())
    if (text == preset.name) {
      p.name = preset.name;
      p.err = preset.err;
      p.delay = preset.delay;
      p.wait = preset.wait;
      *out = p;
      return true;
    }
  if (text.find('=') == std::string::npos) {
    EBotDifficultyLevel level = EBotDifficultyLevel::Undefined;
    // A name that reads as Undefined is refused too, since it names no profile that could drive
    // the runner.
    if (!BotDifficultyLevelFromName(text, level) || level == EBotDifficultyLevel::Undefined) {
      *why = "--player wants a profile name (" + ProfileList() +
             "), a preset (weak, middling, strong) or err=P,delay=S[,wait=W]" + Got(text);
      return false;
    }
    p.name = text;
    // A set profile marks this form. err, delay and wait stay 0 here.
    p.profile = text;
    *out = p;
    return true;
  }
  // err=P,delay=S and maybe wait=W, in any order, each once.
  bool haveErr = false, haveDelay = false, haveWait = false;
  // Example: in "err=0.1,delay=0.2" the comma is at 7, so the first part is "err=0.1" and at
  // becomes 8; no further comma is found, so the rest is the last part. The loop runs while at <=
  // size so that a trailing comma still yields an empty part, which is refused below as an unknown
  // key.
  size_t at = 0;
  while (at <= text.size()) {
    const size_t comma = text.find(',', at);
    const std::string part =
        text.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
    const size_t eq = part.find('=');
    const std::string key = eq == std::string::npos ? part : part.substr(0, eq);
    const std::string value = eq == std::string::npos ? "" : part.substr(eq + 1);
    // A key seen before fails its have... test and falls through to the last branch, which refuses
    // a repeated key and an unknown one alike.
    if (key == "err" && !haveErr) {
      if (!ReadNumber(value, 0.0, 1.0, &p.err)) {
        *why = "--player err= wants a chance from 0 to 1" + Got(value);
        return false;
      }
      haveErr = true;
    } else if (key == "delay" && !haveDelay) {
      if (!ReadNumber(value, 0.0, kMaxDelay, &p.delay)) {
        *why = "--player delay= wants a reaction time in seconds from 0 to " + Trimmed(kMaxDelay) +
               Got(value);
        return false;
      }
      haveDelay = true;
    } else if (key == "wait" && !haveWait) {
      if (!ReadNumber(value, 0.0, kMaxWait, &p.wait)) {
        *why = "--player wait= wants the longest hesitation in seconds from 0 to " +
               Trimmed(kMaxWait) + Got(value);
        return false;
      }
      haveWait = true;
    } else {
      *why = "--player wants err=P,delay=S[,wait=W] (each once), got '" + text + "'";
      return false;
    }
    if (comma == std::string::npos) break;
    at = comma + 1;
  }
  if (!haveErr || !haveDelay) {
    *why = "--player wants both err=P and delay=S, got '" + text + "'";
    return false;
  }
  // The name is rebuilt from the values, not copied from the text, so "delay=0.2,err=0.10" and
  // "err=0.1,delay=0.2" both become "err=0.1 delay=0.2" and the duplicate check on names catches
  // the pair.
  p.name = "err=" + Trimmed(p.err) + " delay=" + Trimmed(p.delay);
  if (haveWait) p.name += " wait=" + Trimmed(p.wait);
  *out = p;
  return true;
}

// CLI11 only sorts the arguments into strings and flags; the ranges and the rules between options
// are checked afterwards, one by one. The first failure is printed and ends the parse, and *o may
// then be partly filled, so the caller should use it only after a return of -1.
int ParseSimCommandLine(int argc, char** argv, SimOptions* o) {
  std::vector<std::string> players;
  std::string races, season, seasons, levels, seed, jobs, store;
  std::string presets;
  for (const PlayerPreset& p : PlayerPresets())
    presets += std::string(presets.empty() ? "" : "; ") + p.name + " = err=" + Trimmed(p.err) +
               ",delay=" + Trimmed(p.delay) + ",wait=" + Trimmed(p.wait);
  CLI::App cli{
      "Runs many races of Holdrun without drawing, on every core, and tells how the season plays.\n"
      "A model err=P,delay=S,wait=W follows the game's safety advice: P is its chance per "
      "obstacle of going at a wrong moment, S its reaction time in seconds, W its longest "
      "hesitation in seconds before it trusts the way.\nPlayer presets: " +
      presets};
  cli.add_option("--player", players,
                 "Player model (may be given again): a bot profile (Perfect, Normal, ...), a "
                 "preset (weak, middling, strong) or err=P,delay=S[,wait=W] (default: middling)")
      ->type_name("MODEL");
  auto* races_opt =
      cli.add_option("--races", races, "Run N single races, each from the same start store")
          ->type_name("N");
  auto* season_opt =
      cli.add_option("--season", season,
                     "Run a season of N races on one store: NEXT after a win, the lose "
                     "screen's restart after a loss")
          ->type_name("N");
  auto* seasons_opt =
      cli.add_option("--seasons", seasons, "How many seasons, run side by side (default 1)")
          ->type_name("K");
  auto* levels_opt = cli.add_option("--levels", levels,
                                    "Levels A-B (or one level A): single races cycle through them, "
                                    "a season starts at A (default 1)")
                         ->type_name("A-B");
  auto* seed_opt = cli.add_option("--seed", seed, "Seed of the run (0 to 4294967295, default 1)")
                       ->type_name("S");
  auto* jobs_opt =
      cli.add_option("--jobs", jobs, "Worker processes (default: every core)")->type_name("N");
  auto* store_opt =
      cli.add_option("--store", store, "Start every race or season from a copy of this store")
          ->type_name("FILE");
  cli.add_option("--bots", o->bots, "Force the two bots' profiles: LEFT,RIGHT")
      ->type_name("LEFT,RIGHT");
  cli.add_option("--csv", o->csv, "Write one row per race")->type_name("FILE");
  cli.add_option("--report", o->report, "Write PNG charts into this folder")->type_name("DIR");
  cli.add_option("--compare", o->compare,
                 "Chart and summarise the races of this earlier CSV too (may be given again)")
      ->type_name("CSV");
  bool noProgress = false, noUpgrades = false;
  cli.add_flag("--no-progress", noProgress, "No progress bar, even on a terminal");
  cli.add_flag("--no-upgrades", noUpgrades,
               "The player never buys upgrades (by default it buys the cheaper one it can afford "
               "before each race, until it can afford none)");
  // PlanJobs looks at races first and would ignore a season given beside it, so the two are kept
  // apart here.
  races_opt->excludes(season_opt);
  try {
    cli.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // exit() prints the help or the error and gives 0 for help. CLI11 has its own codes for the
    // various errors, and they are all folded into kExitBadInput.
    const int code = cli.exit(e);
    return code == 0 ? kExitOk : kExitBadInput;
  }
  const auto bad = [](const std::string& text) {
    PrintError(text);
    return kExitBadInput;
  };
  // Asks whether the option was on the command line, not whether its text is empty, so an empty
  // value still reaches its check and gets a message.
  const auto given = [](const CLI::Option* opt) { return opt->count() > 0; };
  o->progress = !noProgress;
  o->upgrades = !noUpgrades;

  std::uint64_t n = 0;
  if (given(races_opt)) {
    if (!ReadWhole(races, 1, kMaxRaces, &n))
      return bad("--races wants a whole number of races from 1 to " + std::to_string(kMaxRaces) +
                 Got(races));
    o->races = static_cast<int>(n);
  }
  if (given(season_opt)) {
    if (!ReadWhole(season, 1, kMaxRaces, &n))
      return bad("--season wants a whole number of races from 1 to " + std::to_string(kMaxRaces) +
                 Got(season));
    o->season = static_cast<int>(n);
  }
  if (given(seasons_opt)) {
    if (!given(season_opt)) return bad("--seasons goes with --season N (the races of each)");
    if (!ReadWhole(seasons, 1, kMaxSeasons, &n))
      return bad("--seasons wants a whole number of seasons from 1 to " +
                 std::to_string(kMaxSeasons) + Got(seasons));
    o->seasons = static_cast<int>(n);
  }
  // runs() reads o->races and o->season, so this test must come after both have been stored.
  if (!o->runs() && o->compare.empty())
    return bad("say what to run: --races N or --season N (or --compare CSV with --report DIR)");
  if (!o->runs() && o->report.empty() && o->compare.empty())
    return bad("--compare wants --report DIR to chart into");

  if (given(levels_opt)) {
    // Splits at the first dash: "3-7" gives 3 and 7, and "5" gives 5 for both ends. "3-" and "-3"
    // leave an empty half, and "1-2-3" leaves "2-3", which ReadWhole refuses.
    const size_t dash = levels.find('-');
    std::uint64_t a = 0, b = 0;
    const bool ok = dash == std::string::npos
                        ? ReadWhole(levels, 1, kMaxLevel, &a) && ((b = a), true)
                        : ReadWhole(levels.substr(0, dash), 1, kMaxLevel, &a) &&
                              ReadWhole(levels.substr(dash + 1), 1, kMaxLevel, &b);
    // With a <= b the span PlanJobs divides by is at least 1.
    if (!ok || a > b)
      return bad("--levels wants A-B with 1 <= A <= B <= " + std::to_string(kMaxLevel) +
                 " (or one level A)" + Got(levels));
    o->levelFrom = static_cast<int>(a);
    o->levelTo = static_cast<int>(b);
  }
  if (given(seed_opt)) {
    if (!ReadWhole(seed, 0, std::numeric_limits<std::uint32_t>::max(), &n))
      return bad("--seed wants a whole number from 0 to 4294967295" + Got(seed));
    o->seed = static_cast<std::uint32_t>(n);
  }
  if (given(jobs_opt)) {
    if (!ReadWhole(jobs, 1, kMaxJobs, &n))
      return bad("--jobs wants a whole number of workers from 1 to " + std::to_string(kMaxJobs) +
                 Got(jobs));
    o->jobs = static_cast<int>(n);
  }
  // Still 0 only when --jobs was not given, since a given value is at least 1. sysconf returns -1
  // when it cannot tell the number of cores, and one worker is used then.
  if (o->jobs == 0) {
    const long cores = sysconf(_SC_NPROCESSORS_ONLN);
    o->jobs = cores > 0 ? static_cast<int>(std::min<long>(cores, kMaxJobs)) : 1;
  }

  // A run that only compares earlier CSVs gets no player model at all.
  if (players.empty() && o->runs()) players.push_back("middling");
  for (const std::string& text : players) {
    PlayerSpec p;
    std::string why;
    if (!ParsePlayer(text, &p, &why)) return bad(why);
    // The name is what the CSV and charts show, so two models under one name could not be told
    // apart there.
    for (const PlayerSpec& other : o->players)
      if (other.name == p.name) return bad("--player " + text + " is given twice");
    o->players.push_back(p);
  }
  if (!o->bots.empty()) {
    // Set for the whole run: the workers are forked with it.
    if (!SetForcedBotProfiles(o->bots))
      return bad("--bots wants LEFT,RIGHT (two profile names: " + ProfileList() + ")" +
                 Got(o->bots));
  }

  if (given(store_opt)) {
    std::error_code ec;
    if (store.empty()) return bad("--store wants a file path, got an empty one");
    // The overload with an error code turns a failed lookup into false, so a bad path gives this
    // message instead of an exception.
    if (!fs::is_regular_file(store, ec)) return bad("--store: no store file at " + store);
    o->store = store;
  }
  for (const std::string& csv : o->compare) {
    std::error_code ec;
    if (!fs::is_regular_file(csv, ec)) return bad("--compare: no CSV file at " + csv);
  }
  if (!o->csv.empty()) {
    std::string why;
    if (!CanWrite(o->csv, &why)) return bad("--csv: cannot write " + o->csv + ": " + why);
  }
  if (!o->report.empty()) {
    std::error_code ec;
    // A folder that already exists is no error. ec is looked at below, before the probe file is
    // tried.
    fs::create_directories(o->report, ec);
    const std::string probe = (fs::path(o->report) / ".holdrun-sim-probe").string();
    std::string why;
    if (ec) return bad("--report: cannot make the folder " + o->report + ": " + ec.message());
    if (!CanWrite(probe, &why)) return bad("--report: cannot write into " + o->report + ": " + why);
    // The probe was only there to test writing, and an error from removing it is not looked at.
    fs::remove(probe, ec);
  }
  // -1 lies outside the exit codes 0 to 2, so the caller can tell "go on" from an early end.
  return -1;
}

}  // namespace sim
