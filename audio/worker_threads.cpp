// Protocol of a worker thread.
//
//  1. Each worker has one thread, started and joined by the WorkerThreads
//     that owns it, on the owner's thread. Nothing else joins or detaches
//     it; only the owner's destructor leaves one that is still running a
//     job to the process's end (see the header).
//  2. The worker's mutex guards job, handed, returned and quit. The thread
//     holds it only to take a job and to count it returned, never while the
//     job runs, so the owner's run() and join() never wait on a job's work.
//  3. A job is handed by storing it and counting it handed, under the lock,
//     then waking the thread after the lock is left (so it does not wake
//     into a held lock). The worker is parked when handed == returned.
//  4. The thread destroys the job (and what it captured) before counting it
//     returned: once join() sees the count, no code of the job runs and
//     nothing of it is touched again.
//  5. quit ends the thread once it is parked; the owner then joins it.
#include "audio/worker_threads.h"

#include <pthread.h>

#include <algorithm>
#include <condition_variable>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/mutex.h"

namespace ravelko {

namespace worker_detail {

struct Worker {
  Mutex mutex;
  std::condition_variable changed;
  std::function<void()> job GUARDED_BY(mutex);  // handed and not yet taken
  std::uint64_t handed GUARDED_BY(mutex) = 0;
  std::uint64_t returned GUARDED_BY(mutex) = 0;
  bool quit GUARDED_BY(mutex) = false;
  std::thread thread;  // the owner's thread only

  bool parked() EXCLUDES(mutex) {
    MutexLock lock(mutex);
    return handed == returned;
  }
};

}  // namespace worker_detail

namespace {

using worker_detail::Worker;

void workerLoop(const std::shared_ptr<Worker>& worker) {
  pthread_setname_np(pthread_self(), "clip-worker");  // for ps, top and debuggers
  MutexLock lock(worker->mutex);
  for (;;) {
    while (!worker->quit && worker->handed == worker->returned) lock.wait(worker->changed);
    if (worker->handed == worker->returned) return;  // quit while parked
    std::function<void()> job = std::move(worker->job);
    worker->job = nullptr;
    lock.unlock();
    job();
    job = nullptr;
    lock.lock();
    ++worker->returned;
    worker->changed.notify_all();
  }
}

// Workers whose jobs were given up on, kept for the rest of the process and
// reachable, so that leak checkers know it is meant.
void giveUp(std::shared_ptr<Worker> worker) {
  static Mutex mutex;
  static auto* const givenUp = new std::vector<std::shared_ptr<Worker>>;
  MutexLock lock(mutex);
  givenUp->push_back(std::move(worker));
}

void endParked(Worker& worker) {
  {
    MutexLock lock(worker.mutex);
    worker.quit = true;
  }
  worker.changed.notify_all();
  worker.thread.join();
}

}  // namespace

WorkerJob::WorkerJob(std::shared_ptr<Worker> worker, std::uint64_t number)
    : worker_(std::move(worker)), number_(number) {}

void WorkerJob::join() {
  {
    MutexLock lock(worker_->mutex);
    while (worker_->returned < number_) lock.wait(worker_->changed);
  }
  worker_.reset();
}

WorkerThreads::WorkerThreads(std::size_t kept) : kept_(std::max<std::size_t>(kept, 1)) {
  for (std::size_t i = 0; i < kept; ++i) {
    if (auto worker = startThread()) workers_.push_back(std::move(worker));
  }
}

WorkerThreads::~WorkerThreads() {
  for (std::shared_ptr<Worker>& worker : workers_) {
    if (worker->parked()) {
      endParked(*worker);
      continue;
    }
    // A job that was given up on: the thread ends by itself if the job
    // ever returns, and neither it nor its worker is ever freed.
    {
      MutexLock lock(worker->mutex);
      worker->quit = true;
    }
    giveUp(std::move(worker));
  }
}

std::shared_ptr<Worker> WorkerThreads::startThread() {
  auto worker = std::make_shared<Worker>();
  try {
    worker->thread = std::thread(workerLoop, worker);
  } catch (const std::system_error&) {
    return nullptr;
  }
  return worker;
}

WorkerJob WorkerThreads::run(std::function<void()> job) {
  std::shared_ptr<Worker> chosen;
  for (const auto& worker : workers_) {
    if (worker->parked()) {
      chosen = worker;
      break;
    }
  }
  if (!chosen) {
    workers_.reserve(workers_.size() + 1);  // so that keeping it cannot fail
    chosen = startThread();
    if (!chosen) return {};
    workers_.push_back(chosen);
  }
  std::uint64_t number;
  {
    MutexLock lock(chosen->mutex);
    chosen->job = std::move(job);
    number = ++chosen->handed;
  }
  chosen->changed.notify_all();
  endSurplusParked(*chosen);
  return WorkerJob(std::move(chosen), number);
}

void WorkerThreads::endSurplusParked(const Worker& handed) {
  // The thread just handed a job counts among those kept: it is parked
  // again as soon as the job returns, which may already have happened.
  std::size_t parked = 1;
  for (auto at = workers_.begin(); at != workers_.end();) {
    if (at->get() != &handed && (*at)->parked() && ++parked > kept_) {
      endParked(**at);
      at = workers_.erase(at);
    } else {
      ++at;
    }
  }
}

}  // namespace ravelko
