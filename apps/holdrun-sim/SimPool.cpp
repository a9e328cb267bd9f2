/*
 * Turns the options into a flat list of jobs and runs them in forked processes. The workers
 * inherit the options, jobs and start store through the fork and claim jobs by raising a counter
 * in shared memory. They answer over one pipe in tagged lines: R for a race's row, W for a season
 * that stopped, E for a content error. The parent reads until the last write end is closed, and
 * only then collects the exit statuses, prints the messages and hands back the rows sorted by
 * their place in the plan.
 */
#include "apps/holdrun-sim/SimPool.h"

#include <poll.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <new>
#include <set>
#include <tuple>

#include "apps/holdrun-sim/SimRace.h"
#include "engine/core/log.h"
#include "game/race/GameSetup.h"

namespace sim {

namespace {

// A pipe write up to this size arrives whole, even with every worker writing to the same pipe.
constexpr size_t kAtomicLine = PIPE_BUF;

// A newline ends a record, so those inside the text become spaces. The line is cut to leave room
// for its own newline: with a PIPE_BUF of 4096, at most 4095 bytes plus the newline. An
// interrupted write is tried again; any other failure gives the line up.
void Send(int fd, char kind, const std::string& text) {
  std::string line = std::string(1, kind) + "\t" + text;
  for (char& c : line)
    if (c == '\n') c = ' ';
  if (line.size() > kAtomicLine - 1) line.resize(kAtomicLine - 1);
  line += '\n';
  size_t done = 0;
  while (done < line.size()) {
    const ssize_t n = write(fd, line.data() + done, line.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

// The whole life of a child process. It must not return, or the child would carry on in RunJobs'
// fork loop and start workers of its own.
[[noreturn]] void Worker(const SimOptions& o, const std::vector<SimJob>& jobs,
                         const std::vector<eng::StoreEntry>& start, std::atomic<int>* next,
                         int fd) {
  // The game's own errors still reach the terminal; its info lines do not.
  eng::set_stderr_log_level(eng::LogLevel::Error);
  int code = kExitOk;
  {
    // The inner block destroys the world before _exit, which runs no destructors.
    SimWorld world;
    world.SetBuysUpgrades(o.upgrades);
    std::vector<std::string> errors;
    if (!world.Load(&errors)) {
      for (const std::string& e : errors) Send(fd, 'E', e);
      code = kExitBadInput;
    } else {
      for (;;) {
        // Each index goes to one worker only. Every worker takes one index past the end before it
        // stops, so 3 jobs and 2 workers leave the counter at 5.
        const int i = next->fetch_add(1);
        if (i < 0 || static_cast<size_t>(i) >= jobs.size()) break;
        const SimJob& job = jobs[static_cast<size_t>(i)];
        const PlayerSpec& player = o.players[static_cast<size_t>(job.player)];
        if (job.season < 0) {
          const RaceRow row = world.RunRace(player, job.race, job.level, job.seed, start);
          // The player's index goes in front of the row, so the parent can sort by the order of
          // the models in the options.
          Send(fd, 'R', std::to_string(job.player) + "\t" + CsvLine(row));
          continue;
        }
        std::string why;
        // Rows are sent as each race ends, so the bar moves during a season and the races before a
        // stop are kept.
        const bool ok = world.RunSeason(
            player, job.season, job.races, job.level, job.seed, start,
            [&](const RaceRow& row) {
              Send(fd, 'R', std::to_string(job.player) + "\t" + CsvLine(row));
            },
            &why);
        if (!ok) Send(fd, 'W', why);
      }
    }
  }
  close(fd);
  // Leave without the parent's exit handlers and buffers: they are the parent's to run.
  _exit(code);
}

// The progress bar on a terminal: done/total races, the time so far and a guess of the rest.
class Progress {
 public:
  Progress(bool shown, int total) : shown_(shown), total_(total) {}
  void Update(int done, bool force = false) {
    if (!shown_) return;
    const auto now = std::chrono::steady_clock::now();
    // At most ten redraws a second, unless forced for the first and last state.
    if (!force && now - last_ < std::chrono::milliseconds(100)) return;
    last_ = now;
    const double seconds = std::chrono::duration<double>(now - start_).count();
    constexpr int kWidth = 32;
    // Whole-number division: 50 of 200 races fill 32 * 50 / 200 = 8 marks, and resize pads the bar
    // with dots to 32.
    const int filled = total_ > 0 ? kWidth * done / total_ : kWidth;
    std::string bar(static_cast<size_t>(filled), '#');
    bar.resize(kWidth, '.');
    char eta[32] = "";
    // Assumes the remaining races take the mean time so far: 50 of 200 done in 10 s gives 10 * 150
    // / 50 = 30 s.
    if (done > 0 && done < total_)
      std::snprintf(eta, sizeof eta, ", %.0f s to go", seconds * (total_ - done) / done);
    // Back to the line's start, and the rest of the old line cleared.
    std::fprintf(stderr, "\r[%s] %d/%d races, %.1f s%s\033[K", bar.c_str(), done, total_, seconds,
                 eta);
    std::fflush(stderr);
  }
  void Done(int done) {
    if (!shown_) return;
    Update(done, true);
    std::fputc('\n', stderr);
  }

 private:
  bool shown_;
  int total_;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  std::chrono::steady_clock::time_point last_{};
};

}  // namespace

std::vector<SimJob> PlanJobs(const SimOptions& o) {
  std::vector<SimJob> jobs;
  const int span = o.levelTo - o.levelFrom + 1;
  for (size_t p = 0; p < o.players.size(); ++p) {
    if (o.races > 0) {
      for (int i = 0; i < o.races; ++i) {
        SimJob j;
        j.player = static_cast<int>(p);
        j.race = i;
        // With levels 3-5 the span is 3, so races 0 to 4 run on levels 3, 4, 5, 3, 4.
        j.level = o.levelFrom + i % span;
        // The player is not part of the seed, so every model meets the same seeds and their
        // results can be compared race by race.
        j.seed = RaceSeed(o.seed, i);
        jobs.push_back(j);
      }
    } else {
      for (int k = 0; k < o.seasons; ++k) {
        SimJob j;
        j.player = static_cast<int>(p);
        j.season = k;
        j.level = o.levelFrom;
        j.races = o.season;
        j.seed = SeasonSeed(o.seed, k);
        jobs.push_back(j);
      }
    }
  }
  return jobs;
}

int RunJobs(const SimOptions& o, const std::vector<SimJob>& jobs,
            const std::vector<eng::StoreEntry>& start, std::vector<RaceRow>* rows) {
  int total = 0;
  for (const SimJob& j : jobs) total += j.season < 0 ? 1 : j.races;
  // More workers than jobs would find nothing to do: 16 cores and 3 jobs give 3 workers.
  const int workers = std::max(1, std::min<int>(o.jobs, static_cast<int>(jobs.size())));

  // The job counter lives in memory the workers share.
  void* shared = mmap(nullptr, sizeof(std::atomic<int>), PROT_READ | PROT_WRITE,
                      MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (shared == MAP_FAILED) {
    PrintError(std::string("cannot share the job counter: ") + std::strerror(errno));
    return kExitRuntime;
  }
  // Built before the first fork, in memory mapped as shared. An ordinary variable would be copied
  // into each child, and each would then run every job.
  auto* next = new (shared) std::atomic<int>(0);
  int fds[2];
  if (pipe(fds) != 0) {
    PrintError(std::string("cannot make a pipe for the workers: ") + std::strerror(errno));
    return kExitRuntime;
  }
  // Text still in these buffers would be copied into every child and could be printed twice.
  std::fflush(stdout);
  std::fflush(stderr);
  std::vector<pid_t> pids;
  for (int w = 0; w < workers; ++w) {
    const pid_t pid = fork();
    if (pid == 0) {
      close(fds[0]);
      Worker(o, jobs, start, next, fds[1]);
    }
    if (pid < 0) {
      // Workers already started go on and can finish the jobs; the shortfall still makes the exit
      // code kExitRuntime below.
      PrintError(std::string("cannot start a worker: ") + std::strerror(errno));
      break;
    }
    pids.push_back(pid);
  }
  // While the parent held this end open, read would never report the end of the pipe and the loop
  // below would not finish.
  close(fds[1]);

  Progress progress(o.progress && isatty(STDERR_FILENO), total);
  progress.Update(0, true);
  std::set<std::string> errors;
  std::vector<std::string> errorOrder, warnings;
  // Rows by their place in the plan: player model, season, race.
  std::map<std::tuple<int, int, int>, RaceRow> byPlace;
  std::string buffer;
  char chunk[1 << 14];
  bool bad = false;
  for (;;) {
    const ssize_t n = read(fds[0], chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    // A read may end in the middle of a line or bring several, so the unfinished tail waits in the
    // buffer for the next chunk.
    buffer.append(chunk, static_cast<size_t>(n));
    size_t end = 0;
    while ((end = buffer.find('\n')) != std::string::npos) {
      const std::string line = buffer.substr(0, end);
      buffer.erase(0, end + 1);
      if (line.size() < 2) continue;
      const std::string body = line.substr(2);
      if (line[0] == 'E') {
        // Every worker reads the same content: each problem is told once.
        if (errors.insert(body).second) errorOrder.push_back(body);
      } else if (line[0] == 'W') {
        warnings.push_back(body);
      } else if (line[0] == 'R') {
        const size_t tab = body.find('\t');
        RaceRow row;
        std::string why;
        if (tab == std::string::npos || !ParseCsvLine(body.substr(tab + 1), &row, &why)) {
          PrintError("a worker sent a row that does not read back: " + why);
          bad = true;
          continue;
        }
        const int player = std::atoi(body.substr(0, tab).c_str());
        // The map sorts by player, season and race, whatever order the workers finished in.
        byPlace[{player, row.season, row.race}] = row;
        progress.Update(static_cast<int>(byPlace.size()));
      }
    }
  }
  close(fds[0]);
  progress.Done(static_cast<int>(byPlace.size()));

  int code = kExitOk;
  for (const pid_t pid : pids) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // Bad content outranks a failed worker: max raises the code to 2, and the branch below sets 1
    // only while the code is still 0.
    if (WIFEXITED(status) && WEXITSTATUS(status) == kExitBadInput) {
      code = std::max(code, kExitBadInput);
    } else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      if (code == kExitOk) code = kExitRuntime;
      PrintError(WIFSIGNALED(status)
                     ? "a worker died of signal " + std::to_string(WTERMSIG(status)) + " (" +
                           strsignal(WTERMSIG(status)) + ")"
                     : "a worker failed with exit code " + std::to_string(WEXITSTATUS(status)));
    }
  }
  munmap(shared, sizeof(std::atomic<int>));
  // Held back until the bar is finished, so that its redraws do not overwrite them.
  for (const std::string& e : errorOrder) std::fprintf(stderr, "%s\n", e.c_str());
  if (code == kExitBadInput)
    PrintError("the game's content at " + DefaultContentDir() + " does not load");
  for (const std::string& w : warnings) PrintError(w);
  if (bad && code == kExitOk) code = kExitRuntime;
  if (static_cast<int>(pids.size()) < workers && code == kExitOk) code = kExitRuntime;
  // Reports only a shortfall that no exit status, unreadable row or warning has explained already.
  if (code == kExitOk && static_cast<int>(byPlace.size()) < total && warnings.empty()) {
    PrintError("only " + std::to_string(byPlace.size()) + " of " + std::to_string(total) +
               " races came back");
    code = kExitRuntime;
  }
  rows->clear();
  for (auto& [place, row] : byPlace) rows->push_back(std::move(row));
  return code;
}

}  // namespace sim
