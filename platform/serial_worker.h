// One thread of its own that runs jobs one after another, in the order they
// were posted: the GUI thread hands it whatever may wait on the file system
// (a write of a settings file, the import of a sound) and goes on at once.
//
// Threads: post() from any thread. The worker owns its thread and joins it in
// its destructor, after the jobs already posted have run: a change the host
// made just before closing the window is still written. Jobs that may take
// long watch `ending` and stop early once it is set.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <thread>

#include "platform/mutex.h"

namespace ravelko {

class SerialWorker {
 public:
  using Job = std::function<void(const std::atomic<bool>& ending)>;

  SerialWorker();
  SerialWorker(const SerialWorker&) = delete;
  SerialWorker& operator=(const SerialWorker&) = delete;
  // Sets `ending`, runs what is still queued, then joins the thread.
  ~SerialWorker();

  void post(Job job) EXCLUDES(mutex_);

 private:
  void run() EXCLUDES(mutex_);

  Mutex mutex_;
  std::condition_variable wake_;
  std::deque<Job> jobs_ GUARDED_BY(mutex_);
  std::atomic<bool> ending_{false};
  std::thread thread_;
};

}  // namespace ravelko
