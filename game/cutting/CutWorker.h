// Where a cut's split runs. Each blade's Cutter owns a worker; UseThreads
// picks the mode for the whole process. Off (the game's setting) the split
// runs at once inside the cut request; on, the job is queued for the pool of
// "Cutting thread<k>" threads. Either way the result goes to the OnCutted or
// OnFailed subscribers on the thread that sliced it; the Cutter hands it back
// to the main thread at its next update.
//
// Pool threads only ever read the job's snapshot arrays and plane and write
// its result halves; no engine object is touched off the main thread.
#pragma once

#include <any>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/threads.h"
#include "game/cutting/MeshCut.h"

class CutterInfo;

struct CutTask {
  std::function<void(const std::any&)> Callback;
  std::any Args;
};

// The process-wide pool, made on first use and never torn down: its threads
// wait for work until the process ends.
class ThreadHandler {
 public:
  static ThreadHandler& Instance();

  // Processor count once the pool has started, 0 before.
  static inline int ThreadCount = 0;

  // Queues a task and wakes one waiting thread; starts the pool the first time.
  void Enqueue(CutTask task);
  bool Started() const { return started_; }
  // Tasks not yet taken by a thread.
  size_t Pending() const { return TaskQueue.size(); }

  std::vector<eng::NamedThread> ThreadPool;
  eng::LockedQueue<CutTask> TaskQueue;
  eng::AutoResetEvent PutNotification;

 private:
  ThreadHandler() = default;
  void Start();
  void ThreadRun();
  std::mutex startMutex_;
  bool started_ = false;
};

class CutWorker : public std::enable_shared_from_this<CutWorker> {
 public:
  // False in the game: splits run synchronously and no pool thread starts.
  static inline bool UseThreads = false;

  CutWorker();
  explicit CutWorker(int threadNum);
  void Initialize(int) {}

  using Handler = std::function<void(const std::shared_ptr<CutterInfo>&)>;
  // Called on the thread that sliced the job. Subscribe before the first cut.
  std::vector<Handler> OnCutted;
  std::vector<Handler> OnFailed;

  // Slices at once, or queues the job in threaded mode.
  void Cut(const std::shared_ptr<CutterInfo>& info);
  void EnqueueTask(const std::shared_ptr<CutterInfo>& info);
  // The job body; an argument that is not a cut job is ignored.
  void CutProc(const std::any& args);

 private:
  MeshCut _meshCut;
};
