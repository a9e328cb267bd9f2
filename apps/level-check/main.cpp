// level-check [--json] [CONTENT_DIR]: checks the game's content (default: this checkout's
// content/) and prints every problem as "file:/json/path: message". Exit 0 when the content is
// clean, 2 when it has problems or the arguments are bad. CI runs it after the tests.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <string>

#include "apps/level-check/LevelCheck.h"

int main(int argc, char** argv) {
  bool json = false;
  std::string dir = LEVEL_CHECK_CONTENT_DIR;
  CLI::App cli{"Checks the game's templates, scenes and tracks, and measures the tracks."};
  cli.add_flag("--json", json,
               "Print each track's segment lengths, overall length and zones as JSON");
  cli.add_option("CONTENT_DIR", dir, "The content folder (default: this checkout's content/)");
  try {
    cli.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    const int code = cli.exit(e);
    return code == 0 ? 0 : 2;
  }

  const LevelCheckResult r = RunLevelCheck(dir);
  if (json) std::printf("%s\n", r.report.dump(2).c_str());
  for (const eng::DataError& e : r.problems)
    std::fprintf(stderr, "%s\n", eng::to_string(e).c_str());
  if (!r.problems.empty()) {
    std::fprintf(stderr, "level-check: %zu problem%s in %s\n", r.problems.size(),
                 r.problems.size() == 1 ? "" : "s", dir.c_str());
    return 2;
  }
  if (!json)
    std::printf("level-check: %d templates, %d scenes and %d tracks in %s: no problems\n",
                r.templates, r.scenes, r.tracks, dir.c_str());
  return 0;
}
