// The game binary's command line: what a run does and when it stops. Shared by every front end
// that starts the game (the desktop and headless binary now, the browser build later).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace holdrun {

inline constexpr int kExitOk = 0;
inline constexpr int kExitRuntime = 1;
inline constexpr int kExitBadInput = 2;

// A headless run that neither --frames nor --seconds bounds stops after this many frames (ten
// minutes of game time), so no run can go on for ever.
inline constexpr std::uint64_t kHeadlessFrameLimit = 10 * 60 * 60;

struct Options {
  bool headless = false;
  bool verbose = false;
  // Unset: the player's own store. Never empty once set.
  std::optional<std::string> store;
  std::optional<std::uint32_t> seed;
  std::string lang;
  std::string script;
  std::string trace;
  std::string log;
  int trace_every = 0;
  std::optional<std::uint64_t> frames;
  std::optional<double> seconds;
  std::string until;
  bool dump_store = false;
  std::string screenshot;
  std::optional<int> level;
  std::string bots;
  std::string autoplay;
  // --size: the headless screen and the window, in pixels (0 x 0: the defaults, a tall phone).
  int width = 0;
  int height = 0;
  // The test cohort the ads service reports (empty: none, as a service that assigns none).
  std::string cohort;
  // The developer menu opens at start; the player's presses are recorded into / replayed from a
  // clip file.
  bool dev_menu = false;
  std::string record_input;
  std::string replay_input;
};

// Every kind of event a trace holds: the choices of --until.
const std::vector<std::string_view>& TraceEventKinds();

// Reads the command line into *o. Returns -1 when the run goes on; otherwise the exit code: 0
// after --help, 2 for a bad argument, whose message is then on stderr.
int ParseCommandLine(int argc, char** argv, Options* o);

// "holdrun: text" on stderr.
void PrintError(const std::string& text);

}  // namespace holdrun
