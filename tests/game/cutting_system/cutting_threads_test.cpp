// The threaded mode: splits run on the pool of cutting threads and the halves
// are built on the main thread at the blade's next drain.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/core/threads.h"
#include "tests/game/cutting_system/cutting_fixture.h"

namespace cutting_test {
namespace {

// Until every queued split has been handed back (the pool works on its own).
void WaitForPool(const std::vector<const CallbackLog*>&, const std::function<bool()>& done) {
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!done() && std::chrono::steady_clock::now() < give_up)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

TEST_F(CuttingWorld, ThreadedSplitsAreHandedBackAndBuiltOnTheMainThread) {
  CutWorker::UseThreads = true;
  PersScript* left = RunnerInSlot(0);
  PersScript* right = RunnerInSlot(2);
  Blade b = MakeBlade(left, 1.0f);
  Blade miss = MakeBlade(left, 6.0f, eng::world_up, "Miss");
  Frames(1);
  CallbackLog a, c, failed;
  Request(b, left, left->object()->position() + eng::vec3(0, 1, 0), -eng::world_up, a);
  Request(b, right, right->object()->position() + eng::vec3(0, 1, 0), -eng::world_up, c);
  Touch(miss, RunnerInSlot(1));
  Request(miss, RunnerInSlot(1), miss.object->position(), -eng::world_up, failed);

  std::vector<std::string> names = eng::running_thread_names();
  ASSERT_EQ(ThreadHandler::ThreadCount, eng::processor_count());
  EXPECT_NE(std::find(names.begin(), names.end(), "Cutting thread0"), names.end());
  EXPECT_EQ(std::count_if(names.begin(), names.end(),
                          [](const std::string& n) { return n.rfind("Cutting thread", 0) == 0; }),
            ThreadHandler::ThreadCount);

  // Nothing is built off the main thread: until the drain both runners stand.
  WaitForPool({}, [&] {
    auto& hb = ThreadHandler::Instance();
    return hb.Pending() == 0;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(a.calls + c.calls + failed.calls, 0);
  EXPECT_EQ(RunnerInSlot(0), left);
  PersScript* middle = RunnerInSlot(1);
  EXPECT_EQ(middle->alreadyCuttedBy.size(), 1u) << "a pool split's failure is undone at the drain";

  int frames = 0;
  while ((a.calls == 0 || c.calls == 0 || failed.calls == 0) && frames < 600) {
    Frames(1);
    ++frames;
    if (a.calls == 0 || c.calls == 0 || failed.calls == 0)
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_EQ(a.successes, 1);
  EXPECT_EQ(c.successes, 1);
  EXPECT_EQ(failed.calls, 1);
  EXPECT_EQ(failed.successes, 0);
  EXPECT_NE(RunnerInSlot(0), left);
  EXPECT_NE(RunnerInSlot(2), right);
  EXPECT_EQ(RunnerInSlot(1), middle);
  EXPECT_TRUE(middle->alreadyCuttedBy.empty());
}

}  // namespace
}  // namespace cutting_test
