// What a track costs as its obstacle count grows: reading and building its template, laying it
// out the way a race does (the build frames), checking a content folder with it, and one race
// frame on it. Each runs on a generated track of N obstacles (ten to a straight segment, 38 apart,
// then the shared finish piece) standing in for the first level of a scratch copy of the shipped
// content; the figures per obstacle should stay flat from 200 to 2,000.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "apps/level-check/LevelCheck.h"
#include "bench/bench_race.h"
#include "engine/core/log.h"
#include "engine/data/instantiate.h"
#include "engine/data/templates.h"
#include "engine/data/type_registry.h"
#include "engine/mesh/material.h"
#include "engine/mesh/mesh_file.h"
#include "game/camera/CameraSetterManager.h"
#include "game/track/TrackFile.h"

namespace {

namespace fs = std::filesystem;

// The track file: N obstacles in the shipped kinds, ten to a 400-unit straight segment.
std::string TrackText(int obstacles) {
  const char* kinds[] = {"saw", "press", "pendulum", "low_blade"};
  std::string out = "{\"segments\": [\n";
  for (int k = 0; k < obstacles;) {
    out += "  {\"nodes\": [[0, 0, 0], [0, 0, 400]], \"zones\": [";
    if (k == 0) out += "{\"at\": 1, \"name\": \"Start\"}, ";
    for (int j = 0; j < 10 && k < obstacles; ++j, ++k)
      out += std::string(j ? ", " : "") + "{\"at\": " + std::to_string(20 + 38 * j) +
             ", \"name\": \"Obstacle Slot\", \"obstacle\": \"obstacles/" + kinds[k % 4] + "\"}";
    out += "]},\n";
  }
  return out + "  {\"piece\": \"finish_run\"}\n]}\n";
}

// A content folder per obstacle count: the shipped one's parts linked in, its tracks too, except
// track01, which is the generated one. Made once per process and removed at exit.
const std::string& ContentWith(int obstacles) {
  static const std::string shipped = DefaultContentDir();
  static std::map<int, std::string> made;
  static const fs::path root =
      fs::temp_directory_path() / ("holdrun_level_bench_" + std::to_string(getpid()));
  if (auto it = made.find(obstacles); it != made.end()) return it->second;
  if (made.empty()) std::atexit([] { fs::remove_all(root); });
  const fs::path dir = root / std::to_string(obstacles);
  fs::create_directories(dir / "tracks");
  for (const fs::directory_entry& e : fs::directory_iterator(shipped))
    if (e.path().filename() != "tracks")
      fs::create_directory_symlink(e.path(), dir / e.path().filename());
  for (const fs::directory_entry& e : fs::directory_iterator(fs::path(shipped) / "tracks"))
    if (e.path().filename() != "track01.json")
      fs::create_symlink(e.path(), dir / "tracks" / e.path().filename());
  std::ofstream(dir / "tracks" / "track01.json") << TrackText(obstacles);
  return made.emplace(obstacles, dir.string()).first->second;
}

// The time per obstacle, shown beside the time per iteration ("20.2us" at 2,000 obstacles).
void PerObstacle(benchmark::State& state) {
  state.counters["obstacles"] = static_cast<double>(state.range(0));
  state.counters["per_obstacle"] =
      benchmark::Counter(static_cast<double>(state.iterations() * state.range(0)),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The track's template read from its file, every segment, zone and obstacle made.
void BM_TrackLoad(benchmark::State& state) {
  const std::string& dir = ContentWith(static_cast<int>(state.range(0)));
  eng::TypeRegistry types;
  RegisterGameTypes(types);
  eng::meshes().set_content_root(dir);
  eng::materials().set_content_root(dir);
  for (auto _ : state) {
    eng::World world;
    eng::TemplateLibrary library(world, types, dir);
    InstallTrackLoader(library);
    if (!library.get("tracks/track01")) {
      state.SkipWithError("the generated track has errors");
      break;
    }
  }
  PerObstacle(state);
}
BENCHMARK(BM_TrackLoad)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond);

// A copy of the loaded track laid out as a race lays it (the track's own build frames), then
// dropped: what the start of a race and the scene after it pay.
void BM_TrackBuild(benchmark::State& state) {
  const std::string& dir = ContentWith(static_cast<int>(state.range(0)));
  eng::TypeRegistry types;
  RegisterGameTypes(types);
  eng::meshes().set_content_root(dir);
  eng::materials().set_content_root(dir);
  eng::World world;
  world.make_current();
  world.register_scene(1, "bench", [](eng::World&) {});
  eng::TemplateLibrary library(world, types, dir);
  InstallTrackLoader(library);
  eng::Object* tpl = library.get("tracks/track01");
  if (!tpl) {
    state.SkipWithError("the generated track has errors");
    return;
  }
  eng::LogCapture quiet;
  for (auto _ : state) {
    auto* manager = world.create_object("CameraSetterManager")->add<CameraSetterManager>();
    auto* track = eng::instantiate(tpl)->get<TrackParentScript>();
    track->randomChild = false;
    track->cameraSetterManager = manager;
    for (int i = 0; i < 8 && !track->trackIsReady; ++i) world.frame(bench::kFrame);
    if (!track->trackIsReady) state.SkipWithError("the track did not build");
    world.load_scene(1);
    world.frame(bench::kFrame);
  }
  PerObstacle(state);
}
BENCHMARK(BM_TrackBuild)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond);

// level-check over the whole scratch folder: the shipped content's cost plus the track's.
void BM_LevelCheck(benchmark::State& state) {
  const std::string& dir = ContentWith(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    const LevelCheckResult r = RunLevelCheck(dir);
    if (!r.problems.empty()) state.SkipWithError(eng::to_string(r.problems.front()).c_str());
  }
  PerObstacle(state);
}
BENCHMARK(BM_LevelCheck)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond);

// One mid-race frame on the generated track: three runners, every obstacle's loop and handler.
void BM_RaceFrame(benchmark::State& state) {
  setenv("HOLDRUN_CONTENT", ContentWith(static_cast<int>(state.range(0))).c_str(), 1);
  {
    eng::LogCapture quiet;
    bench::BenchRace race;
    if (!race.start(1, "Perfect,Perfect", 10)) {
      state.SkipWithError("the race did not start");
    } else {
      for (auto _ : state) race.frame();
    }
  }
  unsetenv("HOLDRUN_CONTENT");
  PerObstacle(state);
}
BENCHMARK(BM_RaceFrame)->Arg(200)->Arg(2000)->Unit(benchmark::kMicrosecond);

}  // namespace
