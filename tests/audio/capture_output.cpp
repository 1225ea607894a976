#include "tests/audio/capture_output.h"

#include <thread>

namespace ravelko::testing {

std::vector<CaptureEvent> CaptureLog::events() const {
  std::lock_guard lock(mutex_);
  return events_;
}

std::size_t CaptureLog::count(CaptureEvent::Kind kind) const {
  std::lock_guard lock(mutex_);
  std::size_t n = 0;
  for (const auto& event : events_) n += event.kind == kind;
  return n;
}

std::vector<std::int16_t> CaptureLog::written() const {
  std::lock_guard lock(mutex_);
  std::vector<std::int16_t> all;
  for (const auto& event : events_) {
    all.insert(all.end(), event.samples.begin(), event.samples.end());
  }
  return all;
}

bool CaptureLog::waitFor(CaptureEvent::Kind kind) const {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, std::chrono::seconds(10), [&] {
    for (const auto& event : events_) {
      if (event.kind == kind) return true;
    }
    return false;
  });
}

void CaptureOutput::record(CaptureEvent event) {
  std::lock_guard lock(log_->mutex_);
  log_->events_.push_back(std::move(event));
  log_->changed_.notify_all();
}

bool CaptureOutput::open(int rate, int channels) {
  channels_ = channels;
  record({CaptureEvent::kOpen, {}, rate, channels});
  return true;
}

bool CaptureOutput::write(const std::int16_t* samples, std::size_t frames) {
  record({CaptureEvent::kWrite,
          std::vector<std::int16_t>(samples, samples + frames * static_cast<std::size_t>(channels_)),
          0, 0});
  if (options_.writeTime.count() > 0) std::this_thread::sleep_for(options_.writeTime);
  frames_ += frames;
  std::unique_lock lock(log_->mutex_);
  if (frames_ > options_.capacityFrames) {
    log_->changed_.wait(lock, [&] { return log_->reset_; });
  }
  return !log_->reset_;
}

bool CaptureOutput::drain() {
  record({CaptureEvent::kDrain, {}, 0, 0});
  std::lock_guard lock(log_->mutex_);
  return !log_->reset_;
}

void CaptureOutput::pause(bool paused) {
  record({paused ? CaptureEvent::kPause : CaptureEvent::kResume, {}, 0, 0});
}

void CaptureOutput::reset() {
  std::lock_guard lock(log_->mutex_);
  log_->reset_ = true;
  log_->events_.push_back({CaptureEvent::kReset, {}, 0, 0});
  log_->changed_.notify_all();
}

void CaptureOutput::close() { record({CaptureEvent::kClose, {}, 0, 0}); }

OutputFactory CaptureFactory::factory() {
  return [this]() -> std::unique_ptr<AudioOutput> {
    auto log = std::make_shared<CaptureLog>();
    {
      std::lock_guard lock(mutex_);
      logs_.push_back(log);
    }
    return std::make_unique<CaptureOutput>(log, options_);
  };
}

std::shared_ptr<CaptureLog> CaptureFactory::log(std::size_t index) const {
  std::lock_guard lock(mutex_);
  return index < logs_.size() ? logs_[index] : nullptr;
}

std::size_t CaptureFactory::made() const {
  std::lock_guard lock(mutex_);
  return logs_.size();
}

}  // namespace ravelko::testing
