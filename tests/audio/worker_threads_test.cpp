#include "audio/worker_threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace ravelko::testing {
namespace {

using namespace std::chrono_literals;

// A job that holds its thread until let go, as a worker stuck in the file
// system does.
class Gate {
 public:
  void wait() {
    std::unique_lock lock(mutex_);
    entered_ = true;
    changed_.notify_all();
    changed_.wait(lock, [this] { return open_; });
  }
  void waitUntilEntered() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return entered_; });
  }
  void open() {
    std::lock_guard lock(mutex_);
    open_ = true;
    changed_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool entered_ = false;
  bool open_ = false;
};

std::thread::id runAndJoin(WorkerThreads& threads) {
  std::thread::id ranOn;
  WorkerJob job = threads.run([&] { ranOn = std::this_thread::get_id(); });
  EXPECT_TRUE(job.joinable());
  job.join();
  EXPECT_FALSE(job.joinable());
  return ranOn;
}

// A job goes to a parked thread, and join() returns only once the job has
// returned; while every thread is busy a new one is started, and once the
// busy ones come back, only the kept number stays parked.
TEST(WorkerThreads, ParkedThreadsAreReusedAndSurplusOnesEnded) {
  WorkerThreads threads(2);
  EXPECT_EQ(threads.threads(), 2u);
  const std::thread::id first = runAndJoin(threads);
  EXPECT_NE(first, std::this_thread::get_id());
  for (int i = 0; i < 10; ++i) runAndJoin(threads);
  EXPECT_EQ(threads.threads(), 2u) << "jobs one after another need no new thread";

  Gate gates[3];
  WorkerJob stuck[3];
  for (int i = 0; i < 3; ++i) {
    stuck[i] = threads.run([&gate = gates[i]] { gate.wait(); });
    gates[i].waitUntilEntered();
  }
  EXPECT_EQ(threads.threads(), 3u);
  std::atomic<bool> returned{false};
  WorkerJob slow = threads.run([&] {
    std::this_thread::sleep_for(20ms);
    returned = true;
  });
  slow.join();
  EXPECT_TRUE(returned) << "join() came back before its job";
  EXPECT_EQ(threads.threads(), 4u);

  for (int i = 0; i < 3; ++i) {
    gates[i].open();
    stuck[i].join();
  }
  runAndJoin(threads);
  EXPECT_EQ(threads.threads(), 2u);
}

// At the end of the process a job stuck for good is given up: the owner's
// destructor returns at once instead of joining it, and if the job ever
// returns, its thread ends without touching anything freed (ASan and TSan
// see to that).
[[gnu::noinline]] void runAJobAndGiveItUp(Gate& gate, std::atomic<bool>& finished) {
  WorkerThreads threads(1);
  WorkerJob job = threads.run([&] {
    gate.wait();
    finished = true;
  });
  gate.waitUntilEntered();
}  // job is never joined

TEST(WorkerThreads, AJobGivenUpOnDoesNotHoldTheDestructor) {
  Gate gate;
  std::atomic<bool> finished{false};
  runAJobAndGiveItUp(gate, finished);
  gate.open();
  for (int i = 0; i < 500 && !finished; ++i) std::this_thread::sleep_for(10ms);
  EXPECT_TRUE(finished);
}

}  // namespace
}  // namespace ravelko::testing
