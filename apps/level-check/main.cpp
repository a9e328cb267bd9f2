// level-check [--json] [--views] [CONTENT_DIR]: checks the game's content (default: this
// checkout's content/) and prints every problem as "file:/json/path: message", then a table per
// track of its obstacles: kind, each lane's safe windows and whether the runner stays in the
// camera's view through it (--views adds every sampled point). Exit 0 when the content is clean,
// 2 when it has problems or the arguments are bad. CI runs it after the tests.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <string>

#include <fmt/format.h>

#include "apps/level-check/LevelCheck.h"

namespace {

std::string Windows(const eng::Json& bot) {
  if (bot.is_null()) return "-";
  std::string out;
  for (const eng::Json& w : bot["windows"])
    out += fmt::format("{}{:.2f}-{:.2f}{}", out.empty() ? "" : " ", w["start"].get<float>(),
                       w["end"].get<float>(), w["risky"].get<bool>() ? "?" : "");
  return out.empty() ? "none" : out;
}

// Per track, one line per obstacle: what it is, each lane's safe windows (seconds of its loop; a
// "?" marks a risky one) and the camera check.
void PrintObstacleTable(const eng::Json& report, bool views) {
  for (const eng::Json& track : report["tracks"]) {
    if (!track.contains("obstacles")) continue;
    std::printf("%s (%s)\n", track["name"].get<std::string>().c_str(),
                track["file"].get<std::string>().c_str());
    const eng::Json& obstacles = track["obstacles"];
    const eng::Json none = eng::Json::array();
    const eng::Json& seen = track.contains("views") ? track["views"] : none;
    for (size_t i = 0; i < obstacles.size(); ++i) {
      const eng::Json& o = obstacles[i];
      std::string view = "view not checked";
      const eng::Json* v = nullptr;
      for (const eng::Json& c : seen)
        if (c["index"] == o["index"]) v = &c;
      if (v) {
        view = (*v)["ok"].get<bool>() ? "in view" : "OUT OF VIEW";
        if (!(*v)["warning"].is_null()) view += ", warning: " + (*v)["warning"].get<std::string>();
      }
      const eng::Json& bots = o["bots"];
      std::printf("  %2d %-12s %7.2f-%-7.2f loop %.2f  L[%s] M[%s] R[%s]  %s\n",
                  o["index"].get<int>(), (v ? (*v)["kind"] : o["name"]).get<std::string>().c_str(),
                  o["startDistance"].get<float>(), o["endDistance"].get<float>(),
                  o["loopLength"].get<float>(), Windows(bots["Left"]).c_str(),
                  Windows(bots["Middle"]).c_str(), Windows(bots["Right"]).c_str(), view.c_str());
      if (!views || !v) continue;
      for (const eng::Json& s : (*v)["samples"]) {
        std::string where;
        for (const char* part : {"feet", "head"}) {
          const eng::Json& p = s["screen"][part];
          where += p.is_null() ? fmt::format(" {} behind", part)
                               : fmt::format(" {} ({:.0f}, {:.0f})", part, p[0].get<float>(),
                                             p[1].get<float>());
        }
        std::printf("       at %7.2f preset %d:%s%s%s\n", s["distance"].get<float>(),
                    s["preset"].get<int>(), where.c_str(),
                    s["inView"].get<bool>() ? "" : "  OUT OF VIEW",
                    s["hiddenBehind"].is_null()
                        ? ""
                        : (" hidden behind " + s["hiddenBehind"].get<std::string>()).c_str());
      }
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  bool json = false;
  bool views = false;
  std::string dir = LEVEL_CHECK_CONTENT_DIR;
  CLI::App cli{"Checks the game's templates, scenes and tracks, and measures the tracks."};
  cli.add_flag("--json", json,
               "Print each track's segment lengths, overall length and zones as JSON");
  cli.add_flag("--views", views,
               "Also print, for each obstacle, every point where the camera view was checked");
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
    if (!json) PrintObstacleTable(r.report, views);
    std::fprintf(stderr, "level-check: %zu problem%s in %s\n", r.problems.size(),
                 r.problems.size() == 1 ? "" : "s", dir.c_str());
    return 2;
  }
  if (!json)
    std::printf("level-check: %d templates, %d scenes and %d tracks in %s: no problems\n",
                r.templates, r.scenes, r.tracks, dir.c_str());
  if (!json) PrintObstacleTable(r.report, views);
  return 0;
}
