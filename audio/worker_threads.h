// Threads kept parked between clips. Handing a clip to a parked thread costs
// one wake-up (about 20 µs on a desktop); starting a thread for it costs its
// creation, its stack and its first run on the other core (about 80 µs), and
// that on every click, between the release and the first sample.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace ravelko {

namespace worker_detail {
struct Worker;
}

// One job handed to a worker thread. join() returns once the job has
// returned; the thread itself goes back to being parked.
class WorkerJob {
 public:
  WorkerJob() = default;
  WorkerJob(WorkerJob&&) noexcept = default;
  WorkerJob& operator=(WorkerJob&&) noexcept = default;
  WorkerJob(const WorkerJob&) = delete;
  WorkerJob& operator=(const WorkerJob&) = delete;

  // True from a successful WorkerThreads::run until join.
  bool joinable() const { return worker_ != nullptr; }
  // Waits until the job has returned: the job's code runs no more, and
  // whatever it used may be freed. REQUIRES: joinable().
  void join();

 private:
  friend class WorkerThreads;
  WorkerJob(std::shared_ptr<worker_detail::Worker> worker, std::uint64_t number);

  std::shared_ptr<worker_detail::Worker> worker_;
  std::uint64_t number_ = 0;
};

// Threading: run and the destructor are called from one thread (the
// owner's, here the GUI thread); WorkerJob::join from that thread too. Each
// worker thread has a lock of its own, held only to take a job or to say
// one has returned, so the owner never waits on a job through it.
class WorkerThreads {
 public:
  // Starts `kept` threads at once, so that the first jobs find them
  // parked, and keeps that many parked afterwards (at least one).
  explicit WorkerThreads(std::size_t kept);
  WorkerThreads(const WorkerThreads&) = delete;
  WorkerThreads& operator=(const WorkerThreads&) = delete;
  // Joins every parked thread. REQUIRES: every job has been joined, except
  // those given up at the end of the process because they may never return
  // (a read of a hung mount): their threads are neither joined nor freed,
  // so they touch nothing freed if their call ever returns.
  ~WorkerThreads();

  // Runs job on a parked thread, or on a new one when every thread is busy
  // (the last clip's worker winding down, one stuck in the file system).
  // Parked threads beyond those kept, counting the one just handed the job
  // (more are left only by jobs that were stuck for a while), are ended once
  // the job has been handed over. Not joinable when no thread could be started. job must not throw.
  WorkerJob run(std::function<void()> job);

  // Threads started and not ended, busy or parked.
  std::size_t threads() const { return workers_.size(); }

 private:
  std::shared_ptr<worker_detail::Worker> startThread();
  void endSurplusParked(const worker_detail::Worker& handed);

  const std::size_t kept_;
  std::vector<std::shared_ptr<worker_detail::Worker>> workers_;
};

}  // namespace ravelko
