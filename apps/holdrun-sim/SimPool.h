// Races on every core: worker processes forked from this one, each reading the content once and
// taking the next job (a race, or a whole season) until none is left. Jobs are handed out in
// order from a counter the workers share; what a race gives depends only on its job (its seed
// comes from the run's seed and its index), so the results are the same with any number of
// workers. Rows come back as text lines over one pipe.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "apps/holdrun-sim/SimOptions.h"
#include "apps/holdrun-sim/SimResults.h"
#include "engine/store/store.h"

namespace sim {

struct SimJob {
  int player = 0;   // index into SimOptions::players
  int season = -1;  // -1: one single race
  int race = 0;     // a single race's index
  int level = 1;    // the race's level, or where the season starts
  int races = 1;    // a season's races
  std::uint32_t seed = 0;
};

// The jobs the options ask for: every player model over the same races (or seasons).
std::vector<SimJob> PlanJobs(const SimOptions& o);

// Runs the jobs on o.jobs workers and returns the rows in job order. The exit code: 0 when every
// race ran, 2 when the content does not load, 1 when a worker failed.
int RunJobs(const SimOptions& o, const std::vector<SimJob>& jobs,
            const std::vector<eng::StoreEntry>& start, std::vector<RaceRow>* rows);

}  // namespace sim
