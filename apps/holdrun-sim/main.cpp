// holdrun-sim: many races of the game without drawing, on every core, for a range of levels and a
// player model; it prints a summary table and writes one CSV row per race and PNG charts, so a
// designer sees how the season plays. The tracks are checked first, in level-check's words.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "apps/holdrun-sim/SimCharts.h"
#include "apps/holdrun-sim/SimOptions.h"
#include "apps/holdrun-sim/SimPool.h"
#include "apps/holdrun-sim/SimResults.h"
#include "engine/core/world.h"
#include "engine/data/data_error.h"
#include "engine/data/templates.h"
#include "engine/data/type_registry.h"
#include "engine/store/store.h"
#include "game/race/GameSetup.h"
#include "game/track/TrackFile.h"

namespace fs = std::filesystem;

namespace {

// Every track of the content, loaded as level-check loads them; a track that does not load stops
// the run before the first worker starts, with each problem on a line of its own.
bool CheckTracks(const std::string& dir) {
  if (!fs::is_directory(dir)) {
    sim::PrintError("no content directory at " + dir);
    return false;
  }
  eng::World world;
  eng::TypeRegistry types;
  RegisterGameTypes(types);
  eng::TemplateLibrary library(world, types, dir);
  const std::shared_ptr<TrackFiles> tracks = InstallTrackLoader(library);
  size_t problems = 0;
  for (const std::string& name : tracks->TrackNames())
    for (const eng::DataError& e : LoadTrackTemplate(library, *tracks, name).problems) {
      std::fprintf(stderr, "%s\n", eng::to_string(e).c_str());
      ++problems;
    }
  if (problems == 0) return true;
  sim::PrintError(std::to_string(problems) + " problem" + (problems == 1 ? "" : "s") +
                  " in the tracks of " + dir);
  return false;
}

// The entries of the store the races start from: read from a copy, so the file is never touched.
bool ReadStartStore(const std::string& file, std::vector<eng::StoreEntry>* entries) {
  std::error_code ec;
  const fs::path dir = fs::temp_directory_path(ec) / ("holdrun-sim-" + std::to_string(getpid()));
  fs::create_directories(dir, ec);
  const fs::path copy = dir / "start.sqlite";
  fs::copy_file(file, copy, fs::copy_options::overwrite_existing, ec);
  if (ec) {
    sim::PrintError("--store: cannot copy " + file + ": " + ec.message());
    fs::remove_all(dir, ec);
    return false;
  }
  std::string report;
  bool ok = false;
  {
    std::unique_ptr<eng::Store> store = eng::Store::open(copy, &report);
    if (store && report.empty()) {
      *entries = store->entries();
      ok = true;
    }
  }
  if (!ok)
    sim::PrintError("--store: " + file + " is not a store the game can read" +
                    (report.empty() ? "" : ": " + report));
  fs::remove_all(dir, ec);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  sim::SimOptions o;
  if (const int code = sim::ParseSimCommandLine(argc, argv, &o); code >= 0) return code;

  std::vector<sim::RaceRow> rows;
  int code = sim::kExitOk;
  if (o.runs()) {
    if (!CheckTracks(DefaultContentDir())) return sim::kExitBadInput;
    std::vector<eng::StoreEntry> start;
    if (o.store && !ReadStartStore(*o.store, &start)) return sim::kExitBadInput;
    code = sim::RunJobs(o, sim::PlanJobs(o), start, &rows);
    if (code == sim::kExitBadInput) return code;
  }

  std::vector<sim::RaceRow> all = rows;
  for (const std::string& csv : o.compare) {
    std::string why;
    if (!sim::ReadCsv(csv, &all, &why)) {
      sim::PrintError("--compare: " + why);
      return sim::kExitBadInput;
    }
  }
  if (!o.csv.empty()) {
    std::string why;
    if (!sim::WriteCsv(o.csv, rows, &why)) {
      sim::PrintError("--csv: " + why);
      return sim::kExitRuntime;
    }
  }
  sim::PrintSummary(stdout, all);
  if (!o.report.empty()) {
    std::vector<std::string> written;
    std::string why;
    if (!sim::WriteCharts(o.report, all, &written, &why)) {
      sim::PrintError("--report: " + why);
      return sim::kExitRuntime;
    }
    std::printf("\ncharts:\n");
    for (const std::string& path : written) std::printf("  %s\n", path.c_str());
  }
  return code;
}
