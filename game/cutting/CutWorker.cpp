/*
 * Runs a mesh split either inside the caller or on a lazily started thread pool. Cut picks the
 * way; both end in CutProc, which slices the snapshot, times the slice and calls the matching
 * subscribers. The pool's threads share one locked queue and one event: a push is followed by a
 * set, and a thread that finds the queue empty waits on the event.
 */
#include "game/cutting/CutWorker.h"

#include <chrono>
#include <string>

#include "game/cutting/CutterInfo.h"

ThreadHandler& ThreadHandler::Instance() {
  // Never destroyed: the pool threads wait on it until the process ends.
  static ThreadHandler* handler = new ThreadHandler();
  return *handler;
}

void ThreadHandler::Start() {
  std::lock_guard<std::mutex> lock(startMutex_);
  // Two callers can both get past the check in Enqueue; the second finds the flag set here and
  // adds no threads.
  if (started_) return;
  started_ = true;
  if (ThreadCount < 1) ThreadCount = eng::processor_count();
  ThreadPool.reserve(static_cast<size_t>(ThreadCount));
  for (int k = 0; k < ThreadCount; ++k)
    ThreadPool.emplace_back("Cutting thread" + std::to_string(k), [this] { ThreadRun(); });
}

void ThreadHandler::Enqueue(CutTask task) {
  if (!started_) Start();
  TaskQueue.push(std::move(task));
  PutNotification.set();
}

void ThreadHandler::ThreadRun() {
  for (;;) {
    if (TaskQueue.size() == 0) PutNotification.wait();
    // Another thread may have taken the task first, so an empty pop just goes round again.
    if (std::optional<CutTask> task = TaskQueue.try_pop(); task && task->Callback)
      task->Callback(task->Args);
  }
}

CutWorker::CutWorker() {
  _meshCut._leftNormalizedUV = true;
  _meshCut._rightNormalizedUV = true;
}

CutWorker::CutWorker(int) : CutWorker() {}

void CutWorker::Cut(const std::shared_ptr<CutterInfo>& info) {
  if (UseThreads)
    EnqueueTask(info);
  else
    CutProc(std::any(info));
}

void CutWorker::EnqueueTask(const std::shared_ptr<CutterInfo>& info) {
  // The task keeps the worker alive until a thread has run it.
  std::shared_ptr<CutWorker> self = shared_from_this();
  ThreadHandler::Instance().Enqueue(CutTask{
      [self](const std::any& args) {
        if (const auto* job = std::any_cast<std::shared_ptr<CutterInfo>>(&args); job && *job)
          (*job)->slicedOnPool = true;
        self->CutProc(args);
      },
      std::any(info)});
}

void CutWorker::CutProc(const std::any& args) {
  const auto* job = std::any_cast<std::shared_ptr<CutterInfo>>(&args);
  if (!job || !*job) return;
  CutterInfo& info = **job;
  if (!info.CutterObject) return;
  const auto begin = std::chrono::steady_clock::now();
  info.CutterMeshes = _meshCut.Cut(info.CutterObject->CutterMesh, info.CutterPlane);
  info.sliceMicros = std::chrono::duration_cast<std::chrono::microseconds>(
                         std::chrono::steady_clock::now() - begin)
                         .count();
  // Subscribers receive the shared job itself, so they may keep it after the worker is done.
  const std::vector<Handler>& handlers = info.CutterMeshes ? OnCutted : OnFailed;
  for (const Handler& h : handlers)
    if (h) h(*job);
}
