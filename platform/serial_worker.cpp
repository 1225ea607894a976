#include "platform/serial_worker.h"

#include <utility>

namespace ravelko {

SerialWorker::SerialWorker() : thread_([this] { run(); }) {}

SerialWorker::~SerialWorker() {
  {
    std::lock_guard lock(mutex_);
    ending_ = true;
  }
  wake_.notify_one();
  thread_.join();
}

void SerialWorker::post(Job job) {
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
  }
  wake_.notify_one();
}

void SerialWorker::run() {
  for (;;) {
    Job job;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return ending_ || !jobs_.empty(); });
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
