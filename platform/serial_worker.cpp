#include "platform/serial_worker.h"

#include <utility>

namespace ravelko {

SerialWorker::SerialWorker() : thread_([this] { run(); }) {}

SerialWorker::~SerialWorker() {
  {
    MutexLock lock(mutex_);
    ending_ = true;
  }
  wake_.notify_one();
  thread_.join();
}

void SerialWorker::post(Job job) {
  {
    MutexLock lock(mutex_);
    jobs_.push_back(std::move(job));
  }
  wake_.notify_one();
}

void SerialWorker::run() {
  for (;;) {
    Job job;
    {
      MutexLock lock(mutex_);
      while (!ending_ && jobs_.empty()) lock.wait(wake_);
      if (jobs_.empty()) return;  // ending, and nothing left to run
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    // A job's failure is its own: nothing it throws ends the worker.
    try {
      job(ending_);
    } catch (...) {
    }
  }
}

}  // namespace ravelko
