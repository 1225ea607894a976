/*
 * Each AudioOutput call a CaptureOutput receives becomes one event in a CaptureLog that the test
 * also holds, appended under the log's mutex, and every append wakes anyone waiting on the log's
 * condition variable. CaptureFactory gives the player a factory that makes a fresh log for each
 * output and keeps those logs in creation order, so log(i) belongs to the i-th output made. write
 * blocks once its running frame total passes capacityFrames, until reset sets the log's reset
 * flag. From then on, write and drain return false.
 */
#include "tests/audio/capture_output.h"

#include <thread>

namespace ravelko::testing {

std::vector<CaptureEvent> CaptureLog::events() const {
  MutexLock lock(mutex_);
  // Returns a copy, so the test can inspect it while the output goes on appending.
  return events_;
}

std::size_t CaptureLog::count(CaptureEvent::Kind kind) const {
  MutexLock lock(mutex_);
  std::size_t n = 0;
  // The comparison adds 1 for each match and 0 otherwise.
  for (const auto& event : events_) n += event.kind == kind;
  return n;
}

std::vector<std::int16_t> CaptureLog::written() const {
  MutexLock lock(mutex_);
  std::vector<std::int16_t> all;
  for (const auto& event : events_) {
    // Only kWrite events carry samples, and every other kind is built with an empty vector, so the
    // result is every written sample in order.
    all.insert(all.end(), event.samples.begin(), event.samples.end());
  }
  return all;
}

bool CaptureLog::seen(CaptureEvent::Kind kind) const {
  for (const auto& event : events_) {
    if (event.kind == kind) return true;
  }
  return false;
}

bool CaptureLog::waitFor(CaptureEvent::Kind kind) const {
  // The deadline is fixed before waiting, so spurious wakeups cannot stretch it past 10 seconds.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  MutexLock lock(mutex_);
  while (!seen(kind)) {
    // After a timeout it checks once more, in case the event was recorded just before the limit.
    if (lock.waitUntil(changed_, until) == std::cv_status::timeout) return seen(kind);
  }
  return true;
}

void CaptureOutput::record(CaptureEvent event) {
  MutexLock lock(log_->mutex_);
  log_->events_.push_back(std::move(event));
  // notify_all wakes waitFor callers and also a write that is blocked on capacity.
  log_->changed_.notify_all();
}

bool CaptureOutput::open(int rate, int channels) {
  channels_ = channels;
  record({CaptureEvent::kOpen, {}, rate, channels});
  return true;
}

bool CaptureOutput::write(const std::int16_t* samples, std::size_t frames) {
  // The write is logged before the sleep and before any capacity wait, so a blocked write still
  // shows as kWrite. frames times channels_ gives the sample count: 1152 stereo frames make 2304
  // samples.
  record({CaptureEvent::kWrite,
          std::vector<std::int16_t>(samples, samples + frames * static_cast<std::size_t>(channels_)),
          0, 0});
  if (options_.writeTime.count() > 0) std::this_thread::sleep_for(options_.writeTime);
  // The total includes the block that crosses capacity. With capacityFrames 2*1152 and writes of
  // 1152 frames, the third write brings the total to 3456 and blocks.
  frames_ += frames;
  MutexLock lock(log_->mutex_);
  if (frames_ > options_.capacityFrames) {
    while (!log_->reset_) lock.wait(log_->changed_);
  }
  // Once a reset has happened, every write returns false, including writes that never blocked.
  return !log_->reset_;
}

bool CaptureOutput::drain() {
  record({CaptureEvent::kDrain, {}, 0, 0});
  MutexLock lock(log_->mutex_);
  return !log_->reset_;
}

void CaptureOutput::pause(bool paused) {
  record({paused ? CaptureEvent::kPause : CaptureEvent::kResume, {}, 0, 0});
}

void CaptureOutput::reset() {
  MutexLock lock(log_->mutex_);
  // Setting reset_ and logging kReset happen under one lock, so a woken write never sees one
  // without the other.
  log_->reset_ = true;
  log_->events_.push_back({CaptureEvent::kReset, {}, 0, 0});
  log_->changed_.notify_all();
}

void CaptureOutput::close() { record({CaptureEvent::kClose, {}, 0, 0}); }

OutputFactory CaptureFactory::factory() {
  // The lambda captures this, so the CaptureFactory must outlive every player that uses the
  // factory.
  return [this]() -> std::unique_ptr<AudioOutput> {
    auto log = std::make_shared<CaptureLog>();
    {
      // The player may call the factory on its own threads while the test reads logs.
      MutexLock lock(mutex_);
      logs_.push_back(log);
    }
    return std::make_unique<CaptureOutput>(log, options_);
  };
}

std::shared_ptr<CaptureLog> CaptureFactory::log(std::size_t index) const {
  MutexLock lock(mutex_);
  // An index past the outputs made so far gives nullptr rather than throwing.
  return index < logs_.size() ? logs_[index] : nullptr;
}

std::size_t CaptureFactory::made() const {
  MutexLock lock(mutex_);
  return logs_.size();
}

}  // namespace ravelko::testing
