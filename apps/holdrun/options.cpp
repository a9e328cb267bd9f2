// Command-line parsing. Numbers are read as text and checked here, so every bad one gets a message
// that names the option and the values it takes in plain words.
#include "apps/holdrun/options.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace holdrun {

namespace {

// The longest --seconds: about 32 years of game time.
constexpr double kMaxSeconds = 1e9;
// --size: each side in pixels, from a thumbnail to a large monitor.
constexpr std::uint64_t kMinSide = 16;
constexpr std::uint64_t kMaxSide = 8192;
// The help text of --level spells this number out as 1000000, so the two have to change together.
constexpr int kMaxLevel = 1'000'000;

// The tail of a number, size or event message: the text as it was typed, in quotes, so an empty
// value shows as ''.
std::string Got(const std::string& text) { return ", got '" + text + "'"; }

// A whole number in [lo, hi], digits only (no sign, no spaces).
bool ReadWhole(const std::string& text, std::uint64_t lo, std::uint64_t hi, std::uint64_t* out) {
  std::uint64_t v = 0;
  const char* end = text.data() + text.size();
  // Reading into an unsigned type makes from_chars refuse a minus sign; it also takes no plus sign
  // and skips no leading spaces. A number too large for 64 bits comes back as an error in ec
  // instead of wrapping round.
  const auto [ptr, ec] = std::from_chars(text.data(), end, v);
  // from_chars stops quietly at the first character that is not a digit, so "12a" reads as 12 with
  // ptr short of end; comparing the two refuses it. On failure *out keeps its old value.
  if (text.empty() || ec != std::errc() || ptr != end || v < lo || v > hi) return false;
  *out = v;
  return true;
}

// WIDTHxHEIGHT, two whole numbers in [kMinSide, kMaxSide] joined by an 'x'.
bool ReadSize(const std::string& text, int* width, int* height) {
  // The split is at the first lowercase 'x'. "1280x720" gives 1280 and 720; "1280x720x2" leaves
  // "720x2" for the height, which ReadWhole refuses.
  const size_t x = text.find('x');
  if (x == std::string::npos) return false;
  std::uint64_t w = 0, h = 0;
  // Both sides are read before either result is stored, so a bad height does not leave a new width
  // behind. The upper bound also keeps the casts to int below lossless.
  if (!ReadWhole(text.substr(0, x), kMinSide, kMaxSide, &w) ||
      !ReadWhole(text.substr(x + 1), kMinSide, kMaxSide, &h))
    return false;
  *width = static_cast<int>(w);
  *height = static_cast<int>(h);
  return true;
}

// Takes what strtod takes, such as "2.5" or "1e3", as long as the whole text is used and the value
// is above 0 and at most kMaxSeconds.
bool ReadSeconds(const std::string& text, double* out) {
  // strtod would skip leading white space, so it is refused here. The cast matters because isspace
  // is undefined for a negative char.
  if (text.empty() || std::isspace(static_cast<unsigned char>(text[0]))) return false;
  // strtod sets errno on a range error but does not clear it on success, so an old value would
  // make a good number look bad.
  errno = 0;
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  if (errno != 0 || end != text.c_str() + text.size()) return false;
  // strtod reads "inf" and "nan" without an error. NaN makes both comparisons false, so it is
  // isfinite that keeps it out.
  if (!std::isfinite(v) || v <= 0.0 || v > kMaxSeconds) return false;
  *out = v;
  return true;
}

}  // namespace

void PrintError(const std::string& text) { std::fprintf(stderr, "holdrun: %s\n", text.c_str()); }

// The event names --until accepts. UntilWatch compares an emitted event with the chosen name
// exactly, so a new kind has to be added here before a run can wait for it.
const std::vector<std::string_view>& TraceEventKinds() {
  static const std::vector<std::string_view> kinds = {
      "ad",     "analytics", "blade",  "cut",       "finish", "hammer", "haptic",     "injury",
      "log",    "lose",      "menu",   "near_miss", "prompt", "push",   "race_start", "regenerate",
      "revive", "scene",     "shop",   "skin",      "sound",  "stairs", "state",      "store",
      "touch",  "track",     "trophy", "unpush",    "win"};
  return kinds;
}

// Returns -1 when the run should go on, otherwise the exit code for main to return. CLI11 first
// fills the flags and texts, then the numeric texts are checked and stored. After an error, *o may
// be partly filled.
int ParseCommandLine(int argc, char** argv, Options* o) {
  // CLI11 keeps references to these and writes them during parse, so they must outlive it.
  std::string store, seed, frames, seconds, trace_every, level, size;
  CLI::App cli{"Holdrun: hold to run, lift to stop."};
  cli.add_flag("--headless", o->headless, "No window and no audio; frames of exactly 1/60 s");
  auto* store_opt =
      cli.add_option("--store", store, "Preference store file (default: the user's data directory)")
          ->type_name("FILE");
  auto* seed_opt =
      cli.add_option("--seed", seed, "Seed of the run's random draws (0 to 4294967295)")
          ->type_name("N");
  cli.add_option("--lang", o->lang, "Language code or name, instead of the system language")
      ->type_name("CODE");
  cli.add_option("--script", o->script, "Input script: lines of TIME ACTION [ARGS]")
      ->check(CLI::Validator(CLI::ExistingFile).description(""))
      ->type_name("FILE");
  auto* trace_opt =
      cli.add_option("--trace", o->trace, "Write a JSON Lines trace of the run")->type_name("FILE");
  auto* every_opt =
      cli.add_option("--trace-every", trace_every, "Add a state line every N frames (0: none)")
          ->type_name("N");
  auto* log_opt =
      cli.add_option("--log", o->log, "Write the game's log lines to this file")->type_name("FILE");
  cli.add_flag("--verbose", o->verbose, "Also print the game's info and warning lines on stderr");
  auto* frames_opt =
      cli.add_option("--frames", frames, "Stop after N frames (1 to 2^64 - 1)")->type_name("N");
  auto* seconds_opt =
      cli.add_option("--seconds", seconds,
                     "Stop after S seconds of unscaled game time (above 0, at most 1e9)")
          ->type_name("S");
  auto* until_opt = cli.add_option("--until", o->until,
                                   "Stop after the first trace event of this kind; with --frames "
                                   "or --seconds as the limit")
                        ->type_name("EVENT");
  // CheckEnd would stop at whichever limit came first; here the pair is refused as a bad command
  // line.
  frames_opt->excludes(seconds_opt);
  cli.add_flag("--dump-store", o->dump_store, "Print the store as one JSON object at exit");
  auto* shot_opt = cli.add_option("--screenshot", o->screenshot, "Save the last frame as a PNG")
                       ->type_name("FILE");
  auto* level_opt = cli.add_option("--level", level,
                                   "Start with the level counters set to level N (1 to 1000000)")
                        ->type_name("N");
  cli.add_option("--bots", o->bots, "Force the two bots' profile names: LEFT,RIGHT")
      ->type_name("LEFT,RIGHT");
  cli.add_option("--autoplay", o->autoplay,
                 "Hand the player's runner to the bot driver on this profile")
      ->type_name("PROFILE");
  cli.add_option("--cohort", o->cohort,
                 "The test cohort the ads service reports: Control or LevelSelection")
      ->type_name("NAME");
  cli.add_flag("--dev-menu", o->dev_menu, "Open the developer menu when the game scene starts");
  auto* record_opt =
      cli.add_option("--record-input", o->record_input,
                     "Record the player's presses and save them as a clip when the race ends")
          ->type_name("FILE");
  auto* replay_opt = cli.add_option("--replay-input", o->replay_input,
                                    "Replay the presses of a clip --record-input saved")
                         ->check(CLI::Validator(CLI::ExistingFile).description(""))
                         ->type_name("FILE");
  // With both given, App::Start would pick recording and never replay the clip.
  record_opt->excludes(replay_opt);
  auto* size_opt = cli.add_option("--size", size,
                                  "The headless screen and the window in pixels (default: a "
                                  "1080x2340 phone headless, a 450x975 window)")
                       ->type_name("WxH");
  try {
    cli.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // A request for help arrives as an exception too. exit prints the help or the error and
    // returns 0 for help; CLI11's other codes become kExitBadInput.
    const int code = cli.exit(e);
    return code == 0 ? kExitOk : kExitBadInput;
  }

  const auto bad = [](const std::string& text) {
    PrintError(text);
    return kExitBadInput;
  };
  const auto given = [](const CLI::Option* opt) { return opt->count() > 0; };

  // App::Start takes an empty trace or log path to mean the option is absent, so an empty one
  // given on purpose would be dropped without a word.
  for (const auto& [opt, value] :
       {std::pair{store_opt, &store}, std::pair{trace_opt, &o->trace}, std::pair{log_opt, &o->log},
        std::pair{shot_opt, &o->screenshot}, std::pair{record_opt, &o->record_input}}) {
    if (given(opt) && value->empty())
      return bad(opt->get_name() + " wants a file path, got an empty one");
  }
  // Set only when given, because an unset store makes App::Start use the default path.
  if (given(store_opt)) o->store = store;

  std::uint64_t n = 0;
  constexpr std::uint64_t kU32Max = std::numeric_limits<std::uint32_t>::max();
  constexpr std::uint64_t kU64Max = std::numeric_limits<std::uint64_t>::max();
  constexpr std::uint64_t kIntMax = std::numeric_limits<int>::max();
  // Seed 0 differs from no seed: when unset, App::Start uses 1 for a headless run and the clock
  // for a windowed one.
  if (given(seed_opt)) {
    if (!ReadWhole(seed, 0, kU32Max, &n))
      return bad("--seed wants a whole number from 0 to " + std::to_string(kU32Max) + Got(seed));
    o->seed = static_cast<std::uint32_t>(n);
  }
  // 0 is allowed because App::Frame tests for a value above 0 before it takes the remainder.
  if (given(every_opt)) {
    if (!ReadWhole(trace_every, 0, kIntMax, &n))
      return bad("--trace-every wants a whole number of frames from 0 (no state lines) to " +
                 std::to_string(kIntMax) + Got(trace_every));
    o->trace_every = static_cast<int>(n);
  }
  if (given(frames_opt)) {
    if (!ReadWhole(frames, 1, kU64Max, &n))
      return bad("--frames wants a whole number of frames from 1 to " + std::to_string(kU64Max) +
                 Got(frames));
    o->frames = n;
  }
  if (given(seconds_opt)) {
    double s = 0.0;
    if (!ReadSeconds(seconds, &s))
      return bad("--seconds wants a number of seconds above 0 and at most 1000000000" +
                 Got(seconds));
    o->seconds = s;
  }
  if (given(level_opt)) {
    if (!ReadWhole(level, 1, kMaxLevel, &n))
      return bad("--level wants a whole number from 1 to " + std::to_string(kMaxLevel) +
                 Got(level));
    o->level = static_cast<int>(n);
  }
  if (given(size_opt) && !ReadSize(size, &o->width, &o->height))
    return bad("--size wants WIDTHxHEIGHT in pixels, each side from " + std::to_string(kMinSide) +
               " to " + std::to_string(kMaxSide) + " (e.g. 1280x720)" + Got(size));
  // Checked up front, since a misspelt event would never arrive and the run would go on to its
  // limit.
  if (given(until_opt)) {
    const auto& kinds = TraceEventKinds();
    if (std::find(kinds.begin(), kinds.end(), o->until) == kinds.end()) {
      std::string list;
      for (std::string_view k : kinds) list += (list.empty() ? "" : ", ") + std::string(k);
      return bad("--until wants one of the trace's events (" + list + ")" + Got(o->until));
    }
  }
  return -1;
}

}  // namespace holdrun
